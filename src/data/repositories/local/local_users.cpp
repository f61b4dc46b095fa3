/*
 * Answers who the signed-in user of a church file is, and lists, creates and changes the file's
 * accounts. Reads go through readJob and the save through writeJob. The rights checks here ask
 * isAdmin(), which reads the users row again each time, while me() prefers a profile kept in the
 * meta table and builds one from that row only when the kept one cannot be used. An account's
 * outward oid is "local-" plus its row id, which users() puts together and saveUser() takes apart
 * again.
 */
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "data/repositories/local/local_user_names.h"


namespace {

const QString administrators = QStringLiteral("Administrators");
const QString usersRole = QStringLiteral("Users");
const QString defaultRole = QStringLiteral("Default");
const QString localOidPrefix = QStringLiteral("local-");

// The rights of a local profile when no server profile is kept: everyone records and
// edits, only administrators approve, manage users and change sermons.
Permissions localPermissions(bool admin)
{
    return Permissions{.canViewGiving = true,
                       .canRecordGiving = true,
                       .canViewMembers = true,
                       .canEditMembers = true,
                       .canApprove = admin,
                       .canManageGroups = true,
                       .canRecordAttendance = true,
                       .canManagePledges = true,
                       .canManageCampaigns = true,
                       .canManageUsers = admin,
                       .canViewDocuments = true,
                       .canManageDocuments = true,
                       .canManageSermons = admin};
}

}  // namespace

std::optional<LocalChurchRepository::Row> LocalChurchRepository::user() const
{
    // user_name compares without regard to case (its column collation).
    return queryRow(QStringLiteral("SELECT * FROM users WHERE user_name = ? LIMIT 1"), {m_userName});
}

// A user without a row is no administrator, nor is one with a NULL is_admin, since NULL converts
// to 0.
bool LocalChurchRepository::isAdmin() const
{
    const std::optional<Row> u = user();
    return u && u->value(QStringLiteral("is_admin")).toLongLong() == 1;
}

// Throws instead of returning a flag, so the call has to come before the change it guards is
// written.
void LocalChurchRepository::mustManageSermons() const
{
    if (!isAdmin())
        throw ApiException(QStringLiteral("Only administrators can add or change sermons and devotionals."), 403);
}

QCoro::Task<Me> LocalChurchRepository::me()
{
    return readJob([this] { return meNow(); });
}

// Tries the kept profile first, then the users row, then bare defaults. A missing row still yields
// a profile: its name is m_userName and its rights are those of a non-administrator.
Me LocalChurchRepository::meNow() const
{
    const std::optional<Row> kept = queryRow(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {profileKey(m_userName)});
    // The type test passes over a NULL or binary value, which toString() would otherwise turn into
    // text for the parser.
    if (kept && kept->value(QStringLiteral("value")).typeId() == QMetaType::QString) {
        const Json profile = json::parse(kept->value(QStringLiteral("value")).toString().toUtf8());
        if (profile.is_object()) {
            try {
                return Me::fromJson(profile);
            } catch (const std::exception&) {
                // An unreadable kept profile gives way to the local one.
            }
        }
    }

    const std::optional<Row> u = user();
    const bool admin = u && u->value(QStringLiteral("is_admin")).toLongLong() == 1;
    Me me;
    me.userName = u ? u->value(QStringLiteral("user_name")).toString() : m_userName;
    // A missing row or a NULL display name falls back to the part before the first "@", as "usher"
    // from "usher@church-1"; an empty display name is kept as it is.
    me.displayName = u && !u->value(QStringLiteral("display_name")).isNull() ? u->value(QStringLiteral("display_name")).toString()
                                                                            : m_userName.section(u'@', 0, 0);
    me.isAdministrator = admin;
    me.roles = {admin ? administrators : defaultRole};
    me.permissions = localPermissions(admin);
    const std::optional<Row> churchName = queryRow(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {QStringLiteral("church_name")});
    // Without a stored church name the key stands in for it in capitals, as "GRACE.ORG" for
    // "grace.org".
    me.church.name = churchName && !churchName->value(QStringLiteral("value")).isNull() ? churchName->value(QStringLiteral("value")).toString()
                                                                                        : m_database->tenant().toUpper();
    me.church.baseCurrency = currency();
    me.isPlatformAdmin = false;
    me.emailVerified = true;
    return me;
}

QCoro::Task<QList<AppUser>> LocalChurchRepository::users()
{
    return readJob([this] {
        QList<AppUser> out;
        for (const Row& r : query(QStringLiteral("SELECT id, user_name, is_admin, is_active FROM users ORDER BY user_name COLLATE NOCASE"))) {
            // NULL counts as active, so an account is shown as inactive only when a value other
            // than 1 is stored.
            const QVariant active = r.value(QStringLiteral("is_active"));
            out.append(AppUser{.oid = localOidPrefix + QString::number(r.value(QStringLiteral("id")).toLongLong()),
                               .userName = r.value(QStringLiteral("user_name")).toString(),
                               .isActive = active.isNull() || active.toLongLong() == 1,
                               .roles = {r.value(QStringLiteral("is_admin")).toLongLong() == 1 ? administrators : usersRole},
                               .changePasswordOnFirstLogon = false,
                               .isLockedOut = false});
        }
        return out;
    });
}

