#pragma once
// An error reporter that reports to a test church server of its own, with a session token.
#include "core/error_reporter/error_reporter.h"
#include "core/utils/json.h"

#include "test_church_routes_logs.h"
#include "test_church_server.h"

#include <gtest/gtest.h>

#include <QTest>

class ErrorReporterFixture : public ::testing::Test {
protected:
    static inline const QString kToken = QStringLiteral("secret-session-token");

    void SetUp() override
    {
        addLogRoutes(server);
        reporter.setServerUrl(server.baseUrl());
        reporter.setToken(kToken);
    }
    // A report the server has stored may still be reading its answer; let it end, so
    // nothing of it is left behind at exit.
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return reporter.reportsInFlight() == 0; }, 10000));
    }

    QList<TestRequest> logs() const { return server.requestsTo("POST", QStringLiteral("/v1/logs")); }
    // Waits until the server holds that many reports, then a little longer for strays.
    void expectLogs(qsizetype count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return logs().size() >= count; }, 10000)) << logs().size();
        QTest::qWait(50);
        EXPECT_EQ(logs().size(), count);
    }
    static QString text(const Json& v) { return QString::fromStdString(v.get<std::string>()); }

    TestChurchServer server;
    ErrorReporter reporter;
};
