#pragma once
// What the account screens and the profile stand on, handed to their view models: the
// composition root (or a test) fills it; the pages' view models find it on their engine.
#include "core/utils/clock.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AccountApi;
class AppSettingsController;
class AuthController;
class GoogleSignInPlatform;
class SignInOptions;

// The navigation the screens ask for; tests record it.
struct AccountNavigation {
    // Pushes an account page without a route ("VerifyEmailScreen", "ForgotPasswordScreen",
    // "RegisterChurchScreen") with its properties; completes when that page closes.
    std::function<QCoro::Task<void>(QString page, QVariantMap properties)> open;
    // Closes the current page when there is one below it.
    std::function<void()> back;
    // Closes every page above the first one.
    std::function<void()> closeAboveFirst;
    // Pushes a route ("/sermons").
    std::function<void(QString location)> push;
    // A short message at the foot of the window that outlives the page that asked for it.
    std::function<void(QString text, int milliseconds)> toast;
    // Shows the first-run tour again.
    std::function<void()> replayTour;
};

// The services outlive every view model made on them.
struct AccountContext {
    AuthController* auth = nullptr;
    AppSettingsController* settings = nullptr;
    std::shared_ptr<AccountApi> publicApi;  // the church server without a token
    SignInOptions* options = nullptr;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    std::shared_ptr<GoogleSignInPlatform> google;
    AccountNavigation navigation;
};
