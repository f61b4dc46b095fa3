/*
 * Turns a saved server connection into JSON and back, and works out when it stops being usable.
 * The validity check rests wholly on validUntil(), which falls back to the token's own expiry.
 */
#include "core/auth/core_connection.h"

#include "core/auth/session.h"

bool CoreConnection::isValid(const Clock& clock) const
{
    const std::optional<QDateTime> until = validUntil();
    return !until || clock.nowUtc() < *until;
}

std::optional<QDateTime> CoreConnection::validUntil() const
{
    // A stored expiresAt wins even when the token carries a different expiry. With an expiry of
    // 12:00:00 UTC the result is 11:59:00, and at exactly 11:59:00 isValid() is already false.
    const std::optional<QDateTime> expiry = expiresAt ? expiresAt : jwtExpiry(token);
    if (!expiry)
        return std::nullopt;
    return expiry->toUTC().addSecs(-60);
}

Json CoreConnection::toJson() const
{
    Json out{{"serverUrl", serverUrl.toStdString()}, {"userName", userName.toStdString()}, {"token", token.toStdString()}};
    if (expiresAt)
        out["expiresAt"] = isoDateTimeText(*expiresAt).toStdString();
    return out;
}

std::optional<CoreConnection> CoreConnection::fromJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const Json value = json::parse(text->toUtf8());
    if (!value.is_object())
        return std::nullopt;
    const auto textOf = [&value](const char* key) -> std::optional<QString> {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const auto serverUrl = textOf("serverUrl");
    const auto userName = textOf("userName");
    const auto token = textOf("token");
    if (!serverUrl || !userName || !token)
        return std::nullopt;
    const auto expires = textOf("expiresAt");
    // An expiresAt that is missing, not a string or unreadable does not reject the connection;
    // validUntil() then asks the token.
    return CoreConnection{*serverUrl, *userName, *token, expires ? parseIsoDateTime(*expires) : std::nullopt};
}
