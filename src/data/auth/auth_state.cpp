/*
 * Answers questions about a sign-in state without changing it; restoring and signed out look alike
 * here, both giving null, none or false.
 */
#include "data/auth/auth_state.h"

std::shared_ptr<LocalDatabase> localDatabaseOf(const AuthState& state)
{
    const auto* in = std::get_if<SignedIn>(&state);
    return in ? in->localDatabase : nullptr;
}

std::optional<Me> meOf(const AuthState& state)
{
    if (const auto* in = std::get_if<SignedIn>(&state))
        return in->me;
    return std::nullopt;
}

Permissions noPermissions()
{
    Permissions none;
    none.canViewMembers = false;  // the one right a profile has by default
    return none;
}

Permissions permissionsOf(const std::optional<Me>& me)
{
    return me ? me->permissions : noPermissions();
}

bool isDemo(const AuthState& state)
{
    const Session* session = sessionOf(state);
    return session && session->mode == SessionMode::demo;
}

const Session* sessionOf(const AuthState& state)
{
    const auto* in = std::get_if<SignedIn>(&state);
    // Points into the caller's state, so it must not be kept after that state is replaced or
    // destroyed.
    return in ? &in->session : nullptr;
}
