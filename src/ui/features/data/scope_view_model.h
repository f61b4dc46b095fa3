#pragma once
// What the data screen's and the connection card's view models share: the run's scope, taken
// when QML has built them (AppScope::current()) or handed in by a test, and start() once.
#include <QObject>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class AppScope;

class ScopeViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
public:
    // A test's scope, started at once; without one the view model waits for QML.
    explicit ScopeViewModel(AppScope* scope = nullptr, QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

protected:
    // Runs once, with a scope.
    virtual void start() = 0;
    // Call at the end of a subclass's test constructor.
    void startNow();

    AppScope* m_scope = nullptr;

private:
    bool m_started = false;
};
