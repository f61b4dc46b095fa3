#include "qml_test_kit.h"

#include "app/tavrilon_app_state.h"
#include "core/platform/haptics.h"
#include "core/utils/engine_instance.h"
#include "features/onboarding/app_tour.h"
#include "routing/router.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>

void QmlTestKit::attach(QQmlEngine* engine)
{
    auto* kit = new QmlTestKit(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("testKit"), kit);
}

QmlTestKit::QmlTestKit(QQmlEngine* engine) : QObject(engine)
{
    m_store = std::make_shared<QSettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_router = new Router(this);
    m_tour = new AppTour(m_store, [this] { return m_user; }, this);
    TavrilonAppState::Dependencies deps;
    deps.signInDemo = [this] { ++m_demoSignIns; };
    m_appState = new TavrilonAppState(deps, this);
    EngineInstance<Router>::provide(engine, m_router);
    EngineInstance<AppTour>::provide(engine, m_tour);
    EngineInstance<TavrilonAppState>::provide(engine, m_appState);
}

void QmlTestKit::signIn(const QVariantMap& rights, bool platformAdmin, const QString& userName)
{
    Permissions permissions;
    permissions.canViewGiving = rights.value(QStringLiteral("canViewGiving")).toBool();
    permissions.canRecordGiving = rights.value(QStringLiteral("canRecordGiving")).toBool();
    permissions.canViewMembers = rights.value(QStringLiteral("canViewMembers")).toBool();
    permissions.canEditMembers = rights.value(QStringLiteral("canEditMembers")).toBool();
    permissions.canManageSermons = rights.value(QStringLiteral("canManageSermons")).toBool();
    permissions.canManageUsers = rights.value(QStringLiteral("canManageUsers")).toBool();
    m_user = userName;
    m_router->setAuth(RouteAuth::signedIn(permissions, platformAdmin));
}

void QmlTestKit::signOut()
{
    m_user.reset();
    m_router->setAuth(RouteAuth::signedOut());
}

void QmlTestKit::restore()
{
    m_user.reset();
    m_router->setAuth(RouteAuth::restoring());
}

void QmlTestKit::setThemeMode(const QString& mode)
{
    ThemeMode value = ThemeMode::system;
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(m) == mode)
            value = m;
    }
    m_appState->setThemeMode(value);
}

bool QmlTestKit::tourDone(const QString& userName) const
{
    return m_store->flag(AppTour::key(userName)).value_or(false);
}

void QmlTestKit::forgetTours()
{
    QSettings raw(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    raw.clear();  // QSettings on one file share their data within a process
    raw.sync();
}

int QmlTestKit::selectionClicks() const
{
    return Haptics::count(Haptics::Kind::selectionClick);
}
