#include "ui/features/users/users_view_model.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/users_contexts.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/features/users/user_form_view_model.h"

#include "data/repositories/api/api_fixture.h"
#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/run_task.h"
#include "support/sheet_answers.h"
#include "support/temp_dir.h"
#include "support/test_church_server.h"
#include "support/test_scope.h"
#include "support/qt_printers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>


namespace {

const QString kUserSheet = QStringLiteral("qrc:/Solvendara/ui/features/users/UserSheet.qml");

// A null pointer counts as finished too, because the request may be deleted between two polls of a
// qWaitFor loop; testing isFinished() alone would then dereference null.
bool finished(const QPointer<SheetRequest>& request)
{
    return !request || request->isFinished();  // a finished request goes soon after
}

// Gives null when the request has no "model" property or holds another type: the missing value
// becomes a null QObject pointer, which the cast passes through. SheetFiller relies on this to
// leave other sheets, such as a member picker, alone.
UserFormViewModel* formOf(SheetRequest* request)
{
    return qobject_cast<UserFormViewModel*>(request->properties().value(QStringLiteral("model")).value<QObject*>());
}

// Fills the user sheet the way a user would and presses its button; a save closes it with
// true, as the window's sheet does.
class SheetFiller {
public:
    explicit SheetFiller(Sheets& sheets)
    {
        // Connected without a context object, so nothing ends this connection by itself. The
        // handle is kept for the destructor, since the lambda writes to this object's members.
        m_connection = QObject::connect(&sheets, &Sheets::requested, [this](SheetRequest* request) {
            UserFormViewModel* form = formOf(request);
            if (!form)
                return;
            requests.append(request);
            lastForm = form;
            // Connected before fill runs, so even a save that completes inside fill closes the
            // sheet. The request is the context object, so the connection ends with it and the
            // captured pointer is not used after its deletion.
            QObject::connect(form, &UserFormViewModel::saved, request, [request] { request->finish(true); });
            if (fill)
                fill(*form);
        });
    }
    ~SheetFiller() { QObject::disconnect(m_connection); }

    // May be left empty, in which case the sheet is recorded and stays open as it was. It runs
    // while the request is being announced, so a test must set it before calling addUser() or
    // editUser().
    std::function<void(UserFormViewModel&)> fill;
    // Guarded pointers, because a request goes away soon after it finishes while the test still
    // asks about it.
    QList<QPointer<SheetRequest>> requests;
    QPointer<UserFormViewModel> lastForm;

private:
    QMetaObject::Connection m_connection;
};

// The strings are captured by value since the returned function outlives the arguments.
// toggleRole() switches the role on here because a new account's form starts with none chosen; the
// same call on a role already held would take it away.
std::function<void(UserFormViewModel&)> newAccount(QString name, QString role)
{
    return [name, role](UserFormViewModel& form) {
        form.setEmail(name);
        form.setPassword(QStringLiteral("secret1"));
        form.toggleRole(role);
        form.save();
    };
}

class UsersScopeTest : public TempDirTest {
protected:
    // The order matters: the temporary folder must exist before path() is used, and the server
    // must be listening before openScope() reads its base URL.
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(server.isListening());
        scope = openScope(QStringLiteral("data"));
    }

    void TearDown() override { closeTestScope(scope); }

