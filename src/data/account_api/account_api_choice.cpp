/*
 * Picks the server address, token and 401 hook that fit the sign-in state and builds a new
 * AccountApi from them on each call. A null result means that no signed-in call can be made now,
 * so callers must test for it.
 */
#include "data/account_api/account_api_choice.h"

std::shared_ptr<AccountApi> publicAccountApi(const AppSettings& settings)
{
    return std::make_shared<AccountApi>(createDio(settings.serverUrl));
}

std::shared_ptr<AccountApi> accountApiFor(const AuthState& state, const AppSettings& settings,
                                               const std::optional<CoreConnection>& connection, std::function<void()> onUnauthorized,
                                               const Clock& clock)
{
    const auto* signedIn = std::get_if<SignedIn>(&state);
    if (signedIn == nullptr || signedIn->session.mode == SessionMode::demo)
        return nullptr;
    // A local session's own token is empty, so the saved connection has to supply one.
    if (signedIn->localDatabase) {
        if (!connection || !connection->isValid(clock))
            return nullptr;
        return std::make_shared<AccountApi>(createDio(settings.serverUrl, connection->token));
    }
    return std::make_shared<AccountApi>(createDio(settings.serverUrl, signedIn->session.token, std::move(onUnauthorized)));
}

// Holding the shared pointer by value keeps the object alive until the request ends.
QCoro::Task<Json> authOptions(std::shared_ptr<AccountApi> api)
{
    try {
        co_return co_await api->options();
    } catch (...) {
        co_return Json::object();
    }
}
