/*
 * Formats dates and reads single fields from JSON objects without raising errors for missing or
 * mismatched values. The JsonRead readers first find the field with value(), then convert it
 * through json::textForm, toInteger, toNumber or parseDate, and return a fallback or an empty
 * optional when that fails. The object is held by reference and is not changed, so the readers can
 * be called in any order while it lives.
 */
#include "data/models/json.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// An invalid date gives an empty text, so callers can test for emptiness.
QString dateOnly(const QDate& d)
{
    if (!d.isValid())
        return QString();
    const int y = d.year();
    if (y >= 0 && y <= 9999) {
        // The usual four-digit year, written in place: an import writes a date per field per row.
        const int m = d.month(), day = d.day();
        // Each digit is cut out by division and remainder: 2024 gives 2, then 20 % 10 = 0, 202 %
        // 10 = 2 and 2024 % 10 = 4. The range check above keeps each result a single digit.
        const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10),
                                   u'-', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'-', char16_t(u'0' + day / 10), char16_t(u'0' + day % 10)};
        // The array has no terminator, so the length of 10 must be passed.
        return QString(reinterpret_cast<const QChar*>(text), 10);
    }
    // The sign is added after the padding, so year -44 gives "-0044" and not "0-44". A year such
    // as 12024 keeps its five digits.
    QString year = QString::number(std::abs(y)).rightJustified(4, QLatin1Char('0'));
    if (y < 0)
        year.prepend(QLatin1Char('-'));
    return year + QLatin1Char('-') + QString::number(d.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
           + QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
}

QString dateOnly(const QDateTime& dt)
{
    return dateOnly(dt.date());
}

QDateTime localDateTime(const QDate& date, const QTime& time)
{
    QDateTime at(date, time, Qt::LocalTime);
    // Where the clocks jump from 02:00 to 03:00, an invalid 02:30 becomes the start of the day
    // plus two and a half elapsed hours, which reads 03:30. An invalid date or time is left
    // invalid.
    if (!at.isValid() && date.isValid() && time.isValid())
        at = date.startOfDay().addMSecs(time.msecsSinceStartOfDay());
    return at;
}

JsonRead::JsonRead(const Json& object) : m_object(object) {}

