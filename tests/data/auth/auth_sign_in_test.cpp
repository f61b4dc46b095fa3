/*
 * Signs users in and out through the controller and compares what each attempt leaves in the
 * session keys, the settings, the church file and the saved connection. Several tests take a
 * snapshot with stored(), run one step and compare it with a second snapshot, so a failed sign-in
 * can be shown to have changed nothing. The tables cover which side decides, the server or the
 * church file, and counted login requests show which one was asked. Later tests let the controller
 * or its settings go while a sign-in waits, and check expiries and rights.
 */
#include "auth_fixture.h"

#include "data/repositories/local/local_church_repository.h"

#include "support/damaged_church_file.h"
#include "support/local_zone.h"

namespace {

// What a sign-in left behind in the stores for one user and church key.
struct Stored {
    QStringList sessionKeys;
    std::optional<QString> lastUserName;
    std::optional<QString> localChurch;
    QStringList users;                   // of the church file, when it exists
    std::optional<QString> profileOwner;  // "userName" of the kept profile
    std::optional<QString> churchName;
    std::optional<QString> connectionUser;

    // Compares field by field, so one EXPECT_EQ of two snapshots notices a change in any of the
    // stores.
    bool operator==(const Stored&) const = default;

    // A friend: found for this type alone, it overloads no other file's PrintTo.
    friend void PrintTo(const Stored& s, std::ostream* os)
    {
        *os << "{session " << s.sessionKeys.join(',').toStdString() << "; last " << s.lastUserName.value_or("-").toStdString() << "; church "
            << s.localChurch.value_or("-").toStdString() << "; users " << s.users.join(',').toStdString() << "; profile "
            << s.profileOwner.value_or("-").toStdString() << "; name " << s.churchName.value_or("-").toStdString() << "; connection "
            << s.connectionUser.value_or("-").toStdString() << "}";
    }
};

// In sorted order, because sessionKeys() returns them sorted and the lists are compared element by
// element. A local session has no token or expiry key.
const QStringList kLocalSessionKeys = {QStringLiteral("tavrilon_mode"), QStringLiteral("tavrilon_tenant"), QStringLiteral("tavrilon_user")};

}  // namespace

class SignInTest : public AuthTest {
protected:
    // Collects the traces for one user and one church key. A field stays unset, or a list empty,
    // where nothing is stored, so a default Stored{} stands for a sign-in that left no trace at
    // all.
    Stored stored(const QString& user, const QString& key)
    {
        Stored s;
        s.sessionKeys = sessionKeys();
        s.lastUserName = settingsStore->text(SettingsKeys::lastUserName);
        s.localChurch = settingsStore->text(SettingsKeys::localChurch(user));
        // The file is opened only when it is already there, so that taking a snapshot does not
        // itself bring a church file into being.
        if (!key.isEmpty() && fileExists(key)) {
            const auto database = open(key);
            s.users = users(key);
            // An unset owner means that no profile is kept; a kept profile without a userName
            // gives an empty string instead, so the two can be told apart.
            if (const auto profile = runTask(database->meta(LocalChurchRepository::profileKey(user))))
                s.profileOwner = QString::fromStdString(json::parse(profile->toUtf8()).value("userName", std::string()));
            s.churchName = runTask(database->meta(QStringLiteral("church_name")));
        }
        // Outside the file check on purpose: the connection lives in the secure store, and one
        // left behind without a church file has to show up too.
        if (const auto connection = savedConnection(key))
            s.connectionUser = connection->userName;
        return s;
    }

    // Gives the signed-in state, or records a failure and hands out an empty one so that the
    // caller can go on. The reference belongs to the controller's current state: fetch it again
    // after another sign-in, a sign-out or start().
    const SignedIn& signedIn()
    {
        // Static, because the function returns a reference that has to outlive the call. ASSERT_NE
        // cannot be used here, as it needs a function returning void.
        static const SignedIn none;
        const auto* in = std::get_if<SignedIn>(&state());
        EXPECT_NE(in, nullptr) << "not signed in";
        return in ? *in : none;
    }
};

TEST_F(SignInTest, ChurchUsersGetALocalChurchKeyedByChurchIdOrEmailDomain)
{
    struct Case {
        QString user;
        QString password;
        QString key;
        QString displayName;
        QString churchName;
    };
    const Case cases[] = {
        {kClerk, kClerkPassword, QStringLiteral("church-12"), QStringLiteral("Jane Clerk"), QStringLiteral("Grace Chapel")},
        {QStringLiteral("  ") + kUsher + QStringLiteral(" "), kUsherPassword, QStringLiteral("hope.test"), QStringLiteral("Sam Usher"),
         QStringLiteral("Hope Fellowship")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // In the second round this restores the clerk's session, so the usher signs in over a
        // session that is still there and must replace it.
        start();
        const QString user = c.user.trimmed();
        runTask(auth().signIn(c.user, c.password));

        const SignedIn& in = signedIn();
        // The token is empty although the server has just issued one: it goes into the saved
        // connection, and the session names only the user and the church.
        EXPECT_EQ(in.session, (Session{.token = QString(), .userName = user, .mode = SessionMode::local, .tenant = c.key}));
        ASSERT_TRUE(in.localDatabase);
        EXPECT_EQ(in.localDatabase->tenant(), c.key);
        EXPECT_EQ(in.me.displayName, c.displayName);
        EXPECT_EQ(stored(user, c.key), (Stored{.sessionKeys = kLocalSessionKeys,
                                               .lastUserName = user,
                                               .localChurch = c.key,
                                               .users = {user + QStringLiteral(" / ") + c.displayName},
                                               .profileOwner = user,
                                               .churchName = c.churchName,
                                               .connectionUser = user}));
        const auto connection = savedConnection(c.key);
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->serverUrl, server.baseUrl());
        // Measured against the fixed clock, which the server's tokens use too; the machine's real
        // date plays no part.
        EXPECT_TRUE(connection->isValid(*clock));
        // Trimmed, but with its capitals kept: only the church key is put in lower case.
        EXPECT_EQ(secure->values.value(QStringLiteral("tavrilon_user")), user);
    }
}

