/*
 * Drives the password change of a signed-in user and checks which side is asked, which failure
 * comes back and which stored passwords move. The table tests sign the clerk in, bend the saved
 * connection, the address or the password given, call changePassword and then look at the server's
 * account and, through an offline sign-in, at the church file. Local mode takes its token from the
 * saved connection, server mode from the session. The offline probe replaces the current sign-in
 * when it succeeds, so checks of the state belong before it.
 */
#include "auth_fixture.h"

#include "data/sync/core_connection_controller.h"

#include <functional>

namespace {

const QString kNewPassword = QStringLiteral("Anthem#7");
const QString kChangePath = QStringLiteral("/api/v1/auth/change-password");

}  // namespace

class PasswordChangeTest : public AuthTest {
protected:
    void signInClerk()
    {
        start();
        runTask(auth().signIn(kClerk, kClerkPassword));
        server.clearRequests();
    }

    // Replaces the connection that the sign-in saved. The key is church-12 because the clerk's
    // profile carries churchId 12; under another key the old connection would stay in use.
    void saveConnection(CoreConnection connection)
    {
        runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), std::move(connection)));
    }

    // Whether the clerk's local account takes the password (offline sign-in).
    bool localPasswordIs(const QString& password)
    {
        // Any ApiException counts as a refusal, whatever its reason, and a success leaves the
        // controller signed in to the local file.
        try {
            runTask(auth().signInLocal(kClerk, password));
            return true;
        } catch (const ApiException&) {
            return false;
        }
    }

    int changeRequests() const { return server.requestsTo("POST", kChangePath).size(); }
};

TEST_F(PasswordChangeTest, RefusedBeforeTheServerIsAsked)
{
    const QString needsServer = AuthText::passwordNeedsServer;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString failure;
    };
    const Case cases[] = {
        {"demo", [&] { runTask(auth().signInDemo()); }, AuthText::demoHasNoPassword},
        {"local without connection", [&] { runTask(CoreConnectionController::forget(secure, QStringLiteral("church-12"))); }, needsServer},
        {"local with an expired connection",
         [&] {
             // The token itself is good for an hour, but the connection has 30 seconds left and
             // already counts as expired, so the connection's own expiry decides.
             saveConnection(CoreConnection{server.baseUrl(), kClerk, server.issueToken(kClerk, clock->now().addSecs(3600)),
                                           clock->now().addSecs(30)});
         },
         needsServer},
        {"local with another user's connection",
         [&] {
             saveConnection(CoreConnection{server.baseUrl(), kUsher, server.issueToken(kUsher, clock->now().addSecs(3600))});
         },
         needsServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in anew saves a fresh connection, which undoes what the case before forgot or
        // replaced.
        signInClerk();
        c.prepare();
        EXPECT_EQ(failureOf(auth().changePassword(kClerkPassword, kNewPassword)).message(), c.failure);
        EXPECT_EQ(changeRequests(), 0);
        EXPECT_EQ(server.church().account(kClerk)->password, kClerkPassword);
    }
    EXPECT_TRUE(localPasswordIs(kClerkPassword));
}

TEST_F(PasswordChangeTest, NothingHappensWhileSignedOut)
{
    start();
    EXPECT_NO_THROW(runTask(auth().changePassword(kClerkPassword, kNewPassword)));
    EXPECT_EQ(changeRequests(), 0);
}

TEST_F(PasswordChangeTest, FailuresOfTheServerLeaveTheLocalPassword)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString current;
        QString failure;
        std::optional<int> status;
        bool offline;
    };
    // For the closed port the controller is rebuilt after the sign-in: it restores the local
    // session but now has an address where nobody answers. In the 401 case the expiry an hour
    // ahead lets the bad token pass the check made before sending, so that the server gets to
    // refuse it.
    const Case cases[] = {
        {"closed port", [&] { start(closedAddress()); }, kClerkPassword, AuthText::passwordOffline, std::nullopt, true},
        {"401",
         [&] {
             saveConnection(CoreConnection{server.baseUrl(), kClerk, QStringLiteral("not-a-token-of-this-server"), clock->now().addSecs(3600)});
         },
         kClerkPassword, AuthText::passwordSessionEnded, 401, false},
        {"refused by the server", [] {}, QStringLiteral("wrong"), QStringLiteral("The current password is not right."), 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInClerk();
        c.prepare();
        const ApiException e = failureOf(auth().changePassword(c.current, kNewPassword));
        EXPECT_EQ(e.message(), c.failure);
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.offline(), c.offline);
        // Holds for the 401 round too: the status is passed on, the unauthorized mark is not.
        EXPECT_FALSE(e.unauthorized());
        EXPECT_EQ(server.church().account(kClerk)->password, kClerkPassword);
        EXPECT_TRUE(localPasswordIs(kClerkPassword));
        EXPECT_FALSE(localPasswordIs(kNewPassword));
    }
}

TEST_F(PasswordChangeTest, LocalModeUsesTheConnectionsTokenAndTheLocalPasswordFollows)
{
    signInClerk();
    // A local session's own token is empty, so the expected bearer token is read from the saved
    // connection.
    const QString token = savedConnection(QStringLiteral("church-12"))->token;
    runTask(auth().changePassword(kClerkPassword, kNewPassword));

    const QList<TestRequest> sent = server.requestsTo("POST", kChangePath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(sent[0].json(), (Json{{"currentPassword", kClerkPassword.toStdString()}, {"newPassword", kNewPassword.toStdString()}}));
    EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/v1/auth/csrf")).isEmpty());
    EXPECT_EQ(server.church().account(kClerk)->password, kNewPassword);
    EXPECT_TRUE(localPasswordIs(kNewPassword));
    EXPECT_FALSE(localPasswordIs(kClerkPassword));
}

TEST_F(PasswordChangeTest, ServerModeUsesTheSessionsTokenAndWritesNothingLocal)
{
    start();
    runTask(auth().signIn(kOperator, kOperatorPassword));
    const QString token = std::get<SignedIn>(state()).session.token;
    runTask(auth().changePassword(kOperatorPassword, kNewPassword));

    const QList<TestRequest> sent = server.requestsTo("POST", kChangePath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(server.church().account(kOperator)->password, kNewPassword);
    EXPECT_FALSE(fileExists(QStringLiteral("solvendara.test")));
    // A 401 of the password change does not end the operator's sign-in.
    server.fault("POST", kChangePath, TestFault{.status = 401});
    EXPECT_EQ(failureOf(auth().changePassword(kNewPassword, kOperatorPassword)).message(), AuthText::passwordSessionEnded);
    // Ending a sign-in takes turns of the event loop; the wait lets such an end show if one had
    // been started.
    QTest::qWait(50);
    EXPECT_TRUE(std::holds_alternative<SignedIn>(state()));
}
