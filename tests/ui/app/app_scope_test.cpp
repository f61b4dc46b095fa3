/*
 * Opens a real AppScope against a church server running in the test process and checks how its
 * providers follow sign-in, sign-out, data version bumps and a restart. The ScopeTest fixture owns
 * the server, the stores, the clock and the reporter, and can put a new scope over the same ones,
 * so the next scope finds what the last one saved. Tests reach the session through auth(), which
 * waits out the restore, then compare the providers' state with the requests the server recorded.
 * DocumentDownloadTest builds on that fixture and writes rows straight into the church's SQLite
 * file, so a repository read meets a document whose content is missing.
 */
#include "ui/app/app_scope.h"
#include "ui/app/contexts/community_contexts.h"
#include "ui/app/contexts/home_contexts.h"

#include "core/auth/core_connection.h"
#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/toaster.h"
#include "data/providers/repository_choice.h"
#include "data/repositories/api/api_church_repository.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/repositories/local/local_church_repository.h"
#include "data/sync/core_connection_controller.h"
#include "ui/features/shared/crud/record_actions.h"
#include "ui/features/shared/account/account_context_holder.h"
#include "ui/features/auth/login_view_model.h"
#include "ui/features/community/community_view_model.h"
#include "ui/features/home/home_view_model.h"
#include "ui/routing/router.h"

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_routes_sync.h"
#include "support/test_church_server.h"
#include "support/test_scope.h"
#include "support/qt_printers.h"
#include "support/operator_account.h"

#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>


namespace {

const QString kScopeClerk = QStringLiteral("clerk@grace.test");
const QString kScopeClerkPassword = QStringLiteral("Hymn#42");
const QString kScopeOperatorPassword = QStringLiteral("Console#1");
// The pattern of the route, not a path: received() counts by pattern, so this covers requests for
// whatever sync id.
const QString kContentRoute = QStringLiteral("/api/v1/sync/documents/{syncId}/content");

// The churchId of 12 ties this account to the key "church-12", under which church() opens the
// database and signInLocallyWith() saves a connection. Signing in with it gives a session with a
// local database, whereas the operator account ends in a server session.
Json scopeClerkProfile()
{
    return Json{{"churchId", 12},
                {"userName", "clerk@grace.test"},
                {"displayName", "Jane Clerk"},
                {"isAdministrator", true},
                {"permissions", Json{{"canViewMembers", true}, {"canRecordGiving", true}}},
                {"church", Json{{"name", "Grace Chapel"}}}};
}

// GoogleTest builds a new fixture for each test, so stores, server and church files start afresh
// every time. Within a test only the scope is replaced, by makeScope().
class ScopeTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base goes first, since makeScope() asks path() for the directory of the church
        // files.
        TempDirTest::SetUp();
        // A fatal failure here skips the test body but not TearDown(), where closeTestScope()
        // returns at once on a scope that was never made.
        ASSERT_TRUE(server.isListening());
        // Server and scope share one pinned clock, so an expiry the server sets lies as far ahead
        // for the scope as for the server, whatever the machine's date is.
        server.setClock(clock);
        server.church().addAccount(kScopeClerk, kScopeClerkPassword, scopeClerkProfile());
        server.church().addAccount(kOperator, kScopeOperatorPassword, testOperatorProfile());
        addRepositoryRoutes(server);
        addAccountApiRoutes(server);
        addSyncRoutes(server);
        makeScope();
    }

    // A scope of its own over the fixture's stores and church files, as after a restart.
    void makeScope()
    {
        // The old scope is closed before the new one opens, so two scopes never work on the same
        // stores and files at once. On the first call the pointer is null and nothing happens.
        closeTestScope(scope);
        // The settings store, secure store and clock are the fixture's own shared pointers and
        // pass from scope to scope. The database registry is new each time over the same
        // directory, so a church has to be found again from its file.
        scope = openTestScope({.settingsStore = settings,
                               .secureStore = secure,
                               .databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                               .clock = clock,
                               .serverUrl = server.baseUrl(),
                               .reporter = &reporter},
                              RestoreWait::none);  // the tests look at the splash before the restore
    }

    // Sync runs that reached the server: each starts with the code lists.
    int syncRuns() { return server.received("GET", QStringLiteral("/api/v1/sync/lookups")); }

    // Closing here, while all the fixture's members still exist, lets a running sync get its
    // answers from the server before the scope goes.
    void TearDown() override { closeTestScope(scope); }

    // The sign-in controller, once it has restored the stored session.
    AuthController& auth()
    {
        // Runs the event loop until the state is no longer AuthRestoring, for at most ten seconds.
        // A timeout is recorded as a failure, but the controller is returned all the same. Once
        // the restore is done the condition holds at the first check, so later calls in a test do
        // not wait.
        AuthController& controller = scope->authControllerProvider();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<AuthRestoring>(controller.state()); }, 10000));
        return controller;
    }

    // Null unless signed in, and without any waiting. The pointer leads into the controller's
    // current state, so call this again after a sign-in or sign-out instead of keeping the result.
    const SignedIn* signedIn() { return std::get_if<SignedIn>(&scope->authControllerProvider().state()); }

    // Opened through the current scope's registry, so SQL run on it changes the file that the
    // local repository reads.
    std::shared_ptr<LocalDatabase> church() { return runTask(scope->databases().open(QStringLiteral("church-12"))); }

    // Waits until the provider has settled, and gives its state.
    template <typename T>
    const AsyncValue<T>& settled(AsyncProvider<T>& provider)
    {
        // Only the end of loading is waited for, which does not promise a value: callers check
        // hasValue() themselves. After a timeout the state is returned as it stands.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !provider.state().isLoading(); }, 10000));
        return provider.state();
    }

    static QString titheName(const Lookups& lookups)
    {
        // The fund is found by its code because its name is what the test changes. Without a fund
        // "001" the result is an empty string, which matches neither expected name.
        for (const LookupItem& fund : lookups.funds) {
            if (fund.code == QLatin1String("001"))
                return fund.name;
        }
        return QString();
    }

    TestChurchServer server;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 10, 9, 30);
    ErrorReporter reporter;  // not installed: only told the address and token
    // Declared last and so destroyed first, because the scope holds a plain pointer to the
    // reporter above. Keep it below whatever it points to.
    std::unique_ptr<AppScope> scope;
};

