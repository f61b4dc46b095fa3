#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Display texts of numbers, money, dates, names and telephone numbers, alike on every
// screen and in every store. The grouping, the decimal point, the compact suffixes and the
// month and weekday names are English (United States) whatever the machine's locale, so a
// figure or a date never changes its look with the user's settings. Members that depend on
// today take "now" (local time, from the Clock) and are pure.
class Fmt {
public:
    Fmt() = delete;

    // "KES 1,500" or "KES 1,500.50": cents only when there are some.
    static QString money(double amount, const QString& currency = QStringLiteral("KES"));
    // Compact from 100,000 on ("KES 150K"), else exactly money().
    static QString moneyCompact(double amount, const QString& currency = QStringLiteral("KES"));
    // Compact from 10,000 on ("12.3K"), else the whole number.
    static QString compact(double value);
    static QString count(double value);

    // The two number forms the others are built from, for stores that compose their
    // own texts: "#,##0" (rounded, halves away from zero) and the short compact form
    // (K, M, B, T with at least three significant digits, no grouping).
    static QString whole(double value);
    static QString compactForm(double value);

    // "5 Mar 2024", "5 Mar" and "5 Mar 2024, 14:07", on the value's own fields (a UTC
    // value shows its UTC date and time).
    static QString date(const QDateTime& value);
    static QString date(const QDate& value);
    static QString shortDate(const QDateTime& value);
    static QString shortDate(const QDate& value);
    static QString dateTime(const QDateTime& value);

    // "Today", "Yesterday", the weekday up to six days back, else "Mon, 4 Mar" in the
    // current year or "4 Mar 2023". Days are counted on the calendar, so a night on which
    // the clocks change is still one day.
    static QString relativeDay(const QDateTime& value, const QDateTime& now);
    static QString relativeDay(const QDate& value, const QDateTime& now);
    // "Today", "Tomorrow", "In 3 days" or "2 days ago".
    static QString untilDay(const QDateTime& value, const QDateTime& now);
    static QString untilDay(const QDate& value, const QDateTime& now);
    // "Good morning" before 12, "Good afternoon" to 16:59, "Good evening" from 17.
    static QString greeting(const QDateTime& now);

    // Each word lower-cased with its first letter upper-cased: "JANE mary-ANN" gives
    // "Jane Mary-ann".
    static QString title(const QString& text);
    // The first letters of the first and the last word, upper-cased; "?" for no word.
    static QString initials(const QString& name);
    // A Kenyan number of twelve digits in groups, "+254 712 345 678"; anything else as typed.
    static QString phone(const QString& text);
};
