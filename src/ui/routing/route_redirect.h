#pragma once
// Where the sign-in state and the user's rights allow a location to go.
#include "data/models/accounts.h"

#include <QString>

#include <optional>

enum class SignInKind { restoring, signedOut, signedIn };

// What the redirect reads of the sign-in state: a snapshot, so it stays a pure function.
struct RouteAuth {
    SignInKind state = SignInKind::restoring;
    bool isPlatformAdmin = false;
    Permissions permissions;

    static RouteAuth restoring() { return {}; }
    static RouteAuth signedOut() { return {SignInKind::signedOut, false, {}}; }
    static RouteAuth signedIn(const Permissions& permissions, bool isPlatformAdmin = false)
    {
        return {SignInKind::signedIn, isPlatformAdmin, permissions};
    }
};

// The location to go to instead of `path`, or none when it stands. A query is ignored.
std::optional<QString> redirect(const RouteAuth& auth, const QString& path);