TEST(ScopeWithoutSettings, FailsOnTheFirstSettingsRead)
{
    // Built directly, since openTestScope() would fill in a settings store of its own and the
    // reads below would not fail.
    AppScope scope(AppScopeOptions{.secureStore = std::make_shared<MemorySecureStore>(), .clock = std::make_shared<FixedClock>(2026, 3, 10, 9, 30)});
    // The lambdas have different types, so each is wrapped in std::function to give the list one
    // element type. All three run on the same scope: a failed read must not leave something half
    // made that lets the next one through.
    for (const auto& read : {std::function<void()>([&] { scope.sharedPreferencesProvider(); }),
                             std::function<void()>([&] { scope.appSettingsProvider(); }),
                             std::function<void()>([&] { scope.repository(); })}) {
        try {
            read();
            ADD_FAILURE() << "no failure";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "sharedPreferencesProvider must be overridden in main()");
        }
    }
    EXPECT_EQ(scope.dataVersionProvider().state(), 0) << "what needs no settings still works";
}

TEST_F(ScopeTest, SignedOutTheUserHasNoRightsAndTheServerRepositoryNoToken)
{
    auth();
    ASSERT_TRUE(std::holds_alternative<SignedOut>(scope->authControllerProvider().state()));
    const Permissions p = scope->permissionsProvider().read();
    // Listed by hand: a right added to Permissions is checked only once it has an entry here, and
    // the count below then changes with it.
    const bool flags[] = {p.canViewGiving,       p.canRecordGiving,     p.canViewMembers,   p.canEditMembers, p.canApprove,
                          p.canManageGroups,     p.canRecordAttendance, p.canManagePledges, p.canManageCampaigns,
                          p.canManageUsers,      p.canViewDocuments,    p.canManageDocuments, p.canManageSermons};
    EXPECT_EQ(std::size(flags), 13u);
    for (const bool flag : flags)
        EXPECT_FALSE(flag);
    EXPECT_FALSE(scope->meProvider().read().has_value());
    EXPECT_FALSE(scope->isDemoProvider().read());
    EXPECT_EQ(scope->localDatabaseProvider().read(), nullptr);
    EXPECT_EQ(scope->accountApiProvider().read(), nullptr);
    EXPECT_EQ(scope->autoSyncProvider().read(), nullptr);
    // Of the two account services only the public one is available without a session.
    ASSERT_NE(scope->publicAccountApiProvider().read(), nullptr);

    ASSERT_NE(std::dynamic_pointer_cast<ApiChurchRepository>(scope->repository()), nullptr);
    // The request does go out and comes back as a failure. That leaves a recorded request to look
    // at, which shows that the header is missing altogether and not merely empty.
    EXPECT_THROW(runTask(scope->repository()->groups()), ApiException);
    const QList<TestRequest> asked = server.requestsTo("GET", QStringLiteral("/api/v1/community/groups"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].hasHeader("Authorization"));
    // A refused call must leave a user who is already signed out as they were, so the state is
    // looked at again.
    EXPECT_TRUE(std::holds_alternative<SignedOut>(scope->authControllerProvider().state()));
}

TEST_F(ScopeTest, TheDemoChurchIsOneStoreForTheRunAndKeepsItsChanges)
{
    runTask(auth().signInDemo());
    // Kept to compare by identity: the same object after a bump, and again after signing out and
    // back in, means that the member added below is still there.
    const std::shared_ptr<ChurchRepository> demo = scope->repository();
    ASSERT_NE(std::dynamic_pointer_cast<DemoChurchRepository>(demo), nullptr);
    EXPECT_TRUE(scope->isDemoProvider().read());
    EXPECT_EQ(scope->autoSyncProvider().read(), nullptr) << "the demo church has nothing to sync";

    NewMember added;
    added.firstName = QStringLiteral("Zawadi");
    added.lastName = QStringLiteral("Kamau");
    runTask(demo->createMember(added));
    // For the local and the server repository a bump makes a new object. Here that would lose the
    // added member, as the demo church's changes live in this store.
    scope->dataVersionProvider().bump();
    EXPECT_EQ(scope->repository(), demo) << "a bump keeps the demo store";

    runTask(auth().signOut());
    EXPECT_EQ(std::dynamic_pointer_cast<DemoChurchRepository>(scope->repository()), nullptr);
    runTask(auth().signInDemo());
    EXPECT_EQ(scope->repository(), demo);

    MembersController& members = scope->membersControllerProvider();
    Subscription sub = members.watch([](const auto&) {});
    // The list starts on the active members. Widening the filter means the search finds the new
    // member whatever status createMember() gave her.
    runTask(members.setFilter(MemberFilter::all));
    runTask(members.setSearch(QStringLiteral("zawadi")));
    ASSERT_TRUE(members.state().hasValue());
    ASSERT_EQ(members.state().value().items.size(), 1);
    // Compared in upper case, so the check does not depend on how the demo store writes a name.
    EXPECT_EQ(members.state().value().items[0].firstName.toUpper(), QStringLiteral("ZAWADI"));
}

