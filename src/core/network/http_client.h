#pragma once
// The HTTP client of every conversation with the church server. A client is made by
// createDio for one base address and, optionally, one bearer token. It fixes the
// time-outs, the default headers, the bearer header, the 401 hook and the CSRF step of
// the public account POSTs. It neither unwraps answers nor builds ApiException: a failed
// request throws HttpFailure, which each caller converts with ApiException::fromDio.
#include "core/network/api_exception.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// Query parameters, sent in the order given; keys and values are percent-encoded on the way out.
using HttpQuery = QList<std::pair<QString, QString>>;
// Header names and values as they travel.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The three limits of one request. Each has its own timer, so a limit that runs out is
// reported as that time-out and never as a cancelled request. Connect runs until the
// connection is open, send while the request body goes out, receive while waiting for and
// reading the answer (restarted by every chunk that arrives).
struct HttpTimeouts {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds receive{45000};
    // Connect and receive limit of the CSRF token request.
    std::chrono::milliseconds csrf{15000};
};

// The receive limit that the sync's POSTs ask for.
inline constexpr std::chrono::milliseconds kLongReceiveTimeout{300000};

// The most an answer of the church server may hold unless its request allows more: well
// above the largest page, dashboard, code list or account answer. The answer is read as it
// arrives and stopped once it passes its limit, so a server can never make the client hold
// more; the request then fails with HttpFailure::Kind::TooLarge.
inline constexpr qint64 kAnswerLimit = 8LL * 1024 * 1024;

// One part of a multipart form: a text field, or a file when fileName is set.
struct MultipartPart {
    QString name;
    QString value;                    // text fields
    std::optional<QString> fileName;  // file parts
    QByteArray content;               // file parts
    QString contentType;              // file parts; from the file name's extension when empty
};

// A multipart form of text fields and files, sent in the order they were added.
class MultipartForm {
public:
    MultipartForm& field(QString name, QString value);
    // An empty content type is taken from the file name's extension
    // ("application/octet-stream" when the extension is unknown).
    MultipartForm& file(QString name, QString fileName, QByteArray content, QString contentType = {});

    const QList<MultipartPart>& parts() const { return m_parts; }
    bool isEmpty() const { return m_parts.isEmpty(); }

private:
    QList<MultipartPart> m_parts;
};

// A request body: none, a JSON value (written with its keys in order) or a multipart form.
using HttpBody = std::variant<std::monostate, Json, MultipartForm>;

struct HttpOptions {
    HttpQuery query;
    // Replaces the client's receive limit for this request (the sync's POSTs use kLongReceiveTimeout).
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Leaves the body undecoded: the answer's bytes only, body stays null.
    bool rawBytes = false;
    // Replaces kAnswerLimit for this request's answer (its body as it arrives, in bytes).
    std::optional<qint64> answerLimit;
};

// A successful answer (status 200 to 299).
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    // JSON answers decoded (objects keep their key order); other answers as text; null for
    // an empty body or when raw bytes were asked for.
    Json body;
    QByteArray bytes;  // the body as received

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

class HttpClient : public std::enable_shared_from_this<HttpClient> {
    // Clients are made by createDio only: a request holds its client through shared_from_this.
    struct Key {
        explicit Key() = default;
    };
    friend std::shared_ptr<HttpClient> createDio(QString, std::optional<QString>, std::function<void()>, HttpTimeouts);

public:
    using UnauthorizedHook = std::function<void()>;

    HttpClient(Key, QString baseUrl, std::optional<QString> token, UnauthorizedHook onUnauthorized, HttpTimeouts timeouts);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Paths are absolute ("/api/v1/members/12"); a segment built from data goes through
    // pathSegment. Each call keeps the client alive until it has finished, so the caller
    // may drop its pointer while a request runs. Failures throw HttpFailure.
    // Every request but a bodiless GET reaches the server at most once: a connection that
    // closes before the answer fails it with ConnectionError, whether or not the server had
    // already handled it. Qt's layer may send a GET again on a new connection.
    QCoro::Task<HttpResponse> get(QString path, HttpOptions options = {});
    QCoro::Task<HttpResponse> post(QString path, HttpBody body = {}, HttpOptions options = {});
    QCoro::Task<HttpResponse> put(QString path, HttpBody body = {}, HttpOptions options = {});
    QCoro::Task<HttpResponse> remove(QString path, HttpOptions options = {});
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, HttpBody body, HttpOptions options);

    const QString& baseUrl() const { return m_baseUrl; }
    const HttpTimeouts& timeouts() const { return m_timeouts; }

private:
    static QCoro::Task<HttpResponse> run(std::shared_ptr<HttpClient> self, QByteArray method, QString path, HttpBody body, HttpOptions options);
    static QCoro::Task<std::optional<QString>> fetchCsrfToken(QString baseUrl, QString path, std::chrono::milliseconds limit);

    QString m_baseUrl;
    std::optional<QString> m_token;
    UnauthorizedHook m_onUnauthorized;
    HttpTimeouts m_timeouts;
};

// A new client for one base address. A token that is given and not empty is sent as the
// bearer header; a 401 answer calls onUnauthorized once when a token was given (an empty
// one counts) and the hook is set.
std::shared_ptr<HttpClient> createDio(QString baseUrl, std::optional<QString> token = std::nullopt,
                                      HttpClient::UnauthorizedHook onUnauthorized = {}, HttpTimeouts timeouts = {});

// One path segment built from data (an id, a church key, a sync id), percent-encoded so
// that "/", "?" or "#" in it cannot change the route.
QString pathSegment(const QString& value);
QString pathSegment(qint64 id);

// Whether a POST to this path is preceded by the CSRF step.
bool isCsrfProtected(const QString& path);

// Envelope helpers: the church server wraps answers as {"success", "data", "message"}.
// The repository's rule: "data" of an object holding both "success" and "data", else the body.
Json unwrapData(const Json& body);
// The sync's rule: as unwrapData, but always an object (an empty one for anything else).
Json unwrapDataObject(const Json& body);
// The account calls' result: the "data" object merged in, a "data" list under "items",
// "message" as text under "_message"; an empty object for a body that is not an object.
Json accountResult(const Json& body);
// The sign-in's payload: "data" when it is an object, else an empty object.
Json signInPayload(const Json& body);
