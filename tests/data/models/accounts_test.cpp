/*
 * Checks how account records are read from JSON, how they answer whether a user may act on an
 * entity, and how a user's edits are written back. JSON goes through the fromJson functions, and
 * the tests then look at the defaults, the conversions and the answers of can(). That answer is
 * settled in a fixed order: the entity's entry in the access map, then the administrator flag,
 * then the single rights. The tests take these layers apart, first the map and its entries alone,
 * then the order between them, then the rights with neither of the others present.
 */
#include "data/models/accounts.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

namespace {
}  // namespace

TEST(AccountRecords, MeDefaults)
{
    // With no displayName the user name stands in for it, and the number 3 among the roles is kept
    // as the text "3" rather than dropped.
    const Me me = Me::fromJson(j(R"({"userName": "pastor@example.org", "roles": ["Admin", 3]})"));
    EXPECT_EQ(me.displayName, "pastor@example.org");
    EXPECT_TRUE(me.emailVerified);
    EXPECT_EQ(me.roles, (QStringList{"Admin", "3"}));
    EXPECT_EQ(me.churchId, std::nullopt);
    EXPECT_EQ(me.access, std::nullopt);
    EXPECT_EQ(me.church.name, "Your church");
    EXPECT_EQ(me.church.baseCurrency, "KES");

    const Permissions& p = me.permissions;
    // Viewing members is the one right that is on when the JSON has no permissions. The twelve in
    // the loop below must be granted by name.
    EXPECT_TRUE(p.canViewMembers);
    for (bool flag : {p.canViewGiving, p.canRecordGiving, p.canEditMembers, p.canApprove, p.canManageGroups, p.canRecordAttendance,
                      p.canManagePledges, p.canManageCampaigns, p.canManageUsers, p.canViewDocuments, p.canManageDocuments, p.canManageSermons})
        EXPECT_FALSE(flag);

    // DisplayName with a capital D is still found, and a churchId sent as the text "14" becomes
    // the number 14.
    const Me named = Me::fromJson(j(R"({"userName": "a@b.c", "DisplayName": "Rev. Otieno", "emailVerified": false, "churchId": "14"})"));
    EXPECT_EQ(named.displayName, "Rev. Otieno");
    EXPECT_FALSE(named.emailVerified);
    EXPECT_EQ(named.churchId, 14);
}

