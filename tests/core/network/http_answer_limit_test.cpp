// Answers of a server that sends more than a request accepts: each is stopped as it streams
// in, fails as too large with a text that names the server, and never makes the process hold
// the whole answer.
#include "core/network/http_client.h"

#include "large_workbooks.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// An HTTP server that answers every request with `bodyBytes` bytes of 'x' (without end when
// negative), written only as fast as the client takes them, so the test process never holds
// more than a few chunks of it. The length is declared, or the answer runs until the
// connection closes.
class StreamingAnswerServer final : public QObject {
public:
    StreamingAnswerServer(qint64 bodyBytes, bool declareLength, int status = 200)
        : m_bodyBytes(bodyBytes), m_declareLength(declareLength), m_status(status)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    qint64 sent() const { return m_sent; }

private:
    void serve(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            if (request->endsWith("\r\n\r\n"))
                return;
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            *request = "\r\n\r\n";
            QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) + " Answer\r\nContent-Type: application/json\r\nConnection: close\r\n";
            if (m_declareLength)
                head += "Content-Length: " + QByteArray::number(m_bodyBytes) + "\r\n";
            socket->write(head + "\r\n");
            more(socket);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { more(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    void more(QTcpSocket* socket)
    {
        static const QByteArray chunk(64 * 1024, 'x');
        while (socket->bytesToWrite() < 4 * chunk.size()) {
            if (m_bodyBytes >= 0 && m_sent >= m_bodyBytes) {
                socket->disconnectFromHost();
                return;
            }
            const qint64 size = m_bodyBytes < 0 ? chunk.size() : std::min<qint64>(chunk.size(), m_bodyBytes - m_sent);
            socket->write(chunk.constData(), size);
            m_sent += size;
        }
    }

    QTcpServer m_server;
    qint64 m_bodyBytes;
    bool m_declareLength;
    int m_status;
    qint64 m_sent = 0;
};

// Lets the replies and connections a request left go before the test moves on or ends.
void settleAnswers()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

HttpFailure answerFailureOf(QCoro::Task<HttpResponse> task)
{
    HttpFailure out;
    try {
        runTask(std::move(task), 60000);
        ADD_FAILURE() << "the request succeeded";
    } catch (const HttpFailure& failure) {
        out = failure;
    }
    settleAnswers();
    return out;
}

constexpr qint64 answerKib = 1024;

}  // namespace

TEST(HttpAnswerLimit, AnswersPastTheirLimitFailAsTooLargeAndNameTheServer)
{
    struct Case {
        const char* name;
        qint64 bodyBytes;  // negative: without end
        bool declared;
        int status;
        HttpOptions options;
    };
    const Case cases[] = {
        {"declared length past the limit", 300 * answerKib, true, 200, {.rawBytes = true, .answerLimit = 256 * answerKib}},
        {"undeclared length past the limit", 300 * answerKib, false, 200, {.rawBytes = true, .answerLimit = 256 * answerKib}},
        {"one byte past the limit", 256 * answerKib + 1, false, 200, {.answerLimit = 256 * answerKib}},
        {"without end", -1, false, 200, {.answerLimit = 256 * answerKib}},
        {"error answer without end", -1, false, 500, {.answerLimit = 256 * answerKib}},
        {"without end, the client's own limit", -1, false, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingAnswerServer server(c.bodyBytes, c.declared, c.status);
        const HttpFailure failure = answerFailureOf(createDio(server.baseUrl())->get(QStringLiteral("/api/v1/members"), c.options));
        EXPECT_EQ(failure.kind, HttpFailure::Kind::TooLarge);
        EXPECT_EQ(failure.limit, c.options.answerLimit.value_or(kAnswerLimit));
        EXPECT_TRUE(failure.body.is_null());
        const ApiException e = ApiException::fromDio(failure);
        const QString host = QUrl(server.baseUrl()).host() + QLatin1Char(':') + QString::number(QUrl(server.baseUrl()).port());
        EXPECT_EQ(e.message(), ErrorText::answerTooLarge(host, failure.limit));
        EXPECT_TRUE(e.message().contains(host)) << e.message().toStdString();
        EXPECT_FALSE(e.offline());
        EXPECT_FALSE(e.statusCode());
        // Stopped as it came: never much more than the limit went out.
        EXPECT_LT(server.sent(), failure.limit + 8 * 1024 * answerKib);
    }
    EXPECT_EQ(ErrorText::answerTooLarge(QStringLiteral("api.solvendara.app"), 20971520),
              QStringLiteral("The server api.solvendara.app sent an answer larger than 20.0 MB, more than Solvendara accepts. Nothing of it was kept."));
}

TEST(HttpAnswerLimit, AnAnswerOfExactlyItsLimitArrivesWhole)
{
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "declared" : "undeclared");
        StreamingAnswerServer server(256 * answerKib, declared);
        const HttpResponse answer =
            runTask(createDio(server.baseUrl())->get(QStringLiteral("/file"), HttpOptions{.rawBytes = true, .answerLimit = 256 * answerKib}));
        EXPECT_EQ(answer.bytes, QByteArray(256 * answerKib, 'x'));
        settleAnswers();
    }
}

// An answer of 256 MB to a request at the client's own limit: the process's resident memory
// grows by the limit and the reply's buffers, not by what the server sends.
TEST(HttpAnswerLimit, ALargeAnswerNeverTakesMoreMemoryThanItsLimit)
{
    StreamingAnswerServer server(256 * 1024 * answerKib, false);
    bigxlsx::resetPeak();
    const qint64 before = bigxlsx::peakResident();
    const HttpFailure failure = answerFailureOf(createDio(server.baseUrl())->get(QStringLiteral("/file"), HttpOptions{.rawBytes = true}));
    const qint64 peak = bigxlsx::peakResident();
    EXPECT_EQ(failure.kind, HttpFailure::Kind::TooLarge);
    if (before >= 0 && peak >= 0) {
        const double grownMb = double(peak - before) / 1e6;
        std::printf("peak above start: %.1f MB for an answer of %.1f MB stopped at %.1f MB\n", grownMb, double(server.sent()) / 1e6,
                    double(kAnswerLimit) / 1e6);
        // The body once and the buffer it grew in; the checked build's allocator holds every
        // block it freed besides (the reply's chunks, the buffer's earlier sizes), still far
        // below the answer the server sent.
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(grownMb, 12.0 * double(kAnswerLimit) / 1e6);
#else
        EXPECT_LT(grownMb, 3.0 * double(kAnswerLimit) / 1e6);
#endif
    }
}
