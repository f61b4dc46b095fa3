#pragma once
// The data screen's and the connection card's view models over a whole scope: the test
// church server with its sign-in and sync routes, church files in a temporary directory,
// in-memory stores and a clock standing on a fixed afternoon, which the server's tokens run on too.
#include "ui/app/app_scope.h"
#include "ui/app/contexts/data_contexts.h"
#include "core/auth/core_connection.h"
#include "ui/widgets/toaster.h"
#include "data/local/local_database.h"
#include "data/sync/auto_sync_controller.h"
#include "data/sync/core_connection_controller.h"
#include "data/auth/auth_controller.h"

#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_routes_sync.h"
#include "support/test_church_server.h"
#include "support/test_scope.h"
#include "support/qt_printers.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>


namespace data_fixture {

inline const QString kClerk = QStringLiteral("clerk@grace.test");
inline const QString kClerkPassword = QStringLiteral("Hymn#42");
inline const QString kOperator = QStringLiteral("operator@solvendara.test");
inline const QString kOperatorPassword = QStringLiteral("Console#1");
inline const QString kChurch = QStringLiteral("church-12");

inline Json clerkProfile(Json permissions)
{
    return Json{{"churchId", 12},
                {"userName", "clerk@grace.test"},
                {"displayName", "Jane Clerk"},
                {"isAdministrator", true},
                {"permissions", std::move(permissions)},
                {"church", Json{{"name", "Grace Chapel"}}}};
}

}  // namespace data_fixture

class DataScopeTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(server.isListening());
        server.setClock(clock);
        server.church().addAccount(data_fixture::kClerk, data_fixture::kClerkPassword,
                                   data_fixture::clerkProfile(Json{{"canEditMembers", true}, {"canRecordGiving", true}}));
        server.church().addAccount(data_fixture::kOperator, data_fixture::kOperatorPassword, testOperatorProfile());
        addRepositoryRoutes(server);
        addAccountApiRoutes(server);
        addSyncRoutes(server);
        scope = openTestScope({.settingsStore = settings,
                               .secureStore = secure,
                               .databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                               .clock = clock,
                               .serverUrl = server.baseUrl(),
                               .desktop = desktop});
    }

    void TearDown() override { closeTestScope(scope); }

    AuthController& auth()
    {
        AuthController& controller = scope->authControllerProvider();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<AuthRestoring>(controller.state()); }, 10000));
        return controller;
    }

    // The clerk signed in from the church server: the church file and its saved connection.
    void signInLocal()
    {
        runTask(auth().signIn(data_fixture::kClerk, data_fixture::kClerkPassword));
        ASSERT_TRUE(QTest::qWaitFor([this] { return scope->coreConnectionProvider().state().has_value(); }, 5000));
    }

    // What the cards and the resume sheet stand on, taken from the scope as the application takes it.
    DataContext context() { return dataContextOf(*scope); }
    CoreCardContext coreCardContext() { return coreCardContextOf(*scope); }
    ResumeSyncContext resumeContext() { return resumeSyncContextOf(*scope); }

    std::shared_ptr<LocalDatabase> church() { return runTask(scope->databases().open(data_fixture::kChurch)); }
    std::shared_ptr<AutoSyncController> autoSync() { return scope->autoSyncProvider().read(); }
    TestSyncChurch& syncChurch() { return server.state<TestSyncChurch>(); }
    int syncRuns() const { return server.received("GET", QStringLiteral("/api/v1/sync/lookups")); }

    // Runs SQL on the church file.
    void exec(const QString& sql)
    {
        runTask(church()->run([sql](SQLite::Database& db) {
            db.exec(sql.toStdString());
            return true;
        }));
    }

    // Every toast the scope's toaster shows from now on, "!" before an error's.
    QStringList& toasts()
    {
        if (!m_toastsWatched) {
            m_toastsWatched = true;
            QObject::connect(&scope->toasterProvider(), &Toaster::shown, [this](const QString& text, bool error) {
                m_toasts << (error ? QStringLiteral("!") : QString()) + text;
            });
        }
        return m_toasts;
    }

    TestChurchServer server;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 10, 14, 7);
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    std::unique_ptr<AppScope> scope;

private:
    bool m_toastsWatched = false;
    QStringList m_toasts;
};
