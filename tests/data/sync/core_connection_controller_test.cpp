#include "data/sync/core_connection_controller.h"

#include "data/auth/auth_fixture.h"

#include <functional>

TEST(CoreConnection, SavedAndForgottenUnderTheChurchKey)
{
    auto store = std::make_shared<MemorySecureStore>();
    const CoreConnection c{QStringLiteral("https://api.example"), QStringLiteral("u"), QStringLiteral("t")};
    EXPECT_EQ(CoreConnectionController::key(QStringLiteral("church-12")), QStringLiteral("tavrilon_core_church-12"));
    runTask(CoreConnectionController::save(store, QStringLiteral("church-12"), c));
    runTask(CoreConnectionController::save(store, QStringLiteral("grace.test"), c));
    EXPECT_EQ(store->values.value(QStringLiteral("tavrilon_core_church-12")), QString::fromUtf8(json::dump(c.toJson())));
    runTask(CoreConnectionController::forget(store, QStringLiteral("church-12")));
    EXPECT_FALSE(store->values.contains(QStringLiteral("tavrilon_core_church-12")));
    EXPECT_TRUE(store->values.contains(QStringLiteral("tavrilon_core_grace.test")));
}

class CoreConnectionControllerTest : public AuthTest {
protected:
    void startWithConnections()
    {
        start();
        connections = std::make_unique<CoreConnectionController>(auth(), secure);
        QObject::connect(connections.get(), &CoreConnectionController::stateChanged, [this] { ++changes; });
    }

    bool settles() { return QTest::qWaitFor([this] { return connections->state().has_value(); }, 5000); }

    // The reads of the church's saved connection so far: the controller's own, on its turn.
    qsizetype connectionReads() const { return secure->log.count(QStringLiteral("read tavrilon_core_church-12")); }
    // Waits until the controller has read the connection since `before`; its state is set
    // in the same turn, so what it holds then is what it keeps.
    bool readSince(qsizetype before) { return QTest::qWaitFor([&] { return connectionReads() > before; }, 5000); }

    void TearDown() override
    {
        connections.reset();
        AuthTest::TearDown();
    }

    std::unique_ptr<CoreConnectionController> connections;
    int changes = 0;
};

TEST_F(CoreConnectionControllerTest, FollowsTheOpenDatabaseAndReadsItsConnectionOnTheNextTurn)
{
    startWithConnections();
    EXPECT_EQ(connections->state(), std::nullopt);
    runTask(auth().signIn(kClerk, kClerkPassword));
    EXPECT_EQ(connections->state(), std::nullopt);  // not before the next turn
    ASSERT_TRUE(settles());
    EXPECT_EQ(connections->state(), savedConnection(QStringLiteral("church-12")));
    EXPECT_EQ(changes, 1);

    runTask(auth().signOut());
    EXPECT_EQ(connections->state(), std::nullopt);

    // A new process signing in offline finds no connection: sign-out forgot it.
    const qsizetype reads = connectionReads();
    runTask(auth().signInLocal(kClerk, kClerkPassword));
    ASSERT_TRUE(readSince(reads));
    EXPECT_EQ(connections->state(), std::nullopt);

    // The operator's server session has no church database, so no connection.
    runTask(auth().signIn(kOperator, kOperatorPassword));
    QTest::qWait(50);
    EXPECT_EQ(connections->state(), std::nullopt);
}

TEST_F(CoreConnectionControllerTest, AReadForADatabaseNoLongerOpenIsDropped)
{
    start();
    const auto slow = std::make_shared<SlowSecureStore>(secure, std::chrono::milliseconds(150), std::chrono::milliseconds(0));
    connections = std::make_unique<CoreConnectionController>(auth(), slow);
    runTask(auth().signIn(kClerk, kClerkPassword));
    const CoreConnection clerks = *savedConnection(QStringLiteral("church-12"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->readsBegun > 0; }, 5000)) << "the read never began";
    runTask(auth().signOut());
    runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), clerks));
    // The read's answer, the connection just saved, comes for a database no longer open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->readsAnswered > 0; }, 5000)) << "the read never ended";
    EXPECT_EQ(connections->state(), std::nullopt);

    // Out and in again while a read runs: only the read for the database open now counts.
    const int begun = slow->readsBegun;
    runTask(auth().signInLocal(kClerk, kClerkPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->readsBegun > begun; }, 5000)) << "the read never began";
    runTask(auth().signOut());
    runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), clerks));
    runTask(auth().signInLocal(kClerk, kClerkPassword));
    ASSERT_TRUE(settles());
    EXPECT_EQ(connections->state(), clerks);
}

TEST_F(CoreConnectionControllerTest, AnotherUsersOrAnUnreadableConnectionReadsAsNone)
{
    startWithConnections();
    runTask(auth().signIn(kClerk, kClerkPassword));
    const CoreConnection clerks = *savedConnection(QStringLiteral("church-12"));
    runTask(auth().signOut());
    runTask(open(QStringLiteral("church-12"))->saveUser(LocalUserInput{.userName = QStringLiteral("treasurer@grace.test"),
                                                                      .displayName = QStringLiteral("Treasurer"),
                                                                      .password = QStringLiteral("Coins#9")}));
    runTask(settingsStore->setText(SettingsKeys::localChurch(QStringLiteral("treasurer@grace.test")), QStringLiteral("church-12")));

    // The clerk's connection left behind (a failed restore clears the session, not the
    // connection): the next user of the church signing in offline must not sync with it.
    runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), clerks));
    const qsizetype reads = connectionReads();
    runTask(auth().signInLocal(QStringLiteral("treasurer@grace.test"), QStringLiteral("Coins#9")));
    ASSERT_TRUE(readSince(reads));
    EXPECT_EQ(connections->state(), std::nullopt);
    EXPECT_EQ(savedConnection(QStringLiteral("church-12")), clerks);  // stays stored until replaced

    // The same user in another letter case is the same user.
    runTask(auth().signInLocal(QStringLiteral("CLERK@grace.test"), kClerkPassword));
    ASSERT_TRUE(settles());
    EXPECT_EQ(connections->state(), clerks);

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"store fails to read", [&] { secure->failReads.insert(QStringLiteral("tavrilon_core_church-12")); }},
        {"not JSON", [&] { secure->values.insert(QStringLiteral("tavrilon_core_church-12"), QStringLiteral("{not json")); }},
        {"token not text", [&] { secure->values.insert(QStringLiteral("tavrilon_core_church-12"), QStringLiteral(R"({"serverUrl":"s","userName":"clerk@grace.test","token":5})")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runTask(auth().signOut());
        runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), clerks));
        c.damage();
        const qsizetype reads = connectionReads();
        runTask(auth().signInLocal(kClerk, kClerkPassword));
        ASSERT_TRUE(readSince(reads));
        EXPECT_EQ(connections->state(), std::nullopt);
        secure->failReads.clear();
    }
}
