#pragma once
// The application object that hands an exception escaping an event handler to the error
// reporter (printed and reported as uncaught) instead of letting it end the program.
#include <QApplication>

class ReportingApplication : public QApplication {
    Q_OBJECT
public:
    ReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