TEST_F(SignInTest, AnOperatorGetsAServerSessionAndNothingLocal)
{
    start();
    runTask(auth().signIn(kOperator, kOperatorPassword));

    const SignedIn& in = signedIn();
    EXPECT_EQ(in.session.mode, SessionMode::server);
    EXPECT_FALSE(in.session.token.isEmpty());
    ASSERT_TRUE(in.session.expiresAt);
    EXPECT_FALSE(in.session.isExpired(*clock));
    EXPECT_FALSE(in.localDatabase);
    EXPECT_TRUE(in.me.isPlatformAdmin);
    // Fields not named here are expected to be unset, so this also rules out a remembered church,
    // a kept profile and a saved connection. The three keys differ from a local session's: token
    // and expiry are stored, mode and tenant are not.
    EXPECT_EQ(stored(kOperator, QStringLiteral("solvendara.test")),
              (Stored{.sessionKeys = {QStringLiteral("tavrilon_expires_at"), QStringLiteral("tavrilon_token"), QStringLiteral("tavrilon_user")},
                      .lastUserName = kOperator}));
    EXPECT_FALSE(fileExists(QStringLiteral("solvendara.test")));
    // Reads the session back through the storage, so the expiry has to survive being written as
    // text and parsed again.
    EXPECT_EQ(runTask(storage->read()), in.session);
}

TEST_F(SignInTest, ARefusedPasswordNeverTriesTheLocalFile)
{
    start();
    // Leaves a church file with a mirrored account, so that there is a local file the controller
    // could have turned to.
    signInAndOut(kClerk, kClerkPassword);
    const Stored before = stored(kClerk, QStringLiteral("church-12"));

    const ApiException e = failureOf(auth().signIn(kClerk, QStringLiteral("wrong")));
    EXPECT_EQ(e.message(), AuthText::incorrect);
    EXPECT_EQ(e.statusCode(), 401);
    // The 401 here means a wrong password, not a server session that has ended, so the
    // unauthorized mark must stay off.
    EXPECT_FALSE(e.unauthorized());
    // An unset value means signed out without a message. Any state other than signed out would
    // give the placeholder text and fail here.
    EXPECT_EQ(signedOutMessage(), std::nullopt);
    EXPECT_EQ(stored(kClerk, QStringLiteral("church-12")), before);
}

TEST_F(SignInTest, AnUnreachableServerLeavesItToTheLocalFile)
{
    const QString unreachable = ErrorText::unreachable;
    const QString serverError = ErrorText::serverProblem(503);
    struct Case {
        const char* name;
        bool closedPort;   // else the login answers 503
        bool localFile;    // a first sign-in happened on this machine
        QString password;
        std::optional<QString> failure;
        std::optional<int> status;
        bool offline;
    };
    // A wrong password ends in the church file's own 401 even when the server had answered 503.
    // Without a file the server's failure stays visible: 503 keeps its status and is not offline,
    // while the closed port has no status and is offline, and both messages get needsInternet
    // appended.
    const Case cases[] = {
        {"503, local file", false, true, kClerkPassword, std::nullopt, std::nullopt, false},
        {"503, local file, wrong password", false, true, QStringLiteral("wrong"), AuthText::incorrect, 401, false},
        {"503, no local file", false, false, kClerkPassword, serverError + AuthText::needsInternet, 503, false},
        {"closed port, local file", true, true, kClerkPassword, std::nullopt, std::nullopt, false},
        {"closed port, local file, wrong password", true, true, QStringLiteral("wrong"), AuthText::incorrect, 401, false},
        {"closed port, no local file", true, false, kClerkPassword, unreachable + AuthText::needsInternet, std::nullopt, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        // Each round gets its own data folder, settings file and empty secure store, since a
        // church file from an earlier round would turn a "no local file" case into its opposite.
        secure->values.clear();
        databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data-%1").arg(run)), PresetChurches{});
        settingsStore = std::make_shared<QSettingsStore>(path(QStringLiteral("settings-%1.ini").arg(run)));
        // The 503 of an earlier round would otherwise hit the sign-in that prepares this one.
        server.clearFaults();
        // The controller is given the registry and the settings at construction, so it has to be
        // built after they are replaced.
        start();
        if (c.localFile)
            signInAndOut(kClerk, kClerkPassword);
        // Taken after the sign-out, so it holds the file, the profile and the remembered church
        // but no session keys and no connection.
        const Stored before = stored(kClerk, QStringLiteral("church-12"));
        if (c.closedPort)
            start(closedAddress());
        else
            server.fault("POST", QStringLiteral("/api/v1/auth/login"), TestFault{.status = 503});

        if (!c.failure) {
            runTask(auth().signIn(kClerk, c.password));
            const SignedIn& in = signedIn();
            EXPECT_EQ(in.session.mode, SessionMode::local);
            EXPECT_EQ(in.session.tenant, QStringLiteral("church-12"));
            EXPECT_EQ(in.me.displayName, QStringLiteral("Jane Clerk"));
            // The fallback may add the session keys and nothing else to what was there before.
            Stored after = before;
            after.sessionKeys = kLocalSessionKeys;
            EXPECT_EQ(stored(kClerk, QStringLiteral("church-12")), after);  // the saved connection stays forgotten
            continue;
        }
        const ApiException e = failureOf(auth().signIn(kClerk, c.password));
        EXPECT_EQ(e.message(), *c.failure);
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.offline(), c.offline);
        EXPECT_FALSE(e.unauthorized());
        EXPECT_EQ(e.code(), std::nullopt);
        EXPECT_EQ(signedOutMessage(), std::nullopt);
        EXPECT_EQ(stored(kClerk, QStringLiteral("church-12")), before);
        EXPECT_EQ(c.localFile, fileExists(QStringLiteral("church-12")));  // never created by the fallback
    }
}