TEST(AccountRecords, AccessMapKeepsOnlyObjectEntries)
{
    // The entries for groups and pledges are not objects, so they vanish from the map and those
    // entities are decided by the later rules. The "delete" key fills the field called remove, and
    // its text "true" counts as true. A flag that is absent, such as write here, is false.
    const Me me = Me::fromJson(j(R"({"access": {"members": {"read": true, "delete": "true"}, "Sermons": {"write": true}, "groups": true, "pledges": null}})"));
    ASSERT_TRUE(me.access);
    // Keys keep the case they were sent in, and capitals sort before small letters, so Sermons
    // comes first.
    EXPECT_EQ(me.access->keys(), (QStringList{"Sermons", "members"}));
    EXPECT_TRUE(me.access->value("members").remove);
    EXPECT_FALSE(me.access->value("members").write);

    // An access value that is not an object leaves no map at all, which is kept distinct from the
    // empty map below.
    for (const char* text : {R"({"access": null})", R"({"access": [1]})", R"({"access": "all"})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Me::fromJson(j(text)).access, std::nullopt);
    }
    // An object without entries is still a present map: every entity falls through to the rights.
    const Me empty = Me::fromJson(j(R"({"access": {}})"));
    ASSERT_TRUE(empty.access);
    EXPECT_TRUE(empty.access->isEmpty());
}

TEST(AccountRecords, EntityAccessAllows)
{
    // All four flags are on, so any refusal below comes from the action's name and not from a
    // missing flag.
    const EntityAccess all{.read = true, .create = true, .write = true, .remove = true};
    for (const char* action : {"read", "create", "write", "delete"})
        EXPECT_TRUE(all.allows(QString::fromLatin1(action))) << action;
    // Action names match exactly and in lower case. "remove" is only the field's name, the action
    // being "delete", and an unknown or empty action is refused even with full access.
    for (const char* action : {"update", "Read", "DELETE", "remove", ""})
        EXPECT_FALSE(all.allows(QString::fromLatin1(action))) << action;
    EXPECT_FALSE(EntityAccess{}.allows("read"));
}

TEST(AccountRecords, CanByAccessThenAdministratorThenRights)
{
    // The three sources disagree on purpose: the flag would allow everything, the right denies
    // viewing members, and the entry allows reading but not writing. The answers show which source
    // was asked.
    const Me admin = Me::fromJson(j(R"({"isAdministrator": true, "permissions": {"canViewMembers": false},
                                         "access": {"members": {"read": true, "write": false}}})"));
    EXPECT_FALSE(admin.can("members", "write"));  // the access entry wins over the administrator
    EXPECT_TRUE(admin.can("members", "read"));
    EXPECT_TRUE(admin.can("documents", "delete"));  // no entry: the administrator rule decides
    EXPECT_TRUE(admin.can("Members", "write"));     // entity names are exact

    // Anyone may read sermons under the rights alone, so the refusal below can come only from the
    // access entry.
    const Me viewer = Me::fromJson(j(R"({"permissions": {"canViewDocuments": true}, "access": {"sermons": {"read": false}}})"));
    EXPECT_TRUE(viewer.can("documents", "read"));
    EXPECT_FALSE(viewer.can("documents", "write"));
    EXPECT_FALSE(viewer.can("sermons", "read"));
}

TEST(AccountRecords, CanByRightsTable)
{
    // Each right on its own, then who may read and who may change each entity.
    struct Case {
        const char* entity;
        const char* readRight;    // nullptr: anyone may read
        const char* changeRight;  // nullptr: nobody may change
    };
    // The 11 entities are each tried with 13 rights, 143 pairs in all. canApprove and
    // canManageUsers appear in no row, so neither opens anything here. The last row shows that
    // "Members" is not "members": like followUps, it may be read by anyone and changed by nobody.
    const Case cases[] = {
        {"members", "canViewMembers", "canEditMembers"},
        {"contributions", "canViewGiving", "canRecordGiving"},
        {"campaigns", "canViewGiving", "canManageCampaigns"},
        {"pledges", "canViewGiving", "canManagePledges"},
        {"groups", nullptr, "canManageGroups"},
        {"groupMembers", nullptr, "canManageGroups"},
        {"services", nullptr, "canRecordAttendance"},
        {"documents", "canViewDocuments", "canManageDocuments"},
        {"sermons", nullptr, "canManageSermons"},
        {"followUps", nullptr, nullptr},
        {"Members", nullptr, nullptr},
    };
    const std::vector<std::string> rights = {"canViewGiving", "canRecordGiving", "canViewMembers", "canEditMembers", "canApprove",
                                             "canManageGroups", "canRecordAttendance", "canManagePledges", "canManageCampaigns",
                                             "canManageUsers", "canViewDocuments", "canManageDocuments", "canManageSermons"};
    // Builds a user holding one right. The others are written as false and not left out, because
    // canViewMembers is true when absent and would leak into the cases. With no access map and no
    // administrator flag, the rights alone decide.
    const auto only = [&](const std::string& granted) {
        Json perms = Json::object();
        for (const std::string& r : rights)
            perms[r] = (r == granted);
        Json me = Json::object();
        me["permissions"] = perms;
        return Me::fromJson(me);
    };
    for (const Case& c : cases) {
        for (const std::string& right : rights) {
            SCOPED_TRACE(std::string(c.entity) + " with " + right);
            const Me me = only(right);
            // The null test must come first, since comparing a std::string with a null pointer is
            // undefined. A right to change does not bring the right to read: canEditMembers alone
            // lets a user write members but not read them.
            const bool mayRead = c.readRight == nullptr || right == c.readRight;
            const bool mayChange = c.changeRight != nullptr && right == c.changeRight;
            EXPECT_EQ(me.can(c.entity, "read"), mayRead);
            // "update" counts as a change here, although an access entry refuses that action.
            for (const char* action : {"create", "write", "delete", "update"})
                EXPECT_EQ(me.can(c.entity, action), mayChange) << action;
        }
    }
}

TEST(AccountRecords, UsersAndRoles)
{
    // An account is active, not locked out and not forced to change its password unless the JSON
    // says otherwise.
    const AppUser u = AppUser::fromJson(j(R"({"oid": "a1b2", "userName": "clerk@example.org", "roles": ["Clerk"], "memberId": 4})"));
    EXPECT_TRUE(u.isActive);
    EXPECT_FALSE(u.isLockedOut);
    EXPECT_FALSE(u.changePasswordOnFirstLogon);
    EXPECT_EQ(u.memberId, 4);
    EXPECT_EQ(u.memberName, std::nullopt);

    const AppRole r = AppRole::fromJson(j(R"({"name": "Treasurer", "userCount": "3", "IsAdministrative": true})"));
    EXPECT_EQ(r.userCount, 3);
    EXPECT_TRUE(r.isAdministrative);
}

TEST(AccountRecords, UserSaveBody)
{
    struct Case {
        UserSave save;
        const char* body;
    };
    // An unset password is still written, as null, while an unset userName,
    // changePasswordOnFirstLogon or memberId is left out of the body. A value of false is set, not
    // absent, so the second case writes it.
    const Case cases[] = {
        {UserSave{.roles = {"Clerk"}, .isActive = true}, R"({"password":null,"roles":["Clerk"],"isActive":true})"},
        {UserSave{.userName = "new@example.org",
                  .password = "s3cret-Pass",
                  .roles = {"Clerk", "Treasurer"},
                  .isActive = false,
                  .changePasswordOnFirstLogon = false,
                  .memberId = 12},
         R"({"userName":"new@example.org","password":"s3cret-Pass","roles":["Clerk","Treasurer"],"isActive":false,"changePasswordOnFirstLogon":false,"memberId":12})"},
        {UserSave{.roles = {}, .isActive = true, .changePasswordOnFirstLogon = true},
         R"({"password":null,"roles":[],"isActive":true,"changePasswordOnFirstLogon":true})"},
    };
    // The dumped text is compared, so the order of the keys counts as well as their values.
    for (const Case& c : cases)
        EXPECT_EQ(c.save.toJson().dump(), c.body);
}
