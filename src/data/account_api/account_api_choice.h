#pragma once
// Which account-call object fits the sign-in state: the rules the providers follow.
#include "core/auth/core_connection.h"
#include "core/config/app_settings.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "data/account_api/account_api.h"
#include "data/auth/auth_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The public calls (registration, codes, passwords, Google, options): the settings' server
// address, no token, no hook.
std::shared_ptr<AccountApi> publicAccountApi(const AppSettings& settings);

// The signed-in calls, or none: none when signed out or in the demo; in the local mode the
// open church's saved connection's token (none without a valid connection) and no hook; in
// the server mode the session's token, with onUnauthorized called on a 401 answer.
std::shared_ptr<AccountApi> accountApiFor(const AuthState& state, const AppSettings& settings,
                                               const std::optional<CoreConnection>& connection, std::function<void()> onUnauthorized,
                                               const Clock& clock = *Clock::system());

// The server's sign-in options; an empty object whenever they cannot be had, so the sign-in
// screens fall back to their defaults. Never fails.
QCoro::Task<Json> authOptions(std::shared_ptr<AccountApi> api);
