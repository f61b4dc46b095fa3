/*
 * Checks the profile screen and the change-password sheet for the kinds of session the app knows:
 * the demo church, a clerk with a local church file, and a server session without one. The sign-in
 * state drives everything: a test signs in through the auth controller, and the view model derives
 * its sections, rows and texts from that state and from the rights in the profile. Navigation,
 * toasts and settings are recorded by the shared account fixture, so effects are read there. Tests
 * either run a task to its end or start the action and wait for its result, since sign-in, theme
 * and password changes are asynchronous.
 */
#include "ui/features/account/account_screen_fixture.h"

#include "ui/features/profile/change_password_view_model.h"
#include "data/sync/core_connection_controller.h"
#include "ui/features/profile/profile_view_model.h"

#include <QSignalSpy>

namespace {

// Keeps the order of the entries, so comparing the result checks order as well as content. An
// entry without a key adds an empty string and is not skipped.
QStringList keysOf(const QVariantList& entries)
{
    QStringList out;
    for (const QVariant& e : entries)
        out.append(e.toMap().value(QStringLiteral("key")).toString());
    return out;
}

// Returns a marker when no entry has the key, so a missing row can't pass for a row whose subtitle
// is empty, as the tour's is.
QString subtitleOf(const QVariantList& entries, const QString& key)
{
    for (const QVariant& e : entries) {
        if (e.toMap().value(QStringLiteral("key")) == key)
            return e.toMap().value(QStringLiteral("subtitle")).toString();
    }
    return QStringLiteral("<none>");
}

// A server session (an operator's sign-in keeps no church file) with the given rights.
Json serverProfile(Json permissions, std::optional<Json> access = std::nullopt)
{
    // The names are in mixed case so that a test can see them tidied for display, and the church
    // has no email or address, so those rows have to cope with missing fields.
    Json me{{"userName", "op@solvendara.test"},
            {"displayName", "ruth WANJIKU"},
            {"roles", Json::array({"Secretary", "Treasurer"})},
            {"isPlatformAdmin", true},
            {"permissions", std::move(permissions)},
            {"church", Json{{"name", "hope CHAPEL"}, {"telephone", "+254712345678"}, {"baseCurrency", "KES"}}}};
    // Without grants the key is left out altogether, so the permissions alone decide.
    if (access)
        me["access"] = *access;
    return me;
}

}  // namespace

class ProfileTest : public AccountScreenTest {
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        start();
    }

    // Creates the view model and calls start(), both needed before it is read. It may be made
    // before or after a sign-in, because it follows the sign-in state.
    std::unique_ptr<ProfileViewModel> profile()
    {
        auto vm = std::make_unique<ProfileViewModel>(context());
        vm->start();
        return vm;
    }

    // Completes a server sign-in from a ready-made profile, with no password or login request
    // involved. It returns only when the sign-in has finished, so a view model made next sees the
    // user.
    void signInServer(Json me)
    {
        const ServerSignIn request{.me = std::move(me), .token = QStringLiteral("t"), .userName = QStringLiteral("op@solvendara.test")};
        runTask(auth().completeServerSignIn(request));
    }
};

// No one has signed in yet, so each list has to be empty and no section may show with blank
// content.
TEST_F(ProfileTest, EmptyWithoutASignedInUser)
{
    auto vm = profile();
    EXPECT_FALSE(vm->signedIn());
    EXPECT_TRUE(vm->sectionEntries().isEmpty());
    EXPECT_TRUE(vm->churchLinks().isEmpty());
    EXPECT_TRUE(vm->churchRows().isEmpty());
}

