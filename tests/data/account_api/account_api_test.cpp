/*
 * Drives AccountApi over HTTP against a test church server and checks both directions: what a call
 * puts on the wire and what it makes of the answer. The fixture seeds an operator and a clerk and
 * adds the account routes; a test then lets these routes answer, injects a fault, or replaces a
 * route with a fixed body. The server records the requests, so tests clear that record before they
 * count, and calls() leaves out the CSRF step. The last tests pick an api from the sign-in state
 * and recognise it by the bearer token it sends.
 */
#include "data/account_api/account_api.h"
#include "data/account_api/account_api_choice.h"
#include "data/local/local_database.h"

#include "support/api_failure.h"
#include "support/fixed_clock.h"
#include "support/local_zone.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_server.h"
#include "support/qt_printers.h"
#include "support/operator_account.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {



// Lists the keys in the order the object holds them, so comparing with a list checks order as well
// as presence. Anything but an object gives an empty list, which is what the GET cases expect of a
// request without a body.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    if (object.is_object()) {
        for (const auto& [key, value] : object.items())
            keys << QString::fromStdString(key);
    }
    return keys;
}

// Runs the task to its end and drops both its result and an ApiException, because made-up codes
// and tokens may be refused while the request is still worth checking. Another kind of exception
// passes through and fails the test.
template <typename T>
void ignoreFailure(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException&) {
        // the request is what is looked at
    }
}

}  // namespace

class AccountApiTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        server.church().addAccount(kOperator, QStringLiteral("Console#1"), testOperatorProfile());
        server.church().addAccount(QStringLiteral("clerk@grace.test"), QStringLiteral("Hymn#42"));
        addAccountApiRoutes(server);
    }

    // Issued by the test server for an hour from the machine's real time, not from the fixed clock
    // that the choice tests use for connections.
    QString operatorToken() { return server.issueToken(kOperator, QDateTime::currentDateTime().addSecs(3600)); }

    // The requests other than the CSRF step's.
    QList<TestRequest> calls() const
    {
        QList<TestRequest> out;
        // Keeps the order of arrival. Without the filter a public POST would count as two
        // requests, its CSRF fetch and itself.
        for (const TestRequest& r : server.requests()) {
            if (r.path != QLatin1String("/api/v1/auth/csrf"))
                out.append(r);
        }
        return out;
    }

    // A route answering this body to whatever is sent.
    void answer(QByteArray method, const QString& path, Json body)
    {
        // The handler holds its own copy of the body because it outlives this call. Tests call
        // this again for the same method and path and expect the newest body, so a later route has
        // to win over an earlier one.
        server.route(std::move(method), path, [body](const TestRequest&) { return TestResponse::json(body); });
    }

    // The server must stay declared before publicApi: members are initialised in this order, and
    // publicApi's initialiser already asks the server for its address.
    TestChurchServer server;
    AccountApi publicApi{createDio(server.baseUrl())};
};

