#pragma once
// A sign-in controller over the test church server, church files in a temporary directory,
// an in-memory secure store, settings in a temporary file and a clock standing on a fixed
// morning, which the server's tokens run on too.
#include "core/auth/core_connection.h"
#include "core/auth/session_storage.h"
#include "core/config/app_settings.h"
#include "core/network/api_exception.h"
#include "data/local/local_database.h"
#include "data/auth/auth_controller.h"

#include "support/api_failure.h"
#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_server.h"
#include "support/qt_printers.h"
#include "support/operator_account.h"

#include <QTest>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>


inline const QString kClerk = QStringLiteral("clerk@grace.test");
inline const QString kClerkPassword = QStringLiteral("Hymn#42");
inline const QString kUsher = QStringLiteral("usher@Hope.Test");  // a profile without churchId
inline const QString kUsherPassword = QStringLiteral("Psalm#23");
inline const QString kOperatorPassword = QStringLiteral("Console#1");

// The church user's profile: church 12, no administrator.
inline Json clerkProfile()
{
    return Json{{"churchId", 12},
                {"userName", "clerk@grace.test"},
                {"displayName", "Jane Clerk"},
                {"roles", Json::array({"Secretary"})},
                {"isAdministrator", false},
                {"permissions", Json{{"canViewMembers", true}, {"canRecordGiving", true}}},
                {"church", Json{{"name", "Grace Chapel"}}}};
}

inline Json usherProfile()
{
    return Json{{"userName", "usher@Hope.Test"}, {"displayName", "Sam Usher"}, {"isAdministrator", true}, {"church", Json{{"name", "Hope Fellowship"}}}};
}

// The test's secure store with waits before reads or deletions, so that something can
// happen while one of them runs.
class SlowSecureStore final : public SecureStore {
public:
    SlowSecureStore(std::shared_ptr<MemorySecureStore> inner, std::chrono::milliseconds readWait, std::chrono::milliseconds removeWait,
                    std::chrono::milliseconds writeWait = std::chrono::milliseconds(0))
        : m_inner(std::move(inner)), m_readWait(readWait), m_removeWait(removeWait), m_writeWait(writeWait)
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++readsBegun;
        co_await QCoro::sleepFor(m_readWait);
        std::optional<QString> value = co_await m_inner->read(key);
        ++readsAnswered;  // the reader resumes right after, in this same turn
        co_return value;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        co_await QCoro::sleepFor(m_writeWait);
        co_await m_inner->write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override
    {
        co_await QCoro::sleepFor(m_removeWait);
        co_await m_inner->remove(key);
    }

    int readsBegun = 0;     // reads asked for, whether or not their wait is over
    int readsAnswered = 0;  // reads whose value has been handed back

private:
    std::shared_ptr<MemorySecureStore> m_inner;
    std::chrono::milliseconds m_readWait;
    std::chrono::milliseconds m_removeWait;
    std::chrono::milliseconds m_writeWait;
};

class AuthTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(server.isListening());
        server.setClock(clock);
        server.church().addAccount(kClerk, kClerkPassword, clerkProfile());
        server.church().addAccount(kUsher, kUsherPassword, usherProfile());
        server.church().addAccount(kOperator, kOperatorPassword, testOperatorProfile());
        addRepositoryRoutes(server);
        addAccountApiRoutes(server);
        databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{});
        settingsStore = std::make_shared<QSettingsStore>(path(QStringLiteral("settings.ini")));
    }

    void TearDown() override
    {
        controller.reset();
        settings.reset();
    }

    // A controller at that server address, once it has restored the stored session.
    AuthController& start(std::optional<QString> serverUrl = std::nullopt)
    {
        controller.reset();
        settings = std::make_unique<AppSettingsController>(settingsStore, serverUrl.value_or(server.baseUrl()));
        controller = std::make_unique<AuthController>(AuthServices{.sessionStorage = storage,
                                                                   .settings = settings.get(),
                                                                   .secureStore = secure,
                                                                   .clock = clock,
                                                                   .databases = databases,
                                                                   .demoWait = std::chrono::milliseconds(0)});
        EXPECT_TRUE(QTest::qWaitFor([this] { return !std::holds_alternative<AuthRestoring>(controller->state()); }, 10000));
        return *controller;
    }

    AuthController& auth() { return *controller; }
    const AuthState& state() const { return controller->state(); }

    // A closed port: nothing listens there.
    QString closedAddress()
    {
        TestChurchServer closed;
        const QString address = closed.baseUrl();
        closed.close();
        return address;
    }

    std::optional<QString> signedOutMessage() const
    {
        const auto* out = std::get_if<SignedOut>(&state());
        return out ? out->message : std::optional<QString>(QStringLiteral("<not signed out>"));
    }

    std::shared_ptr<LocalDatabase> open(const QString& key) { return runTask(databases->open(key)); }
    bool fileExists(const QString& key) { return runTask(databases->exists(key)); }

    // The secure-store keys of the stored session (saved connections left out), sorted.
    QStringList sessionKeys() const
    {
        QStringList keys;
        for (const QString& key : secure->values.keys()) {
            if (!key.startsWith(QLatin1String("tavrilon_core_")))
                keys.append(key);
        }
        return keys;
    }

    std::optional<CoreConnection> savedConnection(const QString& key) const
    {
        return CoreConnection::fromJson(secure->values.contains(QStringLiteral("tavrilon_core_") + key)
                                            ? std::optional<QString>(secure->values.value(QStringLiteral("tavrilon_core_") + key))
                                            : std::nullopt);
    }

    // Display names of the users table's rows, by user name as stored.
    QStringList users(const QString& key)
    {
        return runTask(open(key)->run([](SQLite::Database& db) {
            QStringList out;
            SQLite::Statement q(db, "SELECT user_name, display_name FROM users ORDER BY id");
            while (q.executeStep())
                out << QString::fromStdString(q.getColumn(0).getString()) + QStringLiteral(" / ") + QString::fromStdString(q.getColumn(1).getString());
            return out;
        }));
    }

    void setActive(const QString& key, const QString& userName, int active)
    {
        runTask(open(key)->run([userName, active](SQLite::Database& db) {
            SQLite::Statement q(db, "UPDATE users SET is_active = ? WHERE user_name = ?");
            q.bind(1, active);
            q.bind(2, userName.toStdString());
            q.exec();
        }));
    }

    // A church user signed in and out again, leaving the church file and its mirrored account.
    void signInAndOut(const QString& user, const QString& password)
    {
        runTask(auth().signIn(user, password));
        runTask(auth().signOut());
        server.clearRequests();
    }

    int loginRequests() const { return server.requestsTo("POST", QStringLiteral("/api/v1/auth/login")).size(); }

    TestChurchServer server;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<SessionStorage> storage = std::make_shared<SessionStorage>(secure);
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 10, 9, 30);
    std::shared_ptr<LocalDatabaseRegistry> databases;
    std::shared_ptr<QSettingsStore> settingsStore;
    std::unique_ptr<AppSettingsController> settings;
    std::unique_ptr<AuthController> controller;
};
