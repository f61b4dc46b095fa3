#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"

#include "error_reporter_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QSysInfo>
#include <QTest>
#include <QThread>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

class ErrorReporterTest : public ErrorReporterFixture {
protected:
    void send(const QString& text) { runTask(reporter.report(text)); }
};

QStringList keysOf(const Json& object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

QString s(const Json& v) { return QString::fromStdString(v.get<std::string>()); }

}  // namespace

TEST_F(ErrorReporterTest, SendsTheBodyKeysInOrderWithTheTokenOnlyAsBearer)
{
    runTask(reporter.report(std::make_exception_ptr(ApiException(QStringLiteral("Member not found"))),
                            QStringLiteral("#0 main\n#1 start"), QStringLiteral("error"), QStringLiteral("widgets")));
    const QList<TestRequest> sent = logs();
    ASSERT_EQ(sent.size(), 1);
    const TestRequest& request = sent.first();
    EXPECT_EQ(request.header("Authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(request.header("X-Client"), "mobile");
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));
    EXPECT_FALSE(request.body.contains(kToken.toUtf8()));
    EXPECT_TRUE(request.query.isEmpty());

    const Json body = request.json();
    EXPECT_EQ(keysOf(body), QStringList({"severity", "type", "source", "action", "description", "context"}));
    EXPECT_EQ(s(body["severity"]), QStringLiteral("error"));
    EXPECT_EQ(s(body["type"]), QStringLiteral("client"));
    EXPECT_EQ(s(body["source"]), QStringLiteral("mobile"));
    EXPECT_EQ(s(body["action"]), QStringLiteral("ApiException: Member not found"));
    EXPECT_EQ(s(body["description"]), QStringLiteral("#0 main\n#1 start"));
    const Json& context = body["context"];
    EXPECT_EQ(keysOf(context), QStringList({"platform", "osVersion", "library"}));
#ifdef Q_OS_WIN
    EXPECT_EQ(s(context["platform"]), QStringLiteral("windows"));
#else
    EXPECT_EQ(s(context["platform"]), QSysInfo::kernelType());
#endif
    EXPECT_EQ(s(context["osVersion"]), QSysInfo::prettyProductName());
    EXPECT_EQ(s(context["library"]), QStringLiteral("widgets"));

    // No stack and no library: both written as null.
    runTask(reporter.report(std::make_exception_ptr(std::runtime_error("disk full"))));
    ASSERT_EQ(logs().size(), 2);
    const Json second = logs().last().json();
    EXPECT_EQ(s(second["action"]), QStringLiteral("std::runtime_error: disk full"));
    EXPECT_TRUE(second["description"].is_null());
    EXPECT_TRUE(second["context"]["library"].is_null());
}

TEST_F(ErrorReporterTest, EachErrorOnceByItsFirstTwoHundredCharacters)
{
    const QString base(200, QLatin1Char('x'));
    send(QStringLiteral("StateError: once"));
    send(QStringLiteral("StateError: once"));
    send(base + QStringLiteral("A tail"));
    send(base + QStringLiteral("B other tail"));
    // A cut that would split a surrogate pair stops before it, so these two share a key.
    send(QString(199, QLatin1Char('y')) + QStringLiteral("😀 one"));
    send(QString(199, QLatin1Char('y')) + QStringLiteral("😀 two"));
    expectLogs(3);
    EXPECT_EQ(reporter.sent().size(), 3);
    EXPECT_TRUE(reporter.sent().contains(QString(199, QLatin1Char('y'))));

    // Two sent without waiting in between: the key is recorded before the first wait.
    reporter.report(QStringLiteral("quick repeat"));
    reporter.report(QStringLiteral("quick repeat"));
    expectLogs(4);
}

TEST_F(ErrorReporterTest, TwentyDistinctErrorsAtMost)
{
    for (int i = 1; i <= ErrorReporter::kMaxReports; ++i)
        send(QStringLiteral("Error number %1").arg(i));
    expectLogs(20);
    send(QStringLiteral("Error number 21"));
    expectLogs(20);
    EXPECT_EQ(reporter.sent().size(), 20);
    EXPECT_FALSE(reporter.sent().contains(QStringLiteral("Error number 21")));
}

TEST_F(ErrorReporterTest, CutsTheActionAndTheStack)
{
    const QString long300 = QStringLiteral("E: ") + QString(297, QLatin1Char('a'));
    QStringList fifty;
    for (int i = 1; i <= 50; ++i)
        fifty << QStringLiteral("#%1 frame").arg(i);
    runTask(reporter.report(long300, fifty.join(QLatin1Char('\n'))));
    // 254 units and a surrogate pair at 255/256: the pair is not split.
    runTask(reporter.report(QString(254, QLatin1Char('b')) + QStringLiteral("😀 end")));
    ASSERT_EQ(logs().size(), 2);

    const Json first = logs().first().json();
    EXPECT_EQ(s(first["action"]), long300.left(255));
    EXPECT_EQ(s(first["description"]), fifty.mid(0, 40).join(QLatin1Char('\n')));
    EXPECT_EQ(s(logs().last().json()["action"]), QString(254, QLatin1Char('b')));
}

