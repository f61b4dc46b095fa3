/*
 * Builds the run's services on demand: an accessor asks the accessors of what it needs, then fills
 * its slot, so asking for one service makes the chain below it. A change of the sign-in state
 * leaves AuthController as stateChanged and spreads through the providers' dependencies, while the
 * repository takes it through connections of its own. Qt calls slots in connection order, so
 * joinShell makes the providers before it joins the router. Lambdas hold plain references where
 * the slot order in the header keeps the target alive, and a QPointer or a shared_ptr where the
 * holder may live longer.
 */
#include "ui/app/app_scope.h"

#include "ui/app/screen_contexts.h"

#include "ui/app/sign_in_join.h"
#include "core/error_reporter/error_reporter.h"
#include "ui/engine/engine_instance.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "data/account_api/account_api_choice.h"
#include "data/providers/repository_choice.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/features/shared/account/account_context_holder.h"
#include "ui/features/auth/google_auth.h"
#include "ui/features/auth/sign_in_options.h"

#include <QGuiApplication>
#include <QPointer>

#include <stdexcept>

namespace {

// Takes the pointer by value: a coroutine keeps its parameters in its frame, while a reference
// could point to a caller's variable that is gone after the first suspension.
QCoro::Task<Json> authOptionsOf(std::shared_ptr<AccountApi> api)
{
    co_return co_await authOptions(std::move(api));
}

// The 401 hook of the server mode: a sign-out, as long as the controller is there.
std::function<void()> unauthorizedHook(AuthController& auth)
{
    // The hook is copied into repositories and account calls that are handed out as shared
    // pointers and may outlive the controller. The QPointer turns null when the controller goes,
    // and a late 401 then does nothing.
    return [auth = QPointer<AuthController>(&auth)] {
        if (auth)
            auth->handleUnauthorized();
    };
}

}  // namespace

// Keeps the options and makes no service yet, so a missing settings store shows at the first
// accessor that needs it and not here.
AppScope::AppScope(AppScopeOptions options) : m_options(std::move(options))
{
    // The clock is passed on unchecked from here, and accountApiProvider dereferences it, so it
    // has to be set. The assertion stops only builds that have assertions enabled.
    Q_ASSERT_X(m_options.clock, "AppScope", "made without a clock");
}

// Defined here because the header only forward-declares Toaster, Dialogs, Sheets and others, and a
// unique_ptr needs the complete type to delete its object.
AppScope::~AppScope() = default;

// ---- settings and session storage ----

SettingsStore& AppScope::sharedPreferencesProvider()
{
    // Tested before the dereference, which would be undefined on a null pointer. The exception is
    // a logic_error, the kind the delete flow lets through as a programming error.
    if (!m_options.settingsStore)
        throw std::logic_error(ScopeText::settingsNotProvided.toStdString());
    return *m_options.settingsStore;
}

AppSettingsController& AppScope::appSettingsProvider()
{
    return lazy(m_appSettings, [this] {
        // Called for its check alone: it throws before the controller is handed a null store.
        // lazy() fills the slot after the maker returns, so a throw leaves it empty and the next
        // call tries again.
        sharedPreferencesProvider();
        // An address set in the options wins even when it is an empty string, since value_or looks
        // only at whether the optional holds something.
        return std::make_unique<AppSettingsController>(m_options.settingsStore, m_options.serverUrl.value_or(normalizeServerUrl()));
    });
}

SessionStorage& AppScope::sessionStorageProvider()
{
    // Held in a shared_ptr, which lazy() does not take, because AuthController receives a share of
    // it.
    if (!m_sessionStorage)
        m_sessionStorage = std::make_shared<SessionStorage>(m_options.secureStore);
    return *m_sessionStorage;
}

LocalDatabaseRegistry& AppScope::databases()
{
    // The registry made here is stored back into the options, so AuthController and later callers
    // work on the same one instead of opening church files through separate registries.
    if (!m_options.databases)
        m_options.databases = std::make_shared<LocalDatabaseRegistry>();
    return *m_options.databases;
}

// ---- the sign-in state ----

