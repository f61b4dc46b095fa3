/*
 * Builds two separate sign-in worlds for QML tests, on one fixed clock and one temporary folder.
 * The account pages stand on a controller made in the constructor, while the other pages stand on
 * an application scope made when first needed, over a test church server. The router's own sign-in
 * state is a third thing, set directly and tied to neither. Sign-ins, quick forms and seeding run
 * as detached coroutines, so a call returns before its work is done and the test polls the
 * matching query until it answers. Coroutines that come back to the kit hold it weakly, as the
 * engine may go first.
 */
#include "qml_test_kit.h"
#include "quick_form_kit.h"
#include "module_files_kit.h"
#include "kit_clock.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "ui/app/app_scope.h"
#include "screen_data_kit.h"

#include "ui/app/tavrilon_app_state.h"
#include "core/utils/xlsx_writer.h"
#include "core/auth/secure_store.h"
#include "core/auth/session_storage.h"
#include "core/error_reporter/error_reporter.h"
#include "core/platform/haptics.h"
#include "data/account_api/account_api_choice.h"
#include "data/local/local_database.h"
#include "ui/features/shared/account/account_context_holder.h"
#include "data/auth/auth_controller.h"
#include "ui/features/auth/google_auth.h"
#include "ui/features/auth/sign_in_options.h"
#include "ui/engine/engine_instance.h"
#include "ui/features/shared/onboarding/app_tour.h"
#include "ui/features/shared/onboarding/tour_launcher.h"
#include "ui/widgets/sheets.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shell/shell_context.h"
#include "ui/features/shared/member_picker/member_picker_view_model.h"
#include "ui/routing/router.h"
#include "test_church_routes_accounts_api.h"
#include "test_church_server.h"

#include "support/test_church_routes.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_server.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QSettings>

#include <QCoro/QCoroTimer>

#include <functional>