    // Each folder name gets its own set of databases, so opening a scope on a new name starts from
    // a clean church file, while the server and its accounts stay shared.
    std::unique_ptr<AppScope> openScope(const QString& folder)
    {
        return openTestScope({.databases = std::make_shared<LocalDatabaseRegistry>(path(folder), PresetChurches{}),
                              .clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0),
                              .serverUrl = server.baseUrl()});
    }

    void signInDemo() { runTask(scope->authControllerProvider().signInDemo()); }

    // A church administrator whose sign-in leaves a church file behind: "church-<id>" with a
    // church id, else the file of the e-mail domain.
    void signInToChurchFile(const QString& email, std::optional<int> churchId, bool administrator = true)
    {
        Json profile{{"userName", email.toStdString()},
                     {"displayName", "Jane Admin"},
                     {"isAdministrator", administrator},
                     {"permissions", Json{{"canViewMembers", true}, {"canManageUsers", administrator}}},
                     {"church", Json{{"name", "Grace Chapel"}}}};
        if (churchId)
            profile["churchId"] = *churchId;
        server.church().addAccount(email, QStringLiteral("Hymn#42x"), profile);
        runTask(scope->authControllerProvider().signIn(email, QStringLiteral("Hymn#42x")));
        ASSERT_NE(scope->localDatabaseProvider().read(), nullptr);
    }

    std::unique_ptr<UsersViewModel> screen() { return std::make_unique<UsersViewModel>(usersContextOf(*scope)); }

    // The zero wait lets queued work start, so a reload just asked for is not mistaken for one
    // already done. Error counts as settled, which the failure test needs, and refreshing() is
    // checked as well because a reload can keep showing the old list without going back to
    // Loading.
    static void loaded(UsersViewModel& vm)
    {
        QTest::qWait(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return vm.usersState() != UsersViewModel::State::Loading && vm.rolesState() != UsersViewModel::State::Loading && !vm.refreshing(); }, 10000));
    }

    // A row without the key adds an empty string rather than being skipped, so positions in the
    // result still match the rows.
    static QStringList names(const QVariantList& rows, const char* key)
    {
        QStringList out;
        for (const QVariant& row : rows)
            out << row.toMap().value(QString::fromLatin1(key)).toString();
        return out;
    }

    Toaster& toaster() { return scope->toasterProvider(); }

    // Declared before the scope so that it is destroyed after it; the scope holds this server's
    // address.
    TestChurchServer server;
    std::unique_ptr<AppScope> scope;
};

TEST_F(UsersScopeTest, TheDemoChurchsUsersAndRoles)
{
    signInDemo();
    auto vm = screen();
    EXPECT_TRUE(vm->canManage());
    loaded(*vm);
    EXPECT_EQ(names(vm->users(), "userName"), (QStringList{"demo@demo.solvendara.app", "finance@demo.solvendara.app", "treasurer@demo.solvendara.app",
                                                           "pastor@demo.solvendara.app"}));
    EXPECT_EQ(vm->users()[1].toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("Data Clerk"));
    EXPECT_EQ(names(vm->roles(), "subtitle"), (QStringList{"Full access · 1 user", "1 user", "1 user", "1 user", "0 users"}));
    EXPECT_EQ(names(vm->roles(), "iconName"), (QStringList{"admin_panel_settings", "badge", "badge", "badge", "badge"}));
    EXPECT_TRUE(vm->showAddButton());
}

TEST_F(UsersScopeTest, UntilTheRolesHaveLoadedThereIsNoButtonAndTapsDoNothing)
{
    signInDemo();
    SheetAnswers answers(scope->sheetsProvider());
    auto vm = screen();
    // Holds because nothing has run the event loop since the view model was built. The two taps
    // below must come before loaded() for the same reason.
    ASSERT_EQ(vm->rolesState(), UsersViewModel::State::Loading);
    EXPECT_FALSE(vm->showAddButton());
    vm->addUser();
    vm->editUser(0);
    loaded(*vm);
    EXPECT_TRUE(answers.asked.isEmpty());

    // A reload keeps the last role list for the rows and the button.
    vm->refresh();
    // One turn of the event loop instead of loaded(), so the checks that follow are made without
    // waiting for the reload to end.
    QTest::qWait(0);
    EXPECT_TRUE(vm->showAddButton());
    // An empty answer stands for a dismissed sheet. It is queued first because the sheet is
    // answered when it is asked for.
    answers.queue(QVariant());
    vm->editUser(2);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked[0].toString(), kUserSheet);
    loaded(*vm);
}