AuthController& AppScope::authControllerProvider()
{
    return lazy(m_auth, [this] {
        // These two calls fill m_sessionStorage and m_options.databases. The initialiser below
        // copies both members as they stand, so without the calls the controller would get null
        // pointers.
        sessionStorageProvider();
        databases();
        return std::make_unique<AuthController>(AuthServices{.sessionStorage = m_sessionStorage,
                                                             .settings = &appSettingsProvider(),
                                                             .secureStore = m_options.secureStore,
                                                             .clock = m_options.clock,
                                                             .databases = m_options.databases,
                                                             .demoWait = m_options.demoWait});
    });
}

CoreConnectionController& AppScope::coreConnectionProvider()
{
    return lazy(m_coreConnection, [this] { return std::make_unique<CoreConnectionController>(authControllerProvider(), m_options.secureStore); });
}

Provider<std::shared_ptr<LocalDatabase>>& AppScope::localDatabaseProvider()
{
    // Reads the open file out of the sign-in state whenever it is recomputed. With whenDifferent,
    // a change of state that leaves the same file open is not passed on to those who watch.
    return lazy(m_localDatabase, [this] {
        AuthController& auth = authControllerProvider();
        auto provider =
            std::make_unique<Provider<std::shared_ptr<LocalDatabase>>>([&auth] { return localDatabaseOf(auth.state()); }, ProviderChanges::whenDifferent);
        provider->dependsOn(&auth, &AuthController::stateChanged);
        return provider;
    });
}

Provider<std::optional<Me>>& AppScope::meProvider()
{
    // First link of a chain: a sign-in change makes this provider follow the controller, and
    // permissionsProvider follows this one.
    return lazy(m_me, [this] {
        AuthController& auth = authControllerProvider();
        auto provider = std::make_unique<Provider<std::optional<Me>>>([&auth] { return meOf(auth.state()); });
        provider->dependsOn(&auth, &AuthController::stateChanged);
        return provider;
    });
}

Provider<Permissions>& AppScope::permissionsProvider()
{
    return lazy(m_permissions, [this] {
        Provider<std::optional<Me>>& me = meProvider();
        // Computed from meProvider and not from the sign-in state, so the rights belong to the
        // same user the screens see. Signed out, meOf gives no user and permissionsOf answers with
        // rights that are all false.
        auto provider = std::make_unique<Provider<Permissions>>([&me] { return permissionsOf(me.read()); });
        provider->dependsOn(me);
        return provider;
    });
}

Provider<bool>& AppScope::isDemoProvider()
{
    return lazy(m_isDemo, [this] {
        AuthController& auth = authControllerProvider();
        // Compared before it signals: going from one ordinary church to another leaves the value
        // false, and nobody is told.
        auto provider = std::make_unique<Provider<bool>>([&auth] { return isDemo(auth.state()); }, ProviderChanges::whenDifferent);
        provider->dependsOn(&auth, &AuthController::stateChanged);
        return provider;
    });
}

// ---- the repository ----

DataVersion& AppScope::dataVersionProvider()
{
    return lazy(m_dataVersion, [] { return std::make_unique<DataVersion>(); });
}

Provider<QString>& AppScope::serverUrlProvider()
{
    return lazy(m_serverUrl, [this] {
        AppSettingsController& settings = appSettingsProvider();
        // The settings signal changes of other values too. Switching the theme, for example,
        // arrives here with the address unchanged, and whenDifferent stops it before the
        // repository and the account calls are rebuilt.
        auto provider = std::make_unique<Provider<QString>>([&settings] { return settings.state().serverUrl; }, ProviderChanges::whenDifferent);
        provider->dependsOn(&settings, &AppSettingsController::stateChanged);
        return provider;
    });
}

Provider<std::shared_ptr<ChurchRepository>>& AppScope::demoRepositoryProvider()
{
    // Depends on nothing, so no sign-in change replaces the store and what was edited in the demo
    // church stays for the run. The clock and the wait are captured by value.
    return lazy(m_demoRepository, [this] {
        return std::make_unique<Provider<std::shared_ptr<ChurchRepository>>>(
            [clock = m_options.clock, wait = m_options.demoWait] { return std::make_shared<DemoChurchRepository>(clock, wait); });
    });
}

