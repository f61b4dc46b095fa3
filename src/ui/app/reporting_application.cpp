/*
 * Routes two kinds of trouble to the error reporter: exceptions thrown while an event is
 * delivered, and warnings raised by a QML engine.
 */
#include "ui/app/reporting_application.h"

#include "core/error_reporter/error_reporter.h"

#include <QQmlEngine>
#include <QQmlError>

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorReporter::uncaught(std::current_exception());
        // The event counts as not handled, and the event loop goes on.
        return false;
    }
}

void watchEngine(ErrorReporter* reporter, QQmlEngine* engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, reporter, [reporter](const QList<QQmlError>& warnings) {
        // One signal can carry several warnings; each becomes a report of its own.
        for (const QQmlError& warning : warnings)
            reporter->report(QStringLiteral("QQmlError: ") + warning.toString(), std::nullopt, QStringLiteral("error"), QStringLiteral("qml"));
    });
}