TEST_F(ScopeTest, TheLocalRepositoryIsNewAfterABumpSoALookupChangedInTheFileShows)
{
    runTask(auth().signIn(kScopeClerk, kScopeClerkPassword));
    ASSERT_NE(signedIn(), nullptr);
    ASSERT_NE(signedIn()->localDatabase, nullptr);
    // Held on to so that the checks below can tell a rebuilt repository from the same one by its
    // address.
    const std::shared_ptr<ChurchRepository> first = scope->repository();
    ASSERT_NE(std::dynamic_pointer_cast<LocalChurchRepository>(first), nullptr);
    EXPECT_EQ(scope->localDatabaseProvider().read(), signedIn()->localDatabase);

    AsyncProvider<Lookups>& lookups = scope->lookupsProvider();
    Subscription sub = lookups.watch([](const auto&) {});
    ASSERT_TRUE(settled(lookups).hasValue());
    EXPECT_EQ(titheName(lookups.state().value()), QStringLiteral("TITHE"));

    // Changed in the file behind the repository's back, so nothing in the app learns of it. The
    // name read from now on shows whether it came from the cache (TITHE) or from the file
    // (TITHES).
    runTask(church()->run([](SQLite::Database& db) { db.exec("UPDATE lookups SET name = 'TITHES' WHERE kind = 'fund' AND code = '001'"); }));
    // The next settled value is the one computed after the invalidation, not the one before it.
    lookups.invalidate();
    EXPECT_EQ(titheName(runTask(lookups.future())), QStringLiteral("TITHE")) << "the same repository keeps its lookup cache";

    // Settings that are not the server address rebuild nothing.
    runTask(scope->appSettingsProvider().setThemeMode(ThemeMode::dark));
    runTask(scope->appSettingsProvider().setLastUserName(QStringLiteral("someone@else.test")));
    EXPECT_EQ(scope->repository(), first);

    // The new repository starts without the old one's cache. With it the same lookups provider
    // gives TITHES, although the invalidation above still gave TITHE.
    scope->dataVersionProvider().bump();
    EXPECT_NE(scope->repository(), first) << "rebuilt at once";
    EXPECT_EQ(titheName(runTask(lookups.future())), QStringLiteral("TITHES"));
}

TEST_F(ScopeTest, TheServerRepositoryCarriesTheSessionTokenAndA401SignsOut)
{
    runTask(auth().signIn(kOperator, kScopeOperatorPassword));
    ASSERT_NE(signedIn(), nullptr);
    ASSERT_EQ(signedIn()->session.mode, SessionMode::server);
    const QString token = signedIn()->session.token;
    const std::shared_ptr<ChurchRepository> repository = scope->repository();
    ASSERT_NE(std::dynamic_pointer_cast<ApiChurchRepository>(repository), nullptr);
    ASSERT_NE(scope->accountApiProvider().read(), nullptr);

    // An operation in flight keeps its repository when the state changes under it.
    server.fault("GET", QStringLiteral("/api/v1/community/groups"), TestFault{.delay = std::chrono::milliseconds(200), .times = 1});
    // A QCoro task runs up to its first wait as soon as it is called, so the read has begun on the
    // old repository before the bump. The delay of 200 ms keeps its answer back until runTask()
    // waits for it.
    QCoro::Task<QList<ChurchGroup>> groups = repository->groups();
    scope->dataVersionProvider().bump();
    EXPECT_NE(scope->repository(), repository);
    EXPECT_NO_THROW(runTask(std::move(groups)));
    const QList<TestRequest> asked = server.requestsTo("GET", QStringLiteral("/api/v1/community/groups"));
    // Still one request: replacing the repository neither cancelled the read nor sent it again.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header("Authorization"), QByteArray("Bearer ") + token.toUtf8());

    // With no "times" given the fault applies to every further request of this route, and the
    // status replaces the handler's answer.
    server.fault("GET", QStringLiteral("/api/v1/community/groups"), TestFault{.status = 401});
    EXPECT_THROW(runTask(scope->repository()->groups()), ApiException);
    // The sign-out is a reaction to the failed call and may come after the exception has reached
    // the test, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<SignedOut>(scope->authControllerProvider().state()); }, 10000));
    EXPECT_EQ(std::get<SignedOut>(scope->authControllerProvider().state()).message, QStringLiteral("Your session has expired. Please sign in again."));
    EXPECT_EQ(scope->accountApiProvider().read(), nullptr);
}