TEST_F(AccountApiTest, EachCallSendsItsRouteAndBodyOnce)
{
    // The lambdas below capture this api by reference, so it has to live as long as the table of
    // cases.
    AccountApi operatorApi(createDio(server.baseUrl(), operatorToken()));
    struct Case {
        const char* name;
        std::function<void()> call;
        QByteArray method;
        QString path;
        // The body's top-level keys in the order sent; empty where no body is expected.
        QStringList keys;
        // Whether a CSRF token is fetched first and sent along. The public POSTs do so; the GETs
        // and the operator's calls, which carry a bearer token, do not.
        bool csrf;
        Json body = nullptr;  // checked when given
    };
    const Case cases[] = {
        {"register without phone and country",
         [&] {
             // Phone and country are left unset here, yet both must be sent as explicit nulls and
             // not dropped. The client key is not given either; the api adds it.
             ignoreFailure(publicApi.registerChurch(ChurchRegistration{.churchName = QStringLiteral("Grace Chapel"),
                                                                       .name = QStringLiteral("Jane"),
                                                                       .email = QStringLiteral("jane@grace.test"),
                                                                       .password = QStringLiteral("pw")}));
         },
         "POST", QStringLiteral("/api/v1/auth/register"),
         {"churchName", "name", "email", "password", "phone", "country", "client"}, true,
         Json{{"churchName", "Grace Chapel"}, {"name", "Jane"}, {"email", "jane@grace.test"}, {"password", "pw"}, {"phone", nullptr},
              {"country", nullptr}, {"client", "mobile"}}},
        {"register with phone and country",
         [&] {
             ignoreFailure(publicApi.registerChurch(ChurchRegistration{.churchName = QStringLiteral("Hope"),
                                                                       .name = QStringLiteral("Sam"),
                                                                       .email = QStringLiteral("sam@hope.test"),
                                                                       .password = QStringLiteral("pw"),
                                                                       .phone = QStringLiteral("254700000001"),
                                                                       .country = QStringLiteral("KE")}));
         },
         "POST", QStringLiteral("/api/v1/auth/register"),
         {"churchName", "name", "email", "password", "phone", "country", "client"}, true,
         Json{{"churchName", "Hope"}, {"name", "Sam"}, {"email", "sam@hope.test"}, {"password", "pw"}, {"phone", "254700000001"},
              {"country", "KE"}, {"client", "mobile"}}},
        {"verify-email", [&] { ignoreFailure(publicApi.verifyEmail(QStringLiteral("jane@grace.test"), QStringLiteral("1"))); }, "POST",
         QStringLiteral("/api/v1/auth/verify-email"), {"email", "code", "client"}, true,
         Json{{"email", "jane@grace.test"}, {"code", "1"}, {"client", "mobile"}}},
        {"resend-code", [&] { ignoreFailure(publicApi.resendCode(QStringLiteral("jane@grace.test"))); }, "POST",
         QStringLiteral("/api/v1/auth/resend-code"), {"email", "purpose"}, true, Json{{"email", "jane@grace.test"}, {"purpose", "verify"}}},
        {"forgot-password", [&] { ignoreFailure(publicApi.forgotPassword(QStringLiteral("clerk@grace.test"))); }, "POST",
         QStringLiteral("/api/v1/auth/forgot-password"), {"email"}, true},
        {"reset-password",
         [&] { ignoreFailure(publicApi.resetPassword(QStringLiteral("clerk@grace.test"), QStringLiteral("9"), QStringLiteral("New#1"))); }, "POST",
         QStringLiteral("/api/v1/auth/reset-password"), {"email", "code", "password"}, true},
        {"google", [&] { ignoreFailure(publicApi.google(QStringLiteral("id-token"))); }, "POST", QStringLiteral("/api/v1/auth/google"),
         {"idToken", "churchName", "phone", "country", "client"}, true,
         Json{{"idToken", "id-token"}, {"churchName", nullptr}, {"phone", nullptr}, {"country", nullptr}, {"client", "mobile"}}},
        {"options", [&] { ignoreFailure(publicApi.options()); }, "GET", QStringLiteral("/api/v1/auth/options"), {}, false},
        {"platform stats", [&] { ignoreFailure(operatorApi.platformStats()); }, "GET", QStringLiteral("/api/v1/platform/stats"), {}, false},
        {"platform churches", [&] { ignoreFailure(operatorApi.platformChurches()); }, "GET", QStringLiteral("/api/v1/platform/churches"), {}, false},
        {"suspend", [&] { ignoreFailure(operatorApi.suspendChurch(13, false)); }, "POST",
         QStringLiteral("/api/v1/platform/churches/13/suspend"), {"suspended"}, false, Json{{"suspended", false}}},
        {"platform settings", [&] { ignoreFailure(operatorApi.platformSettings()); }, "GET", QStringLiteral("/api/v1/platform/settings"), {}, false},
        {"save platform settings", [&] { ignoreFailure(operatorApi.savePlatformSettings(Json{{"allowSignup", false}})); }, "PUT",
         QStringLiteral("/api/v1/platform/settings"), {"allowSignup"}, false, Json{{"allowSignup", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count and the positions checked below belong to this
        // call alone.
        server.clearRequests();
        c.call();
        const QList<TestRequest> sent = calls();
        // Has to stop the test, since the next line reads the first element.
        ASSERT_EQ(sent.size(), 1);
        const TestRequest& r = sent[0];
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        EXPECT_FALSE(r.rawTarget.contains('?'));
        EXPECT_EQ(keysOf(r.json()), c.keys);
        if (!c.body.is_null()) {
            EXPECT_EQ(r.json(), c.body);
        }
        // With a CSRF step the record holds exactly two requests, the token fetch and then the
        // call. Without one it holds just the call, so this is false and must match the case.
        const bool csrfFirst = server.requests().size() == 2 && server.requests()[0].path == QLatin1String("/api/v1/auth/csrf");
        EXPECT_EQ(csrfFirst, c.csrf);
        EXPECT_EQ(r.hasHeader("X-CSRF-Token"), c.csrf);
        if (c.csrf) {
            // The header must carry the token the server issued last. As the record was cleared
            // before the call, this also shows that the call fetched a token of its own instead of
            // reusing one from an earlier case.
            EXPECT_EQ(r.header("X-CSRF-Token"), server.church().csrfTokens.last().toUtf8());
        }
        EXPECT_EQ(r.header("X-Client"), "mobile");
    }
    // The operator's settings were changed, one member at a time.
    EXPECT_FALSE(server.state<TestAccountFlows>().allowSignup);
    // The PUT carried allowSignup alone, so the other setting must keep its value.
    EXPECT_TRUE(server.state<TestAccountFlows>().requireEmailVerification);
}

TEST_F(AccountApiTest, AFailedCallIsNotRetried)
{
    server.fault("POST", QStringLiteral("/api/v1/auth/forgot-password"), TestFault{.status = 503});
    const ApiException refused = failureOf(publicApi.forgotPassword(QStringLiteral("clerk@grace.test")));
    EXPECT_EQ(refused.message(), ErrorText::serverProblem(503));
    EXPECT_EQ(refused.statusCode(), 503);
    // A retry would show up here as a second POST; the CSRF fetch is not counted.
    EXPECT_EQ(calls().size(), 1);

    // The answer lost on the way back: the server has sent the code, and no second is asked for.
    server.fault("POST", QStringLiteral("/api/v1/auth/resend-code"), TestFault{.dropAnswer = true});
    // A lost answer is reported as offline even though the server has already acted on the
    // request, which is why repeating it would not be harmless.
    EXPECT_TRUE(failureOf(publicApi.resendCode(QStringLiteral("clerk@grace.test"))).offline());
    EXPECT_EQ(server.received("POST", QStringLiteral("/api/v1/auth/resend-code")), 1);
}

TEST_F(AccountApiTest, ResultObjectsFromTheEnvelope)
{
    const QString path = QStringLiteral("/api/v1/auth/resend-code");
    struct Case {
        const char* name;
        Json body;
        Json result;
    };
    // An object under data is the result, with the message added as _message. A list is wrapped
    // under items, and a number as message becomes text, 42 giving "42". Members outside data are
    // not taken over: a bare retryAfter of 60 gives an empty object, as do a list or a text in
    // place of the envelope.
    const Case cases[] = {
        {"data object and message", Json{{"success", true}, {"data", Json{{"retryAfter", 60}, {"devCode", "123"}}}, {"message", "Sent."}},
         Json{{"retryAfter", 60}, {"devCode", "123"}, {"_message", "Sent."}}},
        {"data list", Json{{"success", true}, {"data", Json::array({1, 2})}}, Json{{"items", Json::array({1, 2})}}},
        {"message only, a number", Json{{"message", 42}}, Json{{"_message", "42"}}},
        {"bare object without data", Json{{"retryAfter", 60}}, Json::object()},
        {"not an object", Json::array({Json{{"retryAfter", 60}}}), Json::object()},
        {"text", Json("OK"), Json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("POST", path, c.body);
        EXPECT_EQ(runTask(publicApi.resendCode(QStringLiteral("a@b.test"))), c.result);
    }
}

TEST_F(AccountApiTest, AuthAnswersOfRegistrationAndVerification)
{
    const QString path = QStringLiteral("/api/v1/auth/register");
    const ChurchRegistration registration{.churchName = QStringLiteral("G"), .name = QStringLiteral("N"), .email = QStringLiteral("e@g.test"),
                                          .password = QStringLiteral("p")};
    struct Case {
        const char* name;
        Json data;
        bool signedIn;
        std::optional<QString> email;
        std::optional<QString> devCode;
    };
    // Pending is recognised from true or from the text TRUE, and keys match whatever their case.
    // The address is passed on just while verification is pending: with pendingVerification false,
    // the same email gives nothing. An empty token does not count as signed in.
    const Case cases[] = {
        {"pending verification", Json{{"pendingVerification", true}, {"email", "e@g.test"}, {"devCode", "4711"}}, false,
         QStringLiteral("e@g.test"), QStringLiteral("4711")},
        {"pending verification as text TRUE", Json{{"pendingVerification", "TRUE"}, {"email", "e@g.test"}}, false, QStringLiteral("e@g.test"),
         std::nullopt},
        {"keys in another case", Json{{"PendingVerification", true}, {"EMAIL", "e@g.test"}}, false, QStringLiteral("e@g.test"), std::nullopt},
        {"not pending", Json{{"pendingVerification", false}, {"email", "e@g.test"}}, false, std::nullopt, std::nullopt},
        {"empty token", Json{{"token", ""}, {"me", Json::object()}}, false, std::nullopt, std::nullopt},
        {"signed in", Json{{"token", "t.o.k"}, {"expiresAt", "2030-01-01T12:00:30Z"}, {"me", Json{{"userName", "e@g.test"}}}}, true,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("POST", path, Json{{"success", true}, {"data", c.data}, {"message", "Welcome."}});
        const AuthAnswer a = runTask(publicApi.registerChurch(registration));
        EXPECT_EQ(a.signedIn(), c.signedIn);
        EXPECT_EQ(a.email, c.email);
        EXPECT_EQ(a.devCode, c.devCode);
        // These two follow the data and not signedIn(): the case with the empty token carries an
        // empty me object, and me is still set.
        EXPECT_EQ(a.me.has_value(), c.data.contains("me"));
        EXPECT_EQ(a.expiresAt.has_value(), c.data.contains("expiresAt"));
    }
    // A bare list instead of the envelope gives an answer with nothing in it, not an exception.
    answer("POST", path, Json::array());
    const AuthAnswer empty = runTask(publicApi.registerChurch(registration));
    EXPECT_FALSE(empty.signedIn());
    EXPECT_EQ(empty.email, std::nullopt);
}

TEST_F(AccountApiTest, ThroughTheTestChurchsAccountFlows)
{
    // Registration waits for the e-mail code, which comes back while there is no mail server.
    const AuthAnswer pending = runTask(publicApi.registerChurch(ChurchRegistration{.churchName = QStringLiteral("New Life"),
                                                                                   .name = QStringLiteral("Ann"),
                                                                                   .email = QStringLiteral("ann@newlife.test"),
                                                                                   .password = QStringLiteral("Ann#1")}));
    ASSERT_FALSE(pending.signedIn());
    EXPECT_EQ(pending.email, QStringLiteral("ann@newlife.test"));
    ASSERT_TRUE(pending.devCode);
    const Json resent = runTask(publicApi.resendCode(QStringLiteral("ann@newlife.test")));
    EXPECT_EQ(resent.value("retryAfter", 0), 60);
    // Verifies with the code from the resend, not with the one from the registration.
    const AuthAnswer verified = runTask(publicApi.verifyEmail(QStringLiteral("ann@newlife.test"), QString::fromStdString(resent["devCode"].get<std::string>())));
    EXPECT_TRUE(verified.signedIn());
    ASSERT_TRUE(verified.me);
    // The optional was asserted just above, since reading an empty one here would be undefined.
    EXPECT_EQ(verified.me->value("churchId", 0), 100);

    // A Google address without an account is refused with the address in the details.
    server.state<TestAccountFlows>().googleTokens.insert(QStringLiteral("g-1"), QStringLiteral("nobody@gmail.test"));
    // The token is known to the server and names an address, so what is refused is the missing
    // account and not the token.
    const ApiException noAccount = failureOf(publicApi.google(QStringLiteral("g-1")));
    EXPECT_EQ(noAccount.code(), QStringLiteral("no_account"));
    ASSERT_TRUE(noAccount.details());
    EXPECT_EQ(noAccount.details()->value("email", std::string()), "nobody@gmail.test");

    // A forgotten password is reset with the code.
    const Json forgot = runTask(publicApi.forgotPassword(QStringLiteral("clerk@grace.test")));
    runTask(publicApi.resetPassword(QStringLiteral("clerk@grace.test"), QString::fromStdString(forgot["devCode"].get<std::string>()), QStringLiteral("Psalm#1")));
    // Looks into the server's own account record, so the test shows the new password arrived
    // without needing a sign-in.
    EXPECT_EQ(server.church().account(QStringLiteral("clerk@grace.test"))->password, QStringLiteral("Psalm#1"));

    // The operator console.
    AccountApi operatorApi(createDio(server.baseUrl(), operatorToken()));
    const QList<Json> churches = runTask(operatorApi.platformChurches());
    // Depends on the registration at the start of this test: New Life is the third and last church
    // in the list.
    ASSERT_EQ(churches.size(), 3);
    EXPECT_EQ(churches[2].value("name", std::string()), "New Life");
    runTask(operatorApi.suspendChurch(12, true));
    EXPECT_EQ(runTask(operatorApi.platformStats()).value("suspended", 0), 2);

    // Not an operator: 403.
    AccountApi clerkApi(createDio(server.baseUrl(), server.issueToken(QStringLiteral("clerk@grace.test"), QDateTime::currentDateTime().addSecs(60))));
    // The clerk's token is good for another 60 seconds, so the refusal is about rights. An unknown
    // or ended token would be a 401 instead.
    EXPECT_EQ(failureOf(clerkApi.platformSettings()).statusCode(), 403);
}

TEST_F(AccountApiTest, PlatformChurchesKeepObjectEntriesOnly)
{
    AccountApi operatorApi(createDio(server.baseUrl(), operatorToken()));
    const QString path = QStringLiteral("/api/v1/platform/churches");
    // Five entries, of which the number, the text and the null are dropped; the two objects stay
    // in their order.
    answer("GET", path, Json{{"success", true}, {"data", Json::array({Json{{"id", 1}}, 5, "x", nullptr, Json{{"id", 2}}})}});
    const QList<Json> churches = runTask(operatorApi.platformChurches());
    ASSERT_EQ(churches.size(), 2);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(churches[1], (Json{{"id", 2}}));
    // When items is a text and not a list, the outcome is an empty list and no error.
    answer("GET", path, Json{{"success", true}, {"data", Json{{"items", "none"}}}});
    EXPECT_TRUE(runTask(operatorApi.platformChurches()).isEmpty());
}

TEST(AuthAnswerExpiry, KeepsItsZoneAndSecondsOnADeskEastOfUtc)
{
    // East of UTC a lost zone shows: 12:00:30Z misread as local time would be 09:00:30 UTC, three
    // hours early.
    const LocalZone nairobi("Africa/Nairobi");  // UTC+3
    const AuthAnswer a = AuthAnswer::fromResult(Json{{"token", "t"}, {"ExpiresAt", "2030-01-01T12:00:30Z"}});
    ASSERT_TRUE(a.expiresAt);
    EXPECT_EQ(a.expiresAt->toUTC(), QDateTime(QDate(2030, 1, 1), QTime(12, 0, 30), Qt::UTC));
    // A connection saved with it is valid until 60 seconds before that instant.
    const CoreConnection connection{QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("t"), a.expiresAt};
    // The limit is 12:00:30 less 60 seconds, 11:59:30 UTC. One second before it the connection is
    // valid, one second after it is not. The clocks are given in local time, so the comparison has
    // to be between instants and not between wall times.
    EXPECT_TRUE(connection.isValid(FixedClock(QDateTime(QDate(2030, 1, 1), QTime(11, 59, 29), Qt::UTC).toLocalTime())));
    EXPECT_FALSE(connection.isValid(FixedClock(QDateTime(QDate(2030, 1, 1), QTime(11, 59, 31), Qt::UTC).toLocalTime())));
    // An expiry that is a number, or a text that is no date, is treated as absent and raises no
    // error.
    EXPECT_EQ(AuthAnswer::fromResult(Json{{"expiresAt", 1893499230}}).expiresAt, std::nullopt);
    EXPECT_EQ(AuthAnswer::fromResult(Json{{"expiresAt", "soon"}}).expiresAt, std::nullopt);
}

class AccountApiChoiceTest : public AccountApiTest {
protected:
    std::shared_ptr<LocalDatabase> database()
    {
        // The registry is made on first use and then kept, so the several cases that ask for the
        // database share one registry over the same folder.
        if (!m_registry)
            m_registry = std::make_shared<LocalDatabaseRegistry>(dir(), PresetChurches{});
        return runTask(m_registry->open(QStringLiteral("church-12")));
    }

    // The bearer token the api sends, or "none" without an api.
    QString bearerOf(const std::shared_ptr<AccountApi>& api)
    {
        if (!api)
            return QStringLiteral("none");
        server.clearRequests();
        ignoreFailure(api->platformStats());
        // Three outcomes stay apart: "none" for no api, an empty string for an api that sends no
        // Authorization header, and otherwise the header's text. value(0) yields a default request
        // when nothing arrived, so a call that fails before sending does not crash here.
        return QString::fromUtf8(server.requests().value(0).header("Authorization"));
    }

    // The base class is built first, so the server already has its address when this is
    // initialised.
    AppSettings settings{.serverUrl = server.baseUrl()};
    FixedClock clock{2026, 3, 10, 9, 30};

private:
    std::shared_ptr<LocalDatabaseRegistry> m_registry;
};

TEST_F(AccountApiChoiceTest, TheSignedInApiFollowsTheMode)
{
    // Kept in a variable because the server case compares the header with this very token.
    const QString operatorBearer = operatorToken();
    const Session server_{.token = operatorBearer, .userName = kOperator, .mode = SessionMode::server};
    const Session local{.token = QString(), .userName = QStringLiteral("clerk@grace.test"), .mode = SessionMode::local, .tenant = QStringLiteral("church-12")};
    const CoreConnection valid{server.baseUrl(), QStringLiteral("clerk@grace.test"), QStringLiteral("conn-token"), clock.now().addSecs(3600)};
    // Still 30 seconds ahead of the fixed clock, but inside the 60 seconds by which a connection
    // ends early, so it counts as expired.
    const CoreConnection expired{server.baseUrl(), QStringLiteral("clerk@grace.test"), QStringLiteral("conn-token"), clock.now().addSecs(30)};
    struct Case {
        const char* name;
        AuthState state;
        std::optional<CoreConnection> connection;
        QString bearer;
    };
    // The first three cases get a valid connection on purpose: without a real session it must not
    // produce an api. Local mode uses the connection's token and needs it to be valid; server mode
    // uses the session's token and manages without a connection.
    const Case cases[] = {
        {"restoring", AuthRestoring{}, valid, QStringLiteral("none")},
        {"signed out", SignedOut{}, valid, QStringLiteral("none")},
        {"demo", SignedIn{Session::demo(), Me{}, nullptr}, valid, QStringLiteral("none")},
        {"local without connection", SignedIn{local, Me{}, database()}, std::nullopt, QStringLiteral("none")},
        {"local, expired connection", SignedIn{local, Me{}, database()}, expired, QStringLiteral("none")},
        {"local, valid connection", SignedIn{local, Me{}, database()}, valid, QStringLiteral("Bearer conn-token")},
        {"server", SignedIn{server_, Me{}, nullptr}, std::nullopt, QStringLiteral("Bearer ") + operatorBearer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int unauthorized = 0;
        EXPECT_EQ(bearerOf(accountApiFor(c.state, settings, c.connection, [&] { ++unauthorized; }, clock)), c.bearer);
        EXPECT_EQ(unauthorized, 0);
    }

    // A 401 signs the operator out through the hook; the local mode has none.
    int unauthorized = 0;
    // The server did not issue this token, so the call is answered with 401.
    const Session ended{.token = QStringLiteral("ended"), .userName = kOperator, .mode = SessionMode::server};
    // The api is a temporary that lives until the end of this statement, which is enough because
    // ignoreFailure runs the task to completion within it.
    ignoreFailure(accountApiFor(SignedIn{ended, Me{}, nullptr}, settings, std::nullopt, [&] { ++unauthorized; }, clock)->platformStats());
    EXPECT_EQ(unauthorized, 1);
    ignoreFailure(accountApiFor(SignedIn{local, Me{}, database()}, settings, valid, [&] { ++unauthorized; }, clock)->platformStats());
    // Still 1 on the same counter, so the local call did not reach the hook.
    EXPECT_EQ(unauthorized, 1);

    // Empty and not "none": there is an api, but it sends no bearer token.
    EXPECT_EQ(bearerOf(publicAccountApi(settings)), QString());
}

TEST_F(AccountApiChoiceTest, OptionsFallBackToAnEmptyObject)
{
    const Json options = runTask(authOptions(publicAccountApi(settings)));
    EXPECT_EQ(options.value("allowSignup", false), true);
    EXPECT_EQ(options.value("googleClientId", std::string()), "grace-desk.apps.example");

    // The settings still hold the address of the closed server, so the request fails; authOptions
    // turns that failure into an empty object instead of throwing.
    server.close();
    EXPECT_EQ(runTask(authOptions(publicAccountApi(settings))), Json::object());
}