TEST_F(SignInTest, AnswersTheSignInCannotUse)
{
    // Replaces the login route for the rest of the test, first with an answer that lacks the token
    // and then with one whose token is a number. Both are answers with a success status, so the
    // content alone must lead to the failure.
    start();
    // An answer without a token.
    server.route("POST", QStringLiteral("/api/v1/auth/login"), [](const TestRequest&) { return TestResponse::ok(Json{{"me", clerkProfile()}}); });
    ApiException e = failureOf(auth().signIn(kClerk, kClerkPassword));
    EXPECT_EQ(e.message(), AuthText::unexpectedAnswer);
    EXPECT_EQ(e.statusCode(), std::nullopt);
    server.route("POST", QStringLiteral("/api/v1/auth/login"), [](const TestRequest&) { return TestResponse::ok(Json{{"token", 12345}}); });
    EXPECT_EQ(failureOf(auth().signIn(kClerk, kClerkPassword)).message(), AuthText::unexpectedAnswer);
    // Not even the last user name is remembered, so the answer is checked before anything is
    // written.
    EXPECT_EQ(stored(kClerk, QStringLiteral("church-12")), Stored{});
    EXPECT_EQ(signedOutMessage(), std::nullopt);
}

TEST_F(SignInTest, AnUnverifiedAddressKeepsItsCodeAndDetails)
{
    // The clerk is the first account SetUp adds. A pending code makes the server answer 403
    // although the password is right.
    server.church().accounts.first().pendingCode = QStringLiteral("271828");
    start();
    const ApiException e = failureOf(auth().signIn(kClerk, kClerkPassword));
    EXPECT_EQ(e.code(), QStringLiteral("email_unverified"));
    EXPECT_EQ(e.statusCode(), 403);
    ASSERT_TRUE(e.details());
    EXPECT_EQ(e.details()->value("email", std::string()), kClerk.toStdString());
    EXPECT_EQ(e.details()->value("devCode", std::string()), "271828");
    EXPECT_EQ(e.message(), QStringLiteral("Confirm your e-mail address first."));
    EXPECT_EQ(stored(kClerk, QStringLiteral("church-12")), Stored{});

    // With a mail server the code no longer travels in the answer. The details themselves must
    // still be there, because the next line reads them without asking.
    server.church().mailServer = true;
    EXPECT_FALSE(failureOf(auth().signIn(kClerk, kClerkPassword)).details()->contains("devCode"));
}

