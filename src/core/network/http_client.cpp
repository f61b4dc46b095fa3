#include "core/network/http_client.h"

#include "core/network/answer_body.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cstring>

using Kind = HttpFailure::Kind;

namespace {

// The client keeps no cookies: whatever a server sets is dropped.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

struct DeleteLater {
    void operator()(QObject* object) const
    {
        if (object)
            object->deleteLater();
    }
};

struct Limits {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds send;
    std::chrono::milliseconds receive;
    qint64 answer = kAnswerLimit;  // bytes of the answer's body
};

// The encoded body of a request; none for a bodiless GET.
using Payload = std::optional<QByteArray>;

// What came back, before the caller decides whether it is a failure.
struct Exchange {
    std::optional<Kind> failure;  // a failure of the transport, not of the status
    int status = 0;               // 0 when no answer arrived
    HttpHeaders headers;
    QByteArray bytes;
    QByteArray contentType;
    bool tooLarge = false;  // stopped at its limit; nothing of it is kept
};

// The body of a request as Qt's HTTP layer reads it. When a connection closes before any
// answer (a fresh one, or a kept-alive one the server has dropped), the layer rewinds the
// body and sends the request again, whatever its method; the server may already have stored
// the first one, so a gift would be recorded twice. This body rewinds only once an answer
// has arrived, which is when the layer sends it on to a 307 or 308 redirect's target;
// otherwise the reply ends with ContentReSendError and nothing is sent again.
class SendOnceBody final : public QIODevice {
public:
    explicit SendOnceBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    // An answer's headers arrived: one rewind is allowed.
    void answered() { m_rewindAllowed = true; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    // reset() comes here too.
    bool seek(qint64 pos) override
    {
        if (!m_rewindAllowed || pos < 0 || pos > m_bytes.size())
            return false;
        m_rewindAllowed = false;
        m_offset = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - m_offset);
        std::memcpy(data, m_bytes.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
    bool m_rewindAllowed = false;
};

// Runs the three timers of one reply. A limit that runs out aborts the reply and is
// remembered, so the abort is reported as that time-out rather than as a cancel.
class ReplyWatch final : public QObject {
public:
    ReplyWatch(QNetworkReply* reply, Limits limits, bool hasBody) : m_reply(reply), m_limits(limits), m_hasBody(hasBody)
    {
        for (auto [timer, kind] : {std::pair{&m_connect, Kind::ConnectionTimeout}, std::pair{&m_send, Kind::SendTimeout},
                                   std::pair{&m_receive, Kind::ReceiveTimeout}}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [this, k = kind] { expire(k); });
        }
        // Qt says "requestSent" once the headers are out; the body's progress comes from
        // uploadProgress, whose last report has all bytes sent.
        connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::connected);
        connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::connected);
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (total <= 0)
                return;
            connected();
            if (m_phase != Phase::Sending)
                return;
            if (sent >= total)
                receiving();
            else
                m_send.start(m_limits.send);
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::arrived);
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::arrived);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connect.stop();
            m_send.stop();
            m_receive.stop();
        });
        m_connect.start(m_limits.connect);
    }

    std::optional<Kind> expired() const { return m_expired; }

private:
    enum class Phase { Connecting, Sending, Receiving };

    void connected()
    {
        if (m_phase != Phase::Connecting)
            return;
        m_connect.stop();
        if (m_hasBody) {
            m_phase = Phase::Sending;
            m_send.start(m_limits.send);
        } else {
            receiving();
        }
    }
    void receiving()
    {
        if (m_phase == Phase::Receiving)
            return;
        m_connect.stop();
        m_send.stop();
        m_phase = Phase::Receiving;
        m_receive.start(m_limits.receive);
    }
    void arrived()
    {
        receiving();
        m_receive.start(m_limits.receive);
    }
    void expire(Kind kind)
    {
        if (m_expired || m_reply->isFinished())
            return;
        m_expired = kind;
        m_reply->abort();
    }

    QNetworkReply* m_reply;
    Limits m_limits;
    bool m_hasBody;
    Phase m_phase = Phase::Connecting;
    QTimer m_connect;
    QTimer m_send;
    QTimer m_receive;
    std::optional<Kind> m_expired;
};

