/*
 * Checks that two kinds of failure become server reports: a QML binding error in a watched engine,
 * and an exception thrown inside an event handler. The first runs in the test process with the
 * fixture's reporter. The second starts a probe program, passes it the server's address and token,
 * and watches its output. Both then read the first logged report's JSON.
 */
#include "ui/app/reporting_application.h"

#include "support/error_reporter_fixture.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace {

class ReportingHooksTest : public ErrorReporterFixture {};

}  // namespace

TEST_F(ReportingHooksTest, AQmlErrorReachesTheServerOnceAsAnError)
{
    QQmlEngine engine;
    watchEngine(&reporter, &engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { property int size: missingName * 2 }", QUrl(QStringLiteral("qrc:/probe/Broken.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The same error is raised twice, yet one log is expected.
    for (int i = 0; i < 2; ++i)
        delete component.create();
    expectLogs(1);

    const Json body = logs().first().json();
    EXPECT_EQ(text(body["severity"]), QStringLiteral("error"));
    EXPECT_EQ(text(body["context"]["library"]), QStringLiteral("qml"));
    EXPECT_TRUE(text(body["action"]).startsWith(QStringLiteral("QQmlError: qrc:/probe/Broken.qml:2")));
    EXPECT_TRUE(text(body["action"]).contains(QStringLiteral("missingName is not defined")));
    EXPECT_TRUE(body["description"].is_null());
}

TEST_F(ReportingHooksTest, AnEventHandlerThatThrowsIsReportedAndTheApplicationGoesOn)
{
    QProcess probe;
    probe.start(QStringLiteral(REPORTING_PROBE), {server.baseUrl(), kToken});
    ASSERT_TRUE(probe.waitForStarted());
    QByteArray output;
    // Report and output may arrive in either order, so both are polled; output is accumulated
    // because each read returns only new bytes.
    const bool seen = QTest::qWaitFor(
        [&] {
            output += probe.readAllStandardOutput();
            return logs().size() == 1 && output.contains("still running");
        },
        20000);
    // Stopped before the assertion, so a failed wait leaves no probe running.
    probe.kill();
    probe.waitForFinished();
    ASSERT_TRUE(seen) << output.toStdString() << probe.readAllStandardError().toStdString();
    const Json body = logs().first().json();
    EXPECT_EQ(text(body["severity"]), QStringLiteral("critical"));
    EXPECT_EQ(text(body["action"]), QStringLiteral("ApiException: The handler failed"));
}
