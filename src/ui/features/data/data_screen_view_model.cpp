#include "ui/features/data/data_screen_view_model.h"

#include "ui/app/app_scope.h"

DataScreenViewModel::DataScreenViewModel(AppScope* scope, QObject* parent) : ScopeViewModel(scope, parent)
{
    startNow();
}

void DataScreenViewModel::start()
{
    const auto changedNow = [this](const auto&) { Q_EMIT changed(); };
    m_database = m_scope->localDatabaseProvider().watch(changedNow);
    m_permissions = m_scope->permissionsProvider().watch(changedNow);
    m_demo = m_scope->isDemoProvider().watch(changedNow);
    connect(&m_scope->authControllerProvider(), &AuthController::stateChanged, this, &DataScreenViewModel::changed);
    Q_EMIT changed();
}

bool DataScreenViewModel::importMembersEnabled() const
{
    return m_scope && m_scope->permissionsProvider().read().canEditMembers;
}

bool DataScreenViewModel::importContributionsEnabled() const
{
    return m_scope && m_scope->permissionsProvider().read().canRecordGiving;
}

bool DataScreenViewModel::hasLocalDatabase() const
{
    if (!m_scope)
        return false;
    return m_scope->localDatabaseProvider().read() != nullptr
        && std::holds_alternative<SignedIn>(m_scope->authControllerProvider().state());
}

QString DataScreenViewModel::notice() const
{
    if (!m_scope || hasLocalDatabase())
        return QString();
    if (m_scope->isDemoProvider().read())
        return QStringLiteral("The demo church lives in memory only; sign in on this phone (offline) to keep data and sync it.");
    return QStringLiteral(
        "You're signed in to the church's server, so everything you record is already in the church database. "
        "Sign in \"On this phone\" to work offline; then export or sync from here.");
}

void DataScreenViewModel::openImport(const QString& kind)
{
    if (!m_scope)
        return;
    if (kind == QLatin1String("members") && importMembersEnabled())
        m_scope->routerProvider().push(QStringLiteral("/data/import/members"));
    else if (kind == QLatin1String("contributions") && importContributionsEnabled())
        m_scope->routerProvider().push(QStringLiteral("/data/import/contributions"));
}
