#pragma once
// The lenient readers of the records and the date forms they exchange.
#include "core/utils/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

// The one writer of dates: "yyyy-MM-dd", the year padded to at least four digits,
// taken from the date-time as it is (local gives local, UTC gives UTC).
QString dateOnly(const QDateTime& date);
QString dateOnly(const QDate& date);

// The local date-time of a date and a clock time. A time the clocks skip (where they go
// forward, at midnight in some zones) moves on by the skipped length, so the result is valid.
QDateTime localDateTime(const QDate& date, const QTime& time);

// Lenient readers over one JSON object: a missing key, a null, a value of another kind or a
// key in another letter case gives a default, never an error.
class JsonRead {
public:
    explicit JsonRead(const Json& object);
    JsonRead(Json&&) = delete;  // it reads through a reference: keep the object alive

    // Exact key first (even when its value is null), else the first key that matches
    // without regard to case, in the order of the text; nullptr when there is none.
    const Json* value(std::string_view key) const;

    QString str(std::string_view key, const QString& fallback = QString()) const;
    std::optional<QString> strOrNull(std::string_view key) const;
    qint64 integer(std::string_view key, qint64 fallback = 0) const;
    std::optional<qint64> intOrNull(std::string_view key) const;
    double number(std::string_view key, double fallback = 0.0) const;
    std::optional<double> numberOrNull(std::string_view key) const;
    bool flag(std::string_view key, bool fallback = false) const;
    QStringList strings(std::string_view key) const;
    Json obj(std::string_view key) const;
    std::optional<Json> objOrNull(std::string_view key) const;
    std::optional<QDateTime> dateOrNull(std::string_view key) const;
    QDateTime date(std::string_view key) const;

    // Each object item of an array read by fromJson, in order; other items are skipped. With
    // `maxItems`, the first that many object items only.
    template <typename F>
    auto list(std::string_view key, F fromJson, std::optional<qsizetype> maxItems = std::nullopt) const
        -> QList<decltype(fromJson(std::declval<const Json&>()))>
    {
        QList<decltype(fromJson(std::declval<const Json&>()))> out;
        const Json* v = value(key);
        if (v == nullptr || !v->is_array())
            return out;
        for (const Json& item : *v) {
            if (maxItems && out.size() >= *maxItems)
                break;
            if (item.is_object())
                out.append(fromJson(item));
        }
        return out;
    }

    const Json& object() const { return m_object; }

    // The readers' rules on a bare value, for callers that already hold it.
    static std::optional<qint64> toInteger(const Json& v);
    static std::optional<double> toNumber(const Json& v);
    // The reader of the dates and date-times the church server sends in JSON records: the
    // ISO-8601 date or date-time grammar; the result keeps minutes, drops seconds and the
    // zone (without conversion) and is local time. The church file's time stamps have
    // their own reader, parseTimestamp.
    static std::optional<QDateTime> parseDate(const QString& text);

private:
    const Json& m_object;
};