// Takes the answer's body out of the reply as it arrives, so Qt's layer never buffers more
// than a chunk, and stops the reply once the body passes its limit: an answer that says it
// is larger is stopped at its headers, any other at the chunk that passes the limit. What
// had come is dropped.
class AnswerReader final : public QObject {
    static constexpr qint64 kReplyBufferBytes = 1024 * 1024;

public:
    AnswerReader(QNetworkReply* reply, qint64 limit) : m_reply(reply), m_limit(limit)
    {
        // Qt's layer reads the socket on a thread of its own; bounded, it waits for this
        // reader instead of queueing all the server sends.
        reply->setReadBufferSize(kReplyBufferBytes);
        connect(reply, &QNetworkReply::metaDataChanged, this, &AnswerReader::sized);
        connect(reply, &QNetworkReply::readyRead, this, &AnswerReader::take);
    }

    bool tooLarge() const { return m_tooLarge; }
    // What arrived, once the reply has finished.
    QByteArray bytes()
    {
        take();
        return std::move(m_bytes);
    }

private:
    void sized()
    {
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (!known || length <= 0)
            return;
        if (length > m_limit)
            refuse();
        else if (m_bytes.isEmpty())
            m_bytes.reserve(length);
    }
    void take()
    {
        if (!m_reply->isOpen())
            return;
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        if (m_tooLarge || available > m_limit - m_bytes.size()) {
            m_reply->skip(available);
            refuse();
            return;
        }
        // Straight into the answer's buffer, with no chunk of its own in between.
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + available);
        const qint64 read = m_reply->read(m_bytes.data() + at, available);
        m_bytes.resize(at + std::max<qint64>(read, 0));
    }
    void refuse()
    {
        if (m_tooLarge)
            return;
        m_tooLarge = true;
        m_bytes = QByteArray();
        // Not inside the reply's own signal: the waiting request goes on from its finished().
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QNetworkReply* m_reply;
    qint64 m_limit;
    QByteArray m_bytes;
    bool m_tooLarge = false;
};

std::optional<Kind> transportFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return std::nullopt;
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::ConnectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    // The connection closed before any answer, and the request was not sent again (SendOnceBody).
    case QNetworkReply::ContentReSendError:
        return Kind::ConnectionError;
    default:
        // Errors of the answer itself (statuses, redirects, protocol): the status decides.
        return std::nullopt;
    }
}

QByteArray browserEscape(const QString& text)
{
    QByteArray out = text.toUtf8();
    out.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return out;
}

QString contentTypeFor(const QString& fileName)
{
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QStringLiteral("application/octet-stream");
    return type.name();
}

// A multipart/form-data body, laid out as QHttpMultiPart lays it out. Returns the content type
// with its boundary.
QByteArray encodeMultipart(const MultipartForm& form, QByteArray* body)
{
    quint32 random[6];
    QRandomGenerator::global()->fillRange(random);
    const QByteArray boundary = "boundary_.oOo._" + QByteArray(reinterpret_cast<const char*>(random), sizeof(random)).toBase64();
    body->clear();
    for (const MultipartPart& part : form.parts()) {
        *body += "--" + boundary + "\r\n";
        QByteArray disposition = "form-data; name=\"" + browserEscape(part.name) + '"';
        if (part.fileName) {
            disposition += "; filename=\"" + browserEscape(*part.fileName) + '"';
            const QString type = part.contentType.isEmpty() ? contentTypeFor(*part.fileName) : part.contentType;
            *body += "Content-Type: " + type.toUtf8() + "\r\n";
        }
        *body += "Content-Disposition: " + disposition + "\r\n\r\n";
        *body += part.fileName ? part.content : part.value.toUtf8();
        *body += "\r\n";
    }
    *body += "--" + boundary + "--\r\n";
    return "multipart/form-data; boundary=\"" + boundary + '"';
}