RepositoryProvider& AppScope::repositoryProvider()
{
    return lazy(m_repository, [this] {
        AuthController& auth = authControllerProvider();
        CoreConnectionController& connection = coreConnectionProvider();
        Provider<QString>& serverUrl = serverUrlProvider();
        DataVersion& version = dataVersionProvider();
        RepositorySources sources{
            .demo = [this] { return demoRepositoryProvider().read(); },
            .serverUrl = QString(),
            .onUnauthorized = unauthorizedHook(auth),
            .savedConnection = [connection = QPointer<CoreConnectionController>(&connection)]() -> std::optional<CoreConnection> {
                // Asked at the time of the call, not when the repository is built, so a connection
                // saved later is found. When the controller is gone the answer is no connection.
                return connection ? connection->state() : std::nullopt;
            },
            .clock = m_options.clock,
        };
        // The lambda owns its copy of the sources and writes the current address into it before
        // each build, hence mutable. The references stay valid because their slots are declared
        // before m_repository and so are destroyed after it.
        auto provider = std::make_unique<RepositoryProvider>([&auth, &serverUrl, sources]() mutable {
            sources.serverUrl = serverUrl.read();
            return repositoryFor(auth.state(), sources);
        });
        // Between sessions there is nobody to read for: the repository follows quietly, so
        // the screens of a session that ends, still watching while they go, read nothing more
        // (signed out, every read would go to the server without a token). A session that
        // begins rebuilds it and everything watched reads through the new one.
        RepositoryProvider* repository = provider.get();
        // Looks at the state at the moment of the signal. On a sign-out the controller has already
        // left SignedIn, so the quiet branch runs; on a sign-in it is already SignedIn, so the
        // watchers are told.
        const auto follow = [&auth, repository] {
            if (std::holds_alternative<SignedIn>(auth.state()))
                repository->invalidate();
            else
                repository->recomputeQuietly();
        };
        // Connected by hand instead of through dependsOn, so that follow can choose between the
        // two ways of rebuilding. The repository is the context object, and Qt drops the
        // connections when it is destroyed.
        QObject::connect(&version, &DataVersion::stateChanged, repository, follow);
        QObject::connect(&serverUrl, &ProviderNode::changed, repository, follow);
        // The one place a change of session drops what the screens kept of the last one,
        // before the repository and the router follow it.
        QObject::connect(&auth, &AuthController::stateChanged, repository, [this, follow] {
            // Tests the member and does not call data(), which would build the providers just to
            // empty them. This has to come before follow(): invalidate() makes watchers read
            // again, and they would still find values of the last session.
            if (m_data)
                m_data->startAfresh();
            follow();
        });
        return provider;
    });
}

std::shared_ptr<ChurchRepository> AppScope::repository()
{
    return repositoryProvider().read();
}

// ---- the data providers ----

DataProviders& AppScope::data()
{
    // The providers take the repository provider, not a repository, so they move to the new one
    // after a rebuild.
    return lazy(m_data, [this] { return std::make_unique<DataProviders>(repositoryProvider()); });
}