TEST_F(ScopeTest, TheSignInOptionsAreReadOnceAndKept)
{
    AsyncProvider<Json>& options = scope->authOptionsProvider();
    {
        // The subscription ends with this block. The checks after it show that the provider keeps
        // its value when nobody watches it any more.
        Subscription sub = options.watch([](const auto&) {});
        ASSERT_TRUE(settled(options).hasValue());
    }
    EXPECT_EQ(options.state().value().value("googleClientId", std::string()), "grace-desk.apps.example");
    runTask(auth().signInDemo());
    scope->dataVersionProvider().bump();
    // Gives a second request, had the sign-in or the bump caused one, time to reach the server
    // before the count is taken.
    QTest::qWait(10);
    EXPECT_EQ(runTask(options.future()).value("allowSignup", false), true);
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/v1/auth/options")).size(), 1);
}

// ---- the shell ----

TEST_F(ScopeTest, SignedOutTheRouterLeavesTheSplashForTheSignInPage)
{
    Router& router = scope->routerProvider();
    // makeScope() does not wait for the restore, so the router is still caught at its first page
    // here.
    EXPECT_EQ(router.location(), "/splash");
    EXPECT_FALSE(reporter.serverUrl().has_value()) << "nothing is told before the first change";

    // With nothing stored the restore ends signed out. The router and the reporter have followed
    // by the time auth() returns, so the checks need no wait of their own.
    auth();
    EXPECT_EQ(router.location(), "/login");
    EXPECT_EQ(reporter.serverUrl(), server.baseUrl());
    EXPECT_EQ(reporter.token(), std::nullopt);
    EXPECT_FALSE(scope->appTourProvider().hasUser());

    // Only a server session's token reaches the reporter.
    runTask(auth().signIn(kOperator, kScopeOperatorPassword));
    ASSERT_NE(signedIn(), nullptr);
    EXPECT_EQ(reporter.token(), signedIn()->session.token);
    EXPECT_EQ(router.location(), "/platform");
    EXPECT_EQ(scope->autoSyncProvider().read(), nullptr) << "an operator has no church file to sync";
    // An absence can only be checked after some time: a sync started by the sign-in would have
    // asked for the code lists by then.
    QTest::qWait(20);
    EXPECT_EQ(syncRuns(), 0);
}

TEST_F(ScopeTest, ARestoredSessionLandsOnHomeWithItsTourAndOneAutomaticSync)
{
    runTask(auth().signIn(kScopeClerk, kScopeClerkPassword));
    // The next scope has to find this connection in the shared secure store, so the test does not
    // go on to the restart until the sign-in has produced it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope->coreConnectionProvider().state().has_value(); }, 10000));
    // Written to the store and not through the first scope's tour, so the second scope can know of
    // it only by reading the settings.
    runTask(settings->setFlag(AppTour::key(kScopeClerk), true));

    makeScope();
    // Taken before the restore, so that the bump at the end of the sync can be counted exactly, as
    // version + 1.
    const int version = scope->dataVersionProvider().state();
    Router& router = scope->routerProvider();
    EXPECT_EQ(router.location(), "/splash");
    auth();
    ASSERT_NE(signedIn(), nullptr);
    EXPECT_EQ(router.location(), "/home");
    EXPECT_EQ(router.currentBranch(), 0);
    EXPECT_EQ(scope->appTourProvider().key(), "tour_done:clerk@grace.test");
    EXPECT_TRUE(scope->appTourProvider().done()) << "the flag comes from the scope's settings store";
    EXPECT_EQ(reporter.token(), std::nullopt) << "a church file's session reports nothing";

    // The saved connection comes with the restored church: the first one starts a sync.
    const std::shared_ptr<AutoSyncController> sync = scope->autoSyncProvider().read();
    ASSERT_NE(sync, nullptr);
    // This waits for a run to have ended, however it went. The summary checked below tells a good
    // run from a failed one, and its message prints the error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync->state().lastRun.has_value(); }, 10000));
    EXPECT_FALSE(sync->state().running);
    EXPECT_TRUE(sync->state().summary.has_value()) << sync->state().lastError.value_or(QString()).toStdString();
    EXPECT_EQ(scope->dataVersionProvider().state(), version + 1) << "the finished run bumps the data version";
    // The timer and a return to the foreground meanwhile start nothing: the last run is recent.
    scope->appStateProvider().applicationStateChanged(Qt::ApplicationInactive);
    scope->appStateProvider().applicationStateChanged(Qt::ApplicationActive);
    // A run marks itself running before its first wait, so one started here shows at once.
    EXPECT_FALSE(sync->state().running) << "the return to the foreground started a run";
    // Counted over the whole test and both scopes, as the recorded requests are not cleared in
    // between.
    EXPECT_EQ(syncRuns(), 1);
    EXPECT_EQ(scope->autoSyncProvider().read(), sync) << "kept while the church and the user stay";

    runTask(auth().signOut());
    EXPECT_EQ(scope->autoSyncProvider().read(), nullptr);
}

