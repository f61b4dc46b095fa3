#pragma once
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Where the church's records are read and written: on the church server (operators of
// the hosted service), in the local database file, or in the built-in demo church.
enum class SessionMode { server, local, demo };

// The stored sign-in.
struct Session {
    QString token;     // bearer token of the server mode; empty otherwise
    QString userName;  // trimmed e-mail address
    SessionMode mode = SessionMode::server;
    std::optional<QString> tenant;       // key of the local church database (local mode only)
    std::optional<QDateTime> expiresAt;  // expiry of the server token, when the server gave one

    // From 60 seconds before expiresAt on; a session without expiry never expires.
    bool isExpired(const Clock& clock) const;
    bool isExpired() const { return isExpired(*Clock::system()); }

    static Session demo();

    bool operator==(const Session&) const = default;
};

// The expiry ("exp", seconds since 1970 UTC) inside a three-part bearer token, as a local
// date-time; none for any token that does not carry one. Never fails.
std::optional<QDateTime> jwtExpiry(const QString& token);

// The reader of the expiry times kept in the secure store with the session and the saved
// connection (written by isoDateTimeText): an ISO-8601 date-time read leniently, keeping
// its seconds, milliseconds and zone; none when the text is not one.
std::optional<QDateTime> parseIsoDateTime(const QString& text);
// The date-time's own ISO-8601 form with milliseconds: a UTC value ends in "Z".
QString isoDateTimeText(const QDateTime& value);