TEST_F(SignInTest, ASecureStoreFailingOnWriteLeavesTheStateAsItWas)
{
    const QString keychain = QStringLiteral("The system keychain could not be used: No keychain service available");
    struct Case {
        const char* name;
        bool fileBefore;  // the clerk signed in on this machine before
        bool unusable;    // else only the session's first key is refused
        QString failure;
    };
    // With an unusable store no write succeeds. With only the session refused, the connection has
    // been saved by then, so the sign-in has to take back work that had succeeded: the connection,
    // and on a first sign-in the church file and the remembered key as well.
    const Case cases[] = {
        {"no keychain at all, first sign-in", false, true, keychain},
        {"the session refused, first sign-in", false, false, QStringLiteral("The keychain is locked.")},
        {"the session refused, a file from before", true, false, QStringLiteral("The keychain is locked.")},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        // The refusals set in the round before are lifted first, or start() and the preparing
        // sign-in would fail on them.
        secure->values.clear();
        secure->failWrites.clear();
        secure->unusable.reset();
        databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data-%1").arg(run)), PresetChurches{});
        settingsStore = std::make_shared<QSettingsStore>(path(QStringLiteral("settings-%1.ini").arg(run)));
        start();
        if (c.fileBefore)
            signInAndOut(kClerk, kClerkPassword);
        // Both snapshots are taken before the store is made to fail; the folder listing also
        // catches files that SQLite keeps beside a database.
        const Stored before = stored(kClerk, QStringLiteral("church-12"));
        const auto folderBefore = damaged_files::folderContents(databases->directory());
        if (c.unusable)
            secure->unusable = keychain;
        else
            secure->failWrites.insert(QStringLiteral("tavrilon_mode"));

        const ApiException e = failureOf(auth().signIn(kClerk, kClerkPassword));
        EXPECT_EQ(e.message(), c.failure);
        EXPECT_EQ(signedOutMessage(), std::nullopt);
        // Nothing new stays behind: no church file, remembered key or saved connection the
        // sign-in made; a file from before keeps its account.
        secure->unusable.reset();
        EXPECT_EQ(stored(kClerk, QStringLiteral("church-12")), before);
        EXPECT_EQ(fileExists(QStringLiteral("church-12")), c.fileBefore);
        if (!c.fileBefore) {  // a file from before stays open, and its search index with it
            // Compares file names only, not contents: a first sign-in that failed must leave no
            // church file and no companion of one.
            EXPECT_EQ(damaged_files::folderContents(databases->directory()).keys(), folderBefore.keys());
        }
        EXPECT_EQ(settingsStore->text(SettingsKeys::lastUserName), before.lastUserName);
        if (c.fileBefore) {
            // The session can be written again, so this shows that the failed attempt left the
            // account in the church file usable with its password.
            secure->failWrites.clear();
            runTask(auth().signInLocal(kClerk, kClerkPassword));
            EXPECT_EQ(signedIn().session.tenant, QStringLiteral("church-12"));
            runTask(auth().signOut());
        }
    }

    // The controller of the last round is used on, signed out and with a last user name on record.
    // Had the operator's name been saved before the refused session, it would show up as a change
    // here.
    const std::optional<QString> lastUser = settingsStore->text(SettingsKeys::lastUserName);
    // An operator's session has no mode key, so the refusal is put on its token key instead.
    secure->failWrites = {QStringLiteral("tavrilon_token")};
    EXPECT_EQ(failureOf(auth().signIn(kOperator, kOperatorPassword)).message(), QStringLiteral("The keychain is locked."));
    EXPECT_EQ(signedOutMessage(), std::nullopt);
    EXPECT_EQ(settingsStore->text(SettingsKeys::lastUserName), lastUser);
}

TEST_F(SignInTest, SigningOutLocallyForgetsTheConnectionAndTheMirroredPasswordStillWorks)
{
    start();
    runTask(auth().signIn(kClerk, kClerkPassword));
    ASSERT_TRUE(savedConnection(QStringLiteral("church-12")));
    runTask(auth().signOut(QStringLiteral("See you soon.")));
    EXPECT_EQ(signedOutMessage(), QStringLiteral("See you soon."));
    EXPECT_FALSE(savedConnection(QStringLiteral("church-12")));
    EXPECT_EQ(sessionKeys(), QStringList());
    EXPECT_EQ(settingsStore->text(SettingsKeys::localChurch(kClerk)), QStringLiteral("church-12"));

    // With the server closed, the sign-in that follows can rest on the church file alone.
    server.close();
    runTask(auth().signInLocal(QStringLiteral(" CLERK@grace.test "), kClerkPassword));
    const SignedIn& in = signedIn();
    EXPECT_EQ(in.session.userName, kClerk);  // as the file writes it
    EXPECT_EQ(in.session.tenant, QStringLiteral("church-12"));
    // Tried while the clerk is signed in: a sign-in on top of another one still has its password
    // checked.
    EXPECT_EQ(failureOf(auth().signInLocal(kClerk, QStringLiteral("wrong"))).message(), AuthText::incorrect);
}