TEST_F(ScopeTest, TheDemoSignInOfTheSignInPageReachesHome)
{
    Router& router = scope->routerProvider();
    auth();
    ASSERT_EQ(router.location(), "/login");

    // Started through the app state, with no task handed to the test to wait on. The arrival at
    // "/home" is therefore what marks the end of the sign-in.
    scope->appStateProvider().signInDemo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/home"; }, 10000));
    EXPECT_TRUE(scope->isDemoProvider().read());
    EXPECT_TRUE(scope->appTourProvider().hasUser());
    EXPECT_FALSE(scope->appTourProvider().done());
    EXPECT_EQ(reporter.token(), std::nullopt);

    runTask(auth().signOut());
    EXPECT_EQ(router.location(), "/login");
    EXPECT_FALSE(scope->appTourProvider().hasUser());
}

// ---- the window ----

TEST_F(ScopeTest, TheRecordRightsFollowTheDemoSignInAndSignOut)
{
    auth();
    RecordRights& rights = scope->recordRightsProvider();
    int changes = 0;
    QObject::connect(&rights, &RecordRights::changed, &rights, [&changes] { ++changes; });
    EXPECT_FALSE(rights.can(QStringLiteral("members"), QStringLiteral("read")));

    runTask(auth().signInDemo());
    ASSERT_TRUE(rights.signedIn());
    // At least one signal and not exactly one: how many a sign-in sends is left open, here and at
    // the sign-out below.
    EXPECT_GE(changes, 1);
    const std::optional<Me> me = scope->meProvider().read();
    ASSERT_TRUE(me.has_value());
    EXPECT_TRUE(rights.can(QStringLiteral("members"), QStringLiteral("delete")));
    // Compared with what the profile itself answers and not with a fixed value, so the check holds
    // whatever the demo user may do with sermons.
    EXPECT_EQ(rights.can(QStringLiteral("sermons"), QStringLiteral("write")), me->can(QStringLiteral("sermons"), QStringLiteral("write")));

    const int signedInChanges = changes;
    runTask(auth().signOut());
    EXPECT_GT(changes, signedInChanges);
    EXPECT_FALSE(rights.signedIn());
    EXPECT_FALSE(rights.can(QStringLiteral("members"), QStringLiteral("delete")));
}

namespace {

// Counts where a real action would delete. The body runs as soon as the function is called, so the
// count goes up with the call itself, and the counter must outlive the task.
QCoro::Task<void> countedDelete(int* runs)
{
    ++*runs;
    co_return;
}

}  // namespace

TEST_F(ScopeTest, ADeleteThroughTheWindowBumpsTheDataVersionOnlyWhenConfirmed)
{
    Dialogs& dialogs = scope->dialogsProvider();
    QObject caller;
    for (const bool confirmed : {false, true}) {
        const int before = scope->dataVersionProvider().state();
        int runs = 0;
        // The action is passed as a lambda because calling countedDelete() here would already run
        // it. The flow can then hold it back until the answer is yes.
        QCoro::Task<bool> done = deleteWithConfirm(scope->deleteFlow(), &caller, QStringLiteral("Delete member"), QStringLiteral("Remove Ann?"),
                                                   [&runs] { return countedDelete(&runs); }, QStringLiteral("Member deleted"));
        // The flow is now waiting on its dialog. The answer has to be given before runTask() is
        // called on it, or the task would wait for a click that never comes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.current() != nullptr; }, 5000));
        EXPECT_EQ(dialogs.current()->kind(), QStringLiteral("confirmDelete"));
        dialogs.current()->answer(confirmed);
        EXPECT_EQ(runTask(std::move(done)), confirmed);
        EXPECT_EQ(runs, confirmed ? 1 : 0);
        EXPECT_EQ(scope->dataVersionProvider().state() - before, confirmed ? 1 : 0) << "confirmed: " << confirmed;
    }
    // The confirmed round comes second, so the toaster still shows the message it left.
    EXPECT_EQ(scope->toasterProvider().message(), QStringLiteral("Member deleted"));
    EXPECT_FALSE(scope->toasterProvider().error());
}

TEST_F(ScopeTest, TheEngineShowsTheScopesToasterAndDialogs)
{
    QQmlEngine engine;
    // Has to come before the create() calls, which are given nothing but the engine to find the
    // scope's objects by.
    scope->provideWindowTo(&engine);
    // Compared by address: QML must get the very objects that the C++ side posts to, as a second
    // toaster or dialog list would stay empty.
    EXPECT_EQ(ToasterSingleton::create(&engine, &engine), &scope->toasterProvider());
    EXPECT_EQ(DialogsSingleton::create(&engine, &engine), &scope->dialogsProvider());
}

TEST_F(ScopeTest, TheSignInPageOnTheScopesServicesSignsInToTheServerAndTheDemo)
{
    Router& router = scope->routerProvider();
    auth();
    ASSERT_EQ(router.location(), "/login");

    auto login = std::make_unique<LoginViewModel>(scope->accountContextProvider().context());
    login->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return login->showGoogle(); }, 10000)) << "the server's options reach the page";
    EXPECT_TRUE(login->allowSignup());

    login->setUserName(kScopeClerk);
    login->setPassword(kScopeClerkPassword);
    runTask(login->runSignIn());
    EXPECT_EQ(login->error(), "");
    ASSERT_NE(signedIn(), nullptr);
    EXPECT_EQ(router.location(), "/home");

    runTask(auth().signOut());
    ASSERT_EQ(router.location(), "/login");
    // A new page, as the router makes one, asks the options no second time.
    login = std::make_unique<LoginViewModel>(scope->accountContextProvider().context());
    login->start();
    // No wait this time: the options are already in the scope, so the page has them when start()
    // returns.
    EXPECT_TRUE(login->showGoogle());
    runTask(login->runDemo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/home"; }, 10000));
    EXPECT_TRUE(scope->isDemoProvider().read());
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/v1/auth/options")).size(), 1);
}