// The forwarders from here on go through data() or sermonDocuments(). The first call therefore
// also makes the repository provider and, through it, the sign-in controller, the saved connection
// and the settings.
AsyncProvider<Lookups>& AppScope::lookupsProvider() { return data().lookupsProvider; }
AsyncProvider<MainDashboard>& AppScope::mainDashboardProvider() { return data().mainDashboardProvider; }
AsyncProvider<GivingDashboard>& AppScope::givingDashboardProvider() { return data().givingDashboardProvider; }
AsyncProvider<MembershipDashboard>& AppScope::membershipDashboardProvider() { return data().membershipDashboardProvider; }
AsyncProvider<QList<ChurchGroup>>& AppScope::groupsProvider() { return data().groupsProvider; }
AsyncProvider<QList<ChurchService>>& AppScope::servicesProvider() { return data().servicesProvider; }
AsyncProvider<QList<Campaign>>& AppScope::campaignsProvider() { return data().campaignsProvider; }
AsyncProvider<QList<AppUser>>& AppScope::usersProvider() { return data().usersProvider; }
AsyncProvider<QList<AppRole>>& AppScope::rolesProvider() { return data().rolesProvider; }
AsyncProvider<MemberDetail>& AppScope::memberDetailProvider(qint64 id) { return data().memberDetailProvider(id); }
AsyncProvider<ContributionDetail>& AppScope::contributionDetailProvider(qint64 id) { return data().contributionDetailProvider(id); }
AsyncProvider<QList<GroupMember>>& AppScope::groupMembersProvider(qint64 groupId) { return data().groupMembersProvider(groupId); }
MembersController& AppScope::membersControllerProvider() { return data().membersControllerProvider; }
ContributionsController& AppScope::contributionsControllerProvider() { return data().contributionsControllerProvider; }
AsyncProvider<QList<ExportKind>>& AppScope::exportKindsProvider() { return data().exportKindsProvider; }
AsyncProvider<ExportTable>& AppScope::exportProvider(const ExportKey& key) { return data().exportProvider(key); }

SermonDocumentProviders& AppScope::sermonDocuments()
{
    // Takes the data version besides the repository provider, so both are made before it and
    // outlive it.
    return lazy(m_sermonDocuments, [this] { return std::make_unique<SermonDocumentProviders>(repositoryProvider(), dataVersionProvider()); });
}

AsyncProvider<QList<Sermon>>& AppScope::sermonsProvider(const SermonsKey& key) { return sermonDocuments().sermonsProvider(key); }
AsyncProvider<Sermon>& AppScope::sermonProvider(qint64 id) { return sermonDocuments().sermonProvider(id); }
AsyncProvider<std::optional<QByteArray>>& AppScope::sermonCoverProvider(qint64 id) { return sermonDocuments().sermonCoverProvider(id); }
AsyncProvider<QList<ChurchDocument>>& AppScope::documentsProvider(const DocumentsKey& key) { return sermonDocuments().documentsProvider(key); }

Provider<std::shared_ptr<AutoSyncController>>& AppScope::autoSyncProvider()
{
    return lazy(m_autoSync, [this] {
        AuthController& auth = authControllerProvider();
        // A successful sync bumps the data version, which makes the repository follow and the
        // screens read again. The controller is handed out as a shared pointer and may outlast
        // DataVersion, hence the QPointer.
        AutoSyncOptions options{.clock = m_options.clock, .onSynced = [version = QPointer<DataVersion>(&dataVersionProvider())] {
                                    if (version)
                                        version->bump();
                                }};
        // Kept while the church file and the user stay, so a sign-in change that is neither
        // keeps the run state.
        auto make = [this, &auth, options, database = std::shared_ptr<LocalDatabase>(), user = QString(),
                     current = std::shared_ptr<AutoSyncController>()]() mutable {
            const std::shared_ptr<LocalDatabase> open = localDatabaseOf(auth.state());
            const Session* session = sessionOf(auth.state());
            // The name is copied out because the session pointer leads into the controller's
            // state. Without a session the name is empty.
            const QString userName = session ? session->userName : QString();
            if (!open) {
                // Closing the church file drops the controller, so opening the same file again
                // starts with a new one and a fresh run state.
                current.reset();
            } else if (!current || open != database || userName != user) {
                // For example, with user A on file 1, a state change that keeps both keeps the
                // controller. User B on file 1, or user A on file 2, gets a new one.
                current = std::make_shared<AutoSyncController>(auth, coreConnectionProvider(), appSettingsProvider(), options);
            }
            // Remembered in the lambda's own captures for the next comparison. Holding a share of
            // the file also means that a different file cannot appear at the same address and pass
            // for the old one.
            database = open;
            user = userName;
            return current;
        };
        // When make returns the same controller, whenDifferent keeps the change from the watchers.
        auto provider = std::make_unique<Provider<std::shared_ptr<AutoSyncController>>>(std::move(make), ProviderChanges::whenDifferent);
        provider->dependsOn(&auth, &AuthController::stateChanged);
        return provider;
    });
}