TEST_F(UsersScopeTest, FailedListsOfferARetryForTheUsersOnlyAndKeepTheButtonAway)
{
    signInToChurchFile(QStringLiteral("jane.admin@grace.org"), std::nullopt);
    auto vm = screen();
    loaded(*vm);
    ASSERT_TRUE(vm->showAddButton());
    const std::shared_ptr<LocalDatabase> file = scope->localDatabaseProvider().read();
    const auto renameUsers = [&](const char* from, const char* to) {
        runTask(file->run([sql = QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QString::fromLatin1(from), QString::fromLatin1(to))](SQLite::Database& db) {
            db.exec(sql.toStdString());
            return 0;
        }));
    };
    // Taking away this one table fails both lists, as the role rows carry a count of users.
    renameUsers("users", "users_away");
    vm->refresh();
    loaded(*vm);
    EXPECT_FALSE(vm->usersError().isEmpty());
    EXPECT_FALSE(vm->rolesError().isEmpty());
    EXPECT_EQ(vm->usersState(), UsersViewModel::State::Error);
    EXPECT_EQ(vm->rolesState(), UsersViewModel::State::Error);
    EXPECT_TRUE(vm->users().isEmpty());
    EXPECT_FALSE(vm->showAddButton()) << "failed roles keep the button away, even with a list kept";

    renameUsers("users_away", "users");
    // Reloads the users alone, so the roles keep their error until the full refresh below,
    // although the table is back by now.
    vm->retryUsers();
    loaded(*vm);
    EXPECT_TRUE(vm->usersError().isEmpty());
    EXPECT_EQ(vm->usersState(), UsersViewModel::State::Data);
    EXPECT_FALSE(vm->rolesError().isEmpty()) << "the retry is the users' only";
    vm->refresh();
    loaded(*vm);
    EXPECT_TRUE(vm->rolesError().isEmpty());
    EXPECT_TRUE(vm->showAddButton());
}

TEST_F(UsersScopeTest, WithoutTheRightTheListsAreAskedForButNotOffered)
{
    signInToChurchFile(QStringLiteral("clerk@grace.org"), std::nullopt, false);
    SheetAnswers answers(scope->sheetsProvider());
    auto vm = screen();
    EXPECT_FALSE(vm->canManage());
    EXPECT_TRUE(scope->usersProvider().state().isLoading()) << "asked for all the same";
    loaded(*vm);
    EXPECT_FALSE(vm->showAddButton());
    vm->addUser();
    vm->editUser(0);
    EXPECT_TRUE(answers.asked.isEmpty());
}

TEST_F(UsersScopeTest, SavingANewAccountClosesTheSheetToastsAndBothListsReload)
{
    signInDemo();
    SheetFiller filler(scope->sheetsProvider());
    filler.fill = newAccount(QStringLiteral("zawadi@demo.solvendara.app"), QStringLiteral("Pastor"));
    auto vm = screen();
    loaded(*vm);
    // Taken before the action, so that a later, higher serial proves a new toast and not one left
    // from earlier.
    const int serial = toaster().serial();
    vm->addUser();
    ASSERT_EQ(filler.requests.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(filler.requests[0]); }, 10000));
    EXPECT_GT(toaster().serial(), serial);
    EXPECT_EQ(toaster().message(), QStringLiteral("User created"));
    loaded(*vm);
    // The demo church starts with four users, so the new one makes five. The Pastor role, fourth
    // in the list, goes from "1 user" to "2 users".
    EXPECT_EQ(vm->users().size(), 5);
    EXPECT_EQ(names(vm->roles(), "subtitle").at(3), QStringLiteral("2 users")) << "the role counts follow";
    // Gives deferred deletions a turn; without it the form could still be alive when the pointer
    // is checked.
    QTest::qWait(0);
    EXPECT_TRUE(filler.lastForm.isNull()) << "the sheet's model is released";
}

TEST_F(UsersScopeTest, ARefusedSaveKeepsTheSheetOpenAsTyped)
{
    signInDemo();
    SheetFiller filler(scope->sheetsProvider());
    filler.fill = newAccount(QStringLiteral("zawadi@grace.org"), QStringLiteral("Pastor"));
    auto vm = screen();
    loaded(*vm);
    const int serial = toaster().serial();
    vm->addUser();
    // A refused save leaves the request open, so the toast is the signal to wait for here, not
    // finished().
    ASSERT_TRUE(QTest::qWaitFor([&] { return toaster().serial() > serial; }, 10000));
    EXPECT_TRUE(toaster().error());
    EXPECT_EQ(toaster().message(), QStringLiteral("Use an @demo.solvendara.app email address."));
    ASSERT_TRUE(filler.lastForm);
    EXPECT_FALSE(finished(filler.requests[0]));
    EXPECT_EQ(filler.lastForm->email(), QStringLiteral("zawadi@grace.org"));
    EXPECT_FALSE(filler.lastForm->saving());
    filler.requests[0]->finish(QVariant());  // dismissed
}