namespace {

// The kit's secure store: a map in memory.
class KitSecureStore final : public SecureStore {
public:
    // Tells a key never written (no value) from one written with an empty text, which a plain
    // lookup would not. The store's tasks never wait on anything, so each has finished by the time
    // its call returns.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

const QString kOperator = QStringLiteral("operator@solvendara.test");
const QString kOperatorPassword = QStringLiteral("Console#1");
const QString kServerAdmin = QStringLiteral("admin@grace.test");
const QString kServerAdminPassword = QStringLiteral("Admin#2024");

// Working straight on the church server is an operator's way; this one may also manage the
// sample church's users.
Json serverAdminProfile()
{
    return Json{{"userName", kServerAdmin.toStdString()},
                {"displayName", "Church Admin"},
                {"roles", Json::array({"Administrator"})},
                {"isAdministrator", true},
                {"isPlatformAdmin", true},
                {"permissions", Json{{"canManageUsers", true}, {"canViewMembers", true}}},
                {"church", Json{{"name", "Grace Chapel"}}}};
}

// The sample church and the operator console, with counts as the console reads them and a
// treasurer who has left: inactive, locked out after wrong passwords, still linked to the register.
std::unique_ptr<TestChurchServer> makeChurchServer()
{
    auto server = std::make_unique<TestChurchServer>();
    server->church().addAccount(kOperator, kOperatorPassword, testOperatorProfile());
    server->church().addAccount(kServerAdmin, kServerAdminPassword, serverAdminProfile());
    addAccountApiRoutes(*server);
    addRepositoryRoutes(*server);
    // The figures agree with each other: three churches in the total and three in the list, whose
    // 1520, 860 and 45 members add up to 2425. Change them together.
    server->route("GET", QStringLiteral("/api/v1/platform/stats"), [](const TestRequest&) {
        const Json top = Json::array({Json{{"name", "Grace Chapel"}, {"members", 1520}}, Json{{"name", "New Life Centre"}, {"members", 860}},
                                      Json{{"name", "Hope Fellowship"}, {"members", 45}}});
        return TestResponse::ok(Json{{"churches", Json{{"total", 3}, {"newThisMonth", 1}, {"top", top}}},
                                     {"users", Json{{"total", 58}}},
                                     {"members", 2425},
                                     {"giving", Json{{"total", 4860000}, {"thisMonth", 312500}}}});
    });
    // The records are edited in place through the reference, before the server is handed out. A
    // record without a user name compares as empty and is passed over.
    for (Json& user : server->state<TestChurchRecords>().users) {
        if (user.value("userName", std::string()) == "treasurer@grace.test") {
            user["isActive"] = false;
            user["isLockedOut"] = true;
            user["memberId"] = 3;
        }
    }
    return server;
}

// Signs in once the controller has restored the (empty) stored session, so the restore
// cannot sign the user out again.
QCoro::Task<void> afterRestore(QPointer<AuthController> auth, std::function<QCoro::Task<void>(AuthController&)> signIn)
{
    // Looks again every 5 ms. The controller belongs to a scope that may be replaced during a
    // sleep, so the weak pointer is tested on each turn and once more before the sign-in. The
    // function is taken by value, which keeps its captures alive in the coroutine until the
    // sign-in ends.
    while (auth && std::holds_alternative<AuthRestoring>(auth->state()))
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (auth)
        co_await signIn(*auth);
}

}  // namespace

void QmlTestKit::attach(QQmlEngine* engine)
{
    // The engine owns the kit, so the kit and its temporary folder last as long as the engine's
    // pages.
    auto* kit = new QmlTestKit(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("testKit"), kit);
    QuickFormKit::attach(engine);
    ScreenDataKit::attach(engine);
    ModuleFilesKit::attach(engine);
}

QmlTestKit::QmlTestKit(QQmlEngine* engine) : QObject(engine)
{
    // The clock and store come first because the objects below are built from them.
    m_clock = qmlKitClock();
    m_store = std::make_shared<QSettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_router = new Router(this);
    // Runs when a page is asked for, not here: contextFor reads m_accounts, which is set further
    // down, so no page may be made before the constructor ends.
    m_router->setContexts([this](const QString& screen) { return contextFor(screen); });
    // The user is read at each call, so the tour follows signIn() and signOut() without being
    // told.
    m_tour = new AppTour(m_store, [this] { return m_user; }, this);
    m_shellContext = new ShellContextHolder(ShellContext{.router = m_router, .tour = m_tour}, this);
    TavrilonAppState::Dependencies deps;
    // Nobody is signed in by this; the request is just counted, for demoSignIns() to report.
    deps.signInDemo = [this] { ++m_demoSignIns; };
    m_appState = new TavrilonAppState(deps, this);
    EngineInstance<Router>::provide(engine, m_router);
    EngineInstance<AppTour>::provide(engine, m_tour);
    EngineInstance<TavrilonAppState>::provide(engine, m_appState);

    m_secure = std::make_shared<KitSecureStore>();
    m_databases = std::make_shared<LocalDatabaseRegistry>(m_dir.filePath(QStringLiteral("churches")), PresetChurches{});
    m_settings = std::make_unique<AppSettingsController>(m_store, QStringLiteral("http://127.0.0.1:9"));
    // The controller keeps a plain pointer to the settings. m_settings is declared before m_auth
    // in the class, so it is destroyed after it; keep that order. The session storage and the
    // controller share one secure store.
    m_auth = std::make_unique<AuthController>(AuthServices{.sessionStorage = std::make_shared<SessionStorage>(m_secure),
                                                           .settings = m_settings.get(),
                                                           .secureStore = m_secure,
                                                           .clock = m_clock,
                                                           .databases = m_databases,
                                                           .demoWait = std::chrono::milliseconds(0)});
    m_options = new SignInOptions(Json{{"allowSignup", true}, {"requireEmailVerification", true}, {"googleClientId", "desk.apps.example"}}, this);
    AccountContext context;
    context.auth = m_auth.get();
    context.settings = m_settings.get();
    // Made from the settings as they stand now; accountServerAnswers() later puts another in its
    // place.
    context.publicApi = publicAccountApi(m_settings->state());
    context.options = m_options;
    context.clock = m_clock;
    context.google = std::make_shared<DesktopGoogleSignIn>();
    m_accounts = new AccountContextHolder(context, this);
    // The holder's ready-made navigation is taken, its tour replay is pointed at the kit's tour,
    // and the whole is set back.
    AccountNavigation navigation = m_accounts->routerNavigation(m_router);
    navigation.replayTour = [tour = m_tour] { tour->replay(); };
    m_accounts->setNavigation(navigation);
    m_windowSheets = new Sheets(this);
    EngineInstance<Sheets>::provide(engine, m_windowSheets);
}

// Defined here, where the types behind the unique_ptr members are complete; the header just
// declares them.
QmlTestKit::~QmlTestKit() = default;

// Returns before the sign-in is done, so wait for demoChurchReady(). As it asks for a wait of 0, a
// scope made with another wait is replaced.
void QmlTestKit::openDemoChurch()
{
    if (!demoChurchReady())
        scopeSignInDemo(0);
}

bool QmlTestKit::demoChurchReady() const
{
    // The order matters: scopeSignedIn() is false without a scope, which keeps the second half
    // from reading through a null pointer.
    return scopeSignedIn() && m_scope->isDemoProvider().read();
}

qint64 QmlTestKit::demoGift(const QString& status) const
{
    if (!demoChurchReady())
        return 0;
    // Blocks the caller in an event loop until the answer is in, so a scope with a demo wait takes
    // that long here. An id of 0 stands both for no such gift and for a demo church not ready.
    const Paged<ContributionSummary> page = QCoro::waitFor(m_scope->repository()->contributions(std::nullopt, 0, status, 1));
    return page.items.isEmpty() ? 0 : page.items.first().id;
}

qint64 QmlTestKit::demoMember() const
{
    if (!demoChurchReady())
        return 0;
    const Paged<MemberSummary> page = QCoro::waitFor(m_scope->repository()->members(QStringLiteral("active"), std::nullopt, 1));
    return page.items.isEmpty() ? 0 : page.items.first().id;
}

// Keeps the scope, and whoever is signed in to it, when the wait is unchanged. With a scope made
// for 0 ms, a call with 200 drops it and makes a new one that nobody is signed in to, while a
// second call with 200 changes nothing.
void QmlTestKit::makeScope(int demoWaitMs)
{
    // Another wait needs another scope; the pages of the one before have gone by then.
    if (m_scope && m_scopeWait != demoWaitMs)
        m_scope.reset();
    m_scopeWait = demoWaitMs;
    if (m_scope)
        return;
    // The server outlives the scopes: it is made once and a later scope gets the same address. It
    // must exist before the scope, which takes its base URL.
    if (!m_server) {
        m_server = makeChurchServer();
        m_server->setClock(m_clock);
    }
    // The secure store is new for each scope, so no session stored by an earlier one is restored.
    // The settings file and church folder are the same for each, and are kept apart from those of
    // the account pages.
    m_scope = std::make_unique<AppScope>(AppScopeOptions{
        .settingsStore = std::make_shared<QSettingsStore>(m_dir.filePath(QStringLiteral("scope-settings.ini"))),
        .secureStore = std::make_shared<KitSecureStore>(),
        .databases = std::make_shared<LocalDatabaseRegistry>(m_dir.filePath(QStringLiteral("scope-churches")), PresetChurches{}),
        .clock = m_clock,
        .serverUrl = m_server->baseUrl(),
        .demoWait = std::chrono::milliseconds(demoWaitMs)});
    // The screens open their sheets on the scope; the test window's host shows the engine's.
    connect(&m_scope->sheetsProvider(), &Sheets::requested, m_windowSheets, &Sheets::requested);
}

// A scope made here takes the last wait asked for, 0 at first. A later scopeSignInDemo(0)
// therefore signs in on the scope the page already stands on instead of replacing it.
QObject* QmlTestKit::contextFor(const QString& screen)
{
    // The account pages stand on the kit's own sign-in controller.
    static const QStringList accountPages{QStringLiteral("LoginScreen"), QStringLiteral("ForgotPasswordScreen"), QStringLiteral("RegisterChurchScreen"),
                                          QStringLiteral("VerifyEmailScreen")};
    if (accountPages.contains(screen))
        return m_accounts;
    // The shell follows the engine's router, not the scope's.
    if (screen == QLatin1String("AppShell"))
        return m_shellContext;
    // As the window's, a page made before any sign-in stands on a scope nobody signed in to.
    if (!m_scope)
        makeScope(m_scopeWait);
    return m_scope->screenContexts().forScreen(screen);
}

QObject* QmlTestKit::memberPicker()
{
    // The repository is looked up at each call, so the picker follows a replaced scope and gets
    // null while there is none. Its parent is the kit, which keeps QML from collecting it.
    return new MemberPickerViewModel([this] { return m_scope ? m_scope->repository() : nullptr; }, timerDebouncers(), this);
}

void QmlTestKit::scopeSignInDemo(int demoWaitMs)
{
    makeScope(demoWaitMs);
    // The coroutine gets a weak pointer to the controller, so a scope replaced meanwhile ends the
    // sign-in quietly.
    ErrorReporter::detached(afterRestore(&m_scope->authControllerProvider(), [](AuthController& auth) { return auth.signInDemo(); }));
}

void QmlTestKit::scopeSignInWithoutRights()
{
    makeScope(0);
    // Every entity in the list is marked unreadable by name, and the profile below has no
    // permissions and no administrator flag. An entity left out here would have no entry in the
    // access map at all.
    Json access = Json::object();
    for (const char* entity : {"members", "contributions", "pledges", "campaigns", "groups", "groupMembers", "services", "followUps", "documents", "sermons"})
        access[entity] = Json{{"read", false}};
    const Json me{{"churchId", 9},
                  {"userName", "usher@grace.test"},
                  {"displayName", "Usher"},
                  {"roles", Json::array({"Usher"})},
                  {"permissions", Json::object()},
                  {"access", access},
                  {"church", Json{{"name", "grace chapel"}, {"baseCurrency", "KES"}}}};
    // The controller is handed a finished profile and token instead of a password to try. The
    // lambda copies the request, as the coroutine may still be waiting when this method returns.
    const ServerSignIn request{.me = me, .token = QStringLiteral("kit-token"), .userName = QStringLiteral("usher@grace.test"), .password = QStringLiteral("Psalm2345")};
    ErrorReporter::detached(afterRestore(&m_scope->authControllerProvider(), [request](AuthController& auth) { return auth.completeServerSignIn(request); }));
}

// The name and password must be those of an account that makeChurchServer() added. The scope is
// made with a wait of 0, so one with another wait is replaced.
void QmlTestKit::scopeSignInServer(const QString& userName, const QString& password)
{
    makeScope(0);
    // Through the sign-in route, so the first answer the screen waits for is not the
    // connection's first.
    ErrorReporter::detached(afterRestore(&m_scope->authControllerProvider(), [userName, password](AuthController& auth) { return auth.signIn(userName, password); }));
}

void QmlTestKit::scopeSignInOperator()
{
    scopeSignInServer(kOperator, kOperatorPassword);
}

void QmlTestKit::scopeSignInServerAdmin()
{
    scopeSignInServer(kServerAdmin, kServerAdminPassword);
}

void QmlTestKit::scopeSignOut()
{
    // Without a scope there is nobody to sign out. The scope itself stays, for the next sign-in to
    // use.
    if (m_scope)
        ErrorReporter::detached(m_scope->authControllerProvider().signOut());
}

bool QmlTestKit::scopeSignedIn() const
{
    return m_scope && std::holds_alternative<SignedIn>(m_scope->authControllerProvider().state());
}

QString QmlTestKit::scopeUserName() const
{
    const Session* session = m_scope ? sessionOf(m_scope->authControllerProvider().state()) : nullptr;
    return session ? session->userName : QString();
}

QUrl QmlTestKit::writeImportSheet()
{
    XlsxWriter writer;
    XlsxWriter::Sheet sheet = writer.addSheet(QStringLiteral("Members"));
    // After the header come a complete row, Peter Kamau twice with the same details, a row with no
    // last name, one with a phone number alone, and one with gender "X" and a thirteenth month.
    // The two Peter rows must stay identical to count as a duplicate.
    const QList<QStringList> rows{
        {"First Name", "Last Name", "Gender", "Date of Birth", "Marital Status", "Phone"},
        {"Grace", "Atieno", "F", "1988-04-12", "married", "0712345678"},
        {"Peter", "Kamau", "M", "1975-11-02", "single", ""},
        {"Mercy", "Njeri", "F", "2001-06-30", "single", ""},
        {"Peter", "Kamau", "M", "1975-11-02", "single", ""},
        {"John", "", "M", "1990-01-01", "single", ""},
        {"", "", "", "", "", "0700000000"},
        {"Ann", "Wambui", "X", "1992-13-40", "widowed", ""},
    };
    // The header is row 0, and an empty text leaves its cell out altogether: John's row gets cells
    // 0, 2, 3 and 4, with nothing at 1 and 5.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).isEmpty())
                sheet.text(r, c, rows.at(r).at(c));
        }
    }
    const QString path = m_dir.filePath(QStringLiteral("members.xlsx"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(writer.finish());
    return QUrl::fromLocalFile(path);
}

// Starts at once, without the wait that afterRestore() gives the scope's sign-ins;
// accountRestored() tells a test when the restore is over.
void QmlTestKit::accountSignInDemo()
{
    ErrorReporter::detached(m_auth->signInDemo());
}

void QmlTestKit::accountSignInLocal()
{
    // The church and user names are in uneven case ("grace chapel", "ann WANJIKU"), so a page that
    // tidies names shows a different text from the one given here.
    Json me{{"churchId", 7},
            {"userName", "ann@grace.test"},
            {"displayName", "ann WANJIKU"},
            {"roles", Json::array({"Administrator"})},
            {"isAdministrator", true},
            {"permissions", Json{{"canManageUsers", true}, {"canManageSermons", true}}},
            {"church", Json{{"name", "grace chapel"}, {"telephone", "+254712345678"}, {"email", "office@grace.test"}, {"baseCurrency", "KES"}}}};
    const ServerSignIn request{.me = me, .token = QStringLiteral("kit-token"), .userName = QStringLiteral("ann@grace.test"), .password = QStringLiteral("Psalm2345")};
    ErrorReporter::detached(m_auth->completeServerSignIn(request));
}

void QmlTestKit::accountSignOut(const QString& message)
{
    // QML leaves the message out as an empty text, which is passed on as no message at all.
    ErrorReporter::detached(m_auth->signOut(message.isEmpty() ? std::nullopt : std::optional<QString>(message)));
}

void QmlTestKit::accountServerAnswers()
{
    // A second call keeps the running server, along with the accounts and codes it has gathered.
    if (m_accountServer)
        return;
    m_accountServer = std::make_unique<TestChurchServer>();
    m_accountServer->setClock(m_clock);
    m_accountServer->church().addAccount(QStringLiteral("ann@grace.test"), QStringLiteral("Psalm2345"));
    addAccountApiRoutes(*m_accountServer);
    // A copy of the settings gets the new address. The controller's own settings keep the old one,
    // so the public calls move to this server and m_auth does not.
    AppSettings settings = m_settings->state();
    settings.serverUrl = m_accountServer->baseUrl();
    m_accounts->setPublicApi(publicAccountApi(settings));
}

bool QmlTestKit::demoChurchOpen() const
{
    return demoChurchReady();
}

void QmlTestKit::openQuickForm(const QString& kind, QObject* sheets)
{
    if (!demoChurchReady() || !m_scope) {
        m_quickFormResult = QStringLiteral("no demo church");
        return;
    }
    // Set before the form is started: a coroutine runs at once up to its first wait, and setting
    // it afterwards could overwrite a result already given.
    m_quickFormResult = QStringLiteral("open");
    FormContext forms = formContextOf(*m_scope);
    // The form opens on the sheets passed in, not on the scope's. An object of another type casts
    // to null.
    forms.sheets = qobject_cast<Sheets*>(sheets);
    ErrorReporter::detached(runQuickForm(kind, std::move(forms), m_scope->repository(), QPointer<QmlTestKit>(this)));
}

// Static, with its arguments by value, because the form may stay open after the caller has
// returned and even after the kit is gone. The shared pointer keeps the repository alive until
// then.
QCoro::Task<void> QmlTestKit::runQuickForm(QString kind, FormContext forms, std::shared_ptr<ChurchRepository> repository, QPointer<QmlTestKit> kit)
{
    std::optional<bool> saved;
    if (kind == QLatin1String("pledge")) {
        const QList<Campaign> campaigns = co_await repository->campaigns();
        saved = co_await showNewPledgeSheet(forms, campaigns);
    } else {
        // Any kind other than "pledge" comes here, not just "group".
        saved = co_await showNewGroupSheet(forms);
    }
    // Just a true answer counts as saved; both false and no answer read as "dismissed".
    if (kit)
        kit->m_quickFormResult = saved == std::optional<bool>(true) ? QStringLiteral("saved") : QStringLiteral("dismissed");
}

bool QmlTestKit::accountSignedIn() const
{
    return std::holds_alternative<SignedIn>(m_auth->state());
}

bool QmlTestKit::accountRestored() const
{
    // True once the restore is over, whether or not it left somebody signed in.
    return !std::holds_alternative<AuthRestoring>(m_auth->state());
}

void QmlTestKit::signIn(const QVariantMap& rights, bool platformAdmin, const QString& userName)
{
    // A right missing from the map reads as an invalid variant, which is false: {"canViewGiving":
    // true} grants that one and no other. A misspelt name is ignored in the same way.
    Permissions permissions;
    permissions.canViewGiving = rights.value(QStringLiteral("canViewGiving")).toBool();
    permissions.canRecordGiving = rights.value(QStringLiteral("canRecordGiving")).toBool();
    permissions.canViewMembers = rights.value(QStringLiteral("canViewMembers")).toBool();
    permissions.canEditMembers = rights.value(QStringLiteral("canEditMembers")).toBool();
    permissions.canManageSermons = rights.value(QStringLiteral("canManageSermons")).toBool();
    permissions.canManageUsers = rights.value(QStringLiteral("canManageUsers")).toBool();
    // The name is set before the router's state, so anything that reacts to the router's change
    // finds the tour already on the new user.
    m_user = userName;
    m_router->setAuth(RouteAuth::signedIn(permissions, platformAdmin));
}

void QmlTestKit::signOut()
{
    m_user.reset();
    m_router->setAuth(RouteAuth::signedOut());
}

void QmlTestKit::restore()
{
    // The name is cleared here as in signOut(), since nobody is known while a session is being
    // restored.
    m_user.reset();
    m_router->setAuth(RouteAuth::restoring());
}

void QmlTestKit::setThemeMode(const QString& mode)
{
    // "system" and any unknown name both end here, as the loop looks for the two other modes
    // alone.
    ThemeMode value = ThemeMode::system;
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(m) == mode)
            value = m;
    }
    m_appState->setThemeMode(value);
}