// ---- the account and operator calls ----

Provider<std::shared_ptr<AccountApi>>& AppScope::publicAccountApiProvider()
{
    return lazy(m_publicAccountApi, [this] {
        AppSettingsController& settings = appSettingsProvider();
        Provider<QString>& serverUrl = serverUrlProvider();
        auto provider = std::make_unique<Provider<std::shared_ptr<AccountApi>>>([&settings] { return publicAccountApi(settings.state()); });
        // Follows the address provider although the maker reads the whole settings state, so a
        // change of theme does not replace the account calls.
        provider->dependsOn(serverUrl);
        return provider;
    });
}

Provider<std::shared_ptr<AccountApi>>& AppScope::accountApiProvider()
{
    return lazy(m_accountApi, [this] {
        AuthController& auth = authControllerProvider();
        // Made first, so it follows a change of the sign-in state before this provider reads it.
        CoreConnectionController& connection = coreConnectionProvider();
        AppSettingsController& settings = appSettingsProvider();
        Provider<QString>& serverUrl = serverUrlProvider();
        auto provider = std::make_unique<Provider<std::shared_ptr<AccountApi>>>(
            [&auth, &connection, &settings, hook = unauthorizedHook(auth), clock = m_options.clock] {
                // Uses the states as they are at this moment. The captured shared_ptr keeps the
                // clock alive for the reference passed here.
                return accountApiFor(auth.state(), settings.state(), connection.state(), hook, *clock);
            });
        provider->dependsOn(&auth, &AuthController::stateChanged);
        provider->dependsOn(&connection, &CoreConnectionController::stateChanged);
        provider->dependsOn(serverUrl);
        return provider;
    });
}

AsyncProvider<Json>& AppScope::authOptionsProvider()
{
    // Kept, so the answer stays when no screen watches it and the sign-in page does not ask the
    // server again on each visit.
    return lazy(m_authOptions, [this] { return std::make_unique<AsyncProvider<Json>>(Lifetime::kept, publicAccountApiProvider(), authOptionsOf); });
}

// ---- the shell ----

