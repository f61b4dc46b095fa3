/*
 * Translates the sign-in state into what the router and the root view's state need, and passes
 * each change on to them. The helpers reduce a state to a route permission, a name or a token,
 * with none for a state that has no such value.
 */
#include "ui/app/sign_in_join.h"

#include "ui/app/tavrilon_app_state.h"
#include "data/auth/auth_controller.h"
#include "ui/routing/router.h"

RouteAuth routeAuthOf(const AuthState& state)
{
    // Tested first, because below this a state without a user counts as signed out.
    if (std::holds_alternative<AuthRestoring>(state))
        return RouteAuth::restoring();
    const std::optional<Me> me = meOf(state);
    if (!me)
        return RouteAuth::signedOut();
    return RouteAuth::signedIn(me->permissions, me->isPlatformAdmin);
}

std::optional<QString> signedInUserName(const AuthState& state)
{
    const std::optional<Me> me = meOf(state);
    return me ? std::optional<QString>(me->userName) : std::nullopt;
}

std::optional<QString> sessionTokenOf(const AuthState& state)
{
    const Session* session = sessionOf(state);
    return session ? std::optional<QString>(session->token) : std::nullopt;
}

void joinSignIn(AuthController& auth, Router& router, TavrilonAppState& rootState)
{
    router.setAuth(routeAuthOf(auth.state()));
    // The state is read again when the signal arrives, so the router gets the current one.
    QObject::connect(&auth, &AuthController::stateChanged, &router, [&auth, &router] { router.setAuth(routeAuthOf(auth.state())); });
    QObject::connect(&auth, &AuthController::stateChanged, &rootState, [&auth, &rootState] { rootState.signInChanged(sessionTokenOf(auth.state())); });
}
