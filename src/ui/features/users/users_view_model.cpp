/*
 * Turns a user list, a role list and the current rights into rows and states for a screen. Once a
 * complete context arrives, start watches all three providers; their changes end in `changed`,
 * whose first listener, showRows, rebuilds both row models. m_roles is kept apart from the
 * provider's state so that the last loaded role list survives a reload or failure. refresh and
 * retryUsers merely invalidate providers, and the new data comes back through the same watches.
 */
#include "ui/features/users/users_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "ui/widgets/sheets.h"
#include "ui/features/users/user_form_view_model.h"

#include <QVariantMap>

// Absent parts leave no stray separator: an inactive, locked account with two roles reads "Admin,
// Clerk · inactive · locked", and an active one with no roles, lock or member gives an empty
// string.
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
    // An administrative role with one user reads "Full access · 1 user", a plain one with none "0
    // users".
    return (role.isAdministrative ? QStringLiteral("Full access · ") : QString()) + QString::number(role.userCount) + QStringLiteral(" user") +
           (role.userCount == 1 ? QString() : QStringLiteral("s"));
}

UsersViewModel::UsersViewModel(QObject* parent) : QObject(parent)
{
    // First of the listeners, so whoever follows `changed` reads the new rows.
    connect(this, &UsersViewModel::changed, this, &UsersViewModel::showRows);
}

// Delegates first, so showRows is already connected when start subscribes.
UsersViewModel::UsersViewModel(UsersContext context, QObject* parent) : UsersViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void UsersViewModel::setContextHolder(UsersContextHolder* holder)
{
    // The last test also turns a holder away when the constructor was given a complete context.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void UsersViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // Both lists are asked for even for someone who may not see them.
    m_usersWatch = m_context.users->watch([this](const AsyncValue<QList<AppUser>>&) { Q_EMIT changed(); });
    m_rolesWatch = m_context.roles->watch([this](const AsyncValue<QList<AppRole>>& roles) {
        // A state without a value leaves the previous roles in place. They are stored before the
        // signal, so listeners of `changed` read the new list.
        if (roles.hasValue())
            m_roles = roles.value();
        Q_EMIT changed();
    });
    // Picks up roles that loaded before the watch was set.
    if (m_context.roles->state().hasValue())
        m_roles = m_context.roles->state().value();
    m_rightsWatch = m_context.permissions->watch([this](const Permissions&) { Q_EMIT changed(); });
    showRows();
}

bool UsersViewModel::canManage() const
{
    // The context is tested first because its pointers are null until it is set.
    return m_context.isComplete() && m_context.permissions->read().canManageUsers;
}

namespace {

// A list's state as the screen shows it: its failure hides its rows, as a retry replaces them.
template <typename T>
UsersViewModel::State listStateOf(const AsyncValue<QList<T>>& list)
{
    // The order of these tests matters. A first load, or a retry with no rows yet, shows Loading
    // even if an error text remains; a reload over existing rows without an error stays Data; an
    // error wins over old rows.
    if (list.isLoading() && !list.hasValue())
        return UsersViewModel::State::Loading;
    if (!list.errorText().isEmpty())
        return UsersViewModel::State::Error;
    // Neither loading, failed nor loaded yet; this also guards the value() call below.
    if (!list.hasValue())
        return UsersViewModel::State::Loading;
    return list.value().isEmpty() ? UsersViewModel::State::Empty : UsersViewModel::State::Data;
}

}  // namespace

UsersViewModel::State UsersViewModel::usersState() const
{
    return m_context.isComplete() ? listStateOf(m_context.users->state()) : State::Loading;
}

QString UsersViewModel::usersError() const
{
    return m_context.isComplete() ? m_context.users->state().errorText() : QString();
}

void UsersViewModel::showRows()
{
    QList<QVariantMap> users;
    if (m_context.isComplete() && m_context.users->state().hasValue()) {
        // Rows keep the provider's order, because editUser uses a row number as an index into the
        // same list.
        for (const AppUser& user : m_context.users->state().value()) {
            users.append(QVariantMap{{QStringLiteral("userName"), user.userName},
                                     {QStringLiteral("subtitle"), userSubtitle(user)},
                                     {QStringLiteral("inactive"), !user.isActive}});
        }
    }
    m_users->setRows(users);
    QList<QVariantMap> roles;
    if (m_context.isComplete() && m_context.roles->state().hasValue()) {
        for (const AppRole& role : m_context.roles->state().value()) {
            roles.append(QVariantMap{{QStringLiteral("name"), role.name},
                                     {QStringLiteral("subtitle"), roleSubtitle(role)},
                                     {QStringLiteral("iconName"),
                                      role.isAdministrative ? QStringLiteral("admin_panel_settings") : QStringLiteral("badge")}});
        }
    }
    // Set even when empty, so rows do not outlive the value they came from.
    m_roleRows->setRows(roles);
}

UsersViewModel::State UsersViewModel::rolesState() const
{
    return m_context.isComplete() ? listStateOf(m_context.roles->state()) : State::Loading;
}

QString UsersViewModel::rolesError() const
{
    return m_context.isComplete() ? m_context.roles->state().errorText() : QString();
}

bool UsersViewModel::showAddButton() const
{
    // canManage goes first since it establishes that the context is complete before roles is
    // dereferenced. The button stays during a reload but goes when the roles fail, although
    // m_roles still holds the old list.
    return canManage() && m_roles.has_value() && !m_context.roles->state().hasError();
}

bool UsersViewModel::refreshing() const
{
    return m_context.isComplete() && (m_context.users->state().isRefreshing() || m_context.roles->state().isRefreshing());
}

void UsersViewModel::refresh()
{
    if (!m_context.isComplete())
        return;
    m_context.roles->invalidate();
    m_context.users->invalidate();
}

void UsersViewModel::retryUsers()
{
    if (m_context.isComplete())
        m_context.users->invalidate();
}

void UsersViewModel::addUser()
{
    openSheet(std::nullopt);
}

void UsersViewModel::editUser(int row)
{
    if (!m_context.isComplete() || !m_context.users->state().hasValue())
        return;
    const QList<AppUser>& users = m_context.users->state().value();
    // With three users loaded, rows 0 to 2 are accepted; the list may have shrunk since the row
    // was drawn.
    if (row < 0 || row >= users.size())
        return;
    openSheet(users.at(row));
}

void UsersViewModel::openSheet(std::optional<AppUser> user)
{
    // userSheet is tested separately because isComplete does not cover it. A failed role reload
    // does not block the sheet, which then gets the last loaded roles.
    if (!m_roles || !canManage() || !m_context.userSheet)
        return;
    // The lambda takes everything as by-value parameters, which a coroutine keeps in its own
    // frame. Captures would live in the temporary lambda, which is gone after this statement while
    // the sheet is still open.
    ErrorReporter::detached([](UsersContext context, QList<AppRole> roles, std::optional<AppUser> account) -> QCoro::Task<void> {
        co_await context.userSheet(std::move(roles), std::move(account));
    }(m_context, *m_roles, std::move(user)));
}