TEST_F(ErrorReporterTest, NothingWithoutATokenAndTheKeyIsNotKept)
{
    reporter.setToken(QString());
    EXPECT_FALSE(reporter.token().has_value());
    send(QStringLiteral("Early: failure"));
    reporter.setToken(std::nullopt);
    send(QStringLiteral("Early: failure"));
    EXPECT_TRUE(reporter.sent().isEmpty());
    expectLogs(0);

    reporter.setToken(kToken);
    send(QStringLiteral("Early: failure"));
    expectLogs(1);

    reporter.setServerUrl(std::nullopt);
    send(QStringLiteral("No server: failure"));
    expectLogs(1);
    EXPECT_FALSE(reporter.sent().contains(QStringLiteral("No server: failure")));
}

TEST_F(ErrorReporterTest, AnUnreachableOrFailingServerIsSwallowed)
{
    server.fault("POST", QStringLiteral("/v1/logs"), TestFault{.status = 500});
    EXPECT_NO_THROW(send(QStringLiteral("Server: answers 500")));
    server.clearFaults();
    server.fault("POST", QStringLiteral("/v1/logs"), TestFault{.drop = true});
    EXPECT_NO_THROW(send(QStringLiteral("Server: drops")));
    // The log keeps a report whose answer was lost; it is not sent again.
    server.clearFaults();
    server.fault("POST", QStringLiteral("/v1/logs"), TestFault{.dropAnswer = true});
    EXPECT_NO_THROW(send(QStringLiteral("Server: loses the answer")));
    EXPECT_EQ(server.state<TestClientLogs>().reports.size(), 1);

    server.close();
    EXPECT_NO_THROW(send(QStringLiteral("Server: closed")));
    // Not retried, and remembered as sent.
    EXPECT_EQ(reporter.sent().size(), 4);
    EXPECT_NO_THROW(send(QStringLiteral("Server: closed")));
}

TEST_F(ErrorReporterTest, WhatEscapesADetachedTaskIsCritical)
{
    reporter.install();
    ASSERT_EQ(ErrorReporter::installed(), &reporter);
    ErrorReporter::detached([]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(10ms);
        throw ApiException(QStringLiteral("Sync failed"));
    }());
    ErrorReporter::detached([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(5ms); }());
    expectLogs(1);
    const Json body = logs().first().json();
    EXPECT_EQ(s(body["severity"]), QStringLiteral("critical"));
    EXPECT_EQ(s(body["action"]), QStringLiteral("ApiException: Sync failed"));
    EXPECT_TRUE(body["context"]["library"].is_null());

    // From another thread the report is handed to the reporter's own.
    std::unique_ptr<QThread> worker(QThread::create([] { ErrorReporter::uncaught(std::make_exception_ptr(std::logic_error("worker"))); }));
    worker->start();
    worker->wait();
    expectLogs(2);
    EXPECT_EQ(s(logs().last().json()["action"]), QStringLiteral("std::logic_error: worker"));
}

TEST_F(ErrorReporterTest, DetachedWorkKeepsWhatItCapturesAndItsFailureIsReported)
{
    reporter.install();
    auto text = std::make_shared<QString>(QStringLiteral("Kept"));
    const std::weak_ptr<QString> watched = text;
    // A coroutine lambda reads its captures from the closure, so the closure must outlive
    // every wait of its task.
    ErrorReporter::detached([text = std::move(text)]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(10ms);
        throw ApiException(*text + QStringLiteral(" to the end"));
    });
    EXPECT_FALSE(watched.expired()) << "held while the task waits";
    expectLogs(1);
    const Json body = logs().first().json();
    EXPECT_EQ(s(body["severity"]), QStringLiteral("critical"));
    EXPECT_EQ(s(body["action"]), QStringLiteral("ApiException: Kept to the end"));
    EXPECT_TRUE(watched.expired()) << "let go once the task ended";

    // A task of any result type goes the same way.
    ErrorReporter::detached([]() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(5ms);
        throw std::runtime_error("a flow that answers");
    });
    expectLogs(2);
    EXPECT_EQ(s(logs().last().json()["action"]), QStringLiteral("std::runtime_error: a flow that answers"));
}

TEST(ErrorReporterUninstalled, DestroyingTheReporterUninstallsIt)
{
    {
        ErrorReporter reporter;
        reporter.install();
        EXPECT_EQ(ErrorReporter::installed(), &reporter);
    }
    EXPECT_EQ(ErrorReporter::installed(), nullptr);
    // Without a reporter an uncaught error is only printed.
    ErrorReporter::uncaught(std::make_exception_ptr(std::runtime_error("nobody listens")));
}