TEST_F(ProfileTest, EachModeShowsItsSections)
{
    struct Case {
        const char* name;
        // Stored as a function so that the sign-in happens inside the loop, after the spy is
        // cleared, and not while the table is built.
        std::function<void()> signIn;
        QStringList sections;
        bool demoPill;
        QString dataSubtitle, aboutData, signOutText;
    };
    const QString serverSubtitle = QStringLiteral("Excel import");
    const QString localSubtitle = QStringLiteral("Excel import · export this phone's data · sync & recon");
    const QString needPassword = QStringLiteral("You will need your password to sign in again.");
    // The core section belongs to the local session alone, and the demo has no account section
    // because it has no password to change. The expected lists also fix the order on the screen.
    const Case cases[] = {
        {"demo", [&] { runTask(auth().signInDemo()); }, {"header", "church", "links", "data", "appearance", "about"}, true, serverSubtitle,
         QStringLiteral("Demo data on this device"), QStringLiteral("You will leave the demo church.")},
        {"local", [&] { runTask(auth().signIn(kClerk, kClerkPassword)); },
         {"header", "church", "core", "links", "data", "appearance", "account", "about"}, false, localSubtitle,
         QStringLiteral("On this phone, synced with your church"), needPassword},
        {"server", [&] { signInServer(serverProfile(Json::object())); }, {"header", "church", "links", "data", "appearance", "account", "about"},
         false, serverSubtitle, QStringLiteral("Your church, online"), needPassword},
    };
    // One view model lives through all the cases, which proves that it follows each sign-in and
    // sign-out without being made again.
    auto vm = profile();
    QSignalSpy changes(vm.get(), &ProfileViewModel::profileChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the signals of the previous case's sign-out, which would otherwise satisfy the
        // count below.
        changes.clear();
        c.signIn();
        EXPECT_GE(changes.size(), 1);  // the screen follows the sign-in state
        EXPECT_TRUE(vm->signedIn());
        EXPECT_EQ(keysOf(vm->sectionEntries()), c.sections);
        EXPECT_EQ(vm->pills().contains(QStringLiteral("Demo")), c.demoPill);
        EXPECT_EQ(vm->dataSubtitle(), c.dataSubtitle);
        EXPECT_EQ(vm->aboutData(), c.aboutData);
        EXPECT_EQ(vm->signOutText(), c.signOutText);
        // Each case has to start signed out, and this also checks that the screen goes back to
        // empty.
        runTask(auth().signOut());
        EXPECT_FALSE(vm->signedIn());
    }
}

TEST_F(ProfileTest, HeaderAndChurchRows)
{
    signInServer(serverProfile(Json::object()));
    auto vm = profile();
    // The profile says "ruth WANJIKU"; each word is shown with a capital first letter and the rest
    // in lower case.
    EXPECT_EQ(vm->displayName(), QStringLiteral("Ruth Wanjiku"));
    EXPECT_EQ(vm->userName(), QStringLiteral("op@solvendara.test"));
    EXPECT_EQ(vm->pills(), (QStringList{"Secretary", "Treasurer"}));
    // Each row is flattened to label=value, so one comparison covers order, labels and values.
    QStringList rows;
    for (const QVariant& r : vm->churchRows())
        rows.append(r.toMap().value(QStringLiteral("label")).toString() + QStringLiteral("=") + r.toMap().value(QStringLiteral("value")).toString());
    // Email and address are missing from the profile but keep their rows with an empty value.
    EXPECT_EQ(rows, (QStringList{"Name=Hope Chapel", "Telephone=+254712345678", "Email=", "Address=", "Reporting currency=KES"}));
    QVariantList entrances;
    for (const QVariant& s : vm->sectionEntries())
        entrances.append(s.toMap().value(QStringLiteral("entrance")));
    // One number for each of the seven sections of a server session: header 0, church 1, then
    // links, data, appearance and account together on 2, and about last on 3.
    EXPECT_EQ(entrances, (QVariantList{0, 1, 2, 2, 2, 2, 3}));
}