TEST_F(SignInTest, OfflineSignInRefusals)
{
    start();
    signInAndOut(kClerk, kClerkPassword);
    // A Google sign-in gives no password: that account cannot sign in offline.
    const ServerLogin google = runTask(authenticateWithServer(server.baseUrl(), kUsher, kUsherPassword));
    // Built by hand from a real login's answer. It has no password field to fill, so the church
    // file gets the usher's account without a password to check later.
    ServerSignIn answer{.expiresAt = google.expiresAt, .me = google.me, .token = google.token, .userName = kUsher};
    runTask(auth().completeServerSignIn(answer));
    EXPECT_EQ(signedIn().session.tenant, QStringLiteral("hope.test"));
    runTask(auth().signOut());

    // Changes the church file directly, after the sign-out; the server's account stays as it is,
    // and an offline sign-in sees only the file.
    setActive(QStringLiteral("church-12"), kClerk, 0);
    struct Case {
        const char* name;
        QString user;
        QString password;
        QString failure;
    };
    // Only the right password is told that the account is deactivated. A wrong one, an unknown
    // user and an unknown church get the same general message, so the answer does not reveal which
    // accounts exist.
    const Case cases[] = {
        {"without a password", kUsher, kUsherPassword, AuthText::incorrect},
        {"deactivated", kClerk, kClerkPassword, AuthText::deactivated},
        {"deactivated, wrong password", kClerk, QStringLiteral("wrong"), AuthText::incorrect},
        {"no church on this machine", QStringLiteral("nobody@elsewhere.test"), QStringLiteral("x"), AuthText::incorrect},
        {"no domain", QStringLiteral("nobody"), QStringLiteral("x"), AuthText::incorrect},
        {"unknown user of a known church", QStringLiteral("stranger@grace.test"), QStringLiteral("x"), AuthText::incorrect},
    };
    // Points the stranger at the clerk's church file, so that this case fails on the missing user
    // and not already on the missing church.
    runTask(settingsStore->setText(SettingsKeys::localChurch(QStringLiteral("stranger@grace.test")), QStringLiteral("church-12")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiException e = failureOf(auth().signInLocal(c.user, c.password));
        EXPECT_EQ(e.message(), c.failure);
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_FALSE(e.unauthorized());
        EXPECT_TRUE(std::holds_alternative<SignedOut>(state()));
    }
    // Looking for a church by the domain of an address must not create its file.
    EXPECT_FALSE(fileExists(QStringLiteral("elsewhere.test")));
}

// The preset administrator's name is "Admin@" and the key; the church file is made, with
// that account, at the first sign-in that may use it.
TEST_F(SignInTest, APresetChurchIsMadeOnFirstUseWithItsAdministrator)
{
    const QString admin = QStringLiteral("Admin@grace.test");
    struct Case {
        const char* name;
        bool closedPort;                 // else the login answers `status`
        int status;
        QString password;
        std::optional<QString> failure;  // none: signed in
    };
    // In the last two cases status 0 means that no fault is set: the server is up and would
    // answer, yet loginRequests() must still be 0.
    const Case cases[] = {
        {"no server", true, 0, QStringLiteral("First#1"), std::nullopt},
        {"a server error", false, 503, QStringLiteral("First#1"), std::nullopt},
        {"no server, wrong password", true, 0, QStringLiteral("wrong"), AuthText::incorrect},
        // The server knows nothing of that account: it is not asked.
        {"a server that would refuse the name", false, 0, QStringLiteral("First#1"), std::nullopt},
        {"a server that would refuse the name, wrong password", false, 0, QStringLiteral("wrong"), AuthText::incorrect},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        // A session left by a successful round would be restored by start() against a registry
        // whose folder is new.
        secure->values.clear();
        databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("preset-%1").arg(run)),
                                                            PresetChurches::fromText(QStringLiteral("grace.test"), QStringLiteral("First#1")));
        server.clearFaults();
        if (c.closedPort)
            start(closedAddress());
        else
            start();
        if (c.status != 0)
            server.fault("POST", QStringLiteral("/api/v1/auth/login"), TestFault{.status = c.status});
        server.clearRequests();
        if (!c.failure) {
            runTask(auth().signIn(admin.toLower(), c.password));
            EXPECT_EQ(signedIn().session.tenant, QStringLiteral("grace.test"));
            EXPECT_EQ(signedIn().session.userName, admin);
            EXPECT_TRUE(signedIn().me.isAdministrator);
            // Covers the 503 round as well: the fault is in place but is never met, since the
            // login is not asked.
            EXPECT_EQ(loginRequests(), 0);
            continue;
        }
        EXPECT_EQ(failureOf(auth().signIn(admin, c.password)).message(), *c.failure);
        EXPECT_FALSE(fileExists(QStringLiteral("grace.test"))) << "a failed sign-in leaves no file it made";
        EXPECT_EQ(damaged_files::folderContents(databases->directory()).keys(), QStringList()) << "nor anything beside it";
        EXPECT_EQ(sessionKeys(), QStringList());
        EXPECT_EQ(loginRequests(), 0);
    }
    // The offline sign-in makes the file as well.
    runTask(auth().signInLocal(admin, QStringLiteral("First#1")));
    // The last round failed and left its folder empty, so this sign-in also began without a church
    // file.
    EXPECT_EQ(signedIn().session.userName, admin);
}