TEST_F(UsersScopeTest, AChurchFileOffersNoFlagNorLinkAndTellsItsRefusals)
{
    signInToChurchFile(QStringLiteral("jane.admin@grace.org"), std::nullopt);
    SheetFiller filler(scope->sheetsProvider());
    auto vm = screen();
    loaded(*vm);
    EXPECT_EQ(names(vm->users(), "userName"), QStringList{"jane.admin@grace.org"});
    EXPECT_EQ(names(vm->roles(), "subtitle"), (QStringList{"Full access · 1 user", "0 users"}));

    // Taking away one's own administrator role is the store's refusal.
    filler.fill = [](UserFormViewModel& form) {
        // The second toggle matters: with Administrators off and nothing else on, the form would
        // stop the save for having no role, and the store's refusal would not be reached.
        form.toggleRole(QStringLiteral("Administrators"));
        form.toggleRole(QStringLiteral("Users"));
        form.save();
    };
    const int serial = toaster().serial();
    vm->editUser(0);
    ASSERT_TRUE(filler.lastForm);
    EXPECT_FALSE(filler.lastForm->showServerFields());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toaster().serial() > serial; }, 10000));
    EXPECT_EQ(toaster().message(), QStringLiteral("You cannot remove your own administrator role or deactivate yourself."));
    EXPECT_TRUE(toaster().error());
    EXPECT_FALSE(finished(filler.requests[0]));
    filler.requests[0]->finish(QVariant());
}

// Staff of a server church who signed in on this computer are accounts of its file: the
// list shows them under the file's two roles, whatever their roles on the server.
TEST_F(UsersScopeTest, AChurchFileListsTheStaffWhoSignedInOnThisComputer)
{
    signInToChurchFile(QStringLiteral("clerk@grace.org"), 12, false);
    runTask(scope->authControllerProvider().signOut());
    // The same church id as the clerk's, 12, so both sign-ins land in the file "church-12" and the
    // list holds two accounts.
    signInToChurchFile(QStringLiteral("jane.admin@grace.org"), 12);
    auto vm = screen();
    loaded(*vm);
    EXPECT_EQ(names(vm->users(), "userName"), (QStringList{"clerk@grace.org", "jane.admin@grace.org"}));
    EXPECT_EQ(names(vm->users(), "subtitle"), (QStringList{"Users", "Administrators"}));
    EXPECT_EQ(names(vm->roles(), "name"), (QStringList{"Administrators", "Users"}));
    EXPECT_EQ(names(vm->roles(), "subtitle"), (QStringList{"Full access · 1 user", "1 user"}));
}

// Which new names a church file takes through the sheet, by its key.
TEST_F(UsersScopeTest, NewNamesOnAChurchFileFollowItsKey)
{
    struct Case {
        const char* key;
        const char* name;
        bool saved;
    };
    const Case cases[] = {{"church-12", "jane@church-12", true},
                          {"church-12", " JANE@Church-12 ", true},
                          {"church-12", "jane@grace.org", false},
                          {"grace.org", "jane@grace.org", true},
                          {"grace.org", "jane@church-12", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.name);
        const QString key = QString::fromLatin1(c.key);
        const bool numbered = key.startsWith(QLatin1String("church-"));
        // Each case on a church file of its own.
        const QString admin = QStringLiteral("admin%1@grace.org").arg(&c - cases);
        const QString folder = QStringLiteral("case%1").arg(&c - cases);
        closeTestScope(scope);
        scope = openScope(folder);
        signInToChurchFile(admin, numbered ? std::optional<int>(12) : std::nullopt);
        // Checks that the sign-in led to the file the case is about; the hint and error texts
        // below are built from this key.
        ASSERT_EQ(scope->localDatabaseProvider().read()->tenant(), key);

        SheetFiller filler(scope->sheetsProvider());
        filler.fill = newAccount(QString::fromLatin1(c.name), QStringLiteral("Users"));
        auto vm = screen();
        loaded(*vm);
        vm->addUser();
        ASSERT_TRUE(filler.lastForm);
        EXPECT_EQ(filler.lastForm->emailHint(), QStringLiteral("jane@") + key);
        if (c.saved) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return finished(filler.requests[0]); }, 10000));
            loaded(*vm);
            // Trimmed but with its capitals kept: " JANE@Church-12 " is expected in the list as
            // "JANE@Church-12".
            EXPECT_TRUE(names(vm->users(), "userName").contains(QString::fromLatin1(c.name).trimmed()));
        } else {
            // Read without waiting, since the form refuses such a name itself during save(),
            // before anything is stored.
            EXPECT_EQ(filler.lastForm->emailError(), QStringLiteral("Enter an email address, e.g. jane@") + key);
            EXPECT_FALSE(finished(filler.requests[0]));
            filler.requests[0]->finish(QVariant());
        }
        // The view model goes before the sign-out and before the next pass closes the scope,
        // because it was built from that scope's providers.
        vm.reset();
        runTask(scope->authControllerProvider().signOut());
    }
}