QUrl buildUrl(const QString& baseUrl, const QString& path, const HttpQuery& query)
{
    QString joined = baseUrl;
    if (joined.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        joined.chop(1);
    else if (!joined.endsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('/')) && !path.isEmpty())
        joined += QLatin1Char('/');
    joined += path;
    QUrl url(joined, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

QNetworkRequest baseRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // Redirects are followed only within the same origin, so the bearer token never
    // travels to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // HTTP/1.1 reports each step of sending, which the send and receive limits rely on.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

// The access manager all clients share (made on first use, owned by the application object).
QNetworkAccessManager& sharedNetworkAccess()
{
    static QPointer<QNetworkAccessManager> manager;
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setCookieJar(new NoCookieJar(manager));
        manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *manager;
}

QCoro::Task<Exchange> perform(QNetworkRequest request, QByteArray method, Payload payload, Limits limits)
{
    QNetworkAccessManager& access = sharedNetworkAccess();
    QNetworkReply* raw = nullptr;
    bool hasBody = false;
    if (!payload && method == "GET") {
        // A GET stores nothing: Qt's layer may send it again when a connection closes early.
        raw = access.get(request);
    } else {
        // Every other request goes with a body, an empty one when it has none (so it says
        // "Content-Length: 0"), since only a body keeps the layer from sending it twice.
        hasBody = payload && !payload->isEmpty();
        auto* body = new SendOnceBody(payload.value_or(QByteArray()));
        raw = access.sendCustomRequest(request, method, body);
        body->setParent(raw);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, body, &SendOnceBody::answered);
    }
    // Deleted later: the reply finishes inside its own signals.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    std::unique_ptr<ReplyWatch, DeleteLater> watch(new ReplyWatch(raw, limits, hasBody));
    std::unique_ptr<AnswerReader, DeleteLater> reader(new AnswerReader(raw, limits.answer));

    co_await qCoro(raw).waitForFinished();

    Exchange out;
    out.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.bytes = reader->bytes();
    if (reader->tooLarge()) {
        out.tooLarge = true;
        out.bytes = QByteArray();
        co_return out;
    }
    out.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    for (const auto& pair : raw->rawHeaderPairs())
        out.headers.append({pair.first, pair.second});
    if (watch->expired())
        out.failure = watch->expired();
    else
        out.failure = transportFailure(raw->error());
    if (!out.failure && out.status == 0 && raw->error() != QNetworkReply::NoError)
        out.failure = Kind::Unknown;
    co_return out;
}

}  // namespace

Json decodeBody(const QByteArray& bytes, const QByteArray& contentType)
{
    if (bytes.isEmpty())
        return nullptr;
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type.isEmpty() || type == "application/json" || type == "text/json" || type.endsWith("+json")) {
        Json parsed = json::parse(bytes);
        if (!parsed.is_discarded())
            return parsed;
    }
    return Json(QString::fromUtf8(bytes).toStdString());
}

namespace {

QString csrfPathFor(const QString& path)
{
    static const QRegularExpression tail(QStringLiteral("auth/[^?]*$"));
    QString out = path;
    const QRegularExpressionMatch m = tail.match(out);
    if (m.hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("auth/csrf"));
    return out;
}

}  // namespace

MultipartForm& MultipartForm::field(QString name, QString value)
{
    m_parts.append(MultipartPart{.name = std::move(name), .value = std::move(value)});
    return *this;
}

