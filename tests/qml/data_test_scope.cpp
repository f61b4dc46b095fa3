/*
 * Wires a whole app scope to a test church server, in-memory stores and a temporary folder, and
 * hands it to QML. The constructor fills the server and the settings before it builds the scope on
 * them. The invokable methods then start sign-ins, sign-outs and disconnections without waiting
 * for them, so pages follow the outcome through the three properties and their shared signal.
 */
#include "data_test_scope.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/data_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/connection/resume_sync_view_model.h"
#include "core/error_reporter/error_reporter.h"

#include "kit_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_routes_sync.h"
#include "support/test_church_server.h"

#include <QtQml/qqml.h>

namespace {

const QString kClerk = QStringLiteral("clerk@grace.test");
const QString kClerkPassword = QStringLiteral("Hymn#42");
const QString kOperator = QStringLiteral("operator@solvendara.test");
const QString kOperatorPassword = QStringLiteral("Console#1");

void registerType()
{
    qmlRegisterType<DataTestScope>("SolvendaraTest", 1, 0, "DataTestScope");
}
// Runs the registration when the QCoreApplication is constructed, so the type is known before any
// QML imports it and no test main has to call it.
Q_COREAPP_STARTUP_FUNCTION(registerType)

}  // namespace

DataTestScope::DataTestScope(QObject* parent)
    : QObject(parent),
      m_server(std::make_unique<TestChurchServer>()),
      m_secure(std::make_shared<MemorySecureStore>()),
      m_settings(std::make_shared<MemorySettingsStore>()),
      m_clock(qmlKitClock())
{
    // Server and app scope share one clock, so times set by one side agree with the other's idea
    // of now.
    m_server->setClock(m_clock);
    m_server->church().addAccount(kClerk, kClerkPassword,
                                  Json{{"churchId", 12},
                                       {"userName", "clerk@grace.test"},
                                       {"displayName", "Jane Clerk"},
                                       {"roles", Json::array({"Secretary"})},
                                       {"isAdministrator", true},
                                       {"permissions", Json{{"canEditMembers", true}, {"canViewMembers", true}, {"canManageUsers", true}}},
                                       {"church", Json{{"name", "Grace Chapel"}}}});
    m_server->church().addAccount(kOperator, kOperatorPassword, testOperatorProfile());
    addRepositoryRoutes(*m_server);
    addAccountApiRoutes(*m_server);
    addSyncRoutes(*m_server);
    // Taken by reference: the members added here must land in the server's own state, where the
    // sync routes can find them.
    TestSyncChurch& church = m_server->state<TestSyncChurch>();
    church.add(QStringLiteral("members"), Json{{"memberNumber", "MBR/2023/000050"}, {"firstName", "PETER"}, {"lastName", "OTIENO"}});
    church.add(QStringLiteral("members"), Json{{"memberNumber", "MBR/2023/000051"}, {"firstName", "ANN"}, {"lastName", "WANJIKU"}});

    // Automatic sync off, so the report the page shows is the one it asked for.
    m_settings->values.insert(QStringLiteral("auto_sync"), false);
    // The scope gets the server's base URL and a folder inside the temporary directory, so nothing
    // is read from or left in a user's real data.
    m_scope = std::make_unique<AppScope>(AppScopeOptions{.settingsStore = m_settings,
                                                         .secureStore = m_secure,
                                                         .databases = std::make_shared<LocalDatabaseRegistry>(m_dir.filePath(QStringLiteral("data")), PresetChurches{}),
                                                         .clock = m_clock,
                                                         .serverUrl = m_server->baseUrl(),
                                                         .demoWait = std::chrono::milliseconds(0)});
    // Both controllers feed one signal because the three properties share it. It may therefore
    // fire when a given property has not changed, which only makes QML read it again.
    connect(&m_scope->authControllerProvider(), &AuthController::stateChanged, this, &DataTestScope::signInChanged);
    connect(&m_scope->coreConnectionProvider(), &CoreConnectionController::stateChanged, this, &DataTestScope::signInChanged);
}

// Defined here, where the types the header only forward-declares are complete, as unique_ptr
// needs. Members go in reverse order of declaration, so the scope ends before the server, the
// stores and the folder it uses.
DataTestScope::~DataTestScope() = default;

bool DataTestScope::restored() const
{
    // True for a signed-out state as well: it says that the start-up restore is over, not that it
    // found a session.
    return !std::holds_alternative<AuthRestoring>(m_scope->authControllerProvider().state());
}

bool DataTestScope::signedIn() const
{
    return std::holds_alternative<SignedIn>(m_scope->authControllerProvider().state());
}

bool DataTestScope::connected() const
{
    return m_scope->coreConnectionProvider().state().has_value();
}

void DataTestScope::signInDemo()
{
    ErrorReporter::detached(m_scope->authControllerProvider().signInDemo());
}

void DataTestScope::signInServer()
{
    ErrorReporter::detached(m_scope->authControllerProvider().signIn(kOperator, kOperatorPassword));
}

void DataTestScope::signInLocal()
{
    ErrorReporter::detached(m_scope->authControllerProvider().signIn(kClerk, kClerkPassword));
}

void DataTestScope::endConnection()
{
    ErrorReporter::detached(m_scope->coreConnectionProvider().disconnect());
}

void DataTestScope::failSyncs()
{
    // The fault sits on this one GET route, so sign-in requests are not touched by it and a test
    // can still sign in afterwards.
    m_server->fault("GET", QStringLiteral("/api/v1/sync/lookups"), TestFault{.drop = true});
}

void DataTestScope::signOut()
{
    ErrorReporter::detached(m_scope->authControllerProvider().signOut());
}

QObject* DataTestScope::contextFor(const QString& screen)
{
    return m_scope->screenContexts().forScreen(screen);
}

QObject* DataTestScope::resumeSheetModel()
{
    // Each call makes a new model. Having a parent also keeps the QML engine from taking ownership
    // of the returned object and collecting it while a sheet still uses it.
    return new ResumeSyncViewModel(resumeSyncContextOf(*m_scope), this);
}
