/*
 * Tests who may sign in to a church file, what profile they see, and how an administrator adds or
 * changes accounts. Calls go in through the repository, signed in under various names, and the
 * results are checked both in what it returns and in the users table read over the test's own
 * connection. The administrator created by SetUp is the first account in each file, so accounts()
 * has it at index 0 and accounts added by a test follow in order of creation. Accounts are changed
 * by their oid, which oidOf finds by user name.
 */
#include "local_repo_fixture.h"

#include <gtest/gtest.h>

namespace {

class LocalUsersTest : public LocalRepoTest {
protected:
    // The flags start at -1 so that a value never read from the table cannot pass for a stored 0
    // or 1.
    struct Account {
        QString userName, displayName, hash;
        int isAdmin = -1, isActive = -1;
    };
    // Ordered by id, that is by creation, unlike the repository's own list, which sorts by name.
    // Tests rely on this when they pick an account by index.
    QList<Account> accounts() const
    {
        QList<Account> out;
        SQLite::Statement q(sql(), "SELECT user_name, display_name, password_hash, is_admin, is_active FROM users ORDER BY id");
        while (q.executeStep()) {
            out.append({QString::fromStdString(q.getColumn(0).getString()), QString::fromStdString(q.getColumn(1).getString()),
                        QString::fromStdString(q.getColumn(2).getString()), q.getColumn(3).getInt(), q.getColumn(4).getInt()});
        }
        return out;
    }
    // Asks the administrator's repository and compares names exactly, capitals included. An
    // unknown name gives an empty string.
    QString oidOf(const QString& userName) const
    {
        for (const AppUser& u : runTask(repo->users())) {
            if (u.userName == userName)
                return u.oid;
        }
        return {};
    }
    // Checks a password against the stored salt and hash, since the file holds no plain text to
    // compare. With no such user the first condition fails and the columns are not read.
    bool passwordIs(const QString& userName, const QString& password) const
    {
        SQLite::Statement q(sql(), "SELECT password_salt, password_hash FROM users WHERE user_name = ?");
        q.bind(1, userName.toStdString());
        return q.executeStep() && LocalDatabase::verifyPassword(password, QString::fromStdString(q.getColumn(0).getString()),
                                                                QString::fromStdString(q.getColumn(1).getString()));
    }
    // A request that passes the role and password checks by default, so a refusal in a test comes
    // from the part it changed.
    static UserSave newUser(const QString& name, const QString& password = QStringLiteral("secret1"), QStringList roles = {"Users"})
    {
        return UserSave{.userName = name, .password = password, .roles = roles, .isActive = true};
    }
};

TEST_F(LocalUsersTest, KeptServerProfileWinsOverTheLocalOne)
{
    // The kept profile contradicts the local account on purpose: it names another role, another
    // currency and no administrator right, although SetUp made this user an administrator.
    runTask(database->setMeta(LocalChurchRepository::profileKey(adminName),
                              QStringLiteral(R"({"userName":"admin@grace.org","displayName":"Pastor Admin","roles":["Treasurer"],)"
                                             R"("church":{"name":"GRACE CHAPEL","baseCurrency":"USD"},"permissions":{"canViewGiving":true}})")));
    const Me me = runTask(repo->me());
    EXPECT_EQ(me.displayName, "Pastor Admin");
    EXPECT_EQ(me.roles, QStringList{"Treasurer"});
    EXPECT_EQ(me.church.baseCurrency, "USD");
    // The profile text mentions neither this flag nor canRecordGiving, so both read as false. They
    // are not filled in from the local account, which would make this user an administrator.
    EXPECT_FALSE(me.isAdministrator);
    EXPECT_FALSE(me.permissions.canRecordGiving);
}

TEST_F(LocalUsersTest, LocalProfileOfAnAdministrator)
{
    // A kept profile that is not JSON object text is ignored, and left as it is.
    runTask(database->setMeta(LocalChurchRepository::profileKey(adminName), QStringLiteral("[not json")));
    exec("UPDATE meta SET value = 'GRACE CHAPEL' WHERE key = 'church_name'");
    // Signs in with other capitals than the account has. The profile still finds the administrator
    // and shows the name as stored, not as typed.
    const Me me = runTask(repository(QStringLiteral("ADMIN@grace.org"))->me());
    EXPECT_EQ(me.userName, adminName);
    EXPECT_EQ(me.displayName, "admin");
    EXPECT_TRUE(me.isAdministrator);
    EXPECT_EQ(me.roles, QStringList{"Administrators"});
    EXPECT_TRUE(me.permissions.canManageUsers);
    EXPECT_TRUE(me.permissions.canManageSermons);
    EXPECT_TRUE(me.permissions.canApprove);
    EXPECT_EQ(me.church.name, "GRACE CHAPEL");
    EXPECT_EQ(me.church.baseCurrency, "KES");
    EXPECT_FALSE(me.church.telephone);
    EXPECT_FALSE(me.isPlatformAdmin);
    EXPECT_TRUE(me.emailVerified);
    EXPECT_FALSE(me.churchId);
    EXPECT_FALSE(me.access);
    // Reading the profile must not clear or rewrite text it cannot use.
    EXPECT_EQ(value("SELECT value FROM meta WHERE key = 'profile:admin@grace.org'"), "[not json");
}

TEST_F(LocalUsersTest, LocalProfileOfAUserWithoutAnAccount)
{
    // Without a stored church name the profile falls back to the church key in capitals, so
    // grace.org is shown as GRACE.ORG.
    exec("DELETE FROM meta WHERE key = 'church_name'");
    // No account has this name, yet a profile is still built: the display name comes from the part
    // before the @, and the rights cover recording but not managing users, sermons or approvals.
    const Me me = runTask(repository(QStringLiteral("Visiting.Pastor@grace.org"))->me());
    EXPECT_EQ(me.userName, "Visiting.Pastor@grace.org");
    EXPECT_EQ(me.displayName, "Visiting.Pastor");
    EXPECT_FALSE(me.isAdministrator);
    EXPECT_EQ(me.roles, QStringList{"Default"});
    EXPECT_TRUE(me.permissions.canRecordGiving);
    EXPECT_TRUE(me.permissions.canManageDocuments);
    EXPECT_FALSE(me.permissions.canManageUsers);
    EXPECT_FALSE(me.permissions.canManageSermons);
    EXPECT_FALSE(me.permissions.canApprove);
    EXPECT_EQ(me.church.name, "GRACE.ORG");
}

TEST_F(LocalUsersTest, UsersAndRolesOfTheFile)
{
    // Both roles are listed even when nobody holds one; at this point only the administrator
    // exists.
    EXPECT_EQ(runTask(repo->roles()).at(0).userCount, 1);
    EXPECT_EQ(runTask(repo->roles()).at(1).userCount, 0);

    // The names are added in an order that tells the sortings apart: by creation the list would be
    // admin, zed, Bea, and by plain character codes Bea, admin, zed. The expected order is admin,
    // Bea, zed.
    addUser(QStringLiteral("zed@grace.org"), false);
    addUser(QStringLiteral("Bea@grace.org"), false);
    exec("UPDATE users SET is_active = 0 WHERE user_name = 'zed@grace.org'");
    const QList<AppUser> users = runTask(repo->users());
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users[0].userName, adminName);
    EXPECT_EQ(users[1].userName, "Bea@grace.org");  // ordered without regard to case
    EXPECT_EQ(users[2].userName, "zed@grace.org");
    EXPECT_EQ(users[0].roles, QStringList{"Administrators"});
    EXPECT_EQ(users[1].roles, QStringList{"Users"});
    EXPECT_TRUE(users[1].isActive);
    EXPECT_FALSE(users[2].isActive);
    // The oid is the row id with a "local-" prefix, so row 1 would be "local-1".
    EXPECT_EQ(users[0].oid, "local-" + value("SELECT id FROM users WHERE user_name = 'admin@grace.org'").toString());

