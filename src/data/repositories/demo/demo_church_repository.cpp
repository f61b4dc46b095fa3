/*
 * Serves the demo store's lookups, current user, user list, roles and user saving from one
 * in-memory church that the constructor creates. Reads hand back copies, while saveUser changes
 * the church's user list in place, so the next users() or roles() call sees the change. A refused
 * save throws ApiException before anything is written.
 */
#include "data/repositories/demo/demo_church_repository.h"

#include "core/config/app_constants.h"
#include "core/network/api_exception.h"
#include "data/repositories/demo/demo_church_data.h"

DemoChurchRepository::DemoChurchRepository(std::shared_ptr<Clock> clock, std::chrono::milliseconds wait)
    : m_church(std::make_unique<DemoChurch>(std::move(clock))), m_delay(wait)
{
}

// Defined here because the unique_ptr needs the complete DemoChurch to destroy it, and the header
// only declares that class.
DemoChurchRepository::~DemoChurchRepository() = default;

QCoro::Task<Lookups> DemoChurchRepository::lookups()
{
    co_await answer();
    co_return DemoChurch::lookups();
}

QCoro::Task<Me> DemoChurchRepository::me()
{
    co_await answer();
    co_return DemoChurch::me();
}

QCoro::Task<QList<AppUser>> DemoChurchRepository::users()
{
    co_await answer();
    // A copy: QCoro's co_return moves from a non-const lvalue.
    co_return QList<AppUser>(m_church->users);
}

QCoro::Task<QList<AppRole>> DemoChurchRepository::roles()
{
    co_await answer();
    QList<AppRole> roles;
    for (const char* name : {"Administrators", "Data Clerk", "Treasurer", "Pastor", "Default"}) {
        const QString role = QString::fromLatin1(name);
        qint64 count = 0;
        // The counts are taken afresh on each call; a user with two of these roles adds one to
        // both.
        for (const AppUser& user : std::as_const(m_church->users)) {
            if (user.roles.contains(role))
                ++count;
        }
        roles << AppRole{.name = role, .isAdministrative = role == QLatin1String("Administrators"), .userCount = count};
    }
    co_return roles;
}

QCoro::Task<void> DemoChurchRepository::saveUser(std::optional<AppUser> existing, UserSave save)
{
    co_await answer();
    // Checked ahead of the split, so neither a new nor an edited user can end up without a role.
    if (save.roles.isEmpty())
        throw ApiException(QStringLiteral("Choose at least one role."), 400);
    QList<AppUser>& users = m_church->users;
    if (!existing) {
        const QString userName = save.userName.value_or(QString()).trimmed();
        if (!userName.toLower().endsWith(QLatin1Char('@') + kDemoEmailDomain))
            throw ApiException(QStringLiteral("Use an @") + kDemoEmailDomain + QStringLiteral(" email address."), 400);
        if (save.password.value_or(QString()).size() < 6)
            throw ApiException(QStringLiteral("The password needs at least 6 characters."), 400);
        // The password is checked but never kept: the demo signs nobody in.
        users << AppUser{.oid = QStringLiteral("demo-") + QString::number(users.size() + 1),
                         .userName = userName,
                         .isActive = save.isActive,
                         .roles = save.roles};
        co_return;
    }
    for (AppUser& user : users) {
        if (user.oid == existing->oid) {
            // An edit takes only the active flag and the roles; a user name or password in the
            // save is ignored.
            user = AppUser{.oid = existing->oid, .userName = existing->userName, .isActive = save.isActive, .roles = save.roles};
            co_return;
        }
    }
    throw ApiException(NotFoundText::user, 404);
}
