/*
 * Checks what the demo store answers about its lookups, the signed-in user, roles and user
 * accounts, and what it accepts when a user is saved. The tests ask through the repository, with
 * runTask() for answers and failsWith() for the status and text of refusals. church() reaches the
 * stored data directly, for a state that saving would refuse. The expected counts and positions
 * rest on the seeded church with its four users, so a change to that seed has to be followed here.
 */
#include "demo_test_kit.h"

namespace {

class DemoAccountsTest : public DemoStoreTest {};

// Keeps the order of the roles, so the counts of all roles can be compared in one go.
QList<qint64> roleCounts(const QList<AppRole>& roles)
{
    QList<qint64> counts;
    for (const AppRole& r : roles)
        counts << r.userCount;
    return counts;
}

}  // namespace

TEST_F(DemoAccountsTest, LookupsKeepTheirIdsAndFlags)
{
    const Lookups l = runTask(repo.lookups());
    QList<qint64> fundIds;
    for (const LookupItem& f : l.funds)
        fundIds << f.id;
    // The ids have gaps, so a fund's position is not its id: the second fund has id 3.
    EXPECT_EQ(fundIds, (QList<qint64>{1, 3, 4, 6, 7, 8, 11}));
    // An ASSERT, because the checks below index up to the fourth method.
    ASSERT_EQ(l.paymentMethods.size(), 5);
    EXPECT_FALSE(l.paymentMethods[0].requiresReference);
    EXPECT_TRUE(l.paymentMethods[1].isMobileMoney && l.paymentMethods[2].isMobileMoney);
    EXPECT_TRUE(l.paymentMethods[3].requiresReference && !l.paymentMethods[3].isMobileMoney);
    // Stops here if there is no base currency, since the next line dereferences it.
    ASSERT_TRUE(l.baseCurrency());
    EXPECT_EQ(l.baseCurrency()->code, QStringLiteral("KES"));
    EXPECT_EQ(l.currencies[2].symbol, QStringLiteral("£"));
    EXPECT_TRUE(l.followUpTypes.isEmpty());
    EXPECT_EQ(l.sermonTopics.last().code, QStringLiteral("013"));
    EXPECT_EQ(l.documentCategories[4].name, QStringLiteral("POLICIES & CONSTITUTION"));
    EXPECT_EQ(l.frequencies[0].name, QStringLiteral("ONE-OFF"));
}

TEST_F(DemoAccountsTest, TheDemoUserMayDoEverything)
{
    const Me me = runTask(repo.me());
    EXPECT_EQ(me.userName, inDemoDomain("demo"));
    EXPECT_EQ(me.displayName, QStringLiteral("Demo Admin"));
    EXPECT_TRUE(me.isAdministrator);
    EXPECT_FALSE(me.isPlatformAdmin);
    EXPECT_EQ(me.church.email, inDemoDomain("info"));
    EXPECT_EQ(me.church.baseCurrency, QStringLiteral("KES"));
    const Permissions& p = me.permissions;
    // Lists the flags by hand, so a permission added later is covered only once it is named here.
    for (const bool flag : {p.canViewGiving, p.canRecordGiving, p.canViewMembers, p.canEditMembers, p.canApprove, p.canManageGroups,
                            p.canRecordAttendance, p.canManagePledges, p.canManageCampaigns, p.canManageUsers, p.canViewDocuments,
                            p.canManageDocuments, p.canManageSermons})
        EXPECT_TRUE(flag);
    // The signed-in user is also the first entry of the user list; both have to give the same
    // name.
    EXPECT_EQ(me.userName, runTask(repo.users()).first().userName);
}

TEST_F(DemoAccountsTest, RolesCountTheirUsers)
{
    const QList<AppRole> roles = runTask(repo.roles());
    QStringList names;
    for (const AppRole& r : roles)
        names << r.name;
    EXPECT_EQ(names, (QStringList{"Administrators", "Data Clerk", "Treasurer", "Pastor", "Default"}));
    EXPECT_TRUE(roles[0].isAdministrative);
    EXPECT_FALSE(roles[1].isAdministrative);
    EXPECT_EQ(roleCounts(roles), (QList<qint64>{1, 1, 1, 1, 0}));

    runTask(repo.saveUser(std::nullopt, UserSave{.userName = inDemoDomain("usher"), .password = "secret1", .roles = {"Treasurer", "Default"}}));
    // A user counts once for each role held: the usher raises Treasurer from 1 to 2 and Default
    // from 0 to 1.
    EXPECT_EQ(roleCounts(runTask(repo.roles())), (QList<qint64>{1, 1, 2, 1, 1}));
}