namespace {

bool isAscii(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool asciiEqualIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first, because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const Json* JsonRead::value(std::string_view key) const
{
    if (!m_object.is_object())
        return nullptr;
    // The exact lookup comes first, so a key in the expected spelling avoids the scan, and an
    // exact key wins over another spelling that stands earlier.
    auto it = m_object.find(key);
    if (it != m_object.end())
        return &*it;
    // ASCII texts are compared in place: the sync asks tens of thousands of records for keys
    // they lack. Only other texts need Unicode's case rules.
    const bool asciiKey = isAscii(key);
    // Lower-cased at most once per call, and just when a comparison involves non-ASCII text.
    std::optional<QString> wanted;
    for (auto i = m_object.begin(); i != m_object.end(); ++i) {
        const std::string& candidate = i.key();
        bool same = false;
        // Both sides must be ASCII for the short way, since Unicode case rules can join the two:
        // the Kelvin sign lower-cases to a plain "k".
        if (asciiKey && isAscii(candidate)) {
            same = asciiEqualIgnoringCase(candidate, key);
        } else {
            if (!wanted)
                wanted = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
            same = QString::fromStdString(candidate).toLower() == *wanted;
        }
        if (same)
            return &i.value();
    }
    return nullptr;
}

// The fallback stands in for a missing key or a null, not for an empty text, which is returned as
// it is.
QString JsonRead::str(std::string_view key, const QString& fallback) const
{
    const Json* v = value(key);
    if (v == nullptr || v->is_null())
        return fallback;
    return json::textForm(*v);
}

// Unlike str(), this treats an empty text as absent too.
std::optional<QString> JsonRead::strOrNull(std::string_view key) const
{
    const Json* v = value(key);
    if (v == nullptr || v->is_null())
        return std::nullopt;
    QString s = json::textForm(*v);
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

namespace {
std::optional<qint64> parseIntText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The whole text must be a base-10 integer: "12.5" and "0x10" give none, although a JSON real
    // 12.5 is truncated to 12 by toInteger.
    const qint64 n = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<double> parseRealText(const QString& text)
{
    const QString t = text.trimmed();
    // Only decimal forms: "NaN", "inf" and "Infinity" are not numbers here.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // The pattern admits forms such as "5.", ".5" and "1e3", but "1e999" matches too and
    // overflows, so the result is checked as well.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> truncateReal(double d)
{
    // Casting a non-finite or out-of-range real to an integer is undefined: refuse it.
    if (!std::isfinite(d))
        return std::nullopt;
    // Truncation goes towards zero, so 2.9 gives 2 and -2.9 gives -2.
    const double t = std::trunc(d);
    // The bounds are -2^63 and 2^63. The lower one fits a qint64 exactly and is allowed; the upper
    // one is the first value too large, hence >=. The largest qint64 has no exact double, so
    // comparing with it would round up to 2^63.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(t);
}
}  // namespace

std::optional<qint64> JsonRead::toInteger(const Json& v)
{
    // Booleans count as no integer, so true does not become 1. An unsigned value above the qint64
    // range gives none instead of wrapping to a negative.
    switch (v.type()) {
    case Json::value_t::number_integer:
        return v.get<qint64>();
    case Json::value_t::number_unsigned: {
        const quint64 u = v.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case Json::value_t::number_float:
        return truncateReal(v.get<double>());
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::boolean:
        return std::nullopt;
    default:
        return parseIntText(json::textForm(v));
    }
}

std::optional<double> JsonRead::toNumber(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::number_integer:
        // Integers beyond 2^53 may lose their last digits as a double; use toInteger for ids.
        return double(v.get<qint64>());
    case Json::value_t::number_unsigned:
        return double(v.get<quint64>());
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
        return std::nullopt;
    default:
        return parseRealText(json::textForm(v));
    }
}

qint64 JsonRead::integer(std::string_view key, qint64 fallback) const
{
    const Json* v = value(key);
    if (v == nullptr)
        return fallback;
    // The fallback also covers a null or an unreadable value, since toInteger returns none for
    // them.
    return toInteger(*v).value_or(fallback);
}

std::optional<qint64> JsonRead::intOrNull(std::string_view key) const
{
    const Json* v = value(key);
    if (v == nullptr)
        return std::nullopt;
    return toInteger(*v);
}

double JsonRead::number(std::string_view key, double fallback) const
{
    const Json* v = value(key);
    if (v == nullptr)
        return fallback;
    return toNumber(*v).value_or(fallback);
}

std::optional<double> JsonRead::numberOrNull(std::string_view key) const
{
    const Json* v = value(key);
    if (v == nullptr)
        return std::nullopt;
    return toNumber(*v);
}

bool JsonRead::flag(std::string_view key, bool fallback) const
{
    const Json* v = value(key);
    if (v == nullptr)
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    // A text other than "true" in some letter case means false, even when the fallback is true.
    // Numbers and nulls take the fallback, so the text "1" and the number 1 can give different
    // answers.
    if (v->is_string())
        return json::textForm(*v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return fallback;
}

QStringList JsonRead::strings(std::string_view key) const
{
    QStringList out;
    const Json* v = value(key);
    if (v == nullptr || !v->is_array())
        return out;
    // No item is skipped, so positions in the list match those in the array.
    for (const Json& item : *v)
        out.append(json::textForm(item));
    return out;
}

// Returns a copy, with an empty object for a missing or mismatched value. Keep the result in a
// variable before reading it, because JsonRead refuses a temporary. Use objOrNull to tell absent
// from empty.
Json JsonRead::obj(std::string_view key) const
{
    const Json* v = value(key);
    if (v != nullptr && v->is_object())
        return *v;
    return Json::object();
}

std::optional<Json> JsonRead::objOrNull(std::string_view key) const
{
    const Json* v = value(key);
    if (v != nullptr && v->is_object())
        return *v;
    return std::nullopt;
}

std::optional<QDateTime> JsonRead::parseDate(const QString& text)
{
    // The fraction and the zone are matched but not captured: "2024-05-01T22:15:40Z" gives 22:15
    // local time on the same day.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?\s?(?:Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    int hour = 0;
    int minute = 0;
    if (m.capturedLength(4) > 0) {
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        const int second = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        // The seconds are checked although they are dropped, so "10:20:75" is refused as a whole
        // rather than read as 10:20.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }
    return localDateTime(d, QTime(hour, minute));
}

std::optional<QDateTime> JsonRead::dateOrNull(std::string_view key) const
{
    const Json* v = value(key);
    if (v == nullptr || v->is_null())
        return std::nullopt;
    return parseDate(json::textForm(*v));
}

QDateTime JsonRead::date(std::string_view key) const
{
    auto d = dateOrNull(key);
    if (d)
        return *d;
    // An absent or unreadable date becomes 1 January 1900, which a caller cannot tell from a real
    // one; use dateOrNull where that matters.
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime);
}