void AppScope::joinShell()
{
    // routerProvider and appStateProvider both come through here. A second pass would replace the
    // router and the state that pages and connections already point to.
    if (m_router)
        return;
    AuthController& auth = authControllerProvider();
    CoreConnectionController& connection = coreConnectionProvider();
    AppSettingsController& settings = appSettingsProvider();
    // Made before the router joins, so they follow a sign-in change before it moves: the
    // pages it brings up read them at once, and a repository still of the state before
    // would send their first requests without the new session (signed out: no token).
    localDatabaseProvider();
    // These calls are made for their side effect, the connection to the sign-in signal, and their
    // results are dropped. permissionsProvider makes meProvider along the way.
    permissionsProvider();
    isDemoProvider();
    repositoryProvider();
    accountApiProvider();
    autoSyncProvider();

    TavrilonAppState::Dependencies deps;
    // Reads the provider at each trigger, so the run goes to the controller of the church file
    // open at that time. With no file open there is no controller and the trigger does nothing.
    deps.maybeRun = [this] {
        if (const std::shared_ptr<AutoSyncController> sync = autoSyncProvider().read())
            ErrorReporter::detached(sync->maybeRun());
    };
    deps.serverUrl = [&settings] { return settings.state().serverUrl; };
    // The scope does not own the reporter. The QPointer covers both a scope made without one and a
    // reporter that goes first.
    deps.setReporterServerUrl = [reporter = QPointer<ErrorReporter>(m_options.reporter)](const QString& url) {
        if (reporter)
            reporter->setServerUrl(url);
    };
    deps.setReporterToken = [reporter = QPointer<ErrorReporter>(m_options.reporter)](const std::optional<QString>& token) {
        if (reporter)
            reporter->setToken(token);
    };
    // The sign-in page's way into the demo church; a failure shows on the sign-in state.
    deps.signInDemo = [auth = QPointer<AuthController>(&auth)] {
        if (auth)
            ErrorReporter::detached(auth->signInDemo());
    };
    deps.interval = m_options.autoSyncInterval;
    // A tool may run under a plain QCoreApplication, which qGuiApp would cast to the wrong type.
    auto* guiApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application the state starts as inactive, and the connection to
    // applicationStateChanged below is skipped, so no return to the foreground is reported.
    deps.applicationState = guiApp ? QGuiApplication::applicationState() : Qt::ApplicationInactive;
    // This and the theme mode are start values; the connections below bring the later changes.
    deps.hasConnection = connection.state().has_value();
    deps.themeMode = settings.state().themeMode;
    m_appState = std::make_unique<TavrilonAppState>(std::move(deps));
    TavrilonAppState* state = m_appState.get();
    // The state is the context object, so these connections end with it and the captured pointer
    // is not used afterwards.
    QObject::connect(&connection, &CoreConnectionController::stateChanged, state,
                     [state, &connection] { state->connectionChanged(connection.state().has_value()); });
    QObject::connect(&settings, &AppSettingsController::stateChanged, state, [state, &settings] { state->setThemeMode(settings.state().themeMode); });
    if (guiApp)
        QObject::connect(guiApp, &QGuiApplication::applicationStateChanged, state, &TavrilonAppState::applicationStateChanged);

    // Assigned before the join, so a page context that asks for the router while the first page
    // comes up meets the guard above and gets this router instead of starting a second join.
    m_router = std::make_unique<Router>();
    // Set before joinSignIn, since a page the join brings up needs its context. The contexts
    // themselves are made when the router first asks.
    m_router->setContexts([this](const QString& screen) { return screenContexts().forScreen(screen); });
    joinSignIn(auth, *m_router, *state);
    // What a sign-in must tell the user stays on screen until it is read.
    Dialogs& dialogs = dialogsProvider();
    // The dialogs are the context object: m_dialogs is destroyed before the sign-in controller,
    // and the connection goes with it.
    QObject::connect(&auth, &AuthController::noticed, &dialogs,
                     [&dialogs](const QString& title, const QString& message) { dialogs.post(QStringLiteral("notice"), title, message); });
}

ScreenContexts& AppScope::screenContexts()
{
    return lazy(m_screenContexts, [this] { return std::make_unique<ScreenContexts>(*this); });
}

Router& AppScope::routerProvider()
{
    // The router and the root view's state are made as a pair, so asking for either one builds
    // both.
    joinShell();
    return *m_router;
}

TavrilonAppState& AppScope::appStateProvider()
{
    joinShell();
    return *m_appState;
}

AppTour& AppScope::appTourProvider()
{
    return lazy(m_tour, [this] {
        // Run for its check, as in appSettingsProvider, so the tour is not made over a null store.
        sharedPreferencesProvider();
        Provider<std::optional<Me>>& me = meProvider();
        return std::make_unique<AppTour>(m_options.settingsStore, [&me]() -> std::optional<QString> {
            // Read on each call, so the tour asks about whoever is signed in then, and gets no
            // name when nobody is.
            const std::optional<Me> user = me.read();
            return user ? std::optional<QString>(user->userName) : std::nullopt;
        });
    });
}

// ---- the window ----

Toaster& AppScope::toasterProvider()
{
    return lazy(m_toaster, [] { return std::make_unique<Toaster>(); });
}

Dialogs& AppScope::dialogsProvider()
{
    // The store is passed as it is, without the check of sharedPreferencesProvider, so a scope
    // made without one hands over null here.
    return lazy(m_dialogs, [this] { return std::make_unique<Dialogs>(m_options.settingsStore); });
}

Sheets& AppScope::sheetsProvider()
{
    return lazy(m_sheets, [] { return std::make_unique<Sheets>(); });
}

RecordRights& AppScope::recordRightsProvider()
{
    return lazy(m_recordRights, [this] {
        Provider<std::optional<Me>>& me = meProvider();
        // The three arguments are how to read the user, which object signals and which signal to
        // follow. m_me is declared before m_recordRights, so the reference and the pointer stay
        // valid.
        return std::make_unique<RecordRights>([&me] { return me.read(); }, &me, &ProviderNode::changed);
    });
}