    const QList<AppRole> roles = runTask(repo->roles());
    ASSERT_EQ(roles.size(), 2);
    EXPECT_EQ(roles[0].name, "Administrators");
    EXPECT_TRUE(roles[0].isAdministrative);
    EXPECT_EQ(roles[0].userCount, 1);
    EXPECT_EQ(roles[1].name, "Users");
    EXPECT_FALSE(roles[1].isAdministrative);
    // Bea and zed both count, although zed is deactivated.
    EXPECT_EQ(roles[1].userCount, 2);
}

TEST_F(LocalUsersTest, SaveUserRefusesInTheOrderOfItsChecks)
{
    addUser(QStringLiteral("clerk@grace.org"), false);
    const QString clerk = oidOf(QStringLiteral("clerk@grace.org"));
    const QString self = oidOf(adminName);
    // One refused request: who is signed in, the account to change (none for a new one), the data
    // sent, and the expected answer.
    struct Case {
        const char* what;
        const char* signedIn;
        std::optional<QString> existingOid;
        UserSave save;
        const char* message;
        int status;
    };
    // Several cases break more than one rule, so the message shows which check comes first:
    // administrator right, then role, then password, then name. The first case has no role and a
    // one-character password but is refused for the missing right. "bad name" with "12345" is
    // refused for its five characters, one short of the six needed. The unknown account ids come
    // with no password, which is allowed for a change, so they get as far as the account search.
    const Case cases[] = {
        {"not an administrator, before anything else", "clerk@grace.org", std::nullopt, UserSave{.password = QStringLiteral("1")},
         "Only administrators can manage users.", 403},
        {"a signed-in user without an account", "ghost@grace.org", std::nullopt, newUser(QStringLiteral("new@grace.org")),
         "Only administrators can manage users.", 403},
        {"no role, before the password", adminName, std::nullopt, UserSave{.password = QStringLiteral("1")}, "Choose a role.", 400},
        {"short password, before the name", adminName, std::nullopt, newUser(QStringLiteral("bad name"), QStringLiteral("12345")),
         "The password needs at least 6 characters.", 400},
        {"no password for a new account", adminName, std::nullopt, UserSave{.userName = QStringLiteral("new@grace.org"), .roles = {"Users"}},
         "The password needs at least 6 characters.", 400},
        {"short password on a change", adminName, clerk, UserSave{.password = QStringLiteral("abc"), .roles = {"Users"}},
         "The password needs at least 6 characters.", 400},
        {"not an e-mail address", adminName, std::nullopt, newUser(QStringLiteral("newuser")),
         "The user name must be an email address ending in @grace.org.", 400},
        {"another domain", adminName, std::nullopt, newUser(QStringLiteral("new@other.org")),
         "The user name must be an email address ending in @grace.org.", 400},
        {"a domain that only ends like the church key", adminName, std::nullopt, newUser(QStringLiteral("new@grace.org.evil.com")),
         "The user name must be an email address ending in @grace.org.", 400},
        {"a name taken in another case", adminName, std::nullopt, newUser(QStringLiteral(" Clerk@Grace.org ")),
         "A user with this name already exists.", 400},
        {"an unknown account id", adminName, QStringLiteral("local-999"), UserSave{.roles = {"Users"}}, "User not found.", 404},
        {"an account id that is not a number", adminName, QStringLiteral("local-x"), UserSave{.roles = {"Users"}}, "User not found.", 404},
        {"taking one's own administrator role", adminName, self, UserSave{.roles = {"Users"}},
         "You cannot remove your own administrator role or deactivate yourself.", 400},
        {"deactivating oneself", adminName, self, UserSave{.roles = {"Administrators"}, .isActive = false},
         "You cannot remove your own administrator role or deactivate yourself.", 400},
    };
    // Taken once before the loop, so that a change slipping through in any case also shows up in
    // those after it.
    const QList<Account> before = accounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = repository(QString::fromLatin1(c.signedIn));
        std::optional<AppUser> existing;
        // Only the oid is filled in, because that is what identifies the account to change.
        if (c.existingOid)
            existing = AppUser{.oid = *c.existingOid};
        const auto [message, status] = refusal([&] { runTask(r->saveUser(existing, c.save)); });
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(status, c.status);
        const QList<Account> after = accounts();
        // Stops the test when the number of accounts differs, as the loop below uses the same
        // index in both lists.
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].hash, before[i].hash);
            EXPECT_EQ(after[i].isAdmin, before[i].isAdmin);
            EXPECT_EQ(after[i].isActive, before[i].isActive);
        }
    }
}

