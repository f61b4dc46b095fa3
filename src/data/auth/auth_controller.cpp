#include "data/auth/auth_controller.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/network/http_client.h"
#include "data/local/local_accounts.h"
#include "data/local/local_database.h"
#include "data/models/json.h"
#include "data/repositories/api/api_church_repository.h"
#include "data/repositories/local/local_church_repository.h"
#include "data/repositories/local/local_user_names.h"
#include "data/sync/core_connection_controller.h"

#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <exception>

namespace {

const QString kLoginPath = QStringLiteral("/api/v1/auth/login");
const QString kChangePasswordPath = QStringLiteral("/api/v1/auth/change-password");

// 24 random bytes as base64url, 32 characters: the local password of a sign-in that gave
// none, which nobody knows.
QString unknowablePassword()
{
    QByteArray bytes(24, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

ApiException refused(const QString& message)
{
    return ApiException(message, 401);
}

// An opening of a church file that failed, as the user hears of it: the failure's own text
// after AuthText::localNotOpened; SQLite's text where the failure has no more to say than
// the prefix; the place of a damaged file, which stays as it is.
ApiException churchFileNotOpened(const ApiException& failure, const QString& path)
{
    if (isDamagedChurchFile(failure))
        return ApiException(AuthText::localNotOpened + AuthText::damagedFileLeft(path), {.details = failure.details()});
    QString text = failure.message();
    if (text == LocalStoreText::notOpened && failure.details() && failure.details()->is_object()) {
        if (const auto it = failure.details()->find("sqlite"); it != failure.details()->end() && it->is_string())
            text = QString::fromStdString(it->get<std::string>());
    }
    return ApiException(AuthText::localNotOpened + text, {.statusCode = failure.statusCode(), .details = failure.details()});
}

// The path a church file's failure names, else the one of its key.
QString churchFilePathOf(const ApiException& failure, const LocalDatabaseRegistry& databases, const QString& key)
{
    if (failure.details() && failure.details()->is_object()) {
        if (const auto it = failure.details()->find("path"); it != failure.details()->end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return LocalDatabase::isValidTenant(key) ? databases.pathFor(key) : QString();
}

// What a sign-in may leave behind, as it found it before it began: the church file, the
// remembered church key of the user and the church's saved connection.
struct LeftBehind {
    QString key;
    QString userName;
    bool fileExisted = true;
    std::optional<QString> rememberedKey;
    bool connectionRead = false;  // false: the connection is none of this sign-in's business
    std::optional<QString> connection;
};

QCoro::Task<LeftBehind> leftBehindBy(std::shared_ptr<LocalDatabaseRegistry> databases, std::shared_ptr<SettingsStore> settings,
                                     std::shared_ptr<SecureStore> secure, QString key, QString userName, bool savesConnection)
{
    LeftBehind before{.key = key, .userName = userName};
    before.fileExisted = co_await databases->exists(key);
    before.rememberedKey = settings->text(SettingsKeys::localChurch(userName));
    if (savesConnection) {
        try {
            before.connection = co_await secure->read(CoreConnectionController::key(key));
            before.connectionRead = true;
        } catch (...) {
            // An unreadable store takes no connection either; nothing to put back then.
        }
    }
    co_return before;
}

// After a failed sign-in, each part put back as it was, as far as that can be done: the
// sign-in's own failure is the one the user hears of.
QCoro::Task<void> putBack(LeftBehind before, std::shared_ptr<LocalDatabaseRegistry> databases, std::shared_ptr<SettingsStore> settings,
                          std::shared_ptr<SecureStore> secure, std::shared_ptr<SessionStorage> sessions)
{
    try {
        const std::optional<Session> stored = co_await sessions->read();
        if (stored && stored->mode == SessionMode::local && stored->tenant == before.key &&
            stored->userName.compare(before.userName, Qt::CaseInsensitive) == 0)
            co_await sessions->clear();
    } catch (...) {
    }
    if (before.connectionRead) {
        try {
            const QString entry = CoreConnectionController::key(before.key);
            if (co_await secure->read(entry) != before.connection) {
                if (before.connection)
                    co_await secure->write(entry, *before.connection);
                else
                    co_await secure->remove(entry);
            }
        } catch (...) {
        }
    }
    try {
        const QString pref = SettingsKeys::localChurch(before.userName);
        if (settings->text(pref) != before.rememberedKey) {
            if (before.rememberedKey)
                co_await settings->setText(pref, *before.rememberedKey);
            else
                co_await settings->remove(pref);
        }
    } catch (...) {
    }
    if (!before.fileExisted)
        databases->discard(before.key);
}

}  // namespace

QString AuthText::damagedFileLeft(const QString& path)
{
    return QStringLiteral("The church file is damaged. It is left as it is at ") + QDir::toNativeSeparators(path) +
           QStringLiteral(". To work with it again, put back a copy of it saved earlier, under that name.");
}

QString AuthText::damagedFileSetAside(const QString& aside)
{
    return QStringLiteral("The church data on this phone was damaged, so its file was moved to ") + QDir::toNativeSeparators(aside) +
           QStringLiteral(" and a new one was made, which the first sync fills from the church database. Anything the damaged file "
                          "held that the church database does not have, such as changes not yet synced, is now only in that file.");
}

// ---- the server's login ----

QCoro::Task<ServerLogin> authenticateWithServer(QString serverUrl, QString userName, QString password)
{
    const std::shared_ptr<HttpClient> client = createDio(std::move(serverUrl));
    Json body = Json::object();
    body["email"] = userName.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["client"] = "mobile";

    HttpResponse response;
    std::optional<ApiException> failure;
    try {
        response = co_await client->post(kLoginPath, std::move(body));
    } catch (const HttpFailure& f) {
        failure = f.statusCode == 401 ? refused(AuthText::incorrect) : ApiException::fromDio(f);
    }
    if (failure)
        throw *failure;

    const Json payload = signInPayload(response.body);
    const JsonRead read(payload);
    const Json* token = read.value("token");
    if (token == nullptr || !token->is_string() || token->get<std::string>().empty())
        throw ApiException(AuthText::unexpectedAnswer);
    ServerLogin login;
    login.token = QString::fromStdString(token->get<std::string>());
    // The expiry keeps its zone and seconds: read as a local wall time it would shift by
    // the desk's offset from UTC.
    if (const Json* expires = read.value("expiresAt"); expires != nullptr && expires->is_string())
        login.expiresAt = parseIsoDateTime(QString::fromStdString(expires->get<std::string>()));
    if (const Json* me = read.value("me"); me != nullptr && me->is_object())
        login.me = *me;
    co_return login;
}

// ---- the controller ----

AuthController::AuthController(AuthServices services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.sessionStorage && m_services.settings && m_services.secureStore && m_services.clock && m_services.databases);
    QTimer::singleShot(0, this, [this] { ErrorReporter::detached([this] { return restore(); }); });
}

AuthController::~AuthController() = default;

QString AuthController::serverUrl() const
{
    return m_services.settings->state().serverUrl;
}

void AuthController::setState(AuthState next)
{
    // Several sign-outs in a row (a burst of 401 answers) end in one change.
    const auto* before = std::get_if<SignedOut>(&m_state);
    const auto* after = std::get_if<SignedOut>(&next);
    if (before && after && *before == *after)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

// ---- keys of the local church ----

QString AuthController::tenantOf(const QString& userName)
{
    const qsizetype at = userName.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : userName.mid(at + 1).toLower();
}

QString AuthController::localKeyOf(const QString& userName) const
{
    return m_services.settings->store().text(SettingsKeys::localChurch(userName)).value_or(tenantOf(userName));
}

QCoro::Task<void> AuthController::rememberLocalKey(QString userName, QString key)
{
    co_await m_services.settings->store().setText(SettingsKeys::localChurch(userName), key);
}

std::unique_ptr<ChurchRepository> AuthController::repositoryFor(const Session& session) const
{
    if (session.mode == SessionMode::demo)
        return std::make_unique<DemoChurchRepository>(m_services.clock, m_services.demoWait);
    return std::make_unique<ApiChurchRepository>(createDio(serverUrl(), session.token), m_services.clock);
}

// ---- restoring ----

QCoro::Task<void> AuthController::restore()
{
    // The controller may go while this runs (the application closing): everything used
    // after a wait is held here, and the state is touched only while it is still there.
    QPointer<AuthController> self(this);
    const std::shared_ptr<SessionStorage> storage = m_services.sessionStorage;
    const std::shared_ptr<LocalDatabaseRegistry> databases = m_services.databases;
    const std::shared_ptr<Clock> clock = m_services.clock;

    const std::optional<Session> stored = co_await storage->read();
    if (!self)
        co_return;
    if (!stored) {
        setState(SignedOut{});
        co_return;
    }
    const Session session = *stored;

    if (session.mode == SessionMode::local) {
        const QString key = session.tenant.value_or(QString());
        std::exception_ptr failure;
        std::optional<ApiException> notOpened;
        try {
            std::shared_ptr<LocalDatabase> database = co_await databases->open(key);
            LocalChurchRepository repository(database, session.userName, {}, clock);
            Me me = co_await repository.me();
            if (self)
                setState(SignedIn{session, std::move(me), std::move(database)});
            co_return;
        } catch (const ApiException& e) {
            notOpened = churchFileNotOpened(e, churchFilePathOf(e, *databases, key));
        } catch (...) {
            failure = std::current_exception();
        }
        co_await storage->clear();
        if (self)
            setState(SignedOut{notOpened ? notOpened->message() : AuthText::localNotOpened + describeError(failure)});
        co_return;
    }

    if (session.isExpired(*clock)) {
        co_await storage->clear();
        if (self)
            setState(SignedOut{ErrorText::sessionExpired});
        co_return;
    }

    std::optional<Me> me;
    std::optional<ApiException> refusal;
    std::exception_ptr other;
    try {
        const std::unique_ptr<ChurchRepository> repository = repositoryFor(session);
        me = co_await repository->me();
    } catch (const ApiException& e) {
        refusal = e;
    } catch (...) {
        other = std::current_exception();
    }
    if (refusal && refusal->unauthorized()) {
        co_await storage->clear();
        if (self)
            setState(SignedOut{ErrorText::sessionExpired});
        co_return;
    }
    if (!self)
        co_return;
    if (me)
        setState(SignedIn{session, std::move(*me), nullptr});
    else
        // The session stays stored, so the next start tries again (a start without network).
        setState(SignedOut{refusal ? refusal->message() : describeError(other)});
}

// ---- signing in ----

QCoro::Task<void> AuthController::signIn(QString userName, QString password)
{
    // The controller may go while this waits, as in restore().
    QPointer<AuthController> self(this);
    const std::shared_ptr<LocalDatabaseRegistry> databases = m_services.databases;
    const QString name = userName.trimmed();
    const QString key = localKeyOf(name);
    // A name at a church key that is no e-mail domain ("usher@church-1") was made in a
    // church file: the server has no such account, and its refusal never falls back.
    if (isChurchFileOnlyName(name)) {
        co_await signInLocal(name, password);
        co_return;
    }
    // So does a preset church's administrator and any account made in a church file at an
    // e-mail domain ("jane@grace.org" added in Users and roles): the server would refuse them.
    const bool fileAlone = co_await answeredByTheFileAlone(name);
    if (!self)
        co_return;
    if (fileAlone) {
        co_await signInLocalAt(name, password, tenantOf(name));
        co_return;
    }

    std::optional<ServerLogin> login;
    std::optional<ApiException> failure;
    try {
        login = co_await authenticateWithServer(serverUrl(), name, password);
    } catch (const ApiException& e) {
        failure = e;
    }
    if (!self)
        co_return;
    if (failure) {
        const bool unreachable = failure->offline() || failure->statusCode().value_or(0) >= 500;
        if (!unreachable)
            throw *failure;
        // A preset church's file is made on first use, so its key needs no file yet.
        if (!key.isEmpty() && (databases->presets().contains(key) || co_await databases->exists(key))) {
            if (self)
                co_await signInLocal(name, password);
            co_return;
        }
        throw ApiException(failure->message() + AuthText::needsInternet,
                           {.statusCode = failure->statusCode(), .offline = failure->offline()});
    }

    ServerSignIn answer{.expiresAt = login->expiresAt, .me = login->me, .token = login->token, .userName = name, .password = password};
    co_await completeServerSignIn(std::move(answer));
}

QCoro::Task<bool> AuthController::answeredByTheFileAlone(QString name)
{
    const std::shared_ptr<LocalDatabaseRegistry> databases = m_services.databases;
    const QString key = tenantOf(name);
    if (!LocalDatabase::isValidTenant(key))
        co_return false;
    const PresetChurches& presets = databases->presets();
    const bool presetAdministrator = presets.contains(key) && !presets.adminPassword.isEmpty() &&
                                     name.compare(QStringLiteral("Admin@") + key, Qt::CaseInsensitive) == 0;
    if (!co_await databases->exists(key))
        co_return presetAdministrator;  // its file is made, with that account, at the sign-in
    // An account mirrored from the server keeps the server first: it may have changed there.
    bool own = false;
    bool unreadable = false;
    try {
        const std::shared_ptr<LocalDatabase> database = co_await databases->open(key);
        own = co_await holdsOwnAccount(database, name, LocalChurchRepository::profileKey(name));
    } catch (...) {
        unreadable = true;
    }
    // A preset file that cannot be read is reported by its own sign-in; the server knows
    // nothing of that account.
    co_return own || (unreadable && presetAdministrator);
}

QCoro::Task<void> AuthController::completeServerSignIn(ServerSignIn answer)
{
    const QString name = answer.userName.trimmed();
    const Me me = Me::fromJson(answer.me);

    if (me.isPlatformAdmin) {
        QPointer<AuthController> self(this);
        const std::shared_ptr<SessionStorage> storage = m_services.sessionStorage;
        const Session session{.token = answer.token, .userName = name, .mode = SessionMode::server, .expiresAt = answer.expiresAt};
        co_await storage->write(session);
        // The settings belong to the scope that owns the controller: both go when it closes.
        if (!self)
            co_return;
        co_await m_services.settings->setLastUserName(name);
        if (self)
            setState(SignedIn{session, me, nullptr});
        co_return;
    }

    const QString key = me.churchId ? QStringLiteral("church-") + QString::number(*me.churchId) : tenantOf(name);
    // A keychain that cannot be used, for one, refuses only once the file has been made.
    // The step is a named local: a closure written inside the co_await can be destroyed twice.
    std::function<QCoro::Task<void>()> step = [this, answer = std::move(answer), me, key] { return mirrorChurchUser(answer, me, key); };
    co_await leavingNothingOnFailure(key, name, true, std::move(step));
}

QCoro::Task<void> AuthController::mirrorChurchUser(ServerSignIn answer, Me me, QString key)
{
    QPointer<AuthController> self(this);
    const std::shared_ptr<LocalDatabaseRegistry> databases = m_services.databases;
    const std::shared_ptr<SecureStore> secure = m_services.secureStore;
    const std::shared_ptr<Clock> clock = m_services.clock;
    const QString name = answer.userName.trimmed();
    const QString server = serverUrl();
    co_await rememberLocalKey(name, key);

    std::shared_ptr<LocalDatabase> database;
    std::optional<ApiException> notOpened;
    try {
        database = co_await databases->open(key);
    } catch (const ApiException& e) {
        notOpened = e;
    }
    // The server has just vouched for the church's records: a new file, filled by the sync,
    // takes a damaged one's place, which is moved aside untouched. Anything else that keeps
    // the file from opening changes nothing.
    std::optional<QString> setAside;
    if (notOpened) {
        if (!isDamagedChurchFile(*notOpened))
            throw churchFileNotOpened(*notOpened, churchFilePathOf(*notOpened, *databases, key));
        try {
            setAside = databases->setAsideDamaged(key, clock->now());
        } catch (const ApiException&) {
            throw churchFileNotOpened(*notOpened, churchFilePathOf(*notOpened, *databases, key));
        }
    }

    std::exception_ptr failure;
    try {
        if (!database)
            database = co_await databases->open(key);
        LocalUserInput account{.userName = name,
                               .displayName = me.displayName,
                               .password = answer.password ? *answer.password : unknowablePassword(),
                               .isAdministrator = me.isAdministrator};
        co_await database->saveUser(std::move(account));
        co_await database->setMeta(LocalChurchRepository::profileKey(name), QString::fromUtf8(json::dump(answer.me)));
        if (!me.church.name.isEmpty())
            co_await database->setMeta(QStringLiteral("church_name"), me.church.name);

        CoreConnection connection{server, name, answer.token, answer.expiresAt};
        co_await CoreConnectionController::save(secure, database->tenant(), std::move(connection));
        if (self)
            co_await openLocal(database, name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A sign-in that fails puts the damaged file back where it was, with no new one.
        if (setAside) {
            database.reset();
            databases->putBackDamaged(key, *setAside);
        }
        std::rethrow_exception(failure);
    }
    if (setAside && self)
        Q_EMIT noticed(AuthText::damagedFileSetAsideTitle, AuthText::damagedFileSetAside(*setAside));
}

QCoro::Task<void> AuthController::openLocal(std::shared_ptr<LocalDatabase> database, QString userName)
{
    QPointer<AuthController> self(this);
    const std::shared_ptr<SessionStorage> storage = m_services.sessionStorage;
    const Session session{.token = QString(), .userName = userName, .mode = SessionMode::local, .tenant = database->tenant()};
    LocalChurchRepository repository(database, userName, {}, m_services.clock);
    Me me = co_await repository.me();
    co_await storage->write(session);
    // The settings belong to the scope that owns the controller: both go when it closes.
    if (!self)
        co_return;
    co_await m_services.settings->setLastUserName(userName);
    if (self)
        setState(SignedIn{session, std::move(me), std::move(database)});
}

QCoro::Task<void> AuthController::signInLocal(QString userName, QString password)
{
    const QString name = userName.trimmed();
    co_await signInLocalAt(name, password, localKeyOf(name));
}

QCoro::Task<void> AuthController::signInLocalAt(QString name, QString password, QString key)
{
    if (key.isEmpty())
        throw refused(AuthText::incorrect);
    // A preset church's file is made on first use, with its administrator.
    QPointer<AuthController> self(this);
    if (!m_services.databases->presets().contains(key) && !co_await m_services.databases->exists(key))
        throw refused(AuthText::incorrect);
    if (!self)
        co_return;

    // A preset church's file made for a wrong password goes again.
    std::function<QCoro::Task<void>()> step = [this, name, password, key] { return openLocalAccount(name, password, key); };
    co_await leavingNothingOnFailure(key, name, false, std::move(step));
}

QCoro::Task<void> AuthController::openLocalAccount(QString name, QString password, QString key)
{
    QPointer<AuthController> self(this);
    const std::shared_ptr<LocalDatabaseRegistry> databases = m_services.databases;
    std::shared_ptr<LocalDatabase> database;
    std::optional<ApiException> notOpened;
    try {
        database = co_await databases->open(key);
    } catch (const ApiException& e) {
        notOpened = e;
    }
    // Without the server nothing can take a damaged file's place: it stays, and the user
    // hears where it lies.
    if (notOpened)
        throw churchFileNotOpened(*notOpened, churchFilePathOf(*notOpened, *databases, key));
    const LocalAccountCheck account = co_await checkLocalAccount(database, name, password);
    if (!account.passwordMatches)
        throw refused(AuthText::incorrect);
    if (account.deactivated)
        throw refused(AuthText::deactivated);
    if (self)
        co_await openLocal(database, account.userName);
}

QCoro::Task<void> AuthController::leavingNothingOnFailure(QString key, QString userName, bool savesConnection, std::function<QCoro::Task<void>()> step)
{
    // Held here: the controller may be gone by the time a failure is put right.
    const std::shared_ptr<LocalDatabaseRegistry> databases = m_services.databases;
    const std::shared_ptr<SettingsStore> settings = m_services.settings->sharedStore();
    const std::shared_ptr<SecureStore> secure = m_services.secureStore;
    const std::shared_ptr<SessionStorage> sessions = m_services.sessionStorage;
    QPointer<AuthController> self(this);
    const LeftBehind before = co_await leftBehindBy(databases, settings, secure, key, userName, savesConnection);
    if (!self)
        co_return;  // nothing of the sign-in has been made
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await putBack(before, databases, settings, secure, sessions);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AuthController::signInDemo()
{
    QPointer<AuthController> self(this);
    const std::shared_ptr<SessionStorage> storage = m_services.sessionStorage;
    DemoChurchRepository demo(m_services.clock, m_services.demoWait);
    Me me = co_await demo.me();
    const Session session = Session::demo();
    co_await storage->write(session);
    if (self)
        setState(SignedIn{session, std::move(me), nullptr});
}

// ---- signing out ----

QCoro::Task<void> AuthController::signOut(std::optional<QString> message)
{
    QPointer<AuthController> self(this);
    const std::shared_ptr<SessionStorage> storage = m_services.sessionStorage;
    if (const std::shared_ptr<LocalDatabase> database = localDatabaseOf(m_state))
        co_await CoreConnectionController::forget(m_services.secureStore, database->tenant());
    co_await storage->clear();
    if (self)
        setState(SignedOut{std::move(message)});
}

void AuthController::handleUnauthorized()
{
    const Session* session = sessionOf(m_state);
    if (session == nullptr || session->mode != SessionMode::server)
        return;
    // Not awaited: the failing request goes on to its caller while the sign-out runs.
    ErrorReporter::detached([this] { return signOut(ErrorText::sessionExpired); });
}

// ---- password change ----

QCoro::Task<void> AuthController::changePassword(QString currentPassword, QString newPassword)
{
    const auto* signedIn = std::get_if<SignedIn>(&m_state);
    if (signedIn == nullptr)
        co_return;
    const Session session = signedIn->session;
    const std::shared_ptr<LocalDatabase> database = signedIn->localDatabase;
    if (session.mode == SessionMode::demo)
        throw ApiException(AuthText::demoHasNoPassword);

    const std::shared_ptr<Clock> clock = m_services.clock;
    const QString server = serverUrl();
    QString token = session.token;
    if (database) {
        const std::optional<CoreConnection> connection =
            co_await CoreConnectionController::savedFor(m_services.secureStore, database->tenant(), session.userName);
        if (!connection || !connection->isValid(*clock) || connection->userName.toLower() != session.userName.toLower())
            throw ApiException(AuthText::passwordNeedsServer);
        token = connection->token;
    }

    const std::shared_ptr<HttpClient> client = createDio(server, token);
    Json body = Json::object();
    body["currentPassword"] = currentPassword.toStdString();
    body["newPassword"] = newPassword.toStdString();
    std::optional<ApiException> failure;
    try {
        co_await client->post(kChangePasswordPath, std::move(body));
    } catch (const HttpFailure& f) {
        failure = ApiException::fromDio(f);
    }
    if (failure) {
        if (failure->offline())
            throw ApiException(AuthText::passwordOffline, {.offline = true});
        if (failure->unauthorized())
            throw ApiException(AuthText::passwordSessionEnded, 401);
        throw *failure;
    }

    // The local password follows only once the server has taken the new one.
    if (database)
        co_await database->setPassword(session.userName, newPassword);
}
