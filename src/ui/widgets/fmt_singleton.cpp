/*
 * Passes QML's calls on to the C++ Fmt. The number and text methods forward their arguments as
 * they are. The date methods go through formatDate(), which has dateValue() sort the QVariant into
 * a calendar date, a date and time, or nothing, and then calls the matching Fmt overload. What
 * depends on the present moment reads m_clock, so a clock given to setClock() decides those texts.
 */
#include "ui/widgets/fmt_singleton.h"

#include "ui/theme/module_singleton.h"
#include "core/utils/fmt.h"


#include <optional>
#include <variant>

namespace {

// A calendar date, or a date and time on its own fields.
using DateValue = std::variant<std::monostate, QDate, QDateTime>;

// The empty alternative stands for every value that gives no date: an invalid QDate or QDateTime,
// text that does not parse, and other types. The switch looks at the exact type and converts
// nothing, so a plain number ends in the default branch.
DateValue dateValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? DateValue(value.toDate()) : DateValue();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? DateValue(value.toDateTime()) : DateValue();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Ten characters is the length of "2024-03-05", which stays a calendar date. Parsed as a
        // date and time it would become midnight and reach the QDateTime overloads, so dateTime()
        // would show a time nobody gave.
        if (text.size() == 10) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            return d.isValid() ? DateValue(d) : DateValue();
        }
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        return dt.isValid() ? DateValue(dt) : DateValue();
    }
    default:
        return {};
    }
}

// Just the callback for the type found is called; an empty value calls neither and gives an empty
// string.
template <typename OnDate, typename OnDateTime>
QString formatDate(const QVariant& value, OnDate onDate, OnDateTime onDateTime)
{
    const DateValue v = dateValue(value);
    if (const auto* d = std::get_if<QDate>(&v))
        return onDate(*d);
    if (const auto* dt = std::get_if<QDateTime>(&v))
        return onDateTime(*dt);
    return {};
}

}  // namespace

FmtSingleton::FmtSingleton(QObject* parent) : QObject(parent), m_clock(Clock::system()) {}

FmtSingleton* FmtSingleton::of(QQmlEngine* engine) { return moduleSingleton<FmtSingleton>(engine, "Fmt"); }

// A null clock brings the system clock back instead of being stored.
void FmtSingleton::setClock(std::shared_ptr<Clock> clock) { m_clock = clock ? std::move(clock) : Clock::system(); }

QString FmtSingleton::money(double amount, const QString& currency) const { return Fmt::money(amount, currency); }
QString FmtSingleton::moneyCompact(double amount, const QString& currency) const { return Fmt::moneyCompact(amount, currency); }
QString FmtSingleton::compact(double value) const { return Fmt::compact(value); }
QString FmtSingleton::count(double value) const { return Fmt::count(value); }

QString FmtSingleton::date(const QVariant& value) const
{
    return formatDate(value, [](const QDate& d) { return Fmt::date(d); }, [](const QDateTime& dt) { return Fmt::date(dt); });
}

QString FmtSingleton::shortDate(const QVariant& value) const
{
    return formatDate(value, [](const QDate& d) { return Fmt::shortDate(d); }, [](const QDateTime& dt) { return Fmt::shortDate(dt); });
}

QString FmtSingleton::dateTime(const QVariant& value) const
{
    // A calendar date alone has no time to show: its date form stands in.
    return formatDate(value, [](const QDate& d) { return Fmt::date(d); }, [](const QDateTime& dt) { return Fmt::dateTime(dt); });
}

QString FmtSingleton::relativeDay(const QVariant& value) const
{
    // Read once and handed to either overload, so "today" comes from the same clock as now().
    const QDateTime now = m_clock->now();
    return formatDate(value, [&](const QDate& d) { return Fmt::relativeDay(d, now); },
                      [&](const QDateTime& dt) { return Fmt::relativeDay(dt, now); });
}

QString FmtSingleton::untilDay(const QVariant& value) const
{
    const QDateTime now = m_clock->now();
    return formatDate(value, [&](const QDate& d) { return Fmt::untilDay(d, now); }, [&](const QDateTime& dt) { return Fmt::untilDay(dt, now); });
}

QString FmtSingleton::greeting() const { return Fmt::greeting(m_clock->now()); }
QDateTime FmtSingleton::now() const { return m_clock->now(); }
QString FmtSingleton::title(const QString& text) const { return Fmt::title(text); }
QString FmtSingleton::initials(const QString& name) const { return Fmt::initials(name); }
QString FmtSingleton::phone(const QString& text) const { return Fmt::phone(text); }
