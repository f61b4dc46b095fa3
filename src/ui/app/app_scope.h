#pragma once
// The one composition root: it owns the long-lived services of a run (settings, session
// storage, the sign-in controller, the saved connection, the open church files, DataVersion,
// the repository and data providers, the account calls, the router, the root view's state,
// the tour, and the window's toasts, dialogs, record rights and desktop) and nothing else is
// global. main
// makes one with the opened settings store and the system keychain; tests make one with
// in-memory stores, a temporary directory, a fixed clock, the test church server's address
// and no demo wait.
//
// Everything is made on its first use, the way the services depend on each other, so a
// scope is cheap to make and a test builds only what it touches. No view model sees the
// scope: the router hands each page its feature's context, built from it (screenContexts).
//
// To add a service: a std::unique_ptr member declared after everything it uses (members go
// in reverse order, so users go first), and an accessor that builds it through lazy() from
// the other accessors.
#include "ui/app/tavrilon_app_state.h"
#include "core/auth/secure_store.h"
#include "core/auth/session_storage.h"
#include "core/config/app_settings.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "data/account_api/account_api.h"
#include "data/local/local_database.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/data_version.h"
#include "data/providers/paged_controller.h"
#include "data/providers/provider.h"
#include "data/providers/repository_provider.h"
#include "data/providers/sermon_document_providers.h"
#include "data/repositories/church_repository.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/sync/auto_sync_controller.h"
#include "data/sync/core_connection_controller.h"
#include "data/auth/auth_controller.h"
#include "ui/features/shared/crud/record_actions.h"
#include "ui/features/shared/onboarding/app_tour.h"
#include "ui/routing/router.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AccountContextHolder;
class Desktop;
class Dialogs;
class ErrorReporter;
class QJSEngine;
class Sheets;
class SignInOptions;
class ScreenContexts;
class Toaster;

struct AppScopeOptions {
    // The opened settings store. Without one, the first read of the settings fails.
    std::shared_ptr<SettingsStore> settingsStore;
    // The session and the saved connections.
    std::shared_ptr<SecureStore> secureStore;
    // The church files; none: a registry of the user's application data directory.
    std::shared_ptr<LocalDatabaseRegistry> databases;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    // The church server's address; none: the one fixed at build time, normalised.
    std::optional<QString> serverUrl;
    std::chrono::milliseconds demoWait = kDemoAnswerWait;
    // The installed reporter, told of the server address and the session token on each
    // sign-in change; none: nobody is told.
    ErrorReporter* reporter = nullptr;
    std::chrono::milliseconds autoSyncInterval = std::chrono::seconds(900);
    // What files and links are handed to; none: the system's, over the window's dialogs.
    std::shared_ptr<Desktop> desktop;
};

namespace ScopeText {
inline const QString settingsNotProvided = QStringLiteral("sharedPreferencesProvider must be overridden in main()");
}  // namespace ScopeText

class AppScope {
public:
    explicit AppScope(AppScopeOptions options);
    ~AppScope();
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    // ---- settings and session storage ----
    // The opened settings store; fails with ScopeText::settingsNotProvided (std::logic_error)
    // when the scope was made without one, and so does everything that reads the settings.
    SettingsStore& sharedPreferencesProvider();
    AppSettingsController& appSettingsProvider();
    SessionStorage& sessionStorageProvider();

    // ---- the sign-in state ----
    // Made on first use; it restores the stored session on the next turn.
    AuthController& authControllerProvider();
    // The saved connection of the open church file.
    CoreConnectionController& coreConnectionProvider();
    // The signed-in church's file, else none.
    Provider<std::shared_ptr<LocalDatabase>>& localDatabaseProvider();
    // The signed-in user, else none.
    Provider<std::optional<Me>>& meProvider();
    // The user's rights; all thirteen false when nobody is signed in.
    Provider<Permissions>& permissionsProvider();
    // Signed in to the demo church.
    Provider<bool>& isDemoProvider();

