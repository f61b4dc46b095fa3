#pragma once
// What the QML tests and the screenshot pages drive in C++: the sign-in state the router and the tour see, the
// theme setting, and a settings store of their own. One kit per QML engine (each test
// file), which provides the engine's Router, AppTour and TavrilonAppState.
#include "core/config/app_settings.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

class QQmlEngine;
class Router;
class AppTour;
class TavrilonAppState;

class QmlTestKit : public QObject {
    Q_OBJECT
public:
    static void attach(QQmlEngine* engine);

    // Rights by their names ("canViewMembers": true ...); all others false.
    Q_INVOKABLE void signIn(const QVariantMap& rights, bool platformAdmin = false, const QString& userName = QStringLiteral("ann@church.org"));
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void setThemeMode(const QString& mode);
    Q_INVOKABLE bool tourDone(const QString& userName) const;
    Q_INVOKABLE void forgetTours();
    Q_INVOKABLE int selectionClicks() const;
    Q_INVOKABLE int demoSignIns() const { return m_demoSignIns; }

private:
    explicit QmlTestKit(QQmlEngine* engine);

    QTemporaryDir m_dir;
    std::shared_ptr<QSettingsStore> m_store;
    std::optional<QString> m_user;
    Router* m_router = nullptr;
    AppTour* m_tour = nullptr;
    TavrilonAppState* m_appState = nullptr;
    int m_demoSignIns = 0;
};