// An account added in a church file of a numbered church ("usher@church-1") exists only
// there: it signs in against the file even while the server is reachable and refuses it.
TEST_F(SignInTest, ANameAtAChurchNumberSignsInAgainstTheChurchFileAlone)
{
    // churchId 1 gives the church file the key church-1, which is also the part after the @ in the
    // name added below. The pastor is an administrator and has an account on the server.
    server.church().addAccount(QStringLiteral("pastor@grace.test"), kClerkPassword,
                               Json{{"churchId", 1}, {"userName", "pastor@grace.test"}, {"isAdministrator", true}, {"church", Json{{"name", "Grace"}}}});
    start();
    runTask(auth().signIn(QStringLiteral("pastor@grace.test"), kClerkPassword));
    // An own hold on the database, taken while signed in and used by the repository below.
    const auto file = signedIn().localDatabase;
    ASSERT_TRUE(file);
    ASSERT_EQ(file->tenant(), QStringLiteral("church-1"));
    LocalChurchRepository repository(file, QStringLiteral("pastor@grace.test"));
    // No id is passed, so a new user is added. The account goes into the church file only; the
    // server's list of accounts does not change.
    runTask(repository.saveUser(std::nullopt, UserSave{.userName = QStringLiteral("usher@church-1"), .password = QStringLiteral("Usher#12"),
                                                       .roles = {QStringLiteral("Users")}, .isActive = true}));
    runTask(auth().signOut());
    server.clearRequests();

    struct Case {
        const char* name;
        QString user;
        QString password;
        std::optional<QString> failure;
        int serverAsked;
    };
    const Case cases[] = {
        {"as added", QStringLiteral("usher@church-1"), QStringLiteral("Usher#12"), std::nullopt, 0},
        {"other case and blanks", QStringLiteral(" USHER@Church-1 "), QStringLiteral("Usher#12"), std::nullopt, 0},
        {"wrong password", QStringLiteral("usher@church-1"), QStringLiteral("wrong"), AuthText::incorrect, 0},
        {"a church number without a file here", QStringLiteral("usher@church-99"), QStringLiteral("Usher#12"), AuthText::incorrect, 0},
        // An e-mail address keeps the server first: its refusal is the answer.
        {"an e-mail address", QStringLiteral("usher@grace.test"), QStringLiteral("Usher#12"), AuthText::incorrect, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, because the count at the end of the loop covers this sign-in
        // alone.
        server.clearRequests();
        if (!c.failure) {
            runTask(auth().signIn(c.user, c.password));
            // The expected session has no token, and its user name is written as in the file even
            // when it was typed as " USHER@Church-1 ".
            EXPECT_EQ(signedIn().session, (Session{.userName = QStringLiteral("usher@church-1"), .mode = SessionMode::local, .tenant = QStringLiteral("church-1")}));
            EXPECT_FALSE(signedIn().me.isAdministrator);
            runTask(auth().signOut());
        } else {
            const ApiException e = failureOf(auth().signIn(c.user, c.password));
            EXPECT_EQ(e.message(), *c.failure);
            EXPECT_EQ(e.statusCode(), 401);
        }
        EXPECT_EQ(loginRequests(), c.serverAsked);
    }
    // The refused sign-in at church number 99 must not have made a file for it.
    EXPECT_FALSE(fileExists(QStringLiteral("church-99")));
}

// A preset church's administrator, and an account made in the file of a church keyed by its
// e-mail domain, exist only in that file: they sign in against it while the server answers
// and would refuse them. An account the server signed in and mirrored keeps the server first.
TEST_F(SignInTest, AccountsOfAChurchFileAtAnEmailDomainSignInAgainstTheFile)
{
    const QString admin = QStringLiteral("Admin@stmark.local");
    // Has to come before start(), which hands the registry to the controller.
    databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("stmark")),
                                                        PresetChurches::fromText(QStringLiteral("stmark.local"), QStringLiteral("First#1")));
    start();
    server.clearRequests();
    runTask(auth().signIn(admin, QStringLiteral("First#1")));
    EXPECT_EQ(signedIn().session.tenant, QStringLiteral("stmark.local"));
    EXPECT_EQ(loginRequests(), 0) << "the file is made without asking the server";
    // The repository works as the preset administrator on the file that the sign-in has just made.
    LocalChurchRepository repository(signedIn().localDatabase, admin);
    runTask(repository.saveUser(std::nullopt, UserSave{.userName = QStringLiteral("jane@stmark.local"), .password = QStringLiteral("Jane#123"),
                                                       .roles = {QStringLiteral("Users")}, .isActive = true}));
    runTask(auth().signOut());
    // The usher's server sign-in mirrors the account into the file of hope.test.
    signInAndOut(kUsher, kUsherPassword);
    ASSERT_TRUE(fileExists(QStringLiteral("hope.test")));

    struct Case {
        const char* name;
        QString user;
        QString password;
        std::optional<QString> failure;  // none: signed in
        int serverAsked;
    };
    // The name and where its account came from decide the order. A preset or hand-made account is
    // found in the file and checked there with 0 requests; a mirrored one, like an unknown one,
    // costs exactly 1 request even though a church file exists for its domain.
    const Case cases[] = {
        {"the preset administrator, file made", admin, QStringLiteral("First#1"), std::nullopt, 0},
        {"in other case, with blanks", QStringLiteral(" admin@STMARK.local "), QStringLiteral("First#1"), std::nullopt, 0},
        {"the preset administrator, wrong password", admin, QStringLiteral("wrong"), AuthText::incorrect, 0},
        {"an account made in the file", QStringLiteral("jane@stmark.local"), QStringLiteral("Jane#123"), std::nullopt, 0},
        {"an account made in the file, wrong password", QStringLiteral("jane@stmark.local"), QStringLiteral("wrong"), AuthText::incorrect, 0},
        // The file could only refuse a name it does not hold; the server decides, and its 401 is final.
        {"no such account in the file", QStringLiteral("nobody@stmark.local"), QStringLiteral("First#1"), AuthText::incorrect, 1},
        {"a mirrored account", kUsher, kUsherPassword, std::nullopt, 1},
        {"a mirrored account, wrong password", kUsher, QStringLiteral("First#1"), AuthText::incorrect, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        if (!c.failure) {
            runTask(auth().signIn(c.user, c.password));
            // Compared in lower case and without blanks, because the session has the name as the
            // file writes it and not as it was typed.
            EXPECT_EQ(signedIn().session.userName.toLower(), c.user.trimmed().toLower());
            // Only a server sign-in saves a connection for sync.
            EXPECT_EQ(savedConnection(signedIn().session.tenant.value_or(QString())).has_value(), c.serverAsked == 1);
            // Signs out so that the next case does not begin with this user, and so that a
            // connection saved in this round is forgotten.
            runTask(auth().signOut());
        } else {
            const ApiException e = failureOf(auth().signIn(c.user, c.password));
            EXPECT_EQ(e.message(), *c.failure);
            EXPECT_EQ(e.statusCode(), 401);
        }
        EXPECT_EQ(loginRequests(), c.serverAsked);
    }
    EXPECT_FALSE(fileExists(QStringLiteral("nobody.stmark.local")));
}

