/*
 * Runs HttpClient against a church server living in the test process and compares both ends of
 * each exchange: the requests the server recorded and the answer or failure the caller got. A test
 * sets routes and faults first, then runs the client's coroutine to its end with runTask, or with
 * failureOf when it has to fail. Failures are mostly also passed through ApiException::fromDio,
 * which gives the text, the offline flag and the status code. The server's request list grows with
 * every request, so tests that loop over cases clear it before each pass. The last test needs no
 * server and checks the functions that unwrap answer bodies.
 */
#include "core/network/http_client.h"

#include "support/run_task.h"
#include "support/test_church_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <tuple>

using namespace std::chrono_literals;
using RequestKind = HttpFailure::Kind;

namespace {

// Each phase gets the same generous limit. A test that expects a timeout lowers just the one field
// it is about, so the kind of the failure tells which limit ended the request.
HttpTimeouts fastLimits()
{
    return HttpTimeouts{.connect = 3000ms, .send = 3000ms, .receive = 3000ms, .csrf = 3000ms};
}

// The failure a request ends with; fails the test when it succeeds or throws anything else.
HttpFailure failureOf(QCoro::Task<HttpResponse> task)
{
    // A failed ADD_FAILURE lets the function go on, which is needed because it returns a value and
    // gtest's ASSERT macros only work in functions returning void. The caller then gets a default
    // HttpFailure and its own checks still run.
    try {
        runTask(std::move(task));
    } catch (const HttpFailure& failure) {
        return failure;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "the request succeeded";
    return {};
}

// gtest builds a new fixture for each test, so routes, faults, accounts and recorded requests
// never carry over from one test to the next.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no request is tried against
        // a server that has no port.
        ASSERT_TRUE(server.isListening());
        addFailureRoutes(server);
        server.church().addAccount(QStringLiteral("clerk@grace.test"), QStringLiteral("Hymn#42"));
    }

    // No token and an empty token are different inputs: the Authorization header depends on the
    // text being non-empty, the unauthorized hook on a token having been given at all. Hence the
    // optional instead of a plain QString.
    std::shared_ptr<HttpClient> client(std::optional<QString> token = std::nullopt, HttpClient::UnauthorizedHook hook = {},
                                       HttpTimeouts limits = fastLimits())
    {
        return createDio(server.baseUrl(), std::move(token), std::move(hook), limits);
    }

    TestChurchServer server;
};

// Has to match the account SetUp adds, or the logins that expect 200 fail. The order of the keys
// matters too, because the login test compares the sent body byte for byte.
Json loginBody()
{
    return Json{{"email", "clerk@grace.test"}, {"password", "Hymn#42"}, {"client", "mobile"}};
}

}  // namespace

TEST_F(HttpClientTest, LoginFetchesCsrfTokenWithBareGetThenPostsWithClientHeaders)
{
    // The client is given a token on purpose: its absence from the first request shows that the
    // CSRF fetch goes out without the client's own headers, while the login after it carries them.
    const HttpResponse answer = runTask(client(QStringLiteral("old-token"))->post(QStringLiteral("/api/v1/auth/login"), loginBody()));
    EXPECT_EQ(answer.statusCode, 200);
    EXPECT_TRUE(answer.body["data"]["token"].is_string());

    const auto& seen = server.requests();
    // Fatal, because the lines below index both entries and would read past the end of a shorter
    // list.
    ASSERT_EQ(seen.size(), 2);
    const TestRequest& csrf = seen[0];
    EXPECT_EQ(csrf.method, "GET");
    EXPECT_EQ(csrf.path, "/api/v1/auth/csrf");
    EXPECT_EQ(csrf.header("Accept"), "application/json");
    EXPECT_FALSE(csrf.hasHeader("X-Client"));
    EXPECT_FALSE(csrf.hasHeader("Authorization"));
    EXPECT_FALSE(csrf.hasHeader("Cookie"));

    const TestRequest& login = seen[1];
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.path, "/api/v1/auth/login");
    // One token was issued during the whole exchange, and the login must send back exactly that
    // one.
    ASSERT_EQ(server.church().csrfTokens.size(), 1);
    EXPECT_EQ(login.header("X-CSRF-Token"), server.church().csrfTokens[0].toLatin1());
    EXPECT_EQ(login.header("X-Client"), "mobile");
    EXPECT_EQ(login.header("Accept"), "application/json");
    EXPECT_EQ(login.header("Content-Type"), "application/json");
    EXPECT_EQ(login.header("Authorization"), "Bearer old-token");
    // Keys go out in the order they were written.
    EXPECT_EQ(login.body, R"({"email":"clerk@grace.test","password":"Hymn#42","client":"mobile"})");
}

