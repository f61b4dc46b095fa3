// Small requests of the HTTP client on loopback: each kind of request the repositories send,
// against a keep-alive server in this process that answers at once, so the figures are the
// client's and Qt's own cost per request.
#include "core/network/http_client.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Reads requests by their Content-Length and answers each with a small JSON envelope,
// keeping the connection open as a church server does.
class LoopbackServer {
public:
    LoopbackServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_pending.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_pending[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qint64 length = 0;
            for (const QByteArray& line : buffer.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < end + 4 + length)
                return;
            buffer.remove(0, end + 4 + length);
            static const QByteArray body = R"({"success":true,"data":{"id":41,"amount":25.0,"status":"Posted"}})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: keep-alive\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    // Before the server: its sockets still report their disconnection when it goes.
    QHash<QTcpSocket*, QByteArray> m_pending;
    QTcpServer m_server;
};

// One client for every request, as a repository keeps its own: its connection stays open.
// Made in main, and gone before the application object.
std::shared_ptr<HttpClient> benchClient;

Json gift()
{
    return Json{{"memberId", 12}, {"date", "2024-03-10"}, {"method", "Cash"}, {"reference", "R-1001"},
                {"lines", Json::array({Json{{"fundId", 1}, {"amount", 25.0}}, Json{{"fundId", 3}, {"amount", 10.0}}})}};
}

MultipartForm sermonForm()
{
    MultipartForm form;
    form.field(QStringLiteral("title"), QStringLiteral("Grace abounding"))
        .field(QStringLiteral("typeId"), QStringLiteral("2"))
        .field(QStringLiteral("speaker"), QStringLiteral("Pastor Ruth"))
        .field(QStringLiteral("date"), QStringLiteral("2024-03-10"))
        .file(QStringLiteral("cover"), QStringLiteral("cover.jpg"), QByteArray(2048, '\x7f'));
    return form;
}

void registerRequests()
{
    using Send = std::function<QCoro::Task<HttpResponse>()>;
    const std::pair<const char*, Send> requests[] = {
        {"GET", [] { return benchClient->get(QStringLiteral("/api/v1/giving/contributions/41")); }},
        {"POST JSON", [] { return benchClient->post(QStringLiteral("/api/v1/giving/contributions"), gift()); }},
        {"PUT JSON", [] { return benchClient->put(QStringLiteral("/api/v1/giving/contributions/41"), gift()); }},
        {"DELETE", [] { return benchClient->remove(QStringLiteral("/api/v1/giving/contributions/41")); }},
        {"POST multipart", [] { return benchClient->post(QStringLiteral("/api/v1/content/sermons"), sermonForm()); }},
    };
    for (const auto& [name, send] : requests) {
        benchmark::RegisterBenchmark(name, [send = send](benchmark::State& state) {
            for (auto _ : state) {
                if (runTask(send()).statusCode != 200)
                    state.SkipWithError("the request was not answered with 200");
            }
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Options meant for the other benchmark programs (the generated church's) are ignored.
    benchmark::Initialize(&argc, argv);
    LoopbackServer server;
    benchClient = createDio(server.baseUrl(), QStringLiteral("bench.token.value"));
    registerRequests();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchClient.reset();
    // No loop of the application's runs here, so the replies let go of with deleteLater are
    // still there. Left to the application object's end, each reply's part on the access
    // manager's own thread is asked to go just as that thread is stopped, and on a busy
    // machine it stays behind. They go now, and that thread is given time to finish them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    return 0;
}