    // ---- the repository ----
    DataVersion& dataVersionProvider();
    // Rebuilt at once on each sign-in, and on each bump and each change of the server
    // address while signed in (a theme or last-user-name change rebuilds nothing). A
    // sign-out, and a bump while signed out, rebuild it without telling anyone, so nothing
    // reads again until the next sign-in. Each change of the sign-in state first starts
    // the data providers afresh (DataProviders::startAfresh).
    RepositoryProvider& repositoryProvider();
    // The repository for a write, taken at the moment of the write; an operation in flight
    // keeps the one it started on.
    std::shared_ptr<ChurchRepository> repository();

    // ---- the data providers ----
    AsyncProvider<Lookups>& lookupsProvider();
    AsyncProvider<MainDashboard>& mainDashboardProvider();
    AsyncProvider<GivingDashboard>& givingDashboardProvider();
    AsyncProvider<MembershipDashboard>& membershipDashboardProvider();
    AsyncProvider<QList<ChurchGroup>>& groupsProvider();
    AsyncProvider<QList<ChurchService>>& servicesProvider();
    AsyncProvider<QList<Campaign>>& campaignsProvider();
    AsyncProvider<QList<AppUser>>& usersProvider();
    AsyncProvider<QList<AppRole>>& rolesProvider();
    // One entry per id; keep a Subscription to keep the entry.
    AsyncProvider<MemberDetail>& memberDetailProvider(qint64 id);
    AsyncProvider<ContributionDetail>& contributionDetailProvider(qint64 id);
    AsyncProvider<QList<GroupMember>>& groupMembersProvider(qint64 groupId);
    MembersController& membersControllerProvider();
    ContributionsController& contributionsControllerProvider();
    // Sermons and documents, one entry per key; keep a Subscription to keep the entry.
    AsyncProvider<QList<Sermon>>& sermonsProvider(const SermonsKey& key);
    AsyncProvider<Sermon>& sermonProvider(qint64 id);
    AsyncProvider<std::optional<QByteArray>>& sermonCoverProvider(qint64 id);
    AsyncProvider<QList<ChurchDocument>>& documentsProvider(const DocumentsKey& key);
    SermonDocumentProviders& sermonDocuments();
    // The export screen's registers (dropped when unwatched) and its tables, one per key and
    // kept until the repository changes.
    AsyncProvider<QList<ExportKind>>& exportKindsProvider();
    AsyncProvider<ExportTable>& exportProvider(const ExportKey& key);

    // The sync runs of the open church file over its saved connection: one controller per
    // church file and signed-in user, none when no church file is open. Each successful run
    // bumps the data version. The root view's triggers start its maybeRun.
    Provider<std::shared_ptr<AutoSyncController>>& autoSyncProvider();

    // ---- the account and operator calls ----
    // No token, no hook: registration, codes, passwords, Google, the sign-in options.
    Provider<std::shared_ptr<AccountApi>>& publicAccountApiProvider();
    // The signed-in calls, or none; rebuilt on a change of the sign-in state, the server
    // address or the saved connection.
    Provider<std::shared_ptr<AccountApi>>& accountApiProvider();
    // The server's sign-in options, an empty object when they cannot be had; computed once.
    AsyncProvider<Json>& authOptionsProvider();

    // ---- the shell ----
    // The one router, joined to the sign-in controller: it stays on "/splash" until the
    // stored session is restored, then follows every sign-in change.
    Router& routerProvider();
    // The root view's state, joined with the router: the reporter's address and token on
    // each sign-in change, the theme mode, the automatic sync's triggers (the timer, a
    // return to the foreground, a first saved connection) and the demo sign-in.
    TavrilonAppState& appStateProvider();
    // The first-run tour of the signed-in user, its flags in the settings store.
    AppTour& appTourProvider();
    // What the account screens and the profile stand on: the sign-in controller, the
    // settings, the public account calls (following the server address), the sign-in
    // options (asked once), the clock, Google through the system browser, and navigation
    // through the router.
    AccountContextHolder& accountContextProvider();