bool QmlTestKit::tourDone(const QString& userName) const
{
    // A user whose tour flag was never written counts as not having had the tour.
    return m_store->flag(AppTour::key(userName)).value_or(false);
}

int QmlTestKit::tourDelay() const
{
    return TourLauncher::delayMs;
}

void QmlTestKit::waitForTimer(int ms)
{
    // The local event loop keeps timers and events running while the caller waits; a plain sleep
    // would hold them up.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Qt's default coarse timer may fire some percent early or late, which would spoil the
    // comparison with other timers.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

void QmlTestKit::forgetTours()
{
    // The path and format must match those of m_store, or the clearing would not reach the data it
    // reads.
    QSettings raw(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    raw.clear();  // QSettings on one file share their data within a process
    raw.sync();
}

int QmlTestKit::selectionClicks() const
{
    // The count is kept by Haptics, not by this kit, so compare it before and after an action
    // instead of expecting it to start from 0.
    return Haptics::count(Haptics::Kind::selectionClick);
}

QUrl QmlTestKit::writeSamplePdf()
{
    const QString path = m_dir.filePath(QStringLiteral("sample.pdf"));
    {
        // The inner block matters: the painter is destroyed first and then the writer, which
        // completes the PDF before its URL is handed out.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 4), Qt::darkMagenta);
        painter.drawText(QPoint(200, writer.height() / 2), QStringLiteral("Minutes of the church council"));
    }
    return QUrl::fromLocalFile(path);
}

QUrl QmlTestKit::writeFile(const QString& name, const QByteArray& bytes)
{
    // A name such as "a/b/notes.txt" needs the folders a/b first, because opening a file for
    // writing makes none.
    QDir().mkpath(QFileInfo(m_dir.filePath(name)).absolutePath());
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
}

QByteArray QmlTestKit::samplePng(int width, int height) const
{
    // One flat colour without an alpha channel, so a test can tell the picture by its colour and
    // its size.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x23, 0x64, 0xAA));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray QmlTestKit::samplePdfBytes()
{
    // Writes the sample anew at each call and reads it back; the result is empty when the file
    // cannot be opened.
    QFile file(writeSamplePdf().toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool QmlTestKit::demoChurch()
{
    // Meant to be polled. The first call starts the sign-in, the first one that finds the scope
    // signed in starts the seeding, and those after it wait for the last save. The flags are never
    // reset, so the samples are asked for once per kit, however often this is called.
    if (!m_demoAsked) {
        m_demoAsked = true;
        scopeSignInDemo(0);
    }
    if (!scopeSignedIn())
        return false;
    if (!m_seedStarted) {
        m_seedStarted = true;
        // The time comes from the fixed clock, so the samples carry the same date on every run.
        ErrorReporter::detached(seedDemo(m_scope->repository(), m_clock->now(), samplePng(640, 360), samplePdfBytes(), QPointer<QmlTestKit>(this)));
    }
    return m_demoSeeded;
}

QCoro::Task<void> QmlTestKit::seedDemo(std::shared_ptr<ChurchRepository> repository, QDateTime now, QByteArray png, QByteArray pdf,
                                      QPointer<QmlTestKit> kit)
{
    // The lookups must hold at least one sermon type and two topics, as the lines below take the
    // first, the last and the topic at index 1 without checking.
    const Lookups lookups = co_await repository->lookups();
    NewSermon draft;
    draft.title = QStringLiteral("Evening prayer for the week");
    draft.type = lookups.sermonTypes.last();
    draft.topic = lookups.sermonTopics.at(1);
    draft.speaker = QStringLiteral("Pastor Achieng");
    draft.date = now;
    draft.scripture = QStringLiteral("Psalm 4:8");
    draft.isPublished = false;
    // Each save is awaited before the next begins. Tests know the samples by their ids, so another
    // order, or a save added in between, would shift them.
    co_await repository->saveSermon(std::nullopt, draft);
    NewSermon covered;
    covered.title = QStringLiteral("Harvest Sunday");
    covered.type = lookups.sermonTypes.first();
    covered.topic = lookups.sermonTopics.last();
    covered.speaker = QStringLiteral("Rev. Kamau");
    covered.date = now;
    covered.summary = QStringLiteral("Bringing in the harvest with thanksgiving.");
    covered.cover = png;
    co_await repository->saveSermon(std::nullopt, covered);

    // Stays a default category if no lookup has the code "MINUTES".
    DocumentCategoryItem minutes;
    for (const DocumentCategoryItem& c : lookups.documentCategories) {
        if (c.code == QLatin1String("MINUTES"))
            minutes = c;
    }
    // Captures by reference, which holds across the waits because the category and the date live
    // in the coroutine's own frame.
    const auto upload = [&](const QString& title, const QString& fileName, const QByteArray& bytes) {
        NewDocument d;
        d.title = title;
        d.category = minutes;
        d.date = now;
        d.fileName = fileName;
        d.content = bytes;
        return d;
    };
    NewDocument pdfDocument = upload(QStringLiteral("Council minutes"), QStringLiteral("council-minutes.pdf"), pdf);
    pdfDocument.referenceNumber = QStringLiteral("CC/2025/04");
    co_await repository->saveDocument(std::nullopt, pdfDocument);
    NewDocument picture = upload(QStringLiteral("Building fund board"), QStringLiteral("building-fund.png"), png);
    co_await repository->saveDocument(std::nullopt, picture);
    // The content is just two bytes: enough for a file with a Word name, but no document to be
    // opened.
    NewDocument word = upload(QStringLiteral("Budget notes"), QStringLiteral("budget-notes.docx"), QByteArray("PK"));
    co_await repository->saveDocument(std::nullopt, word);
    // Set after the last save, so true means everything is in; a save that throws leaves it false.
    if (kit)
        kit->m_demoSeeded = true;
}
