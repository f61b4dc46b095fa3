#include "core/utils/json.h"

#include <charconv>
#include <cmath>

namespace json {

namespace {
// Far deeper than any record goes. Copying or writing a value recurses once per level, so a
// text nested deeper (a broken or hostile answer of a few hundred kilobytes of "[") would
// run the stack out wherever the value is copied.
constexpr int maxDepth = 256;

bool nestedTooDeep(const QByteArray& bytes)
{
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"')
            inText = true;
        else if (c == '[' || c == '{')
            depth += 1;
        else if (c == ']' || c == '}')
            depth -= 1;
        if (depth > maxDepth)
            return true;
    }
    return false;
}
}  // namespace

Json parse(const QByteArray& bytes)
{
    if (nestedTooDeep(bytes))
        return Json(Json::value_t::discarded);
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QByteArray dump(const Json& value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

namespace {
QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // A whole real keeps its ".0", so it stays told apart from an integer.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}
}  // namespace

QString textForm(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::string:
        return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(v.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(v.get<quint64>());
    case Json::value_t::number_float:
        return realText(v.get<double>());
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    default:
        return QString::fromUtf8(dump(v));
    }
}

}  // namespace json