MultipartForm& MultipartForm::file(QString name, QString fileName, QByteArray content, QString contentType)
{
    m_parts.append(MultipartPart{.name = std::move(name), .fileName = std::move(fileName), .content = std::move(content), .contentType = std::move(contentType)});
    return *this;
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpClient::HttpClient(Key, QString baseUrl, std::optional<QString> token, UnauthorizedHook onUnauthorized, HttpTimeouts timeouts)
    : m_baseUrl(std::move(baseUrl)), m_token(std::move(token)), m_onUnauthorized(std::move(onUnauthorized)), m_timeouts(timeouts)
{
}

std::shared_ptr<HttpClient> createDio(QString baseUrl, std::optional<QString> token, HttpClient::UnauthorizedHook onUnauthorized, HttpTimeouts timeouts)
{
    return std::make_shared<HttpClient>(HttpClient::Key(), std::move(baseUrl), std::move(token), std::move(onUnauthorized), timeouts);
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, HttpOptions options)
{
    return run(shared_from_this(), "GET", std::move(path), {}, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, HttpBody body, HttpOptions options)
{
    return run(shared_from_this(), "POST", std::move(path), std::move(body), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, HttpBody body, HttpOptions options)
{
    return run(shared_from_this(), "PUT", std::move(path), std::move(body), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::remove(QString path, HttpOptions options)
{
    return run(shared_from_this(), "DELETE", std::move(path), {}, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QString path, HttpBody body, HttpOptions options)
{
    return run(shared_from_this(), std::move(method), std::move(path), std::move(body), std::move(options));
}

QCoro::Task<std::optional<QString>> HttpClient::fetchCsrfToken(QString baseUrl, QString path, std::chrono::milliseconds limit)
{
    // A bare request: only "Accept", none of the client's headers; any failure means no token.
    QNetworkRequest request = baseRequest(buildUrl(baseUrl, path, {}));
    request.setRawHeader("Accept", "application/json");
    const Exchange answer = co_await perform(request, "GET", {}, Limits{limit, limit, limit, kAnswerLimit});
    if (answer.tooLarge || answer.failure || answer.status < 200 || answer.status > 299)
        co_return std::nullopt;
    const Json body = decodeBody(answer.bytes, answer.contentType);
    if (!body.is_object())
        co_return std::nullopt;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        co_return std::nullopt;
    const auto token = data->find("token");
    if (token == data->end() || !token->is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(token->get<std::string>());
}

QCoro::Task<HttpResponse> HttpClient::run(std::shared_ptr<HttpClient> self, QByteArray method, QString path, HttpBody body, HttpOptions options)
{
    std::optional<QString> csrfToken;
    if (method == "POST" && isCsrfProtected(path))
        csrfToken = co_await fetchCsrfToken(self->m_baseUrl, csrfPathFor(path), self->m_timeouts.csrf);

    QNetworkRequest request = baseRequest(buildUrl(self->m_baseUrl, path, options.query));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Client", "mobile");
    if (self->m_token && !self->m_token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + self->m_token->toUtf8());
    if (csrfToken)
        request.setRawHeader("X-CSRF-Token", csrfToken->toUtf8());

    Payload payload;
    if (const Json* value = std::get_if<Json>(&body); value && !value->is_null() && !value->is_discarded()) {
        request.setRawHeader("Content-Type", "application/json");
        payload = json::dump(*value);
    } else if (const auto* form = std::get_if<MultipartForm>(&body)) {
        QByteArray encoded;
        request.setRawHeader("Content-Type", encodeMultipart(*form, &encoded));
        request.setRawHeader("MIME-Version", "1.0");
        payload = std::move(encoded);
    }

    const Limits limits{self->m_timeouts.connect, self->m_timeouts.send, options.receiveTimeout.value_or(self->m_timeouts.receive),
                        std::max<qint64>(0, options.answerLimit.value_or(kAnswerLimit))};
    Exchange answer = co_await perform(request, method, std::move(payload), limits);

    if (answer.tooLarge) {
        HttpFailure failure(Kind::TooLarge);
        const QUrl base(self->m_baseUrl);
        failure.server = base.host().isEmpty() ? self->m_baseUrl
                                               : base.host() + (base.port() > 0 ? QLatin1Char(':') + QString::number(base.port()) : QString());
        failure.limit = limits.answer;
        throw failure;
    }
    if (answer.failure)
        throw HttpFailure(*answer.failure);

    const bool accepted = answer.status >= 200 && answer.status <= 299;
    if (!accepted) {
        HttpFailure failure(Kind::BadResponse, answer.status, decodeBody(answer.bytes, answer.contentType));
        if (answer.status == 401 && self->m_token.has_value() && self->m_onUnauthorized)
            self->m_onUnauthorized();
        throw failure;
    }

    HttpResponse response;
    response.statusCode = answer.status;
    response.headers = std::move(answer.headers);
    if (!options.rawBytes)
        response.body = decodeBody(answer.bytes, answer.contentType);
    response.bytes = std::move(answer.bytes);
    co_return response;
}

QString pathSegment(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString pathSegment(qint64 id)
{
    return QString::number(id);
}

bool isCsrfProtected(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral(
        "auth/(login|google|register|verify-email|resend-code|forgot-password|reset-password|otp/verify|otp/resend|password/forgot|password/reset)$"));
    return pattern.match(path).hasMatch();
}

Json unwrapData(const Json& body)
{
    if (body.is_object() && body.contains("success") && body.contains("data"))
        return body["data"];
    return body;
}

Json unwrapDataObject(const Json& body)
{
    Json data = unwrapData(body);
    return data.is_object() ? data : Json::object();
}

Json accountResult(const Json& body)
{
    Json result = Json::object();
    if (!body.is_object())
        return result;
    if (const auto data = body.find("data"); data != body.end()) {
        if (data->is_object()) {
            for (const auto& [key, value] : data->items())
                result[key] = value;
        } else if (data->is_array()) {
            result["items"] = *data;
        }
    }
    // A null message is no message: it would otherwise show as the text "null".
    if (const auto message = body.find("message"); message != body.end() && !message->is_null())
        result["_message"] = json::textForm(*message).toStdString();
    return result;
}

Json signInPayload(const Json& body)
{
    if (body.is_object()) {
        const auto data = body.find("data");
        if (data != body.end() && data->is_object())
            return *data;
    }
    return Json::object();
}