TEST_F(LocalUsersTest, NewAccountKeepsTheNameAsTypedWithoutItsBlanks)
{
    // The name has blanks around it and a domain in capitals, which must still match the church
    // key. The administrator role comes second in the list, so the flag cannot depend on the first
    // role alone.
    runTask(repo->saveUser(std::nullopt, newUser(QStringLiteral("  Mary.Wanjiku@GRACE.org "), QStringLiteral("s3cret!"), {"Users", "Administrators"})));
    UserSave inactive = newUser(QStringLiteral("temp@grace.org"));
    inactive.isActive = false;
    runTask(repo->saveUser(std::nullopt, inactive));

    const QList<Account> all = accounts();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1].userName, "Mary.Wanjiku@GRACE.org");
    EXPECT_EQ(all[1].displayName, "Mary.Wanjiku");
    EXPECT_EQ(all[1].isAdmin, 1);
    EXPECT_EQ(all[1].isActive, 1);
    EXPECT_TRUE(passwordIs(QStringLiteral("Mary.Wanjiku@GRACE.org"), QStringLiteral("s3cret!")));
    EXPECT_EQ(all[2].isAdmin, 0);
    EXPECT_EQ(all[2].isActive, 0);
}

TEST_F(LocalUsersTest, ChangingAnAccountKeepsItsNameAndAnEmptyPasswordKeepsThePassword)
{
    addUser(QStringLiteral("clerk@grace.org"), false, QStringLiteral("original"));
    const QString oid = oidOf(QStringLiteral("clerk@grace.org"));

    // Sends a new name and an empty password along with real changes. The role and access must
    // change, while the name and the old password stay.
    runTask(repo->saveUser(AppUser{.oid = oid}, UserSave{.userName = QStringLiteral("renamed@grace.org"), .password = QString(),
                                                          .roles = {"Administrators"}, .isActive = false}));
    Account clerk = accounts().at(1);
    EXPECT_EQ(clerk.userName, "clerk@grace.org");
    EXPECT_EQ(clerk.displayName, "clerk");
    EXPECT_EQ(clerk.isAdmin, 1);
    EXPECT_EQ(clerk.isActive, 0);
    EXPECT_TRUE(passwordIs(QStringLiteral("clerk@grace.org"), QStringLiteral("original")));

    // The same oid still works after the first change, as it comes from the row id. This time a
    // password is given, so it replaces the old one, and role and access go back.
    runTask(repo->saveUser(AppUser{.oid = oid}, UserSave{.password = QStringLiteral("changed"), .roles = {"Users"}, .isActive = true}));
    clerk = accounts().at(1);
    EXPECT_EQ(clerk.isAdmin, 0);
    EXPECT_EQ(clerk.isActive, 1);
    EXPECT_TRUE(passwordIs(QStringLiteral("clerk@grace.org"), QStringLiteral("changed")));

    // An administrator may change their own password while keeping role and access.
    runTask(repo->saveUser(AppUser{.oid = oidOf(adminName)}, UserSave{.password = QStringLiteral("newadmin"), .roles = {"Administrators"}}));
    EXPECT_TRUE(passwordIs(adminName, QStringLiteral("newadmin")));
}

