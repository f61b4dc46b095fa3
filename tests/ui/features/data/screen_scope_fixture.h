#pragma once
// A composition root for the view models of the import, export and data screens: in-memory
// stores, church files in a temporary directory, a fixed clock (5 March 2026, 14:07), no
// demo wait, the test church server's address and a desktop that records what it is handed.
#include "ui/app/app_scope.h"
#include "ui/widgets/toaster.h"
#include "data/auth/auth_controller.h"

#include "data/local/local_db_fixture.h"  // PrintTo for texts

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/recording_desktop.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_server.h"
#include "support/test_scope.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class ScreenScopeTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        scope = openTestScope({.settingsStore = settings,
                               .secureStore = secure,
                               .databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                               .clock = clock,
                               .serverUrl = server.baseUrl(),
                               .desktop = desktop});
    }

    void TearDown() override { closeTestScope(scope); }

    AuthController& auth() { return scope->authControllerProvider(); }
    void signInDemo() { runTask(auth().signInDemo()); }

    // Waits until `done` holds, or fails the test after 10 s.
    template <class F>
    static void waitFor(F done)
    {
        EXPECT_TRUE(QTest::qWaitFor(done, 10000));
    }

    Toaster& toaster() { return scope->toasterProvider(); }
    int dataVersion() { return scope->dataVersionProvider().state(); }

    TestChurchServer server;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 5, 14, 7);
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    std::unique_ptr<AppScope> scope;
};