TEST_F(SignInTest, TheDemoSignInStoresTheDemoSessionOnly)
{
    start();
    runTask(auth().signInDemo());
    const SignedIn& in = signedIn();
    EXPECT_EQ(in.session, Session::demo());
    EXPECT_FALSE(in.localDatabase);
    EXPECT_TRUE(isDemo(state()));
    // The demo session is a single key, without a mode, user or token beside it.
    EXPECT_EQ(sessionKeys(), QStringList{QStringLiteral("tavrilon_demo")});
    EXPECT_EQ(settingsStore->text(SettingsKeys::lastUserName), std::nullopt);
}

TEST_F(SignInTest, UnauthorizedAnswersEndOnlyAServerSignIn)
{
    // Slow deletions, so the sign-outs overlap.
    storage = std::make_shared<SessionStorage>(std::make_shared<SlowSecureStore>(secure, std::chrono::milliseconds(0), std::chrono::milliseconds(20)));
    // Built after the storage was replaced, because the controller is given the storage at
    // construction.
    start();
    int changes = 0;
    QObject::connect(&auth(), &AuthController::stateChanged, [&] { ++changes; });

    // Signed out, demo and local: nothing happens.
    const auto idle = [&](const char* name) {
        // Calls handleUnauthorized, gives a late sign-out 50 ms to show itself, and then compares
        // the number of state changes and the kind of state.
        SCOPED_TRACE(name);
        const int before = changes;
        const AuthState was = state();
        auth().handleUnauthorized();
        QTest::qWait(50);
        EXPECT_EQ(changes, before);
        EXPECT_EQ(was.index(), state().index());
    };
    idle("signed out");
    runTask(auth().signInDemo());
    idle("demo");
    // Goes from demo to local without a sign-out between them, and below from local to the
    // operator in the same way.
    runTask(auth().signIn(kClerk, kClerkPassword));
    idle("local");
    // A 401 in local mode leaves the connection for sync in place as well.
    EXPECT_TRUE(savedConnection(QStringLiteral("church-12")));

    runTask(auth().signIn(kOperator, kOperatorPassword));
    const int before = changes;
    // Stands for several requests that are answered 401 at about the same time. Each deletion
    // takes 20 ms, so the second and third calls arrive while the first sign-out is still running.
    auth().handleUnauthorized();
    auth().handleUnauthorized();
    auth().handleUnauthorized();
    EXPECT_TRUE(std::holds_alternative<SignedIn>(state()));  // returned at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<SignedOut>(state()); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(signedOutMessage(), ErrorText::sessionExpired);
    // One change for three calls: the overlapping sign-outs must not announce the signed-out state
    // again.
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(sessionKeys(), QStringList());
    auth().handleUnauthorized();
    QTest::qWait(20);
    EXPECT_EQ(changes, before + 1);
}

// Awaits a sign-in of a controller that may go meanwhile; true once it has ended.
QCoro::Task<void> signInLeftRunning(AuthController* controller, QString user, QString password, std::shared_ptr<bool> ended)
{
    // The pointer is used only here, before the wait; afterwards this coroutine touches nothing
    // but its own shared flag. The strings are taken by value, so they live in the coroutine and
    // not in the caller.
    QCoro::Task<void> signingIn = controller->signIn(std::move(user), std::move(password));
    try {
        // A failure is swallowed, since the flag has to be set however the sign-in ends and nobody
        // awaits this task to receive the exception.
        co_await std::move(signingIn);
    } catch (...) {
    }
    *ended = true;
}

