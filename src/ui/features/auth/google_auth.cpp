/*
 * Checks the client id, then the platform, and leaves the sign-in itself to the platform object.
 */
#include "ui/features/auth/google_auth.h"

#include "core/network/api_exception.h"

QCoro::Task<std::optional<QString>> DesktopGoogleSignIn::authenticate(QString)
{
    throw ApiException(GoogleAuthText::elsewhere);
    // Unreachable, but it makes this function a coroutine, so the exception surfaces when the task
    // is awaited.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> GoogleAuth::idToken(std::shared_ptr<GoogleSignInPlatform> platform, std::optional<QString> clientId)
{
    if (!clientId || clientId->isEmpty())
        throw ApiException(GoogleAuthText::notSetUp);
    if (!platform || !platform->supportsAuthentication())
        throw ApiException(GoogleAuthText::elsewhere);
    co_return co_await platform->authenticate(*clientId);
}
