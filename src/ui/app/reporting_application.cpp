#include "ui/app/reporting_application.h"

#include "core/error_reporter/error_reporter.h"

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorReporter::uncaught(std::current_exception());
        return false;
    }
}