// Both roles are derived from is_admin: with 5 accounts, 2 of them administrators, the counts are
// 2 and 3. A row whose is_admin is NULL falls under Users, just as users() lists it.
QCoro::Task<QList<AppRole>> LocalChurchRepository::roles()
{
    return readJob([this] {
        const qint64 admins = count(QStringLiteral("SELECT COUNT(*) FROM users WHERE is_admin = 1"));
        const qint64 all = count(QStringLiteral("SELECT COUNT(*) FROM users"));
        return QList<AppRole>{AppRole{.name = administrators, .isAdministrative = true, .userCount = admins},
                              AppRole{.name = usersRole, .isAdministrative = false, .userCount = all - admins}};
    });
}

// Creates an account when existing is empty, otherwise updates the row behind its oid. The checks
// throw before the insert or update, so a refused save writes no row.
QCoro::Task<void> LocalChurchRepository::saveUser(std::optional<AppUser> existing, UserSave save)
{
    // Captured by value because this is a plain function, not a coroutine: its parameters end when
    // it returns the task, and references to them would dangle in a job still pending.
    return writeJob([this, existing, save] {
        if (!isAdmin())
            throw ApiException(QStringLiteral("Only administrators can manage users."), 403);
        if (save.roles.isEmpty())
            throw ApiException(QStringLiteral("Choose a role."), 400);
        // Any other role is stored as is_admin 0, and its name is not kept.
        const bool admin = save.roles.contains(administrators);

        const QString password = save.password.value_or(QString());
        // An empty password leaves an existing account's password alone, but is refused for a new
        // account, since its size 0 is below 6. A password such as "abc" is refused in both cases.
        if ((!existing || !password.isEmpty()) && password.size() < 6)
            throw ApiException(QStringLiteral("The password needs at least 6 characters."), 400);

        // Hashing costs tens of milliseconds, so it waits until every check has passed.
        const auto passwordColumns = [&] {
            // The salt is new for each password and goes into the same set of columns as the hash,
            // because a hash can only be checked with the salt it was made from.
            const QString salt = LocalDatabase::randomSalt();
            return Columns{{QStringLiteral("password_salt"), salt}, {QStringLiteral("password_hash"), LocalDatabase::hashPassword(password, salt)}};
        };

        if (!existing) {
            const QString tenant = m_database->tenant();
            const QString name = save.userName.value_or(QString()).trimmed();
            if (!isLocalUserName(name, tenant))
                throw ApiException(QStringLiteral("The user name must be an email address ending in @%1.").arg(tenant), 400);
            if (count(QStringLiteral("SELECT COUNT(*) FROM users WHERE user_name = ? COLLATE NOCASE"), {name}) > 0)
                throw ApiException(QStringLiteral("A user with this name already exists."), 400);
            Columns values{{QStringLiteral("user_name"), name}, {QStringLiteral("display_name"), name.section(u'@', 0, 0)}};
            values << passwordColumns();
            values << Columns{{QStringLiteral("is_admin"), admin ? 1 : 0}, {QStringLiteral("is_active"), save.isActive ? 1 : 0}};
            insertRow(QStringLiteral("users"), values);
            return;
        }

        // The oid "local-7" becomes row id 7. If what remains is not a number, the lookup is
        // skipped and the save ends in the same 404 as for an id without a row.
        QString idText = existing->oid;
        const qsizetype at = idText.indexOf(localOidPrefix);
        if (at >= 0)
            idText.remove(at, localOidPrefix.size());
        bool isNumber = false;
        const qint64 id = idText.toLongLong(&isNumber);
        const std::optional<Row> target =
            isNumber ? queryRow(QStringLiteral("SELECT id, user_name FROM users WHERE id = ? LIMIT 1"), {id}) : std::nullopt;
        if (!target)
            throw ApiException(NotFoundText::user, 404);
        // Only an administrator gets this far, and this check keeps their own row an active
        // administrator's, so whoever saves still has the role afterwards. Saving one's own
        // account with just "Users" gives the 400.
        if (target->value(QStringLiteral("user_name")).toString().compare(m_userName, Qt::CaseInsensitive) == 0 && (!admin || !save.isActive))
            throw ApiException(QStringLiteral("You cannot remove your own administrator role or deactivate yourself."), 400);

        // Only the columns gathered here change: the user name and display name stay, even when
        // save carries a user name, and without a new password the old salt and hash stay too.
        Columns values;
        if (!password.isEmpty())
            values << passwordColumns();
        values << Columns{{QStringLiteral("is_admin"), admin ? 1 : 0}, {QStringLiteral("is_active"), save.isActive ? 1 : 0}};
        updateRow(QStringLiteral("users"), id, values);
    });
}
