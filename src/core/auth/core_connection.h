#pragma once
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The saved connection of a local church to the church server: what the sync talks to and
// with which token. Kept in the secure store, one entry per church database.
struct CoreConnection {
    QString serverUrl;
    QString userName;
    QString token;
    std::optional<QDateTime> expiresAt;

    // The expiry is expiresAt, else the token's own; without one the connection is valid,
    // otherwise until 60 seconds before it.
    bool isValid(const Clock& clock) const;
    // The moment it stops counting as valid, in UTC: 60 seconds before its expiry; none
    // without an expiry.
    std::optional<QDateTime> validUntil() const;
    bool isValid() const { return isValid(*Clock::system()); }

    // {"serverUrl", "userName", "token"} and "expiresAt" only when set.
    Json toJson() const;
    // None for absent text and for anything that is not such an object.
    static std::optional<CoreConnection> fromJson(const std::optional<QString>& text);

    bool operator==(const CoreConnection&) const = default;
};