TEST_F(HttpClientTest, CsrfStepOnlyForPostsToProtectedPaths)
{
    // csrfPath is read only when csrf is true; the other rows leave it empty.
    struct Case {
        const char* method;
        const char* path;
        bool csrf;
        const char* csrfPath;
    };
    // The protected paths are matched whole and with their case: "Login" and "login/extra" go out
    // without the extra step, and so do GET and PUT to the very path that a POST protects.
    const Case cases[] = {
        {"POST", "/api/v1/auth/login", true, "/api/v1/auth/csrf"},
        {"POST", "/api/v1/auth/otp/verify", true, "/api/v1/auth/csrf"},
        {"POST", "/api/v1/auth/password/reset", true, "/api/v1/auth/csrf"},
        {"POST", "/api/v1/auth/register", true, "/api/v1/auth/csrf"},
        {"POST", "/api/v1/auth/change-password", false, ""},
        {"POST", "/api/v1/auth/Login", false, ""},
        {"POST", "/api/v1/auth/login/extra", false, ""},
        {"GET", "/api/v1/auth/login", false, ""},
        {"PUT", "/api/v1/auth/login", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        server.clearRequests();
        auto http = client();
        try {
            runTask(http->send(c.method, QString::fromLatin1(c.path), Json::object(), {}));
        } catch (const HttpFailure&) {
            // unknown routes answer 404; only the requests matter here
        }
        const auto& seen = server.requests();
        // A protected POST leaves two requests, the token fetch and the POST itself; anything else
        // leaves one. The check is fatal because seen[0] and seen[1] are read next.
        ASSERT_EQ(seen.size(), c.csrf ? 2 : 1);
        if (c.csrf) {
            EXPECT_EQ(seen[0].path, QString::fromLatin1(c.csrfPath));
            EXPECT_TRUE(seen[1].hasHeader("X-CSRF-Token"));
        } else {
            EXPECT_FALSE(seen[0].hasHeader("X-CSRF-Token"));
        }
        EXPECT_EQ(seen.last().path, QString::fromLatin1(c.path));
    }
}

TEST_F(HttpClientTest, FailedOrMisshapenCsrfAnswerLeavesPostWithoutTokenAndDoesNotFailIt)
{
    struct Case {
        const char* name;
        TestFault fault;
    };
    // Each row spoils one thing the token depends on. The server error row carries a well-formed
    // token in its body, so it shows that the status counts and not just the shape of the answer.
    const Case cases[] = {
        {"token is a number", TestFault{.status = 200, .body = R"({"success":true,"data":{"token":12345}})"}},
        {"no data member", TestFault{.status = 200, .body = R"({"success":true,"token":"abc"})"}},
        {"data is a text", TestFault{.status = 200, .body = R"({"success":true,"data":"abc"})"}},
        {"server error", TestFault{.status = 500, .body = R"({"success":false,"data":{"token":"abc"}})"}},
        {"connection dropped", TestFault{.drop = true}},
        {"never answers", TestFault{.silent = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.fault("GET", QStringLiteral("/api/v1/auth/csrf"), c.fault);
        HttpTimeouts limits = fastLimits();
        // Keeps the row that never answers short: the token fetch is given up after 200 ms instead
        // of 3000 ms, and the login that follows still has its own full limits.
        limits.csrf = 200ms;
        const HttpResponse answer = runTask(client(std::nullopt, {}, limits)->post(QStringLiteral("/api/v1/auth/login"), loginBody()));
        EXPECT_EQ(answer.statusCode, 200);
        const auto logins = server.requestsTo("POST", QStringLiteral("/api/v1/auth/login"));
        ASSERT_EQ(logins.size(), 1);
        EXPECT_FALSE(logins[0].hasHeader("X-CSRF-Token"));
    }
}

TEST_F(HttpClientTest, BearerHeaderOnlyForNonEmptyToken)
{
    struct Case {
        const char* name;
        std::optional<QString> token;
        QByteArray header;
    };
    // QString() in the second row is a token that is present but empty. It must behave like no
    // token here: no header at all, rather than "Bearer " with nothing behind it.
    const Case cases[] = {
        {"token", QStringLiteral("abc.def.ghi"), "Bearer abc.def.ghi"},
        {"empty token", QString(), ""},
        {"no token", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        runTask(client(c.token)->get(QStringLiteral("/test/echo")));
        ASSERT_EQ(server.requests().size(), 1);
        const TestRequest& r = server.requests()[0];
        EXPECT_EQ(r.hasHeader("Authorization"), !c.header.isEmpty());
        EXPECT_EQ(r.header("Authorization"), c.header);
        EXPECT_EQ(r.header("X-Client"), "mobile");
        EXPECT_EQ(r.header("Accept"), "application/json");
        // A GET has no body, so the client must not announce a type for one.
        EXPECT_FALSE(r.hasHeader("Content-Type"));
    }
}

TEST_F(HttpClientTest, UnauthorizedHookCalledOnlyFor401OfClientMadeWithToken)
{
    struct Case {
        const char* name;
        std::optional<QString> token;
        bool hook;
        int status;
        int calls;
    };
    // The second row sets this apart from the Authorization header: an empty token sends no
    // header, yet a 401 still calls the hook, because the client was made with a token. With
    // std::nullopt the same 401 calls nothing.
    const Case cases[] = {
        {"401 with token", QStringLiteral("t"), true, 401, 1},
        {"401 with empty token", QString(), true, 401, 1},
        {"401 without token", std::nullopt, true, 401, 0},
        {"401 without hook", QStringLiteral("t"), false, 401, 0},
        {"500 with token", QStringLiteral("t"), true, 500, 0},
        {"403 with token", QStringLiteral("t"), true, 403, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        HttpClient::UnauthorizedHook hook;
        // Without this the hook stays default-constructed, and the client has to get through a 401
        // without calling it. The lambda refers to the local counter, which is fine because
        // failureOf returns only after the request has ended.
        if (c.hook)
            hook = [&calls] { ++calls; };
        const HttpFailure failure = failureOf(client(c.token, hook)->get(QStringLiteral("/test/status/%1").arg(c.status)));
        EXPECT_EQ(calls, c.calls);
        // The hook leaves the failure as it was: the caller still gets it.
        EXPECT_EQ(failure.kind, RequestKind::BadResponse);
        EXPECT_EQ(failure.statusCode, c.status);
        EXPECT_EQ(ApiException::fromDio(failure).unauthorized(), c.status == 401);
    }
}

TEST_F(HttpClientTest, SilentServerEndsInReceiveTimeoutAfterTheLimit)
{
    HttpTimeouts limits = fastLimits();
    limits.receive = 300ms;
    QElapsedTimer clock;
    clock.start();
    const HttpFailure failure = failureOf(client(std::nullopt, {}, limits)->get(QStringLiteral("/test/silent")));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(failure.kind, RequestKind::ReceiveTimeout);
    // The lower bound shows that the wait lasted as long as the limit. The upper bound lies below
    // the 3000 ms of the other limits, so none of those can have been what ended the request.
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 2500);
    const ApiException e = ApiException::fromDio(failure);
    EXPECT_EQ(e.message(), ErrorText::timeout);
    EXPECT_TRUE(e.offline());
    EXPECT_FALSE(e.statusCode());
}

TEST_F(HttpClientTest, ReceiveLimitCanBeRaisedForOneRequest)
{
    // The delay lies between the two receive limits: 400 ms is past the client's 150 ms and within
    // the 2000 ms of the second request. Both requests use the same client, so it is the option of
    // the single request that makes the difference.
    server.fault("GET", QStringLiteral("/test/echo"), TestFault{.delay = 400ms});
    HttpTimeouts limits = fastLimits();
    limits.receive = 150ms;
    auto http = client(std::nullopt, {}, limits);
    EXPECT_EQ(failureOf(http->get(QStringLiteral("/test/echo"))).kind, RequestKind::ReceiveTimeout);
    const HttpResponse answer = runTask(http->get(QStringLiteral("/test/echo"), HttpOptions{.receiveTimeout = 2000ms}));
    EXPECT_EQ(answer.statusCode, 200);
}

TEST_F(HttpClientTest, LargeBodyToServerThatStopsReadingEndsInSendTimeout)
{
    HttpTimeouts limits = fastLimits();
    // The receive limit stays at 3000 ms, so the failure kind shows that a stalled upload is
    // measured against the send limit and not against the wait for an answer.
    limits.send = 300ms;
    // Larger than what the loopback socket buffers can hold, so the upload stalls.
    const Json big = Json{{"blob", std::string(32 * 1024 * 1024, 'x')}};
    const HttpFailure failure = failureOf(client(std::nullopt, {}, limits)->post(QStringLiteral("/test/silent"), big));
    EXPECT_EQ(failure.kind, RequestKind::SendTimeout);
    EXPECT_EQ(ApiException::fromDio(failure).message(), ErrorText::timeout);
}

TEST_F(HttpClientTest, ServerThatNeverAcceptsEndsInConnectTimeout)
{
    // A listener whose accept queue is full: the kernel drops further connection attempts.
    QTcpServer full;
    full.setListenBacklogSize(0);
    ASSERT_TRUE(full.listen(QHostAddress::LocalHost, 0));
    // From here on nobody takes connections out of the queue, so the sockets below stay in it and
    // use it up.
    full.pauseAccepting();
    QList<QTcpSocket*> fillers;
    for (int i = 0; i < 4; ++i) {
        // The listener owns the sockets, so they stay open, and keep the queue full, until it is
        // destroyed at the end of the test.
        auto* s = new QTcpSocket(&full);
        s->connectToHost(QHostAddress::LocalHost, full.serverPort());
        // The result is ignored because once the queue is full the remaining sockets are not
        // expected to connect. Each waits 200 ms at most, so the four take no longer than 800 ms.
        s->waitForConnected(200);
        fillers.append(s);
    }
    HttpTimeouts limits = fastLimits();
    limits.connect = 300ms;
    auto http = createDio(QStringLiteral("http://127.0.0.1:%1").arg(full.serverPort()), std::nullopt, {}, limits);
    const HttpFailure failure = failureOf(http->get(QStringLiteral("/api/v1/auth/me")));
    EXPECT_EQ(failure.kind, RequestKind::ConnectionTimeout);
}

TEST_F(HttpClientTest, ClosedPortAndDroppedConnectionCannotReachTheServer)
{
    const HttpFailure dropped = failureOf(client()->get(QStringLiteral("/test/drop")));
    EXPECT_EQ(dropped.kind, RequestKind::ConnectionError);

    // Taken while the server still listens, so that the request below goes to a port that was just
    // closed.
    const QString base = server.baseUrl();
    server.close();
    const HttpFailure closed = failureOf(createDio(base, std::nullopt, {}, fastLimits())->get(QStringLiteral("/api/v1/auth/me")));
    EXPECT_EQ(closed.kind, RequestKind::ConnectionError);
    const ApiException e = ApiException::fromDio(closed);
    EXPECT_EQ(e.message(), ErrorText::unreachable);
    EXPECT_TRUE(e.offline());
}

TEST_F(HttpClientTest, WriteReachesTheServerAtMostOnceWhenTheConnectionClosesBeforeTheAnswer)
{
    // A ledger that stores every write it handles, as the church server stores a gift.
    QList<QByteArray> stored;
    // Writes to the list by reference, so the test can see whether a request reached the handler
    // even when its answer was lost. GET is left out because repeating it changes nothing.
    const TestHandler ledger = [&stored](const TestRequest& r) {
        if (r.method != "GET")
            stored.append(r.method + ' ' + r.body);
        return TestResponse::ok(Json{{"stored", stored.size()}});
    };
    server.route("*", QStringLiteral("/test/ledger"), ledger);
    server.route("*", QStringLiteral("/test/ledger/{id}"), ledger);

    MultipartForm receipt;
    receipt.field(QStringLiteral("fund"), QStringLiteral("Building")).file(QStringLiteral("file"), QStringLiteral("receipt.pdf"), QByteArray("%PDF-1.4"));
    // The path is what the client asks for, the route the pattern under which the server registers
    // faults and counts requests. For PUT and DELETE they differ: "/test/ledger/7" is served by
    // "/test/ledger/{id}". Mixing them up would set a fault or read a count for the wrong key.
    struct Request {
        QByteArray method;
        QString path;
        QString route;
        HttpBody body;
        const char* kind;
    };
    const Request requests[] = {
        {"GET", QStringLiteral("/test/ledger"), QStringLiteral("/test/ledger"), {}, "GET"},
        {"POST", QStringLiteral("/test/ledger"), QStringLiteral("/test/ledger"), Json{{"amount", 25}}, "POST JSON"},
        {"PUT", QStringLiteral("/test/ledger/7"), QStringLiteral("/test/ledger/{id}"), Json{{"amount", 30}}, "PUT JSON"},
        {"DELETE", QStringLiteral("/test/ledger/7"), QStringLiteral("/test/ledger/{id}"), {}, "DELETE"},
        {"POST", QStringLiteral("/test/ledger"), QStringLiteral("/test/ledger"), receipt, "POST multipart"},
    };
    struct Fault {
        const char* name;
        TestFault fault;
        bool handled;  // whether the server stored the request before the connection closed
    };
    // Both faults look alike to the client, a connection that closes without an answer, but only
    // the second one has run the handler. That is why a write may not be repeated: the client
    // cannot tell which of the two happened.
    const Fault faults[] = {
        {"closed once the request is read", TestFault{.drop = true, .times = 1}, false},
        {"handled, then the answer is lost", TestFault{.dropAnswer = true, .times = 1}, true},
    };

    // Fresh connections first: the server closes each one after its answer. Then reused ones:
    // a first request is answered on a kept-alive connection and the second one meets the fault.
    for (const bool reused : {false, true}) {
        for (const Fault& f : faults) {
            for (const Request& r : requests) {
                SCOPED_TRACE(std::string(reused ? "reused connection, " : "fresh connection, ") + f.name + ", " + r.kind);
                server.setKeepAlive(reused);
                server.clearFaults();
                server.clearRequests();
                stored.clear();
                auto http = client();
                int firstConnection = 0;
                if (reused) {
                    // Opens the connection that the faulty request is to reuse. Its number is kept
                    // to prove that below.
                    runTask(http->get(QStringLiteral("/test/echo")));
                    firstConnection = server.requests().last().connection;
                }
                server.fault(r.method, r.route, f.fault);

                if (r.method == "GET") {
                    // Qt's layer sends a GET again on a new connection, and that one is answered.
                    EXPECT_EQ(runTask(http->get(r.path)).statusCode, 200);
                    // The request that met the fault and the one sent again after it. The fault
                    // applies once, so the second is answered.
                    EXPECT_EQ(server.received("GET", r.route), 2);
                } else {
                    const HttpFailure failure = failureOf(http->send(r.method, r.path, r.body, {}));
                    EXPECT_EQ(int(failure.kind), int(RequestKind::ConnectionError));
                    const ApiException e = ApiException::fromDio(failure);
                    EXPECT_EQ(e.message().toStdString(), ErrorText::unreachable.toStdString());
                    EXPECT_TRUE(e.offline());
                    EXPECT_FALSE(e.statusCode());
                    // One request received means that the write was not repeated. Whether it was
                    // stored depends on the fault alone, so the caller sees the same error with
                    // zero or one entry in the ledger.
                    EXPECT_EQ(server.received(r.method, r.route), 1);
                    EXPECT_EQ(stored.size(), f.handled ? 1 : 0);
                }
                const QList<TestRequest> seen = server.requestsTo(r.method, r.path);
                ASSERT_FALSE(seen.isEmpty());
                if (reused) {
                    // Without this the reused half could quietly open a new connection and repeat
                    // what the fresh half has already covered.
                    EXPECT_EQ(seen[0].connection, firstConnection);
                }

                // The fault was for one request: the client's next one goes through.
                EXPECT_EQ(runTask(http->send(r.method, r.path, r.body, {})).statusCode, 200);
                // One more than before in each case: a GET goes from 2 to 3, a write from 1 to 2.
                EXPECT_EQ(server.received(r.method, r.route), r.method == "GET" ? 3 : 2);
            }
        }
    }
}

TEST_F(HttpClientTest, WriteRedirectedWithinTheOriginIsFollowedOnceWithItsBody)
{
    MultipartForm form;
    form.field(QStringLiteral("title"), QStringLiteral("Advent")).file(QStringLiteral("cover"), QStringLiteral("cover.jpg"), QByteArray("\xff\xd8\xff", 3));
    const std::tuple<QByteArray, HttpBody, const char*> writes[] = {
        {"POST", Json{{"amount", 25}}, "POST JSON"}, {"PUT", Json{{"amount", 30}}, "PUT JSON"}, {"POST", form, "POST multipart"}};
    // These two statuses require the method and body to be kept when following, unlike 302, after
    // which a POST is commonly turned into a GET.
    for (const int status : {307, 308}) {
        server.route("*", QStringLiteral("/moved"), [this, status](const TestRequest&) {
            TestResponse r = TestResponse::empty(status);
            r.headers.append({"Location", (server.baseUrl() + QStringLiteral("/test/echo")).toLatin1()});
            return r;
        });
        for (const auto& [method, body, kind] : writes) {
            SCOPED_TRACE(std::to_string(status) + " " + kind);
            server.clearRequests();
            EXPECT_EQ(runTask(client()->send(method, QStringLiteral("/moved"), body, {})).statusCode, 200);
            const QList<TestRequest> first = server.requestsTo(method, QStringLiteral("/moved"));
            const QList<TestRequest> followed = server.requestsTo(method, QStringLiteral("/test/echo"));
            ASSERT_EQ(first.size(), 1);
            ASSERT_EQ(followed.size(), 1);
            // Two empty bodies would also be equal, so the comparison below proves something only
            // together with this check.
            EXPECT_FALSE(followed[0].body.isEmpty());
            EXPECT_EQ(followed[0].body, first[0].body);
        }
    }
}

TEST_F(HttpClientTest, QueryKeepsOrderAndDataIsPercentEncoded)
{
    // Holds the characters that separate the parts of a URL or stand for a space, as well as a
    // percent sign and a letter outside ASCII. Any of them left unencoded could split the value or
    // change it.
    const QString awkward = QStringLiteral("a&b=c+d e/f?g#h%ü");
    QString seenId;
    server.route("GET", QStringLiteral("/api/v1/members/{id}/detail"), [&seenId](const TestRequest& r) {
        seenId = r.param(QStringLiteral("id"));
        return TestResponse::ok();
    });
    const HttpQuery query = {{QStringLiteral("search"), awkward}, {QStringLiteral("filter"), QStringLiteral("active")},
                             {QStringLiteral("skip"), QStringLiteral("0")}, {QStringLiteral("take"), QStringLiteral("30")}};
    // The id must stay one path segment. Its slashes, question mark and hash are encoded, giving
    // "x%2F..%2Fy%3Fz%23w", so ".." is not resolved as a step up and "?" does not start the query.
    runTask(client()->get(QStringLiteral("/api/v1/members/") + pathSegment(QStringLiteral("x/../y?z#w")) + QStringLiteral("/detail"),
                          HttpOptions{.query = query}));
    ASSERT_EQ(server.requests().size(), 1);
    const TestRequest& r = server.requests()[0];
    EXPECT_EQ(r.query, query);
    EXPECT_EQ(seenId, QStringLiteral("x/../y?z#w"));
    EXPECT_TRUE(r.rawTarget.startsWith("/api/v1/members/x%2F..%2Fy%3Fz%23w/detail?search="));
}

TEST_F(HttpClientTest, MultipartFormKeepsPartOrderBytesAndContentTypes)
{
    // 300 bytes run through all 256 values and then 0 to 43 again, so the content includes zero
    // bytes and line breaks, which a text-based path would cut or alter.
    QByteArray cover(300, Qt::Uninitialized);
    for (int i = 0; i < cover.size(); ++i)
        cover[i] = char(i % 256);
    MultipartForm form;
    // The parts cover a quote in a value, a null text, which must still arrive as an empty part,
    // and file names with and without an extension that tells the type.
    form.field(QStringLiteral("title"), QStringLiteral("Grace \"abounding\""))
        .field(QStringLiteral("topicId"), QString())
        .field(QStringLiteral("isPublished"), QStringLiteral("true"))
        .file(QStringLiteral("cover"), QStringLiteral("cover.jpg"), cover)
        .file(QStringLiteral("file"), QStringLiteral("document"), QByteArray("plain"))
        .file(QStringLiteral("extra"), QStringLiteral("my \"best\".pdf"), QByteArray("%PDF"));
    runTask(client()->post(QStringLiteral("/test/echo"), form));

    const TestRequest& r = server.requests().last();
    EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QList<TestFormPart> parts = r.formParts();
    ASSERT_EQ(parts.size(), 6);
    EXPECT_EQ(parts[0].name, "title");
    // A quote in a value is content and arrives unchanged; only in a file name, which stands
    // inside a header, is it replaced.
    EXPECT_EQ(parts[0].content, "Grace \"abounding\"");
    EXPECT_EQ(parts[1].name, "topicId");
    EXPECT_EQ(parts[1].content, "");
    EXPECT_FALSE(parts[1].fileName);
    EXPECT_EQ(parts[2].content, "true");
    EXPECT_EQ(parts[3].fileName, QStringLiteral("cover.jpg"));
    EXPECT_EQ(parts[3].contentType, "image/jpeg");
    EXPECT_EQ(parts[3].content, cover);
    EXPECT_EQ(parts[4].fileName, QStringLiteral("document"));
    EXPECT_EQ(parts[4].contentType, "application/octet-stream");
    // A quote in a file name must not end the header's quoted text.
    EXPECT_EQ(parts[5].fileName, QStringLiteral("my %22best%22.pdf"));
    EXPECT_EQ(parts[5].contentType, "application/pdf");
}

TEST_F(HttpClientTest, AnswersDecodeByContentTypeOrStayRawBytes)
{
    auto http = client();
    // Asking for raw bytes fills bytes and leaves body null; without the option the answer is
    // decoded into body.
    const HttpResponse raw = runTask(http->get(QStringLiteral("/test/bytes"), HttpOptions{.rawBytes = true}));
    EXPECT_EQ(raw.bytes.size(), 256);
    EXPECT_EQ(quint8(raw.bytes[255]), 255);
    EXPECT_TRUE(raw.body.is_null());

    server.route("GET", QStringLiteral("/text"), [](const TestRequest&) { return TestResponse::text("hello"); });
    EXPECT_EQ(runTask(http->get(QStringLiteral("/text"))).body, Json("hello"));

    server.route("GET", QStringLiteral("/ordered"), [](const TestRequest&) {
        return TestResponse::text(R"({"z":1,"a":[true,null]})", 200, "application/json; charset=utf-8");
    });
    const HttpResponse ordered = runTask(http->get(QStringLiteral("/ordered")));
    ASSERT_TRUE(ordered.body.is_object());
    // The keys keep the order in which the server wrote them. A container that sorts its keys
    // would put "a" first.
    EXPECT_EQ(ordered.body.begin().key(), "z");

    // Every JSON media type is decoded, whatever its parameters; anything else stays text.
    const std::pair<QByteArray, bool> types[] = {{"text/json", true}, {"application/problem+json; charset=utf-8", true},
                                                 {"Application/JSON", true}, {"text/plain", false}};
    for (const auto& [type, decoded] : types) {
        SCOPED_TRACE(type.toStdString());
        // The handler keeps its own copy of the type, since it runs later, when the server gets
        // the request.
        server.route("GET", QStringLiteral("/typed"), [type = type](const TestRequest&) { return TestResponse::text(R"({"a":1})", 200, type); });
        const Json body = runTask(http->get(QStringLiteral("/typed"))).body;
        // The same characters are expected as an object when the type is JSON, and as one JSON
        // string holding the raw text when it is not.
        const Json expected = decoded ? Json::parse(R"({"a":1})") : Json(R"({"a":1})");
        EXPECT_EQ(body, expected);
    }

    server.route("DELETE", QStringLiteral("/gone"), [](const TestRequest&) { return TestResponse::empty(204); });
    const HttpResponse gone = runTask(http->remove(QStringLiteral("/gone")));
    EXPECT_EQ(gone.statusCode, 204);
    EXPECT_TRUE(gone.body.is_null());
}

TEST_F(HttpClientTest, ErrorAnswersCarryStatusAndDecodedBodyForFromDio)
{
    struct Case {
        const char* name;
        TestFault fault;
        Json body;
        QString message;
    };
    // The failure keeps the body as it came, while the message is derived from it: the plain text
    // row has its outer spaces in the body but not in the message. With no body to draw on, the
    // 404 row falls back to the fixed text for that status.
    const Case cases[] = {
        {"json message", TestFault{.status = 404, .body = R"({"success":false,"message":"Member not found."})"},
         Json::parse(R"({"success":false,"message":"Member not found."})"), QStringLiteral("Member not found.")},
        {"plain text", TestFault{.status = 400, .body = "  Name is required.  ", .contentType = "text/plain"}, Json("  Name is required.  "),
         QStringLiteral("Name is required.")},
        {"no body", TestFault{.status = 404, .contentType = {}}, Json(nullptr), ErrorText::notFound},
        {"code in data", TestFault{.status = 403, .body = R"({"message":"Verify first","data":{"code":"email_unverified","email":"a@b"}})"},
         Json::parse(R"({"message":"Verify first","data":{"code":"email_unverified","email":"a@b"}})"), QStringLiteral("Verify first")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.fault("GET", QStringLiteral("/test/echo"), c.fault);
        const HttpFailure failure = failureOf(client()->get(QStringLiteral("/test/echo")));
        EXPECT_EQ(failure.kind, RequestKind::BadResponse);
        EXPECT_EQ(failure.statusCode, c.fault.status);
        EXPECT_EQ(failure.body, c.body);
        EXPECT_EQ(ApiException::fromDio(failure).message(), c.message);
    }
}

TEST_F(HttpClientTest, RedirectToAnotherOriginIsNotFollowedWithTheToken)
{
    // A second server listening at the same time has an address of its own, which makes it another
    // origin.
    TestChurchServer other;
    addFailureRoutes(other);
    server.route("GET", QStringLiteral("/away"), [&other](const TestRequest&) {
        TestResponse r = TestResponse::empty(302);
        r.headers.append({"Location", (other.baseUrl() + QStringLiteral("/test/echo")).toLatin1()});
        return r;
    });
    // The server is a member of the fixture and not a local variable, so it cannot be captured by
    // name; the capture makes a reference to it.
    server.route("GET", QStringLiteral("/here"), [&server = server](const TestRequest&) {
        TestResponse r = TestResponse::empty(302);
        r.headers.append({"Location", (server.baseUrl() + QStringLiteral("/test/echo")).toLatin1()});
        return r;
    });
    auto http = client(QStringLiteral("secret-token"));

    // The redirect itself becomes the result: the caller gets the 302 as a failure, and the other
    // server's empty request list shows that neither the token nor anything else reached it.
    const HttpFailure away = failureOf(http->get(QStringLiteral("/away")));
    EXPECT_EQ(away.kind, RequestKind::BadResponse);
    EXPECT_EQ(away.statusCode, 302);
    EXPECT_TRUE(other.requests().isEmpty());

    const HttpResponse here = runTask(http->get(QStringLiteral("/here")));
    EXPECT_EQ(here.statusCode, 200);
    // QList::value returns a default request when the list is empty, so a redirect that was not
    // followed shows as a failed comparison and not as an access out of range.
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/test/echo")).value(0).header("Authorization"), "Bearer secret-token");
}

TEST_F(HttpClientTest, KeepsNoCookies)
{
    server.route("GET", QStringLiteral("/cookie"), [](const TestRequest&) {
        TestResponse r = TestResponse::ok();
        r.headers.append({QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")});
        return r;
    });
    auto http = client();
    runTask(http->get(QStringLiteral("/cookie")));
    runTask(http->get(QStringLiteral("/test/echo")));
    // A newly made client is tried as well, so a cookie store shared between clients would show up
    // too.
    runTask(createDio(server.baseUrl())->get(QStringLiteral("/test/echo")));
    for (const TestRequest& r : server.requests())
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.path.toStdString();
}

TEST_F(HttpClientTest, RequestOutlivesTheCallersPointerToTheClient)
{
    // Keeps the request under way when the caller gives up its pointer; an instant answer might
    // hide a client that is destroyed too early.
    server.fault("GET", QStringLiteral("/test/echo"), TestFault{.delay = 50ms});
    auto http = client();
    QCoro::Task<HttpResponse> pending = http->get(QStringLiteral("/test/echo"));
    // Releases the caller's pointer before the task is run to its end, so the pending request
    // itself has to keep alive whatever it still uses.
    http.reset();
    EXPECT_EQ(runTask(std::move(pending)).statusCode, 200);
}

TEST(HttpEnvelope, UnwrapRulesOfEachCaller)
{
    // One body and what each of the four functions makes of it: unwrapData, unwrapDataObject,
    // accountResult and signInPayload, in this order.
    struct Case {
        const char* body;
        const char* data;
        const char* dataObject;
        const char* account;
        const char* signIn;
    };
    // The first two functions unwrap data only when a success member is present, whatever its
    // value: {"data":{"a":1}} stays whole for them, while the other two take out {"a":1}. The
    // object variants turn anything that is not an object into {}. accountResult instead puts a
    // list under "items" and adds a message as "_message", turning the number 7 into "7" and
    // leaving out a null.
    const Case cases[] = {
        {R"({"success":true,"data":{"a":1}})", R"({"a":1})", R"({"a":1})", R"({"a":1})", R"({"a":1})"},
        {R"({"success":false,"data":{"a":1}})", R"({"a":1})", R"({"a":1})", R"({"a":1})", R"({"a":1})"},
        {R"({"success":true,"data":[1,{"b":2}],"message":"Done"})", R"([1,{"b":2}])", "{}", R"({"items":[1,{"b":2}],"_message":"Done"})", "{}"},
        {R"({"data":{"a":1}})", R"({"data":{"a":1}})", R"({"data":{"a":1}})", R"({"a":1})", R"({"a":1})"},
        {R"({"a":1})", R"({"a":1})", R"({"a":1})", "{}", "{}"},
        {R"([1,2])", R"([1,2])", "{}", "{}", "{}"},
        {R"({"success":true,"data":null,"message":7})", "null", "{}", R"({"_message":"7"})", "{}"},
        {R"({"success":true,"data":{"m":1},"message":null})", R"({"m":1})", R"({"m":1})", R"({"m":1})", R"({"m":1})"},
        {R"("text")", R"("text")", "{}", "{}", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Json body = Json::parse(c.body);
        EXPECT_EQ(unwrapData(body), Json::parse(c.data));
        EXPECT_EQ(unwrapDataObject(body), Json::parse(c.dataObject));
        EXPECT_EQ(accountResult(body), Json::parse(c.account));
        EXPECT_EQ(signInPayload(body), Json::parse(c.signIn));
    }
}
