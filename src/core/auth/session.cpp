#include "core/auth/session.h"

#include "core/config/app_constants.h"
#include "core/utils/json.h"

#include <QByteArray>

#include <cmath>

bool Session::isExpired(const Clock& clock) const
{
    if (!expiresAt)
        return false;
    return clock.nowUtc() > expiresAt->toUTC().addSecs(-60);
}

Session Session::demo()
{
    return Session{.token = QString(), .userName = QStringLiteral("demo@") + kDemoEmailDomain, .mode = SessionMode::demo};
}

namespace {

// Base64url with or without padding; the standard alphabet is accepted as well.
std::optional<QByteArray> decodeTokenPart(QByteArray part)
{
    part.replace('+', '-').replace('/', '_');
    while (part.endsWith('='))
        part.chop(1);
    if (part.size() % 4 == 1)
        return std::nullopt;
    for (char c : part) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// The range of instants a date-time of the server's platform can hold (100,000,000 days
// either side of 1970); beyond it a token carries no usable expiry.
constexpr double kMaxEpochSeconds = 8.64e12;

}  // namespace

std::optional<QDateTime> jwtExpiry(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto bytes = decodeTokenPart(parts[1].toUtf8());
    if (!bytes)
        return std::nullopt;
    // The parser refuses ill-formed UTF-8 as well as text that is not JSON.
    const Json payload = json::parse(*bytes);
    if (!payload.is_object())
        return std::nullopt;
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number())
        return std::nullopt;
    const double seconds = std::trunc(exp->get<double>());
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxEpochSeconds)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::LocalTime);
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    QString t = text.trimmed();
    if (t.size() > 10 && t[10] == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime value = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime::fromString(t, Qt::ISODate);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

QString isoDateTimeText(const QDateTime& value)
{
    return value.toString(Qt::ISODateWithMs);
}
