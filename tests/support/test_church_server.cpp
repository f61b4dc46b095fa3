/*
 * Runs a small HTTP/1.1 server on the loopback address, inside the test's own event loop, and
 * answers from routes and faults that tests install. Bytes gather per socket in onReadyRead until
 * headers and body are complete; takeRoute names the route, dispatch picks a fault, runs the
 * handler and hands the result to writeResponse, which closes the connection or readies it for the
 * next request. The request and answer logs behind received() and answered() fill along the way.
 * Login issues signed tokens that bearerAccount later checks with the same per-server secret, so a
 * token works only on the server that made it.
 */
#include "test_church_server.h"

#include <QCoreApplication>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    for (char& c : out)
        c = char(QRandomGenerator::global()->bounded(256));
    return out;
}

// The unpadded URL alphabet is what JWT segments use. bearerAccount compares signatures in this
// encoded form, so issuing and checking must both go through here.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A status outside the list still gets a reason text, so a route or fault may answer with a number
// not named here.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Decodes percent escapes only; a "+" stays a plus sign and does not become a space.
QString decoded(const QByteArray& encoded)
{
    return QUrl::fromPercentEncoding(encoded);
}

// Compares segment by segment, decoding each one only after the path was split, so an escaped
// slash stays inside its segment: "/a/{id}" against "/a/x%2Fy" gives id = "x/y". Both sides must
// have the same number of segments. params may be null and is written only on a full match, so a
// failed attempt leaves the caller's values alone.
bool segmentsMatch(const QStringList& pattern, const QList<QByteArray>& raw, QHash<QString, QString>* params)
{
    if (pattern.size() != raw.size())
        return false;
    QHash<QString, QString> found;
    for (int i = 0; i < pattern.size(); ++i) {
        const QString& p = pattern[i];
        const QString segment = decoded(raw[i]);
        // A segment in braces matches any text, even empty; "{status}" is stored under "status".
        if (p.startsWith(QLatin1Char('{')) && p.endsWith(QLatin1Char('}')))
            found.insert(p.mid(1, p.size() - 2), segment);
        else if (p != segment)
            return false;
    }
    if (params)
        *params = std::move(found);
    return true;
}