// The window's pages as the root view makes them: the shell brings the screens of its
// branches in the same turn as the router's change (here home and community, which read
// the dashboard and the groups at once), and they go with it.
class WindowPages {
public:
    explicit WindowPages(AppScope& scope) : m_scope(scope), m_router(scope.routerProvider())
    {
        // Connected without a context object, so Qt does not end the connection when this object
        // goes. The destructor does that with the handle kept here.
        m_connection = QObject::connect(&m_router, &Router::stackChanged, [this] { follow(); });
        // The stack may already hold the shell, in which case no signal would come to make the
        // pages.
        follow();
    }
    // Runs before the members are destroyed, so no stack change can call follow() while the view
    // models are going.
    ~WindowPages() { QObject::disconnect(m_connection); }

private:
    void follow()
    {
        const QVariantList entries = m_router.entries();
        // Only the first entry decides, so pages stacked on top of the shell do not count as
        // leaving it. An empty stack counts as no shell, and first() is not called on it.
        const bool shell = !entries.isEmpty() && entries.first().toMap().value(QStringLiteral("kind")) == QLatin1String("shell");
        if (!shell) {
            m_home.reset();
            m_community.reset();
            return;
        }
        // Changes within the shell keep the view models. They are made anew only after the shell
        // has gone and come back, that is with the next sign-in.
        if (m_home)
            return;
        // This runs inside the router's signal, so the first reads start at the earliest moment a
        // page can exist. A router that moved before the session was in place would show up as a
        // request without a token.
        m_home = std::make_unique<HomeViewModel>(homeContextOf(m_scope));
        m_home->start();
        m_community = std::make_unique<CommunityViewModel>(communityContextOf(m_scope));
        m_community->start();
        m_community->showTab(CommunityViewModel::groupsTab);
    }

    AppScope& m_scope;
    Router& m_router;
    QMetaObject::Connection m_connection;
    std::unique_ptr<HomeViewModel> m_home;
    std::unique_ptr<CommunityViewModel> m_community;
};

TEST_F(ScopeTest, NoRequestLeavesBeforeTheSessionItNeedsIsInPlace)
{
    // Made before the restore ends, so the pages follow the router from the splash onwards.
    WindowPages pages(*scope);
    auth();
    // Requests that carry no token, but those of the sign-in itself.
    const auto withoutToken = [&] {
        // One "METHOD /path" entry for each request without the header, so that a failed
        // comparison names the requests at fault. The sign-in's own two routes are left out, as
        // they come before there is a token.
        QStringList out;
        for (const TestRequest& r : server.requests()) {
            if (!r.hasHeader("Authorization") && !r.path.endsWith(QLatin1String("/auth/login")) && !r.path.endsWith(QLatin1String("/auth/csrf")))
                out << QString::fromLatin1(r.method) + u' ' + r.path;
        }
        return out;
    };
    // A first sign-in, one after the demo church, and a second one: each time the pages
    // come up on the new sign-in.
    const std::function<void()> before[] = {[] {},
                                            [&] {
                                                // Each round ends signed in, so the second and the
                                                // third start by signing out. The demo church comes
                                                // up in between to check that nothing of it is used
                                                // for the next sign-in.
                                                runTask(auth().signOut());
                                                runTask(auth().signInDemo());
                                                QTest::qWait(20);
                                                runTask(auth().signOut());
                                            },
                                            [&] { runTask(auth().signOut()); }};
    int round = 0;
    for (const auto& arrange : before) {
        SCOPED_TRACE(++round);
        arrange();
        // Cleared after the arranging, so that only the requests of this round's sign-in are
        // judged.
        server.clearRequests();
        runTask(auth().signIn(kScopeClerk, kScopeClerkPassword));
        ASSERT_EQ(scope->routerProvider().location(), "/home");
        // The new saved connection starts a sync; its requests carry the connection's token.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Read again at each check, because there is no controller until the session is in
                // place. A last run together with "not running" means that all the sync's requests
                // have been recorded.
                const std::shared_ptr<AutoSyncController> sync = scope->autoSyncProvider().read();
                return sync && sync->state().lastRun.has_value() && !sync->state().running;
            },
            10000));
        EXPECT_EQ(withoutToken(), QStringList());
    }
}

// What the screens of a session watch while they go after a sign-out, the lists with the
// search and filter their user chose.
struct LeavingScreens {
    explicit LeavingScreens(AppScope& scope)
    {
        // A generic lambda, since each provider hands its watchers a state of a different type.
        const auto ignore = [](const auto&) {};
        watches.push_back(scope.mainDashboardProvider().watch(ignore));
        watches.push_back(scope.groupsProvider().watch(ignore));
        watches.push_back(scope.lookupsProvider().watch(ignore));
        watches.push_back(scope.membersControllerProvider().watch(ignore));
        watches.push_back(scope.contributionsControllerProvider().watch(ignore));
    }
    // The watches last as long as this object, so a test lets the screens go by destroying it.
    std::vector<Subscription> watches;
};

