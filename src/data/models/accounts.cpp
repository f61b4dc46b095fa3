/*
 * Builds the account records from JSON and answers what the signed-in user may do. `Me::fromJson`
 * pulls in the church, the role rights and the optional per-entity grants; `Me::can` then weighs
 * them, grants first, the administrator flag next, single rights last. `UserSave::toJson` goes the
 * other way and writes an account to be saved.
 */
#include "data/models/accounts.h"

ChurchInfo ChurchInfo::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Both fallbacks repeat the member defaults in the header, because naming a field here
    // overrides its default; change them in both places.
    return ChurchInfo{.name = r.str("name", QStringLiteral("Your church")),
                      .baseCurrency = r.str("baseCurrency", QStringLiteral("KES")),
                      .telephone = r.strOrNull("telephone"),
                      .email = r.strOrNull("email"),
                      .address = r.strOrNull("address"),
                      .website = r.strOrNull("website")};
}

Permissions Permissions::fromJson(const Json& json)
{
    const JsonRead r(json);
    // `canViewMembers` alone falls back to true, as in the struct, so JSON without that key still
    // lets the user see the members.
    return Permissions{.canViewGiving = r.flag("canViewGiving"),
                       .canRecordGiving = r.flag("canRecordGiving"),
                       .canViewMembers = r.flag("canViewMembers", true),
                       .canEditMembers = r.flag("canEditMembers"),
                       .canApprove = r.flag("canApprove"),
                       .canManageGroups = r.flag("canManageGroups"),
                       .canRecordAttendance = r.flag("canRecordAttendance"),
                       .canManagePledges = r.flag("canManagePledges"),
                       .canManageCampaigns = r.flag("canManageCampaigns"),
                       .canManageUsers = r.flag("canManageUsers"),
                       .canViewDocuments = r.flag("canViewDocuments"),
                       .canManageDocuments = r.flag("canManageDocuments"),
                       .canManageSermons = r.flag("canManageSermons")};
}

EntityAccess EntityAccess::fromJson(const Json& json)
{
    const JsonRead r(json);
    return EntityAccess{.read = r.flag("read"), .create = r.flag("create"), .write = r.flag("write"), .remove = r.flag("delete")};
}

bool EntityAccess::allows(const QString& action) const
{
    if (action == EntityAction::read)
        return read;
    if (action == EntityAction::create)
        return create;
    if (action == EntityAction::write)
        return write;
    if (action == EntityAction::remove)
        return remove;
    // An action outside the four is refused.
    return false;
}

Me Me::fromJson(const Json& json)
{
    const JsonRead r(json);
    std::optional<QMap<QString, EntityAccess>> access;
    if (const Json* a = r.value("access"); a != nullptr && a->is_object()) {
        QMap<QString, EntityAccess> grants;
        for (auto it = a->begin(); it != a->end(); ++it) {
            // An entry that is not an object is left out, so `can` finds no grant for that entity
            // and goes on to the role rights.
            if (it.value().is_object())
                grants.insert(QString::fromStdString(it.key()), EntityAccess::fromJson(it.value()));
        }
        access = std::move(grants);
    }
    // Read ahead of the record because it also stands in for a missing display name.
    const QString userName = r.str("userName");
    // C++ wants designated initializers in declaration order, so a field moved in the struct has
    // to move here too.
    return Me{.churchId = r.intOrNull("churchId"),
              .isPlatformAdmin = r.flag("isPlatformAdmin"),
              .emailVerified = r.flag("emailVerified", true),
              .userName = userName,
              .displayName = r.str("displayName", userName),
              .roles = r.strings("roles"),
              .isAdministrator = r.flag("isAdministrator"),
              .permissions = Permissions::fromJson(r.obj("permissions")),
              .church = ChurchInfo::fromJson(r.obj("church")),
              .memberId = r.intOrNull("memberId"),
              .memberNumber = r.strOrNull("memberNumber"),
              .access = std::move(access)};
}

// An entity's own grant is final, even for an administrator: with `members` granted read alone,
// `can("members", "write")` returns false before `isAdministrator` is looked at. An entity with no
// entry falls through to the flag and the rights below.
bool Me::can(const QString& entity, const QString& action) const
{
    if (access) {
        const auto it = access->constFind(entity);
        if (it != access->constEnd())
            return it->allows(action);
    }
    if (isAdministrator)
        return true;
    // From here on create, write and delete are one case: anything but read needs the entity's
    // single editing right.
    const bool reading = action == EntityAction::read;
    const Permissions& p = permissions;
    if (entity == QLatin1String("members"))
        return reading ? p.canViewMembers : p.canEditMembers;
    if (entity == QLatin1String("contributions"))
        return reading ? p.canViewGiving : p.canRecordGiving;
    if (entity == QLatin1String("campaigns"))
        return reading ? p.canViewGiving : p.canManageCampaigns;
    if (entity == QLatin1String("pledges"))
        return reading ? p.canViewGiving : p.canManagePledges;
    // Groups, like services and sermons further down, can be read without a right; only changes
    // are checked.
    if (entity == QLatin1String("groups") || entity == QLatin1String("groupMembers"))
        return reading || p.canManageGroups;
    if (entity == QLatin1String("services"))
        return reading || p.canRecordAttendance;
    if (entity == QLatin1String("documents"))
        return reading ? p.canViewDocuments : p.canManageDocuments;
    if (entity == QLatin1String("sermons"))
        return reading || p.canManageSermons;
    // Entities not named above, `followUps` among them, are read-only here for users who are not
    // administrators.
    return reading;
}

AppUser AppUser::fromJson(const Json& json)
{
    const JsonRead r(json);
    return AppUser{.oid = r.str("oid"),
                   .userName = r.str("userName"),
                   .isActive = r.flag("isActive", true),
                   .roles = r.strings("roles"),
                   .changePasswordOnFirstLogon = r.flag("changePasswordOnFirstLogon"),
                   .isLockedOut = r.flag("isLockedOut"),
                   .memberId = r.intOrNull("memberId"),
                   .memberName = r.strOrNull("memberName")};
}

AppRole AppRole::fromJson(const Json& json)
{
    const JsonRead r(json);
    return AppRole{.name = r.str("name"), .isAdministrative = r.flag("isAdministrative"), .userCount = r.integer("userCount")};
}

Json UserSave::toJson() const
{
    // Starting from an explicit array makes an account without roles send `[]`, where a
    // default-built value would be null.
    Json roleArray = Json::array();
    for (const QString& role : roles)
        roleArray.push_back(role.toStdString());
    Json o = Json::object();
    if (userName)
        o["userName"] = userName->toStdString();
    // The password key is written even when there is none, while the other optional fields are
    // left out altogether.
    o["password"] = json::orNull(password);
    o["roles"] = std::move(roleArray);
    o["isActive"] = isActive;
    if (changePasswordOnFirstLogon)
        o["changePasswordOnFirstLogon"] = *changePasswordOnFirstLogon;
    if (memberId)
        o["memberId"] = *memberId;
    return o;
}