QByteArray rawPathOf(const QByteArray& target)
{
    const int q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

// The value of one parameter of a header such as Content-Disposition, unquoted.
std::optional<QString> headerParam(const QByteArray& header, const QByteArray& name)
{
    // The name found is lower-cased before comparing, so callers must pass theirs in lower case.
    // The first match wins, and a missing parameter gives nullopt, which differs from one given as
    // "".
    for (const QByteArray& piece : header.split(';')) {
        const QByteArray t = piece.trimmed();
        const int eq = t.indexOf('=');
        if (eq < 0 || t.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = t.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return std::nullopt;
}

}  // namespace

// Reading state of one socket. It lives as long as the connection, but nextRequest resets it after
// each kept-alive answer.
struct TestChurchServer::Connection {
    // Stays the same across the requests of one connection and is copied into each of them, which
    // shows whether a client reused its connection.
    int number = 0;
    // Bytes read but not yet consumed; after a body is taken, what remains is the start of the
    // next request.
    QByteArray buffer;
    bool headersRead = false;
    bool done = false;  // the request is read; nothing more is read until it is answered
    qint64 contentLength = 0;
    TestRequest request;
};

// ---- TestRequest ----

bool TestRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the first header of that name in any case. A missing header looks like an empty one here;
// hasHeader tells them apart.
QByteArray TestRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Keys are compared with case and the first occurrence wins. A key sent without "=" gives an empty
// string, not nullopt.
std::optional<QString> TestRequest::queryValue(const QString& key) const
{
    for (const auto& [k, v] : query) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

// Keeps the order sent and repeats a key that was sent more than once.
QStringList TestRequest::queryKeys() const
{
    QStringList out;
    for (const auto& [k, v] : query)
        out.append(k);
    return out;
}

// The result need not be an object, so handlers check is_object() before they look for keys.
Json TestRequest::json() const
{
    return json::parse(body);
}

// Walks the body from one delimiter to the next, with pos on a delimiter at the start of each
// round. Without a boundary in Content-Type the list is empty; a part with no delimiter after it,
// or with no blank line after its headers, is left out.
QList<TestFormPart> TestRequest::formParts() const
{
    QList<TestFormPart> parts;
    const auto boundary = headerParam(header("Content-Type"), "boundary");
    if (!boundary)
        return parts;
    const QByteArray delimiter = "--" + boundary->toUtf8();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole form.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2;  // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter. Searching for both together
        // keeps it out of the content, so file bytes come out exactly as sent, even when they end
        // in a line break of their own.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        if (split >= 0) {
            TestFormPart part;
            // Splitting at the line feed leaves a carriage return at the end of each line, which
            // trimmed() removes.
            for (const QByteArray& line : chunk.left(split).split('\n')) {
                const QByteArray l = line.trimmed();
                const int colon = l.indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = l.left(colon).trimmed().toLower();
                const QByteArray value = l.mid(colon + 1).trimmed();
                if (name == "content-disposition") {
                    part.name = headerParam(value, "name").value_or(QString());
                    // Stays nullopt for a plain field, which is how a test tells it from an
                    // uploaded file.
                    part.fileName = headerParam(value, "filename");
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            part.content = chunk.mid(split + 4);
            parts.append(std::move(part));
        }
        // next points at the line break, so two further is the delimiter itself: a match at 50
        // puts pos at 52, where the next round expects it.
        pos = next + 2;
    }
    return parts;
}

// ---- TestResponse ----

TestResponse TestResponse::json(const Json& body, int status)
{
    return TestResponse{.status = status, .body = json::dump(body)};
}

TestResponse TestResponse::ok(const Json& data)
{
    return json(Json{{"success", true}, {"data", data}});
}

TestResponse TestResponse::error(int status, const QString& message, const std::optional<Json>& data)
{
    Json body{{"success", false}, {"message", message.toStdString()}};
    // Without data the key is left out altogether rather than sent as null.
    if (data)
        body["data"] = *data;
    return json(body, status);
}

TestResponse TestResponse::bytes(QByteArray content, QByteArray contentType, int status)
{
    return TestResponse{.status = status, .body = std::move(content), .contentType = std::move(contentType)};
}

TestResponse TestResponse::text(QByteArray text, int status, QByteArray contentType)
{
    return TestResponse{.status = status, .body = std::move(text), .contentType = std::move(contentType)};
}

TestResponse TestResponse::empty(int status)
{
    // Clearing the content type makes writeResponse omit that header; a Content-Length of 0 is
    // still sent.
    return TestResponse{.status = status, .contentType = {}};
}

TestResponse TestResponse::unauthorized()
{
    return error(401, QStringLiteral("Unauthorized"));
}

// ---- TestChurch ----

TestAccount& TestChurch::addAccount(QString email, QString password, Json me)
{
    // The reference points into the account list, so adding another account may move what it
    // refers to. Finish with it before the next call.
    accounts.append(TestAccount{std::move(email), std::move(password), std::move(me)});
    return accounts.last();
}

const TestAccount* TestChurch::account(const QString& email) const
{
    for (const TestAccount& a : accounts) {
        if (a.email.compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

// ---- TestChurchServer ----

TestChurchServer::TestChurchServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)), m_secret(randomBytes(32))
{
    // Connected before listening starts, so no early connection goes unnoticed.
    connect(m_server, &QTcpServer::newConnection, this, &TestChurchServer::onNewConnection);
    // Port 0 lets the system choose a free port, so several servers can run side by side; port()
    // and baseUrl() tell which one it was.
    m_server->listen(QHostAddress::LocalHost, 0);
    // The sign-in routes are there from the start; a test can replace one by calling route() with
    // the same method and pattern.
    addAuthRoutes(*this);
}

TestChurchServer::~TestChurchServer()
{
    // Qt's network thread drops its kept-alive connections to this server while it is idle.
    // Were the server to close them first, the thread could still be handling that when the
    // program ends, and what it had queued would be left unfreed.
    for (auto* access : QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly))
        access->clearConnectionCache();
    close();
}

bool TestChurchServer::isListening() const
{
    return m_server->isListening();
}

quint16 TestChurchServer::port() const
{
    return m_server->serverPort();
}

QString TestChurchServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestChurchServer::close()
{
    m_server->close();
    // The sockets are copied out and the map is emptied first, so an onReadyRead still queued for
    // one of them finds no connection and returns.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        // abort() emits disconnected; cutting the signals first keeps the handler from
        // onNewConnection from running during this loop. deleteLater() matters because close() may
        // be called from within a socket's own signal.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void TestChurchServer::route(QByteArray method, QString pattern, TestHandler handler)
{
    // The same method and pattern text replaces the handler in place. Patterns that differ only in
    // a placeholder's name count as two routes, and takeRoute then prefers the one added first.
    for (Route& r : m_routes) {
        if (r.method == method && r.pattern == pattern) {
            r.handler = std::move(handler);
            return;
        }
    }
    const QStringList segments = pattern.split(QLatin1Char('/'));
    m_routes.append(Route{std::move(method), std::move(pattern), segments, std::move(handler)});
}

void TestChurchServer::fault(QByteArray method, QString pattern, TestFault fault)
{
    // Replacing a fault also replaces its counters, so times and seen start over. The position in
    // the list is kept, which matters because dispatch applies the first fault that fits.
    for (auto& [key, f] : m_faults) {
        if (key.first == method && key.second == pattern) {
            f = std::move(fault);
            return;
        }
    }
    m_faults.append({{std::move(method), std::move(pattern)}, std::move(fault)});
}

void TestChurchServer::clearFaults()
{
    m_faults.clear();
}

QList<TestRequest> TestChurchServer::requestsTo(const QByteArray& method, const QString& path) const
{
    // Compares the decoded path without its query, not the route: "/test/status/503" is found
    // here, while received() wants "/test/status/{status}".
    QList<TestRequest> out;
    for (const TestRequest& r : m_requests) {
        if (r.method == method && r.path == path)
            out.append(r);
    }
    return out;
}

int TestChurchServer::received(const QByteArray& method, const QString& pattern) const
{
    // Counts requests as soon as they are logged, before their handler runs, so dropped, withheld,
    // delayed and silenced ones are included.
    int count = 0;
    for (const TestRequest& r : m_requests) {
        if (r.route == pattern && (method == "*" || r.method == method))
            ++count;
    }
    return count;
}

int TestChurchServer::answered(const QByteArray& method, const QString& pattern) const
{
    // Counts only answers handed to the socket. A request that was received but is missing here
    // was dropped, withheld or silenced, or is still waiting out a delay.
    int count = 0;
    for (const auto& [m, route] : m_answered) {
        if (route == pattern && (method == "*" || m == method))
            ++count;
    }
    return count;
}

void TestChurchServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Shared, so that onReadyRead can hold the state while it works even if the entry leaves
        // the map in the meantime, as when a handler calls close().
        auto conn = std::make_shared<Connection>();
        conn->number = ++m_connectionCount;
        m_connections.insert(socket, conn);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestChurchServer::onReadyRead(QTcpSocket* socket)
{
    const std::shared_ptr<Connection> conn = m_connections.value(socket);
    // While a request awaits its answer, further bytes are left in the socket; nextRequest comes
    // back for them.
    if (!conn || conn->done)
        return;
    conn->buffer += socket->readAll();

    if (!conn->headersRead) {
        // Headers may arrive in pieces. Until the blank line is there, the bytes just stay in the
        // buffer for the next call.
        const qsizetype end = conn->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = conn->buffer.left(end).split('\n');
        conn->buffer.remove(0, end + 4);
        // "GET /a?b=1 HTTP/1.1" gives the method "GET" and the target "/a?b=1". value() yields
        // empty bytes for a short line, where indexing would run past the end.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        TestRequest& request = conn->request;
        request.method = requestLine.value(0);
        request.rawTarget = requestLine.value(1);
        const QByteArray rawPath = rawPathOf(request.rawTarget);
        request.path = decoded(rawPath);
        if (rawPath.size() < request.rawTarget.size()) {
            for (const QByteArray& item : request.rawTarget.mid(rawPath.size() + 1).split('&')) {
                if (item.isEmpty())
                    continue;
                // Only the first "=" separates, and decoding comes after the split, so escaped
                // separators survive: "a=1&flag&b=x=y" gives a = "1", flag empty and b = "x=y".
                const int eq = item.indexOf('=');
                request.query.append({decoded(eq < 0 ? item : item.left(eq)), eq < 0 ? QString() : decoded(item.mid(eq + 1))});
            }
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // A missing length reads as 0, which makes the request complete as soon as its headers
        // are.
        conn->contentLength = request.header("Content-Length").toLongLong();
        conn->headersRead = true;
        request.connection = conn->number;
        // Done before the body arrives, so that a silenced request is also logged with its route
        // and counted by received().
        takeRoute(request, rawPath.split('/'));

        // A silent route stops reading here: a large body stalls and no answer comes.
        for (auto& [key, f] : m_faults) {
            // bodyKey and nth play no part for a silent fault, since the body has not been read at
            // this point.
            QHash<QString, QString> ignored;
            if ((key.first == "*" || key.first == request.method) && f.silent && f.times != 0
                && segmentsMatch(key.second.split(QLatin1Char('/')), rawPath.split('/'), &ignored)) {
                if (f.times > 0)
                    --f.times;
                conn->done = true;
                // With almost no read buffer, Qt stops taking bytes from the system, and the
                // sender is held back once the system's own buffers are full.
                socket->setReadBufferSize(1);
                m_requests.append(request);
                return;
            }
        }
    }
    if (conn->buffer.size() < conn->contentLength)
        return;
    // Takes exactly the announced length; anything beyond it stays in the buffer for the next
    // request.
    conn->request.body = conn->buffer.left(conn->contentLength);
    conn->buffer.remove(0, conn->contentLength);
    // Must be set before dispatch. An undelayed answer runs nextRequest before dispatch returns,
    // and setting the flag afterwards would mark the fresh state as finished and stall the
    // connection.
    conn->done = true;
    dispatch(socket, std::move(conn->request));
}

void TestChurchServer::takeRoute(TestRequest& request, const QList<QByteArray>& rawSegments) const
{
    // Among routes that fit equally well, the first added is kept. With no match the route stays
    // empty and dispatch answers 404.
    const Route* found = nullptr;
    for (const Route& r : m_routes) {
        QHash<QString, QString> params;
        if ((r.method == "*" || r.method == request.method) && segmentsMatch(r.segments, rawSegments, &params)) {
            // A route for the exact method wins over one for any method.
            if (!found || (found->method == "*" && r.method != "*")) {
                found = &r;
                request.params = std::move(params);
            }
        }
    }
    request.route = found ? found->pattern : QString();
}

void TestChurchServer::dispatch(QTcpSocket* socket, TestRequest request)
{
    // Faults are matched against the path rather than the route, so they also work on paths that
    // have no handler.
    const QList<QByteArray> rawSegments = rawPathOf(request.rawTarget).split('/');
    const Route* found = nullptr;
    // Looks the handler up again by the pattern takeRoute stored, as routes may have been added or
    // replaced while the body was arriving.
    for (const Route& r : m_routes) {
        if ((r.method == "*" || r.method == request.method) && r.pattern == request.route) {
            if (!found || (found->method == "*" && r.method != "*"))
                found = &r;
        }
    }
    std::optional<TestFault> applied;
    // The first fault that passes every test is applied and the search ends, so faults after it do
    // not count this request.
    for (auto& [key, f] : m_faults) {
        if ((key.first == "*" || key.first == request.method) && f.times != 0
            && segmentsMatch(key.second.split(QLatin1Char('/')), rawSegments, nullptr)) {
            // Checked ahead of nth, so only requests whose JSON body has the key are counted
            // towards it.
            if (!f.bodyKey.isEmpty()) {
                const Json body = request.json();
                if (!body.is_object() || !body.contains(f.bodyKey.toStdString()))
                    continue;
            }
            // With nth = 3 the first two fitting requests pass, the third gets the fault, and
            // later ones pass again because seen has moved beyond 3.
            if (f.nth > 0 && ++f.seen != f.nth)
                continue;
            // A positive times runs down to 0, where the fault is spent; a negative one never runs
            // out.
            if (f.times > 0)
                --f.times;
            // A copy, so a handler that changes or clears the faults does not affect the one in
            // use.
            applied = f;
            break;
        }
    }
    // Logged before the handler runs, so the handler already finds its own request among those
    // received.
    m_requests.append(request);

    TestResponse response;
    if (applied && applied->status) {
        // A fault with a status replaces the handler completely: nothing on the server changes,
        // and drop, dropAnswer and withholdAnswer are ignored.
        response = TestResponse{.status = *applied->status, .body = applied->body.value_or(QByteArray()), .contentType = applied->contentType};
    } else if (applied && applied->drop) {
        // answered below by closing the connection, unhandled
    } else if (found) {
        // An exception, such as a JSON type error in a handler, becomes a 500 with its text
        // instead of escaping into the event loop.
        try {
            response = found->handler(request);
        } catch (const std::exception& e) {
            response = TestResponse::error(500, QString::fromUtf8(e.what()));
        }
        // A fault with a body but no status lets the handler do its work and keeps its status and
        // headers, replacing only what the client reads.
        if (applied && applied->body) {
            response.body = *applied->body;
            response.contentType = applied->contentType;
        }
    } else {
        response = TestResponse::error(404, QStringLiteral("No route for %1 %2").arg(QString::fromLatin1(request.method), request.path));
    }

    // Both kinds end in an aborted connection. They differ in what happened before: with drop the
    // handler never ran, with dropAnswer its changes stand.
    const bool drop = applied && (applied->drop || applied->dropAnswer) && !applied->status;
    // The request was handled; its answer never leaves (the connection stays open until closed).
    if (applied && applied->withholdAnswer && !applied->status)
        return;
    const auto delay = applied ? applied->delay : std::chrono::milliseconds(0);
    // The client may hang up during a delay and the socket be deleted; the pointer then turns null
    // and the answer is skipped.
    QPointer<QTcpSocket> target(socket);
    auto answer = [this, target, response, drop, method = request.method, route = request.route] {
        if (!target)
            return;
        if (drop) {
            target->abort();
        } else {
            writeResponse(target, response);
            m_answered.append({method, route});
        }
    };
    // A precise timer, because Qt's default coarse one may be off by several percent. Having the
    // server as context cancels the answer if the server is destroyed first.
    if (delay.count() > 0)
        QTimer::singleShot(delay, Qt::PreciseTimer, this, answer);
    else
        answer();
}

void TestChurchServer::writeResponse(QTcpSocket* socket, const TestResponse& response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // Sent with every answer, since on a kept-alive connection the length is how the client knows
    // where the body ends.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    if (m_keepAlive)
        nextRequest(socket);
    else
        socket->disconnectFromHost();
}

void TestChurchServer::nextRequest(QTcpSocket* socket)
{
    const std::shared_ptr<Connection> conn = m_connections.value(socket);
    if (!conn)
        return;
    // The number and the unread bytes are saved first, because the whole state is overwritten
    // next. Reading on goes through a timer, as this call may still be inside onReadyRead, and
    // readyRead need not fire again for bytes that have already arrived.
    const int number = conn->number;
    QByteArray rest = std::move(conn->buffer);
    *conn = Connection{.number = number, .buffer = std::move(rest)};
    // Bytes of the next request may already be here, read or waiting in the socket.
    if (!conn->buffer.isEmpty() || socket->bytesAvailable() > 0)
        QTimer::singleShot(0, socket, [this, socket] { onReadyRead(socket); });
}

QString TestChurchServer::issueToken(const QString& email, const QDateTime& expiresAt) const
{
    // Builds a JWT: encoded header, payload and signature joined by dots. An expiresAt in the past
    // is accepted and gives a well-signed token that bearerAccount refuses.
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64Url(json::dump(Json{{"sub", email.toStdString()}, {"exp", expiresAt.toSecsSinceEpoch()}}));
    const QByteArray signedPart = header + '.' + payload;
    // The signature covers the encoded text, not the JSON behind it, so the check can be made on
    // the received bytes as they are.
    const QByteArray signature = QMessageAuthenticationCode::hash(signedPart, m_secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + '.' + base64Url(signature));
}

const TestAccount* TestChurchServer::bearerAccount(const TestRequest& request) const
{
    // Every refusal gives null, whatever the reason, and the calling route decides on the answer.
    // The scheme is matched with case, and its seven characters, space included, are cut off
    // below.
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const QList<QByteArray> parts = authorization.mid(7).split('.');
    if (parts.size() != 3)
        return nullptr;
    const QByteArray expected = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_secret, QCryptographicHash::Sha256);
    if (base64Url(expected) != parts[2])
        return nullptr;
    // The payload is decoded only once the signature has matched.
    const Json payload = json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
    if (!payload.is_object() || !payload.contains("sub") || !payload.contains("exp") || !payload["exp"].is_number())
        return nullptr;
    // The expiry second itself no longer counts: with exp = 1000 the token holds at 999 and is
    // refused at 1000.
    if (payload["exp"].get<qint64>() <= nowUtc().toSecsSinceEpoch())
        return nullptr;
    // Looked up anew for each request, so the pointer is null when the church has no account of
    // that address, even for a valid token.
    return m_church.account(QString::fromStdString(payload["sub"].get<std::string>()));
}

// ---- route groups ----

void addAuthRoutes(TestChurchServer& server)
{
    server.route("GET", QStringLiteral("/api/v1/auth/csrf"), [&server](const TestRequest&) {
        // Sixteen random bytes give 32 hex digits. Each token is also kept with the church, so
        // what was handed out can be looked up there.
        const QString token = QString::fromLatin1(randomBytes(16).toHex());
        server.church().csrfTokens.append(token);
        return TestResponse::ok(Json{{"token", token.toStdString()}});
    });
    server.route("POST", QStringLiteral("/api/v1/auth/login"), [&server](const TestRequest& request) {
        const Json body = request.json();
        if (!body.is_object() || !body.contains("email") || !body["email"].is_string() || !body.contains("password") || !body["password"].is_string())
            return TestResponse::error(400, QStringLiteral("Email and password are required."));
        const QString email = QString::fromStdString(body["email"].get<std::string>());
        const QString password = QString::fromStdString(body["password"].get<std::string>());
        const TestAccount* account = server.church().account(email);
        // An unknown address and a wrong password get the same answer.
        if (!account || account->password != password)
            return TestResponse::error(401, QStringLiteral("Invalid email or password."));
        // Comes after the password check, so the unconfirmed state is told only to someone who
        // gave the right password.
        if (account->pendingCode) {
            Json data{{"code", "email_unverified"}, {"email", account->email.toStdString()}};
            // With no mail server to deliver the code, it travels in the answer instead.
            if (!server.church().mailServer)
                data["devCode"] = account->pendingCode->toStdString();
            return TestResponse::error(403, QStringLiteral("Confirm your e-mail address first."), data);
        }
        // One time serves both the signed token and the "expiresAt" the client sees, so the two
        // agree to the second. The token carries the address as stored, not as typed.
        const QDateTime expiresAt = server.nowUtc().addSecs(server.church().tokenLifetime.count());
        return TestResponse::ok(Json{{"token", server.issueToken(account->email, expiresAt).toStdString()},
                                     {"expiresAt", expiresAt.toString(Qt::ISODate).toStdString()},
                                     {"me", account->me}});
    });
}

void addFailureRoutes(TestChurchServer& server)
{
    server.route("*", QStringLiteral("/test/status/{status}"), [](const TestRequest& request) {
        // "/test/status/503" answers 503 with the message "Failure 503"; a number from 200 to 299
        // gets the success envelope with null data.
        const int status = request.param(QStringLiteral("status")).toInt();
        if (status >= 200 && status <= 299)
            return TestResponse::json(Json{{"success", true}, {"data", nullptr}}, status);
        return TestResponse::error(status, QStringLiteral("Failure %1").arg(status));
    });
    // The fault below stops the request before this handler is reached. The route still has to
    // exist, so that takeRoute can name it and received() can count it.
    server.route("*", QStringLiteral("/test/silent"), [](const TestRequest&) { return TestResponse::empty(); });
    server.fault("*", QStringLiteral("/test/silent"), TestFault{.silent = true});
    // Unlike the silent route, this one has its body read and logged before the connection is
    // aborted.
    server.route("*", QStringLiteral("/test/drop"), [](const TestRequest&) { return TestResponse::empty(); });
    server.fault("*", QStringLiteral("/test/drop"), TestFault{.drop = true});
    server.route("*", QStringLiteral("/test/bytes"), [](const TestRequest&) {
        // All 256 byte values in order, including zero and line breaks, show whether a client
        // keeps a binary body intact.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        return TestResponse::bytes(all);
    });
    server.route("*", QStringLiteral("/test/echo"), [](const TestRequest& request) {
        // Pairs in an array keep the order and any repeated keys. The headers go into an object
        // under lower-case names, so of a repeated header the last value remains.
        Json query = Json::array();
        for (const auto& [k, v] : request.query)
            query.push_back(Json::array({k.toStdString(), v.toStdString()}));
        Json headers = Json::object();
        for (const auto& [k, v] : request.headers)
            headers[k.toLower().toStdString()] = v.toStdString();
        return TestResponse::ok(Json{{"method", request.method.toStdString()},
                                     {"path", request.path.toStdString()},
                                     {"query", query},
                                     {"headers", headers},
                                     {"body", request.body.toStdString()}});
    });
}