// The first case breaks the rules for role, name and password at once and must get the role
// message, so roles are checked first. The other cases break one rule each.
TEST_F(DemoAccountsTest, ANewUserIsCheckedInOrder)
{
    // A valid name, so that only the password can be the reason for a refusal.
    const QString good = inDemoDomain("clerk");
    struct Case {
        const char* what;
        UserSave save;
        QString message;
    } const cases[] = {
        {"no role before a bad name", UserSave{.userName = "someone@example.org", .password = "x", .roles = {}}, "Choose at least one role."},
        {"outside the demo domain", UserSave{.userName = "clerk@example.org", .password = "secret1", .roles = {"Pastor"}},
         "Use an @" + kDemoEmailDomain + " email address."},
        {"no user name", UserSave{.password = "secret1", .roles = {"Pastor"}}, "Use an @" + kDemoEmailDomain + " email address."},
        {"domain as a mere suffix", UserSave{.userName = "clerk" + kDemoEmailDomain, .password = "secret1", .roles = {"Pastor"}},
         "Use an @" + kDemoEmailDomain + " email address."},
        {"short password", UserSave{.userName = good, .password = "12345", .roles = {"Pastor"}}, "The password needs at least 6 characters."},
        {"no password", UserSave{.userName = good, .roles = {"Pastor"}}, "The password needs at least 6 characters."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(failsWith(repo.saveUser(std::nullopt, c.save), 400, c.message)) << c.what;
    // None of the refused users was stored.
    EXPECT_EQ(runTask(repo.users()).size(), 4);
}

TEST_F(DemoAccountsTest, ANewUserIsStoredTrimmedWithItsCapitals)
{
    const QList<AppUser> before = runTask(repo.users());
    // Spaces around the name are cut off and the domain is accepted in capitals, but the stored
    // name keeps its letters as typed.
    const QString typed = "  Mary.Wanjiru@" + kDemoEmailDomain.toUpper() + "  ";
    // Six characters are the shortest password accepted; the five of "12345" are refused in the
    // test above.
    runTask(repo.saveUser(std::nullopt, UserSave{.userName = typed, .password = "123456", .roles = {"Data Clerk"}, .isActive = false}));
    const QList<AppUser> users = runTask(repo.users());
    ASSERT_EQ(users.size(), 5);
    EXPECT_EQ(users[4].oid, QStringLiteral("demo-5"));
    EXPECT_EQ(users[4].userName, typed.trimmed());
    EXPECT_FALSE(users[4].isActive);
    EXPECT_EQ(users[4].roles, QStringList{"Data Clerk"});
    // A list already handed out does not follow the store.
    EXPECT_EQ(before.size(), 4);
}

TEST_F(DemoAccountsTest, AnEditChangesOnlyActiveFlagAndRoles)
{
    AppUser pastor = runTask(repo.users())[3];
    pastor.userName = QStringLiteral("pastor@elsewhere.org");  // as another store could hold it
    // Changed in the store as well, so the edit meets a stored name outside the demo domain. It
    // must neither be refused for it nor replace the name.
    church().users[3].userName = pastor.userName;
    // A new user would be refused with either password; an edit does not check it.
    for (const char* password : {"", "x"}) {
        runTask(repo.saveUser(pastor, UserSave{.userName = QStringLiteral("ignored@") + kDemoEmailDomain,
                                               .password = QString::fromLatin1(password),
                                               .roles = {"Pastor", "Default"},
                                               .isActive = false,
                                               .changePasswordOnFirstLogon = true,
                                               .memberId = 7}));
    }
    const AppUser stored = runTask(repo.users())[3];
    EXPECT_EQ(stored.oid, QStringLiteral("demo-4"));
    EXPECT_EQ(stored.userName, QStringLiteral("pastor@elsewhere.org"));
    EXPECT_EQ(stored.roles, (QStringList{"Pastor", "Default"}));
    EXPECT_FALSE(stored.isActive);
    // The save asked for true here and for member 7 below; an edit stores neither.
    EXPECT_FALSE(stored.changePasswordOnFirstLogon);
    EXPECT_EQ(stored.memberId, std::nullopt);
    EXPECT_TRUE(failsWith(repo.saveUser(pastor, UserSave{.roles = {}}), 400, "Choose at least one role."));

    AppUser gone = pastor;
    // The role given in the next call is valid, so the unknown id alone causes the 404.
    gone.oid = QStringLiteral("demo-99");
    EXPECT_TRUE(failsWith(repo.saveUser(gone, UserSave{.roles = {"Pastor"}}), 404, "User not found."));
}