TEST_F(SignInTest, AControllerGoneWhileASignInWaitsIsNotTouched)
{
    // Under AddressSanitizer a controller used after its wait is a heap-use-after-free.
    const struct {
        // The two ways differ in what would follow the answer: for the operator a session is
        // written, for the clerk a church file would be opened first.
        const char* what;
        QString user, password;
    } cases[] = {
        {"an operator's server session", kOperator, kOperatorPassword},
        {"a church user's file", kClerk, kClerkPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        secure->values.clear();
        start();
        // The delay holds for one login only, which leaves the server quick again for the next
        // round.
        server.fault("POST", QStringLiteral("/api/v1/auth/login"), TestFault{.delay = std::chrono::milliseconds(150), .times = 1});
        const auto ended = std::make_shared<bool>(false);
        // The returned task is dropped on purpose; the coroutine runs on with the event loop and
        // reports through the flag.
        signInLeftRunning(&auth(), c.user, c.password, ended);
        // Once the request has reached the server, the sign-in is known to be waiting for the
        // answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loginRequests() > 0; }, 5000));
        controller.reset();  // the window closes while the server answers
        ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, 5000));
        EXPECT_EQ(sessionKeys(), QStringList()) << "nothing is stored for a controller that is gone";
        // Otherwise the next round would find this round's login in the list and destroy its
        // controller before its own request was sent.
        server.clearRequests();
    }
}

TEST_F(SignInTest, ASettingsControllerGoneWithItsControllerIsNotTouched)
{
    // The window's scope owns both: when it closes while the church file is being opened, the
    // sign-in's last steps must not reach the settings (a heap-use-after-free under AddressSanitizer).
    storage = std::make_shared<SessionStorage>(
        std::make_shared<SlowSecureStore>(secure, std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(150)));
    // Only the session goes through the slow store. The connection is written straight to the
    // quick one, so it appears first, and the 150 ms before each session write leave time to close
    // the window.
    start();
    const auto ended = std::make_shared<bool>(false);
    signInLeftRunning(&auth(), kClerk, kClerkPassword, ended);
    // The connection is saved just before the file opens for the user and the session is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedConnection(QStringLiteral("church-12")).has_value(); }, 5000));
    // The controller goes first because it was given a bare pointer to the settings; TearDown
    // keeps the same order.
    controller.reset();
    settings.reset();
    // The flag proves that the sign-in ran to its end after both were gone; whether it reached
    // into freed memory is for the sanitizer to tell.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, 5000));
}

TEST_F(SignInTest, ExpiriesKeepTheirInstantOnADeskEastOfUtc)
{
    const LocalZone nairobi("Africa/Nairobi");  // UTC+3: a two-hour token read as wall time would have ended
    // Shorter than the zone's offset on purpose: an expiry 2 hours ahead in UTC, read as local
    // time, would land 3 hours earlier and so 1 hour in the past.
    server.church().tokenLifetime = std::chrono::hours(2);
    start();

    const ServerLogin login = runTask(authenticateWithServer(server.baseUrl(), kOperator, kOperatorPassword));
    ASSERT_TRUE(login.expiresAt);
    // Compares instants as seconds since the epoch, which do not depend on the zone: 2 hours are
    // 7200 seconds.
    EXPECT_EQ(login.expiresAt->toSecsSinceEpoch(), clock->nowUtc().toSecsSinceEpoch() + 7200);

    runTask(auth().signIn(kOperator, kOperatorPassword));
    // A new controller has to read the expiry back from the secure store, which tests the stored
    // text and not just the value in memory.
    start();  // the operator's session restores, not expired
    EXPECT_EQ(signedIn().session.mode, SessionMode::server);

    // The connection has an expiry of its own, stored apart from the session's, and it has to keep
    // its instant as well.
    runTask(auth().signIn(kClerk, kClerkPassword));
    const auto connection = savedConnection(QStringLiteral("church-12"));
    ASSERT_TRUE(connection && connection->expiresAt);
    EXPECT_TRUE(connection->isValid(*clock));
}

// Needs no fixture: the functions read a state that is passed in, without a controller or a
// server.
TEST(AuthReadOuts, SignedOutHasNoUserAndNoRights)
{
    const Permissions none = permissionsOf(meOf(AuthState{SignedOut{}}));
    const bool flags[] = {none.canViewGiving,       none.canRecordGiving,   none.canViewMembers,    none.canEditMembers,   none.canApprove,
                          none.canManageGroups,     none.canRecordAttendance, none.canManagePledges, none.canManageCampaigns,
                          none.canManageUsers,      none.canViewDocuments,  none.canManageDocuments, none.canManageSermons};
    for (bool flag : flags)
        EXPECT_FALSE(flag);
    // A default Permissions already allows viewing members, so the signed-out state cannot simply
    // return the default; it has to clear that right.
    EXPECT_TRUE(Permissions{}.canViewMembers);
    // While the session is still being restored there is no church file to hand out, and asking
    // for one is no error.
    EXPECT_FALSE(localDatabaseOf(AuthState{AuthRestoring{}}));
    EXPECT_FALSE(isDemo(AuthState{SignedOut{}}));

    Me me;
    me.permissions.canManageUsers = true;
    // Signed in, the rights come from the user's own profile, and a demo session is known by its
    // session although there is no database.
    const AuthState in = SignedIn{Session::demo(), me, nullptr};
    EXPECT_TRUE(permissionsOf(meOf(in)).canManageUsers);
    EXPECT_TRUE(isDemo(in));
}
