#pragma once
// Joins the sign-in controller to what follows it: the router (its redirect reruns on each
// change), the root view's state (the reporter's address and token) and the tour (whose
// user it is).
#include "data/auth/auth_state.h"
#include "ui/routing/route_redirect.h"

#include <QString>

#include <optional>

class AuthController;
class Router;
class TavrilonAppState;

// What the redirect reads of a sign-in state.
RouteAuth routeAuthOf(const AuthState& state);
// The signed-in user's name, else none.
std::optional<QString> signedInUserName(const AuthState& state);
// The token of a signed-in session, else none.
std::optional<QString> sessionTokenOf(const AuthState& state);

// The router takes the current state at once; each later change reaches both (the root
// view's state only hears changes, not the state present when joined).
void joinSignIn(AuthController& auth, Router& router, TavrilonAppState& rootState);
