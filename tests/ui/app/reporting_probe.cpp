// A program that owns a ReportingApplication, for the error reporter's test: an event
// handler throws, the application goes on and says so, and the report reaches the server
// given on the command line. The test ends it.
#include "core/error_reporter/error_reporter.h"
#include "ui/app/reporting_application.h"
#include "core/network/api_exception.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    ReportingApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ErrorReporter reporter;
    reporter.install();
    reporter.setServerUrl(QString::fromLocal8Bit(argv[1]));
    reporter.setToken(QString::fromLocal8Bit(argv[2]));

    QTimer::singleShot(0, &app, [] { throw ApiException(QStringLiteral("The handler failed")); });
    QTimer::singleShot(100, &app, [] {
        std::printf("still running\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}
