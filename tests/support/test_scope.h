#pragma once
// The tests' composition root. What a test leaves unset is kept in memory (settings and
// secrets) or recorded (the desktop: a test never opens the system's dialogs or programs),
// and demo answers come at once. The scope is handed back once its stored session has been
// restored, so a sign-in can follow straight away (unless a test looks at the restoring itself).
#include "ui/app/app_scope.h"
#include "data/auth/auth_controller.h"
#include "data/sync/auto_sync_controller.h"

#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/recording_desktop.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <variant>

enum class RestoreWait { wait, none };

inline std::unique_ptr<AppScope> openTestScope(AppScopeOptions options, RestoreWait restore = RestoreWait::wait)
{
    if (!options.settingsStore)
        options.settingsStore = std::make_shared<MemorySettingsStore>();
    if (!options.secureStore)
        options.secureStore = std::make_shared<MemorySecureStore>();
    if (!options.desktop)
        options.desktop = std::make_shared<RecordingDesktop>();
    options.demoWait = std::chrono::milliseconds(0);
    auto scope = std::make_unique<AppScope>(std::move(options));
    if (restore == RestoreWait::none)
        return scope;
    AuthController& auth = scope->authControllerProvider();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<AuthRestoring>(auth.state()); }, 10000))
        << "the stored session was not restored";
    return scope;
}

// Lets what is still answering finish, then closes the scope. A sync that a sign-in started
// runs to its end first: closed mid-request, its frames would wait on a reply nobody answers.
inline void closeTestScope(std::unique_ptr<AppScope>& scope)
{
    if (!scope)
        return;
    if (const std::shared_ptr<AutoSyncController> sync = scope->autoSyncProvider().read()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sync->state().running; }, 20000)) << "the sync never ended";
    }
    QTest::qWait(20);
    scope.reset();
}
