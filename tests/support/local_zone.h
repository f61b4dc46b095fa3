#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

#include <ctime>

// Local time in another zone for the length of a test.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        apply();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        apply();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

    // Santiago puts its clocks forward at midnight: this day has no 00:00 there.
    static constexpr const char* midnightGapZone = "America/Santiago";
    static QDate midnightGapDay() { return QDate(2024, 9, 8); }
    // False where the system cannot give that zone (the test then has nothing to show).
    static bool hasMidnightGap() { return !QDateTime(midnightGapDay(), QTime(0, 0)).isValid(); }

private:
    static void apply()
    {
#ifdef Q_OS_WIN
        _tzset();
#else
        tzset();
#endif
    }

    bool m_had;
    QByteArray m_old;
};