TEST_F(ProfileTest, ChurchRowsFollowTheRights)
{
    struct Case {
        const char* name;
        Json permissions;
        std::optional<Json> access;
        QStringList links;
        QString sermonsSubtitle;
    };
    const QString plain = QStringLiteral("Notes and YouTube links");
    // Documents and users appear only with their right, while the right to manage sermons changes
    // just the subtitle of a row that is there anyway. In the last case the role allows documents,
    // but the grant with read set to false wins and the row goes.
    const Case cases[] = {
        {"no rights", Json::object(), std::nullopt, {"sermons", "tour", "exports"}, plain},
        {"documents and users", Json{{"canViewDocuments", true}, {"canManageUsers", true}}, std::nullopt,
         {"sermons", "documents", "tour", "exports", "users"}, plain},
        {"sermon managers", Json{{"canManageSermons", true}}, std::nullopt, {"sermons", "tour", "exports"},
         QStringLiteral("Notes, covers and YouTube links · add and edit")},
        {"a grant decides over the role", Json{{"canViewDocuments", true}}, Json{{"documents", Json{{"read", false}}}},
         {"sermons", "tour", "exports"}, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInServer(serverProfile(c.permissions, c.access));
        // Made after the sign-in of its case, so the links come from that profile's rights alone.
        auto vm = profile();
        EXPECT_EQ(keysOf(vm->churchLinks()), c.links);
        EXPECT_EQ(subtitleOf(vm->churchLinks(), QStringLiteral("sermons")), c.sermonsSubtitle);
        // The tour row is present with no subtitle; had it been missing, the helper would return
        // its marker and this would fail.
        EXPECT_EQ(subtitleOf(vm->churchLinks(), QStringLiteral("tour")), QString());
        runTask(auth().signOut());
    }
}

TEST_F(ProfileTest, RowsOpenTheirScreensAndTheTour)
{
    signInServer(serverProfile(Json{{"canManageUsers", true}}));
    auto vm = profile();
    using Link = ProfileViewModel::Link;
    for (const Link link : {Link::Sermons, Link::Documents, Link::Tour, Link::Exports, Link::Users, Link::Data})
        vm->openRow(link);
    // Six rows are opened but five screens are pushed: the tour is replayed on its own counter and
    // opens no route.
    EXPECT_EQ(nav.pushed, (QStringList{"/sermons", "/documents", "/exports", "/users", "/data"}));
    EXPECT_EQ(nav.tourReplays, 1);
}

TEST_F(ProfileTest, ThemeChoiceWritesOnlyAChange)
{
    runTask(auth().signInDemo());
    auto vm = profile();
    EXPECT_EQ(vm->themeMode(), QStringLiteral("system"));
    // Counts the changes of the stored settings, which is how the test sees whether a choice was
    // written.
    QSignalSpy stored(settings.get(), &AppSettingsController::stateChanged);
    runTask(vm->runChooseTheme(QStringLiteral("dark")));
    EXPECT_EQ(vm->themeMode(), QStringLiteral("dark"));
    // Reads the store itself, since the view model alone could show a value that was never saved.
    EXPECT_EQ(settingsStore->text(SettingsKeys::themeMode), QStringLiteral("dark"));
    EXPECT_EQ(stored.size(), 1);
    // Choosing the current theme again has to leave the count at 1.
    runTask(vm->runChooseTheme(QStringLiteral("dark")));
    EXPECT_EQ(stored.size(), 1);
    runTask(vm->runChooseTheme(QStringLiteral("light")));
    EXPECT_EQ(settingsStore->text(SettingsKeys::themeMode), QStringLiteral("light"));
}

TEST_F(ProfileTest, SignOutAfterTheDialog)
{
    runTask(auth().signIn(kClerk, kClerkPassword));
    auto vm = profile();
    // Starts the sign-out without handing back a task, so the next line waits for the state to
    // change.
    vm->signOut();
    waitFor([&] { return std::holds_alternative<SignedOut>(state()); });
    // A sign-out the user chose leaves no message for the sign-in screen.
    EXPECT_EQ(signedOutMessage(), std::nullopt);
}

// Builds on the profile fixture for its start-up and its sign-in helpers; only the sheet is new.
class ChangePasswordTest : public ProfileTest {
protected:
    std::unique_ptr<ChangePasswordViewModel> sheet() { return std::make_unique<ChangePasswordViewModel>(context()); }
};

TEST_F(ChangePasswordTest, RulesInOrderOnTheTextsAsTyped)
{
    const QString rule = QStringLiteral("Use at least 8 characters with letters and numbers.");
    struct Case {
        QString current, next, confirmation, error;
    };
    // The table fixes the order of the rules: strength first, then the confirmation, then equality
    // with the current password. "Anthem7" has only 7 characters, "Anthemsss" has no digit and
    // "12345678" no letter. Texts are compared untrimmed, so "Anthem77" and "Anthem77 " differ.
    // The last case passes with exactly 8 characters and no capital, and an empty error means
    // success.
    const Case cases[] = {
        {kClerkPassword, QStringLiteral("Anthem7"), QStringLiteral("Anthem7"), rule},
        {kClerkPassword, QStringLiteral("Anthemsss"), QStringLiteral("Anthemsss"), rule},
        {kClerkPassword, QStringLiteral("12345678"), QStringLiteral("12345678"), rule},
        {kClerkPassword, QStringLiteral("Anthem77"), QStringLiteral("Anthem78"), ChangePasswordViewModel::mismatch},
        {kClerkPassword, QStringLiteral("Anthem77"), QStringLiteral("Anthem77 "), ChangePasswordViewModel::mismatch},
        // A mismatch is told before a password equal to the current one.
        {QStringLiteral("Anthem77"), QStringLiteral("Anthem77"), QStringLiteral("Anthem7"), ChangePasswordViewModel::mismatch},
        {QStringLiteral("Anthem77"), QStringLiteral("Anthem77"), QStringLiteral("Anthem77"), ChangePasswordViewModel::sameAsCurrent},
        {kClerkPassword, QStringLiteral("abcdefg1"), QStringLiteral("abcdefg1"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next.toStdString() + " / " + c.confirmation.toStdString());
        // A static check on three texts, so the table needs no session.
        EXPECT_EQ(ChangePasswordViewModel::ruleFailure(c.current, c.next, c.confirmation), c.error);
    }
    // The same rule through the sheet. In the demo a save is refused anyway, so getting the rule's
    // text here shows that the rules are checked before the controller is asked.
    runTask(auth().signInDemo());
    auto vm = sheet();
    vm->setCurrent(QStringLiteral("x"));
    vm->setNext(QStringLiteral("Anthem7"));
    vm->setConfirmation(QStringLiteral("Anthem7"));
    runTask(vm->runSave());
    EXPECT_EQ(vm->error(), rule);
    // A refusal leaves the typed text in place for the user to correct.
    EXPECT_EQ(vm->next(), QStringLiteral("Anthem7"));
}

TEST_F(ChangePasswordTest, TheControllersRefusalsReachTheErrorLine)
{
    struct Case {
        const char* name;
        std::function<void()> signIn;
        QString error;
    };
    const Case cases[] = {
        {"demo", [&] { runTask(auth().signInDemo()); }, AuthText::demoHasNoPassword},
        {"local without a connection",
         [&] {
             runTask(auth().signIn(kClerk, kClerkPassword));
             // The connection is dropped after the sign-in, which leaves a signed-in clerk with no
             // server that could change the password.
             runTask(CoreConnectionController::forget(secure, QStringLiteral("church-12")));
         },
         AuthText::passwordNeedsServer},
        {"wrong current password", [&] { runTask(auth().signIn(kClerk, kClerkPassword)); }, QStringLiteral("The current password is not right.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.signIn();
        auto vm = sheet();
        QSignalSpy done(vm.get(), &ChangePasswordViewModel::done);
        // Only the current password is wrong. The new one meets every rule, so each refusal comes
        // from the controller and not from the sheet's own checks.
        vm->setCurrent(QStringLiteral("Wrong#1"));
        vm->setNext(QStringLiteral("Anthem77"));
        vm->setConfirmation(QStringLiteral("Anthem77"));
        runTask(vm->runSave());
        EXPECT_EQ(vm->error(), c.error);
        EXPECT_FALSE(vm->busy());
        // The sheet closes on done, so a refusal must not send it; the error line is shown and no
        // toast.
        EXPECT_EQ(done.size(), 0);
        EXPECT_TRUE(nav.toasts.isEmpty());
        EXPECT_EQ(vm->current(), QStringLiteral("Wrong#1"));
        runTask(auth().signOut());
    }
}

TEST_F(ChangePasswordTest, SuccessClosesTheSheetWithAToast)
{
    runTask(auth().signIn(kClerk, kClerkPassword));
    auto vm = sheet();
    QSignalSpy done(vm.get(), &ChangePasswordViewModel::done);
    vm->setCurrent(kClerkPassword);
    vm->setNext(QStringLiteral("Anthem77"));
    vm->setConfirmation(QStringLiteral("Anthem77"));
    vm->save();
    // save() returns while the request is still running, and busy is already set by then, which is
    // what blocks the second tap.
    EXPECT_TRUE(vm->busy());
    vm->save();  // busy: nothing more
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(vm->error(), QString());
    EXPECT_EQ(done.size(), 1);
    ASSERT_EQ(nav.toasts.size(), 1);
    EXPECT_EQ(nav.toasts[0].first, QStringLiteral("Password changed"));
    // Read from the server's account, so the new password has really arrived there.
    EXPECT_EQ(server.church().account(kClerk)->password, QStringLiteral("Anthem77"));
    // Exactly one request although save() was called twice.
    EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/v1/auth/change-password")).size(), 1);
}

TEST_F(ChangePasswordTest, ASheetClosedWhileTheServerAnswersIsLeftAlone)
{
    runTask(auth().signIn(kClerk, kClerkPassword));
    const QString path = QStringLiteral("/api/v1/auth/change-password");
    // The answer is held back for 200 ms, which leaves time to close the sheet while the request
    // is open.
    server.fault("POST", path, TestFault{.delay = std::chrono::milliseconds(200)});
    auto vm = sheet();
    vm->setCurrent(kClerkPassword);
    vm->setNext(QStringLiteral("Anthem77"));
    vm->setConfirmation(QStringLiteral("Anthem77"));
    // The task is kept, not awaited, so the test can act in the middle of the save.
    QCoro::Task<void> run = vm->runSave();
    // Waits until the server has the request; closing any sooner would not test a change already
    // on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received("POST", path) == 1; }, 5000));
    vm.reset();  // the sheet goes while the answer is on its way
    // The task has to run to its end without touching the view model, which no longer exists.
    runTask(std::move(run));
    EXPECT_EQ(server.church().account(kClerk)->password, QStringLiteral("Anthem77")) << "the change itself is not undone";
    EXPECT_TRUE(nav.toasts.isEmpty()) << "nothing is told for a sheet that is gone";
}
