#pragma once
// The error reporter's hooks into the application, kept in the UI library since they need Qt
// Widgets and Qt Qml: the application object that hands an exception escaping an event handler
// to the error reporter (printed and reported as uncaught) instead of letting it end the
// program, and the watch that reports a QML engine's warnings.
#include <QApplication>

class ErrorReporter;
class QQmlEngine;

class ReportingApplication : public QApplication {
    Q_OBJECT
public:
    ReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Reports every warning of the engine to the reporter as a framework error; the engine still
// prints them. The watch ends with either of the two.
void watchEngine(ErrorReporter* reporter, QQmlEngine* engine);
