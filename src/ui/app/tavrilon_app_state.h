#pragma once
// The root view's state: keeps the error reporter told of the server address and session
// token, and asks for an automatic sync every 15 minutes, on each return of the window to
// the foreground and when a connection to the church server is first made. Fed by the
// composition root through its slots; the sync itself decides whether to run.
#include "core/config/app_settings.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

class TavrilonAppState : public QObject {
    Q_OBJECT
    // "system", "light" or "dark"; changes only with the theme setting.
    Q_PROPERTY(QString themeMode READ themeModeName NOTIFY themeModeChanged)
public:
    struct Dependencies {
        // Starts an automatic sync without waiting for it (it runs only when due).
        std::function<void()> maybeRun;
        std::function<QString()> serverUrl;
        std::function<void(const QString&)> setReporterServerUrl;
        std::function<void(const std::optional<QString>&)> setReporterToken;
        // The demo sign-in of the sign-in page, started without waiting.
        std::function<void()> signInDemo;
        std::chrono::milliseconds interval = std::chrono::seconds(900);
        Qt::ApplicationState applicationState = Qt::ApplicationInactive;  // when set up
        bool hasConnection = false;                                       // when set up
        ThemeMode themeMode = ThemeMode::system;
    };

    explicit TavrilonAppState(Dependencies dependencies, QObject* parent = nullptr);
    explicit TavrilonAppState(QObject* parent = nullptr);  // nothing joined: the theme follows the system

    ThemeMode themeMode() const { return m_themeMode; }
    QString themeModeName() const { return ::themeModeName(m_themeMode); }

public:
    // A change of the sign-in state: the session's token when signed in, else none.
    void signInChanged(const std::optional<QString>& sessionToken);
    // The saved connection of the open church: whether there is one now.
    void connectionChanged(bool hasConnection);
    void applicationStateChanged(Qt::ApplicationState state);
    void setThemeMode(ThemeMode mode);

    // "Explore the demo church" on the sign-in page.
    Q_INVOKABLE void signInDemo();

Q_SIGNALS:
    void themeModeChanged();

private:
    void maybeRun();

    Dependencies m_deps;
    QTimer m_timer;
    bool m_hasConnection = false;
    bool m_wasActive = false;  // the window was active before; its first activation is no return
    Qt::ApplicationState m_state = Qt::ApplicationInactive;
    ThemeMode m_themeMode = ThemeMode::system;
};

// QML's "TavrilonAppState": the engine's provided state, or one joined to nothing.
struct TavrilonAppStateSingleton {
    Q_GADGET
    QML_FOREIGN(TavrilonAppState)
    QML_NAMED_ELEMENT(TavrilonAppState)
    QML_SINGLETON
public:
    static TavrilonAppState* create(QQmlEngine* engine, QJSEngine* js);
};
