#include "core/utils/fmt.h"

#include <QLocale>
#include <QStringList>

#include <array>
#include <cmath>

namespace {

// Non-finite values never come from the stores; show something harmless.
QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

// Digits of a whole, non-negative number with "," every three places.
QString grouped(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits.at(i));
    }
    return out;
}

// A rounded magnitude (already whole) as plain digits, without exponent.
QString digitsOf(double wholeMagnitude) { return QString::number(wholeMagnitude, 'f', 0); }

// n / 10^decimals with trailing zeros (and a bare point) dropped.
QString scaledText(double n, int decimals)
{
    QString digits = digitsOf(n);
    if (decimals <= 0)
        return digits;
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals - digits.size() + 1, QLatin1Char('0')));
    QString intPart = digits.left(digits.size() - decimals);
    QString frac = digits.right(decimals);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
}

// Number of digits before the point of a non-negative value (1 for values below 1).
int integerDigits(double a)
{
    int digits = 1;
    double limit = 10.0;
    while (a >= limit && digits < 400) {
        ++digits;
        limit *= 10.0;
    }
    return digits;
}

double pow10(int e) { return std::pow(10.0, e); }

// Month and weekday names in English (United States): en_GB, for one, writes "Sept".
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QDate localToday(const QDateTime& now) { return now.toLocalTime().date(); }

// The length of the first code point: a surrogate pair stays whole.
qsizetype firstLength(const QString& text)
{
    return (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
}

QString firstUpper(const QString& text) { return text.isEmpty() ? QString() : text.left(firstLength(text)).toUpper(); }

QStringList words(const QString& text) { return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

QString Fmt::whole(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const double magnitude = std::round(std::fabs(value));
    const QString text = grouped(digitsOf(magnitude));
    // A value that rounds to zero never shows as "-0".
    return (value < 0 && magnitude > 0) ? QLatin1Char('-') + text : text;
}

QString Fmt::compactForm(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    static constexpr std::array<const char*, 5> suffixes = {"", "K", "M", "B", "T"};
    const double a = std::fabs(value);
    int unit = std::min(static_cast<int>(suffixes.size()) - 1, (integerDigits(a) - 1) / 3);

    // Round the value itself to three significant digits (more when the unit's part is
    // longer), so 12,350 gives 12.4K rather than suffering a second rounding.
    const auto roundedIn = [a](int u, int* decimals) {
        const int digitsInUnit = integerDigits(a / pow10(3 * u));
        *decimals = std::max(0, 3 - digitsInUnit);
        const int shift = 3 * u - *decimals;
        return std::round(shift >= 0 ? a / pow10(shift) : a * pow10(-shift));
    };
    int decimals = 0;
    double n = roundedIn(unit, &decimals);
    // 999,960 rounds to 1000K: carry to the next unit, where it is exactly 1M.
    if (unit + 1 < static_cast<int>(suffixes.size()) && n >= 1000.0 * pow10(decimals)) {
        ++unit;
        n = roundedIn(unit, &decimals);
    }
    if (n == 0)
        return QStringLiteral("0");
    const QString text = scaledText(n, decimals) + QLatin1String(suffixes[unit]);
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString Fmt::money(double amount, const QString& currency)
{
    if (!std::isfinite(amount))
        return currency + QLatin1Char(' ') + nonFinite(amount);
    // Decide and format on the rounded cents, so the amount and its cents always agree.
    const double cents = std::round(amount * 100.0);
    // Past about 1.8e306 the cents overflow to infinity; an amount that large is whole.
    if (!std::isfinite(cents))
        return currency + QLatin1Char(' ') + whole(amount);
    const double magnitude = std::fabs(cents);
    const double units = std::floor(magnitude / 100.0);
    const int rest = static_cast<int>(magnitude - units * 100.0);
    QString text = grouped(digitsOf(units));
    if (rest != 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return currency + QLatin1Char(' ') + text;
}

QString Fmt::moneyCompact(double amount, const QString& currency)
{
    if (std::fabs(amount) >= 100000.0)
        return currency + QLatin1Char(' ') + compactForm(amount);
    return money(amount, currency);
}

QString Fmt::compact(double value)
{
    if (std::fabs(value) >= 10000.0)
        return compactForm(value);
    return whole(value);
}

QString Fmt::count(double value) { return whole(value); }

QString Fmt::date(const QDateTime& value) { return english().toString(value, QStringLiteral("d MMM yyyy")); }
QString Fmt::date(const QDate& value) { return english().toString(value, QStringLiteral("d MMM yyyy")); }
QString Fmt::shortDate(const QDateTime& value) { return english().toString(value, QStringLiteral("d MMM")); }
QString Fmt::shortDate(const QDate& value) { return english().toString(value, QStringLiteral("d MMM")); }
QString Fmt::dateTime(const QDateTime& value) { return english().toString(value, QStringLiteral("d MMM yyyy, HH:mm")); }

QString Fmt::relativeDay(const QDateTime& value, const QDateTime& now) { return relativeDay(value.date(), now); }

QString Fmt::relativeDay(const QDate& day, const QDateTime& now)
{
    const QDate today = localToday(now);
    const qint64 n = day.daysTo(today);
    if (n == 0)
        return QStringLiteral("Today");
    if (n == 1)
        return QStringLiteral("Yesterday");
    if (n >= 2 && n <= 6)
        return english().toString(day, QStringLiteral("dddd"));
    if (day.year() == today.year())
        return english().toString(day, QStringLiteral("ddd, d MMM"));
    return english().toString(day, QStringLiteral("d MMM yyyy"));
}

QString Fmt::untilDay(const QDateTime& value, const QDateTime& now) { return untilDay(value.date(), now); }

QString Fmt::untilDay(const QDate& day, const QDateTime& now)
{
    const qint64 n = localToday(now).daysTo(day);
    if (n == 0)
        return QStringLiteral("Today");
    if (n == 1)
        return QStringLiteral("Tomorrow");
    if (n < 0)
        return QString::number(-n) + QStringLiteral(" days ago");
    return QStringLiteral("In ") + QString::number(n) + QStringLiteral(" days");
}

QString Fmt::greeting(const QDateTime& now)
{
    const int hour = now.toLocalTime().time().hour();
    if (hour < 12)
        return QStringLiteral("Good morning");
    if (hour > 16)
        return QStringLiteral("Good evening");
    return QStringLiteral("Good afternoon");
}

QString Fmt::title(const QString& text)
{
    QStringList pieces = words(text.toLower());
    for (QString& piece : pieces)
        piece = firstUpper(piece) + piece.mid(firstLength(piece));
    return pieces.join(QLatin1Char(' '));
}

QString Fmt::initials(const QString& name)
{
    const QStringList pieces = words(name);
    if (pieces.isEmpty())
        return QStringLiteral("?");
    if (pieces.size() == 1)
        return firstUpper(pieces.first());
    return firstUpper(pieces.first()) + firstUpper(pieces.last());
}

QString Fmt::phone(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.size() == 12 && digits.startsWith(QLatin1String("254")))
        return QStringLiteral("+254 %1 %2 %3").arg(digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 3));
    return text;
}