    // ---- the window ----
    // The run's one toaster and one dialogs object, shared by the root window's hosts (main
    // provides them to the engine) and the view models.
    Toaster& toasterProvider();
    Dialogs& dialogsProvider();
    // The run's sheets, shown by the root window's SheetHost.
    Sheets& sheetsProvider();
    // canDo over the signed-in user, read again on each sign-in change.
    RecordRights& recordRightsProvider();
    // The delete flow over the window's dialogs and toaster; a done delete bumps DataVersion.
    DeleteFlow deleteFlow();
    Desktop& desktopProvider();
    // The same desktop for the file actions, which take it shared; it lives as the scope does.
    std::shared_ptr<Desktop> desktop();
    // Gives `engine` the toaster, the dialogs and the sheets, before it loads anything.
    void provideWindowTo(QJSEngine* engine);
    // The contexts the pages take, one per feature; the router hands them to its pages.
    ScreenContexts& screenContexts();

    // ---- what the services are made with ----
    LocalDatabaseRegistry& databases();
    const std::shared_ptr<SecureStore>& secureStore() const { return m_options.secureStore; }
    const std::shared_ptr<Clock>& clock() const { return m_options.clock; }

private:
    template <typename T, typename Make>
    static T& lazy(std::unique_ptr<T>& slot, Make make)
    {
        if (!slot)
            slot = make();
        return *slot;
    }

    // The settings' server address, signalling only when its value changes.
    Provider<QString>& serverUrlProvider();
    // The run's one demo store, made when first read.
    Provider<std::shared_ptr<ChurchRepository>>& demoRepositoryProvider();
    DataProviders& data();
    // Makes the router and the root view's state and joins them to the sign-in state.
    void joinShell();

    AppScopeOptions m_options;

    // In the order they depend on each other: they go in reverse.
    std::unique_ptr<AppSettingsController> m_appSettings;
    std::shared_ptr<SessionStorage> m_sessionStorage;
    std::unique_ptr<AuthController> m_auth;
    std::unique_ptr<CoreConnectionController> m_coreConnection;
    std::unique_ptr<DataVersion> m_dataVersion;
    std::unique_ptr<Provider<QString>> m_serverUrl;
    std::unique_ptr<Provider<std::shared_ptr<LocalDatabase>>> m_localDatabase;
    std::unique_ptr<Provider<std::optional<Me>>> m_me;
    std::unique_ptr<Provider<Permissions>> m_permissions;
    std::unique_ptr<Provider<bool>> m_isDemo;
    std::unique_ptr<Provider<std::shared_ptr<ChurchRepository>>> m_demoRepository;
    std::unique_ptr<RepositoryProvider> m_repository;
    std::unique_ptr<DataProviders> m_data;
    std::unique_ptr<SermonDocumentProviders> m_sermonDocuments;
    std::unique_ptr<Provider<std::shared_ptr<AutoSyncController>>> m_autoSync;
    std::unique_ptr<Provider<std::shared_ptr<AccountApi>>> m_publicAccountApi;
    std::unique_ptr<Provider<std::shared_ptr<AccountApi>>> m_accountApi;
    std::unique_ptr<AsyncProvider<Json>> m_authOptions;
    std::unique_ptr<AppTour> m_tour;
    std::unique_ptr<TavrilonAppState> m_appState;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<Toaster> m_toaster;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<Sheets> m_sheets;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<RecordRights> m_recordRights;
    std::unique_ptr<SignInOptions> m_signInOptions;
    std::unique_ptr<AccountContextHolder> m_accountContext;
    Subscription m_accountContextApi;
    // Last: the contexts point into everything above.
    std::unique_ptr<ScreenContexts> m_screenContexts;
};
