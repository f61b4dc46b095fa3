#pragma once
// The signed-in user with their church and rights, and the users-and-roles records.
#include "data/models/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The actions Me::can and EntityAccess::allows know.
namespace EntityAction {
inline const QString read = QStringLiteral("read");
inline const QString create = QStringLiteral("create");
inline const QString write = QStringLiteral("write");
inline const QString remove = QStringLiteral("delete");
}  // namespace EntityAction

struct ChurchInfo {
    QString name = QStringLiteral("Your church");
    QString baseCurrency = QStringLiteral("KES");
    std::optional<QString> telephone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> website;

    static ChurchInfo fromJson(const Json& json);
};

struct Permissions {
    bool canViewGiving = false;
    bool canRecordGiving = false;
    bool canViewMembers = true;
    bool canEditMembers = false;
    bool canApprove = false;  // carried along; nothing checks it
    bool canManageGroups = false;
    bool canRecordAttendance = false;
    bool canManagePledges = false;
    bool canManageCampaigns = false;
    bool canManageUsers = false;
    bool canViewDocuments = false;
    bool canManageDocuments = false;
    bool canManageSermons = false;

    static Permissions fromJson(const Json& json);
};

// A finer grant for one entity; where present it decides instead of the role rights.
struct EntityAccess {
    bool read = false;
    bool create = false;
    bool write = false;
    bool remove = false;  // the "delete" key

    static EntityAccess fromJson(const Json& json);

    bool allows(const QString& action) const;
};

struct Me {
    std::optional<qint64> churchId;
    bool isPlatformAdmin = false;
    bool emailVerified = true;
    QString userName;
    QString displayName;
    QStringList roles;
    bool isAdministrator = false;
    Permissions permissions;
    ChurchInfo church;
    std::optional<qint64> memberId;
    std::optional<QString> memberNumber;
    std::optional<QMap<QString, EntityAccess>> access;  // by entity name, as written

    static Me fromJson(const Json& json);

    // Whether `action` ("read", "create", "write", "delete") is allowed on `entity`.
    bool can(const QString& entity, const QString& action) const;
};

struct AppUser {
    QString oid;
    QString userName;
    bool isActive = true;
    QStringList roles;
    bool changePasswordOnFirstLogon = false;
    bool isLockedOut = false;
    std::optional<qint64> memberId;
    std::optional<QString> memberName;

    static AppUser fromJson(const Json& json);
};

struct AppRole {
    QString name;
    bool isAdministrative = false;
    qint64 userCount = 0;

    static AppRole fromJson(const Json& json);
};

struct UserSave {
    std::optional<QString> userName;  // a new account only
    std::optional<QString> password;  // none keeps the password
    QStringList roles;
    bool isActive = true;
    std::optional<bool> changePasswordOnFirstLogon;  // none in the local mode
    std::optional<qint64> memberId;

    Json toJson() const;
};