DeleteFlow AppScope::deleteFlow()
{
    // Made now, so that the bump has a target even if nothing has used the data version yet.
    // deleteWithConfirm takes the flow by value into a coroutine that can wait on the dialog for
    // long, hence the QPointer.
    DataVersion& version = dataVersionProvider();
    return windowDeleteFlow(&dialogsProvider(), &toasterProvider(), [version = QPointer<DataVersion>(&version)] {
        if (version)
            version->bump();
    });
}

Desktop& AppScope::desktopProvider()
{
    // A desktop from the options wins, and m_desktop then stays empty.
    if (m_options.desktop)
        return *m_options.desktop;
    // SystemDesktop gets a plain pointer to the dialogs, which works because m_desktop is declared
    // after m_dialogs and is destroyed first.
    return lazy(m_desktop, [this]() -> std::unique_ptr<Desktop> { return std::make_unique<SystemDesktop>(&dialogsProvider()); });
}

std::shared_ptr<Desktop> AppScope::desktop()
{
    // A given desktop is returned as a real share. The system one is wrapped over an empty owner,
    // so its use_count() is 0 and it keeps nothing alive: whoever holds it must be done before the
    // scope goes.
    if (m_options.desktop)
        return m_options.desktop;
    // Not owning: the scope keeps it.
    return std::shared_ptr<Desktop>(std::shared_ptr<Desktop>(), &desktopProvider());
}

void AppScope::provideWindowTo(QJSEngine* engine)
{
    // The scope stays the owner of all three, so the engine has to go first; main resets the
    // engine before the scope is destroyed.
    EngineInstance<Toaster>::provide(engine, &toasterProvider());
    EngineInstance<Dialogs>::provide(engine, &dialogsProvider());
    EngineInstance<Sheets>::provide(engine, &sheetsProvider());
}

AccountContextHolder& AppScope::accountContextProvider()
{
    // Written out instead of using lazy(), because the holder needs its navigation and its
    // subscription after it has been made.
    if (m_accountContext)
        return *m_accountContext;
    AsyncProvider<Json>& options = authOptionsProvider();
    // A member of the scope because the context stores a plain pointer to it. It is declared
    // before m_accountContext and so outlives the holder. Its questions go to the kept provider,
    // not to the server directly.
    m_signInOptions = std::make_unique<SignInOptions>(std::function<QCoro::Task<Json>()>([&options] { return options.future(); }));
    Router& router = routerProvider();
    AppTour& tour = appTourProvider();
    Provider<std::shared_ptr<AccountApi>>& publicApi = publicAccountApiProvider();

    AccountContext context;
    context.auth = &authControllerProvider();
    context.settings = &appSettingsProvider();
    // The value of this moment; the watch at the end brings the later ones.
    context.publicApi = publicApi.read();
    context.options = m_signInOptions.get();
    context.clock = m_options.clock;
    context.google = std::make_shared<DesktopGoogleSignIn>();
    m_accountContext = std::make_unique<AccountContextHolder>(std::move(context));
    // The navigation comes from the holder itself, so the holder has to exist first and receives
    // it back through setNavigation once the tour and the toast are filled in.
    AccountNavigation navigation = m_accountContext->routerNavigation(&router);
    navigation.replayTour = [&tour] { tour.replay(); };
    // The window's toasts outlive the page that asked for them (a finished password reset).
    navigation.toast = [toaster = QPointer<Toaster>(&toasterProvider())](QString text, int) {
        if (toaster)
            toaster->show(text);
    };
    m_accountContext->setNavigation(std::move(navigation));
    AccountContextHolder* services = m_accountContext.get();
    // Replaces the account calls after a change of the server address. The subscription must be
    // kept, or the holder would stay on the old address. Declared after m_accountContext, it ends
    // before the holder that the lambda points to.
    m_accountContextApi = publicApi.watch([services](const std::shared_ptr<AccountApi>& api) { services->setPublicApi(api); });
    return *m_accountContext;
}