class LinkedAccountTest : public ::testing::Test, public ApiRepositoryFixture {
protected:
    UserFormContext contextFor()
    {
        UserFormContext s;
        ApiChurchRepository* repository = repo.get();
        s.saveUser = [repository](std::optional<AppUser> existing, UserSave save) { return repository->saveUser(std::move(existing), std::move(save)); };
        s.signedInUserName = kAdminEmail;
        s.invalidateLists = [] {};
        s.toast = [](QString, bool) {};
        // The picker gets a null repository. That is enough because SheetAnswers replies to the
        // sheet request and no picker is shown to search for members.
        s.pickMember = [this] { return ::pickMember(&sheets, [] { return std::shared_ptr<ChurchRepository>(); }); };
        s.sheets = &sheets;
        return s;
    }

    // Fetches the list anew on each call, so calling it after a save shows what the server now
    // holds. An unknown oid records a failure and returns an empty account, and the test carries
    // on.
    AppUser account(const QString& oid)
    {
        for (const AppUser& user : runTask(repo->users())) {
            if (user.oid == oid)
                return user;
        }
        ADD_FAILURE() << "no " << oid.toStdString();
        return {};
    }

    Sheets sheets;
};

TEST_F(LinkedAccountTest, AnEditOfALinkedAccountKeepsItsLink)
{
    const AppUser linked = account(QStringLiteral("u-1"));
    ASSERT_EQ(linked.memberId, 1);
    UserFormViewModel form(contextFor(), runTask(repo->roles()), linked);
    form.toggleRole(QStringLiteral("Treasurer"));
    form.save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.saving(); }, 10000));
    const QList<TestRequest> sent = server.requestsTo("PUT", QStringLiteral("/api/v1/admin/users/u-1"));
    ASSERT_EQ(sent.size(), 1);
    // An untouched link is left out of the request instead of being sent again, and the server
    // then keeps member 1, as the reread account shows.
    EXPECT_FALSE(sent[0].json().contains("memberId"));
    EXPECT_FALSE(sent[0].json().contains("userName"));
    const AppUser after = account(QStringLiteral("u-1"));
    EXPECT_EQ(after.memberId, 1);
    EXPECT_EQ(after.roles, (QStringList{"Administrator", "Treasurer"}));
}

TEST_F(LinkedAccountTest, APickLinksAndADismissedPickerKeepsIt)
{
    SheetAnswers answers(sheets);
    MemberSummary mary;
    mary.id = 3;
    mary.memberNumber = QStringLiteral("MBR/2024/000003");
    mary.fullName = QStringLiteral("MARY ACHIENG");
    UserFormViewModel form(contextFor(), runTask(repo->roles()), account(QStringLiteral("u-2")));
    EXPECT_EQ(form.memberText(), QStringLiteral("Link to a member (optional)"));

    answers.queue(QVariant::fromValue(mary));
    form.pickMember();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.memberText() != QLatin1String("Link to a member (optional)"); }, 5000));
    EXPECT_EQ(form.memberText(), QStringLiteral("Mary Achieng · MBR/2024/000003"));
    answers.queue(QVariant());
    // Run as a task because a dismissal changes no text, which leaves nothing for qWaitFor to
    // watch.
    runTask(form.runPickMember());  // to its end, past the dismissal
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_EQ(answers.asked[1], memberPickerSheetUrl);
    EXPECT_EQ(form.memberText(), QStringLiteral("Mary Achieng · MBR/2024/000003")) << "the dismissed picker keeps the pick";

    form.save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.saving(); }, 10000));
    // Unlike the untouched link in the test above, a newly picked member is sent, here with id 3.
    EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/v1/admin/users/u-2")).value(0).json().value("memberId", Json()), Json(3));
    EXPECT_EQ(account(QStringLiteral("u-2")).memberId, 3);
}

}  // namespace
