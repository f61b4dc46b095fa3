#include "ui/features/users/users_view_model.h"

#include "ui/app/app_scope.h"
#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "ui/widgets/sheets.h"
#include "ui/features/users/user_form_view_model.h"

#include <QVariantMap>

namespace {

Sheets* sheetsOf(AppScope* scope)
{
    return scope ? &scope->sheetsProvider() : nullptr;
}

}  // namespace

QString userSubtitle(const AppUser& user)
{
    QStringList parts;
    if (!user.roles.isEmpty())
        parts << user.roles.join(QStringLiteral(", "));
    if (!user.isActive)
        parts << QStringLiteral("inactive");
    if (user.isLockedOut)
        parts << QStringLiteral("locked");
    if (user.memberName)
        parts << Fmt::title(*user.memberName);
    return parts.join(QStringLiteral(" · "));
}

QString roleSubtitle(const AppRole& role)
{
    return (role.isAdministrative ? QStringLiteral("Full access · ") : QString()) + QString::number(role.userCount) + QStringLiteral(" user") +
           (role.userCount == 1 ? QString() : QStringLiteral("s"));
}

UsersViewModel::UsersViewModel(QObject* parent) : UsersViewModel(AppScope::current(), sheetsOf(AppScope::current()), parent) {}

UsersViewModel::UsersViewModel(AppScope* scope, QPointer<Sheets> sheets, QObject* parent)
    : QObject(parent), m_scope(scope), m_sheets(std::move(sheets))
{
    // First of the listeners, so whoever follows `changed` reads the new rows.
    connect(this, &UsersViewModel::changed, this, &UsersViewModel::showRows);
    if (!m_scope)
        return;
    // Both lists are asked for even for someone who may not see them.
    m_usersWatch = m_scope->usersProvider().watch([this](const AsyncValue<QList<AppUser>>&) { Q_EMIT changed(); });
    m_rolesWatch = m_scope->rolesProvider().watch([this](const AsyncValue<QList<AppRole>>& roles) {
        if (roles.hasValue())
            m_roles = roles.value();
        Q_EMIT changed();
    });
    if (m_scope->rolesProvider().state().hasValue())
        m_roles = m_scope->rolesProvider().state().value();
    m_rightsWatch = m_scope->permissionsProvider().watch([this](const Permissions&) { Q_EMIT changed(); });
    showRows();
}

bool UsersViewModel::canManage() const
{
    return m_scope && m_scope->permissionsProvider().read().canManageUsers;
}

bool UsersViewModel::usersLoading() const
{
    return m_scope && m_scope->usersProvider().state().isLoading() && !m_scope->usersProvider().state().hasValue();
}

QString UsersViewModel::usersError() const
{
    return m_scope ? m_scope->usersProvider().state().errorText() : QString();
}

void UsersViewModel::showRows()
{
    QList<QVariantMap> users;
    if (m_scope && m_scope->usersProvider().state().hasValue()) {
        for (const AppUser& user : m_scope->usersProvider().state().value()) {
            users.append(QVariantMap{{QStringLiteral("userName"), user.userName},
                                     {QStringLiteral("subtitle"), userSubtitle(user)},
                                     {QStringLiteral("inactive"), !user.isActive}});
        }
    }
    m_users->setRows(users);
    QList<QVariantMap> roles;
    if (m_scope && m_scope->rolesProvider().state().hasValue()) {
        for (const AppRole& role : m_scope->rolesProvider().state().value()) {
            roles.append(QVariantMap{{QStringLiteral("name"), role.name},
                                     {QStringLiteral("subtitle"), roleSubtitle(role)},
                                     {QStringLiteral("iconName"),
                                      role.isAdministrative ? QStringLiteral("admin_panel_settings") : QStringLiteral("badge")}});
        }
    }
    m_roleRows->setRows(roles);
}

bool UsersViewModel::rolesLoading() const
{
    return m_scope && m_scope->rolesProvider().state().isLoading() && !m_scope->rolesProvider().state().hasValue();
}

QString UsersViewModel::rolesError() const
{
    return m_scope ? m_scope->rolesProvider().state().errorText() : QString();
}

bool UsersViewModel::showAddButton() const
{
    return canManage() && m_roles.has_value() && !m_scope->rolesProvider().state().hasError();
}

bool UsersViewModel::refreshing() const
{
    return m_scope && (m_scope->usersProvider().state().isRefreshing() || m_scope->rolesProvider().state().isRefreshing());
}

void UsersViewModel::refresh()
{
    if (!m_scope)
        return;
    m_scope->rolesProvider().invalidate();
    m_scope->usersProvider().invalidate();
}

void UsersViewModel::retryUsers()
{
    if (m_scope)
        m_scope->usersProvider().invalidate();
}

void UsersViewModel::addUser()
{
    openSheet(std::nullopt);
}

void UsersViewModel::editUser(int row)
{
    if (!m_scope || !m_scope->usersProvider().state().hasValue())
        return;
    const QList<AppUser>& users = m_scope->usersProvider().state().value();
    if (row < 0 || row >= users.size())
        return;
    openSheet(users.at(row));
}

void UsersViewModel::openSheet(std::optional<AppUser> user)
{
    if (!m_roles || !canManage())
        return;
    ErrorReporter::detached([](QPointer<Sheets> sheets, QList<AppRole> roles, std::optional<AppUser> account) -> QCoro::Task<void> {
        co_await showUserSheet(std::move(sheets), std::move(roles), std::move(account));
    }(m_sheets, *m_roles, std::move(user)));
}