TEST_F(ScopeTest, ASignOutReadsNothingAndTheNextSignInStartsTheListsAfresh)
{
    // The window's router and root view: the new saved connection starts a sync.
    scope->routerProvider();
    runTask(auth().signIn(kScopeClerk, kScopeClerkPassword));
    // The sync has to be over first: one still running would send requests after clearRequests()
    // and they would look like reads caused by the sign-out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::shared_ptr<AutoSyncController> sync = scope->autoSyncProvider().read();
            return sync && sync->state().lastRun.has_value() && !sync->state().running;
        },
        10000));
    MembersController& members = scope->membersControllerProvider();
    ContributionsController& gifts = scope->contributionsControllerProvider();
    auto screens = std::make_unique<LeavingScreens>(*scope);
    // Filters and searches are all set away from their defaults, which are active members, all
    // contributions and no search text. Otherwise the checks after the sign-out could not show
    // that they were reset.
    runTask(members.setFilter(MemberFilter::all));
    runTask(members.setSearch(QStringLiteral("kamau")));
    runTask(gifts.setFilter(ContributionStatusFilter::posted));
    runTask(gifts.setSearch(QStringLiteral("otieno")));
    // Settled before the requests are cleared, so no read from the signed-in time is left to be
    // counted against the sign-out.
    ASSERT_TRUE(settled(scope->lookupsProvider()).hasValue());
    ASSERT_TRUE(settled(scope->groupsProvider()).hasValue());

    server.clearRequests();
    runTask(auth().signOut());
    // The screens are still watching at this point, so a provider that read again on the sign-out
    // would have sent its request within this time.
    QTest::qWait(50);
    QStringList asked;
    for (const TestRequest& r : server.requests())
        asked << QString::fromLatin1(r.method) + u' ' + r.rawTarget;
    EXPECT_EQ(asked, QStringList()) << "nobody is signed in to read for";
    EXPECT_TRUE(members.state().hasValue() && !members.state().isLoading()) << "the leaving list keeps its rows";
    EXPECT_EQ(members.search(), QString());
    EXPECT_EQ(members.filter(), MemberFilter::active);
    EXPECT_EQ(gifts.search(), QString());
    EXPECT_EQ(gifts.filter(), ContributionStatusFilter::all);

    // The screens have gone; another user signs in to another church.
    screens.reset();
    QTest::qWait(10);
    runTask(auth().signInDemo());
    // Nobody watches between the two sessions, so no new read has filled these providers yet. A
    // value found here could only be the last church's.
    EXPECT_FALSE(scope->lookupsProvider().state().hasValue()) << "the last church's lookups are gone";
    EXPECT_FALSE(members.state().hasValue()) << "the last user's rows are gone";
    EXPECT_FALSE(gifts.state().hasValue());
    LeavingScreens next(*scope);
    const std::shared_ptr<ChurchRepository> demo = scope->repository();
    // The expected totals come straight from the demo repository with the default filters. Had
    // "kamau", "otieno" or the posted filter survived, the lists below would be narrower than
    // these. Totals are compared, so the page size of 30 does not matter.
    const Paged<MemberSummary> active = runTask(demo->members(MemberFilter::active, std::nullopt, 30));
    const Paged<ContributionSummary> all = runTask(demo->contributions(std::nullopt, 0, ContributionStatusFilter::all, 30));
    ASSERT_TRUE(settled(members).hasValue());
    EXPECT_EQ(members.state().value().total, active.total);
    ASSERT_TRUE(settled(gifts).hasValue());
    EXPECT_EQ(gifts.state().value().total, all.total);
}

// ---- the local repository's document download ----

class DocumentDownloadTest : public ScopeTest {
protected:
    // A document the server holds whose file never came down.
    qint64 missingFile(const QString& syncId)
    {
        // Sets up both sides: the server holds the document and its file, while the church file
        // gets a row whose content is NULL. The result is the id of that local row.
        TestSyncChurch& held = server.state<TestSyncChurch>();
        held.add(QStringLiteral("documents"), Json{{"title", "Server letter"}, {"fileName", "letter.pdf"}}, syncId);
        // The server's files are keyed by the lower-cased id, so "Srv-Doc/1" is stored as
        // "srv-doc/1". The local row keeps the spelling it was given.
        held.files.insert(syncId.toLower(), QByteArray("%PDF-1.7 letter"));
        return runTask(church()->run([syncId](SQLite::Database& db) {
            SQLite::Statement insert(db,
                                     "INSERT INTO documents (title, file_name, content_type, size, content, sync_id, created_at, updated_at, "
                                     "synced_at) VALUES ('Server letter', 'letter.pdf', 'application/pdf', 15, NULL, ?, "
                                     "'2026-03-01T08:00:00.000Z', '2026-03-01T08:00:00.000Z', '2026-03-01T08:00:00.000Z')");
            insert.bind(1, syncId.toStdString());
            insert.exec();
            // Asked on the connection that made the insert, right after it, because SQLite keeps
            // the last row id per connection.
            return qint64(db.getLastInsertRowid());
        }));
    }

