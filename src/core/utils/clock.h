#pragma once
#include <QDate>
#include <QDateTime>

#include <memory>

// Where "now" and "today" come from, so dates, numbering and dashboards can be tested
// on a fixed day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time
    QDate today() const { return now().date(); }
    QDateTime nowUtc() const { return now().toUTC(); }

    static std::shared_ptr<Clock> system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

inline std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
