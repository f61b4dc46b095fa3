#pragma once
// An HTTP/1.1 church server inside the test process, on 127.0.0.1 and a free port. It
// serves the routes that tests install, records every request and injects faults per
// route. Route groups live in their own files as free functions
// `void addXRoutes(TestChurchServer&)`; a test installs the groups it needs. The
// constructor installs the sign-in routes (addAuthRoutes).
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

class QTcpServer;
class QTcpSocket;

using TestQuery = QList<std::pair<QString, QString>>;
using TestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct TestFormPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray content;
};

struct TestRequest {
    QByteArray method;
    QString path;            // percent-decoded, without the query
    QByteArray rawTarget;    // the request target as sent: encoded path and query
    TestQuery query;         // decoded, in the order sent
    TestHeaders headers;     // in the order sent, names as sent
    QByteArray body;
    QHash<QString, QString> params;  // the route's placeholders, decoded
    QString route;           // the pattern of the route that took it; empty when none matched
    int connection = 0;      // the connection it came on, numbered from 1 in the order accepted

    bool hasHeader(const QByteArray& name) const;       // name compared without regard to case
    QByteArray header(const QByteArray& name) const;    // empty when absent
    QString param(const QString& name) const { return params.value(name); }
    std::optional<QString> queryValue(const QString& key) const;  // first value of that key
    QStringList queryKeys() const;                      // in order
    Json json() const;                                  // the body as JSON; discarded when it is not JSON
    QList<TestFormPart> formParts() const;              // the parts of a multipart body, in order
};

struct TestResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    TestHeaders headers;

    static TestResponse json(const Json& body, int status = 200);
    // {"success": true, "data": data}
    static TestResponse ok(const Json& data = Json::object());
    // {"success": false, "message": message} and "data" when given.
    static TestResponse error(int status, const QString& message, const std::optional<Json>& data = std::nullopt);
    static TestResponse bytes(QByteArray content, QByteArray contentType = "application/octet-stream", int status = 200);
    static TestResponse text(QByteArray text, int status = 200, QByteArray contentType = "text/plain; charset=utf-8");
    static TestResponse empty(int status = 204);
    static TestResponse unauthorized();  // 401 {"success": false, "message": "Unauthorized"}
};

using TestHandler = std::function<TestResponse(const TestRequest&)>;

// A fault of one route. Status and body replace the handler's answer (the handler does not
// run when a status is given); drop closes the connection once the request is read, without
// handling it; dropAnswer handles the request (whatever it stores is stored) and then closes
// the connection instead of answering, as when an answer is lost on the way back;
// withholdAnswer handles it and then never answers; silent stops reading and never answers
// (so a large body stalls too).
struct TestFault {
    std::chrono::milliseconds delay{0};  // before the answer is written
    std::optional<int> status;
    std::optional<QByteArray> body;
    QByteArray contentType = "application/json";
    bool drop = false;
    bool dropAnswer = false;
    bool withholdAnswer = false;
    bool silent = false;
    int times = -1;  // how many requests it applies to; -1 for all
    // Which requests of the route it picks: those whose JSON body is an object with this
    // key (any request when empty), and of those only the nth, counted from 1 (all when 0).
    QString bodyKey;
    int nth = 0;
    int seen = 0;  // requests counted towards nth so far
};

// A user account of the church.
struct TestAccount {
    QString email;
    QString password;
    Json me = Json::object();  // the profile object that "auth/login" answers under "me"
    // The e-mail code an account waits for; while set, "auth/login" refuses it as
    // "email_unverified".
    std::optional<QString> pendingCode;
};

// The church that the sign-in routes serve. Route groups keep further data in state<T>().
struct TestChurch {
    QList<TestAccount> accounts;
    std::chrono::seconds tokenLifetime{3600};
    QStringList csrfTokens;  // every token "auth/csrf" handed out, in order
    // Without a mail server, answers that send a code hand it back as "devCode".
    bool mailServer = false;

    TestAccount& addAccount(QString email, QString password, Json me = Json::object());
    const TestAccount* account(const QString& email) const;  // e-mail compared without regard to case
};

class TestChurchServer : public QObject {
    Q_OBJECT
public:
    explicit TestChurchServer(QObject* parent = nullptr);  // listens at once
    ~TestChurchServer() override;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const;  // "http://127.0.0.1:<port>"
    // Stops listening and drops open connections: the port is then closed.
    void close();
    // Off (the default): every answer says "Connection: close" and closes the connection. On:
    // answers keep the connection open for the client's next request.
    void setKeepAlive(bool on) { m_keepAlive = on; }

    // Adds a route; a pattern is an absolute path whose segments may be placeholders such
    // as "{id}" (one segment each). Method "*" matches any method. A later route with the
    // same method and pattern replaces the earlier one.
    void route(QByteArray method, QString pattern, TestHandler handler);
    void fault(QByteArray method, QString pattern, TestFault fault);
    void clearFaults();

    const QList<TestRequest>& requests() const { return m_requests; }
    QList<TestRequest> requestsTo(const QByteArray& method, const QString& path) const;
    // How many requests of that method ("*" for any) the route with that pattern has received
    // since the last clearRequests, whatever a fault then did with them.
    int received(const QByteArray& method, const QString& pattern) const;
    // How many of those the server has answered: the answer written, after any delay. A
    // dropped or withheld answer does not count.
    int answered(const QByteArray& method, const QString& pattern) const;
    void clearRequests()
    {
        m_requests.clear();
        m_answered.clear();
    }

    TestChurch& church() { return m_church; }

    // Per route group state, made on first use.
    template <typename T>
    T& state()
    {
        auto& slot = m_states[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // The server's time, by which its sign-ins set a token's expiry and its routes refuse an
    // expired one: the machine's, unless a test that pins its own clock hands it over.
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    QDateTime nowUtc() const { return m_clock->nowUtc(); }

    // A signed JWT-shaped token for the account, with "sub" (the e-mail) and "exp".
    QString issueToken(const QString& email, const QDateTime& expiresAt) const;
    // The account of a valid, unexpired bearer token in the request, or none.
    const TestAccount* bearerAccount(const TestRequest& request) const;

private:
    struct Route {
        QByteArray method;
        QString pattern;
        QStringList segments;
        TestHandler handler;
    };
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void takeRoute(TestRequest& request, const QList<QByteArray>& rawSegments) const;
    void dispatch(QTcpSocket* socket, TestRequest request);
    void writeResponse(QTcpSocket* socket, const TestResponse& response);
    void nextRequest(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    QList<Route> m_routes;
    QList<std::pair<std::pair<QByteArray, QString>, TestFault>> m_faults;
    QList<TestRequest> m_requests;
    QList<std::pair<QByteArray, QString>> m_answered;  // method and route of each answer written
    QHash<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
    int m_connectionCount = 0;
    bool m_keepAlive = false;
    TestChurch m_church;
    std::map<std::type_index, std::shared_ptr<void>> m_states;
    QByteArray m_secret;
    std::shared_ptr<Clock> m_clock = Clock::system();
};

// "GET /api/v1/auth/csrf" and "POST /api/v1/auth/login" over church().accounts.
void addAuthRoutes(TestChurchServer& server);
// Routes that fail in one way each: "/test/status/{status}" answers that status with a
// message, "/test/silent" never answers, "/test/drop" closes the connection, "/test/echo"
// answers the request it received, "/test/bytes" answers raw bytes. Any method.
void addFailureRoutes(TestChurchServer& server);