    QByteArray stored(qint64 id)
    {
        return runTask(church()->run([id](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT content FROM documents WHERE id = ?");
            q.bind(1, static_cast<int64_t>(id));
            q.executeStep();
            // The blob's memory belongs to the statement, so the bytes are copied out before it
            // ends. NULL comes back as an empty array, which is how callers see that nothing was
            // downloaded.
            return q.getColumn(0).isNull() ? QByteArray() : QByteArray(static_cast<const char*>(q.getColumn(0).getBlob()), q.getColumn(0).getBytes());
        }));
    }

    // Signed in offline with this connection saved for the church (none: nothing saved).
    void signInLocallyWith(std::optional<CoreConnection> connection)
    {
        scope->coreConnectionProvider();  // follows the sign-in from here on
        runTask(auth().signIn(kScopeClerk, kScopeClerkPassword));  // makes the church file and the account
        runTask(auth().signOut());                       // forgets the saved connection
        // Saved between the two sign-ins: earlier the sign-out would have removed it, and later
        // the local sign-in would already have looked for it.
        if (connection)
            runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), *connection));
        runTask(auth().signInLocal(kScopeClerk, kScopeClerkPassword));
        // The saved connection is read on the next turn: a saved one is waited for; with none
        // saved there is nothing to wait for.
        if (connection)
            EXPECT_TRUE(QTest::qWaitFor([&] { return scope->coreConnectionProvider().state().has_value(); }, 10000));
        else
            QTest::qWait(20);
        EXPECT_EQ(scope->coreConnectionProvider().state().has_value(), connection.has_value());
        // Drops the requests of the first, online sign-in, so that the later checks see only what
        // follows the local one.
        server.clearRequests();
    }

    void expectNotDownloaded(qint64 id)
    {
        // Asks for the content and expects a refusal made on this machine: the exception carries
        // 404 although the server never receives a request for the file.
        try {
            runTask(scope->repository()->documentContent(ChurchDocument{.id = id}));
            ADD_FAILURE() << "no failure";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), QStringLiteral(
                                       "This file has not been downloaded yet. It comes down with the next sync - if syncing is paused, "
                                       "resume it in Settings."));
            EXPECT_EQ(e.statusCode(), 404);
        }
        EXPECT_EQ(server.received("GET", kContentRoute), 0) << "no request";
        EXPECT_TRUE(stored(id).isEmpty());
    }
};

TEST_F(DocumentDownloadTest, AFileNotOnThisMachineComesDownThroughTheSavedConnectionAndIsStored)
{
    runTask(auth().signIn(kScopeClerk, kScopeClerkPassword));
    // Taken before the saved connection has been read: the hook reads it at the call.
    const std::shared_ptr<ChurchRepository> repository = scope->repository();
    // Nothing has waited since the sign-in, so the connection has not been read yet. This makes
    // sure the repository above really was taken too early to have been given it.
    EXPECT_FALSE(scope->coreConnectionProvider().state().has_value());
    // The slash and the capitals are there on purpose: the id must travel as a single path segment
    // and keep its case.
    const qint64 id = missingFile(QStringLiteral("Srv-Doc/1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope->coreConnectionProvider().state().has_value(); }, 10000));
    EXPECT_NE(scope->accountApiProvider().read(), nullptr);

    EXPECT_EQ(runTask(repository->documentContent(ChurchDocument{.id = id})), QByteArray("%PDF-1.7 letter"));
    EXPECT_EQ(stored(id), QByteArray("%PDF-1.7 letter"));
    // requestsTo() compares decoded paths, so the slash is written plainly here. The raw target
    // checked below shows that it was sent as "%2F".
    const QList<TestRequest> asked = server.requestsTo("GET", QStringLiteral("/api/v1/sync/documents/Srv-Doc/1/content"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].rawTarget, QByteArray("/api/v1/sync/documents/Srv-Doc%2F1/content")) << "the sync id is one segment";
    EXPECT_EQ(asked[0].header("Authorization"), QByteArray("Bearer ") + scope->coreConnectionProvider().state()->token.toUtf8());

    EXPECT_EQ(runTask(repository->documentContent(ChurchDocument{.id = id})), QByteArray("%PDF-1.7 letter"));
    EXPECT_EQ(server.received("GET", kContentRoute), 1) << "the second read comes from the file";
}

TEST_F(DocumentDownloadTest, WithoutASavedConnectionItIsNotDownloadedYet)
{
    signInLocallyWith(std::nullopt);
    EXPECT_EQ(scope->accountApiProvider().read(), nullptr);
    expectNotDownloaded(missingFile(QStringLiteral("srv-doc-2")));
}

TEST_F(DocumentDownloadTest, WithAConnectionThatEndsInThirtySecondsItIsNotDownloadedYet)
{
    // The token itself is good for 3600 seconds and only the saved expiry is 30 seconds away. The
    // refusal must therefore come from the app's own look at expiresAt, which treats a connection
    // so close to its end as none, and not from the server.
    signInLocallyWith(CoreConnection{.serverUrl = server.baseUrl(),
                                     .userName = kScopeClerk,
                                     .token = server.issueToken(kScopeClerk, clock->nowUtc().addSecs(3600)),
                                     .expiresAt = clock->nowUtc().addSecs(30)});
    EXPECT_EQ(scope->accountApiProvider().read(), nullptr) << "an ending connection lends no account calls";
    expectNotDownloaded(missingFile(QStringLiteral("srv-doc-3")));
}

}  // namespace
