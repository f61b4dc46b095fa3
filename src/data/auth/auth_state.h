#pragma once
// The sign-in state that the router, the providers and the screens follow.
#include "core/auth/session.h"
#include "data/models/accounts.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

class LocalDatabase;

// The stored session is being read; the state of every start.
struct AuthRestoring {
    bool operator==(const AuthRestoring&) const = default;
};

// Nobody is signed in; the sign-in screen shows the message when there is one.
struct SignedOut {
    std::optional<QString> message;

    bool operator==(const SignedOut&) const = default;
};

// A user is signed in. The database is set in the local mode only.
struct SignedIn {
    Session session;
    Me me;
    std::shared_ptr<LocalDatabase> localDatabase;
};

using AuthState = std::variant<AuthRestoring, SignedOut, SignedIn>;

// The read-outs of a state that the providers expose.
// The open church database of a local sign-in, else none.
std::shared_ptr<LocalDatabase> localDatabaseOf(const AuthState& state);
// The signed-in user, else none.
std::optional<Me> meOf(const AuthState& state);
// The user's rights; all thirteen false when nobody is signed in.
Permissions permissionsOf(const std::optional<Me>& me);
Permissions noPermissions();
// Signed in to the demo church.
bool isDemo(const AuthState& state);
// The session of a sign-in, else none.
const Session* sessionOf(const AuthState& state);