TEST_F(LocalUsersTest, AChurchNumberKeyTakesNamesEndingInTheKey)
{
    // A church the server numbered has the key "church-<id>", which no e-mail address ends in.
    const auto numbered = open(QStringLiteral("church-12"));
    runTask(numbered->saveUser({.userName = QStringLiteral("admin@church-12"), .displayName = "Admin", .password = "secret1", .isAdministrator = true}));
    // Built by hand because repository() always uses the grace.org file, while this test needs the
    // numbered one.
    LocalChurchRepository r(numbered, QStringLiteral("admin@church-12"), {}, clock);
    // Both names are accepted: blanks around a name are dropped, and the ending is compared
    // without regard to capitals.
    for (const char* name : {" Jane@Church-12 ", "tom.k@church-12"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(runTask(r.saveUser(std::nullopt, newUser(QString::fromLatin1(name)))));
    }
    QStringList names;
    for (const AppUser& u : runTask(r.users()))
        names << u.userName;
    EXPECT_EQ(names, (QStringList{"admin@church-12", "Jane@Church-12", "tom.k@church-12"})) << "trimmed, capitals kept";
    // Each name breaks the rule in its own way: another church, nothing before the @, a blank
    // inside, two @ signs, a longer key, and a key that follows a dot instead of the @. The last
    // one shows that ending in "church-12" is not enough; the whole "@church-12" has to match.
    for (const char* name : {"jane@grace.org", "@church-12", "ja ne@church-12", "a@b@church-12", "jane@church-123", "jane@x.church-12"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(refusal([&] { runTask(r.saveUser(std::nullopt, newUser(QString::fromLatin1(name)))); }).first,
                  "The user name must be an email address ending in @church-12.");
    }
}

TEST_F(LocalUsersTest, OnlyAdministratorsChangeSermons)
{
    addUser(QStringLiteral("clerk@grace.org"), false);
    EXPECT_TRUE(LocalRepositoryInternals::isAdmin(*repo));
    EXPECT_NO_THROW(LocalRepositoryInternals::mustManageSermons(*repo));
    // The first name has an account without the administrator flag, the second has no account at
    // all. Both must get the same refusal, so a user unknown to the file gains no rights.
    for (const char* name : {"clerk@grace.org", "nobody@grace.org"}) {
        SCOPED_TRACE(name);
        const auto r = repository(QString::fromLatin1(name));
        EXPECT_FALSE(LocalRepositoryInternals::isAdmin(*r));
        const auto [message, status] = refusal([&] { LocalRepositoryInternals::mustManageSermons(*r); });
        EXPECT_EQ(message, "Only administrators can add or change sermons and devotionals.");
        EXPECT_EQ(status, 403);
    }
}

}  // namespace
