/*
 * Holds at most one church-server connection and keeps it in step with the database the auth
 * controller has open. A state change there runs follow, which drops the held connection, raises
 * the generation and queues load; load reads the secure store and passes its result to setState
 * only if the generation is still its own. disconnect and resume raise the same counter, so an
 * older read cannot undo what they did. The member coroutines can outlive the controller while
 * they wait, so after a co_await they check a QPointer before touching members.
 */
#include "data/sync/core_connection_controller.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/json.h"
#include "data/local/local_database.h"
#include "data/repositories/local/local_church_repository.h"
#include "data/auth/auth_controller.h"

#include <QTimer>

CoreConnectionController::CoreConnectionController(AuthController& auth, std::shared_ptr<SecureStore> store, QObject* parent)
    : QObject(parent), m_auth(&auth), m_store(std::move(store))
{
    connect(&auth, &AuthController::stateChanged, this, &CoreConnectionController::follow);
    // A database may already be open, and no signal would announce it; without this call its
    // connection would not be read until the next change.
    follow();
}

QString CoreConnectionController::key(const QString& tenant)
{
    return QStringLiteral("tavrilon_core_") + tenant;
}

QCoro::Task<void> CoreConnectionController::save(std::shared_ptr<SecureStore> store, QString tenant, CoreConnection connection)
{
    co_await store->write(key(tenant), QString::fromUtf8(json::dump(connection.toJson())));
}

QCoro::Task<void> CoreConnectionController::forget(std::shared_ptr<SecureStore> store, QString tenant)
{
    co_await store->remove(key(tenant));
}

QCoro::Task<std::optional<CoreConnection>> CoreConnectionController::savedFor(std::shared_ptr<SecureStore> store, QString tenant,
                                                                              QString userName)
{
    std::optional<QString> text;
    try {
        text = co_await store->read(key(tenant));
    } catch (...) {
        co_return std::nullopt;
    }
    std::optional<CoreConnection> connection = CoreConnection::fromJson(text);
    if (connection && connection->userName.toLower() != userName.toLower())
        co_return std::nullopt;
    co_return connection;
}

std::optional<QString> CoreConnectionController::tenant() const
{
    if (!m_auth)
        return std::nullopt;
    const std::shared_ptr<LocalDatabase> database = localDatabaseOf(m_auth->state());
    if (!database)
        return std::nullopt;
    return database->tenant();
}

void CoreConnectionController::follow()
{
    const std::optional<QString> open = tenant();
    const Session* session = m_auth ? sessionOf(m_auth->state()) : nullptr;
    const QString userName = open && session ? session->userName : QString();
    // Signals that change neither the church nor the user end here, so the held connection and a
    // read under way survive them. "Anna" and "anna" count as one user.
    if (open == m_tenant && userName.toLower() == m_userName.toLower())
        return;
    m_tenant = open;
    m_userName = userName;
    const quint64 generation = ++m_generation;
    // Cleared before the read starts, so that nobody is handed the previous church's or user's
    // connection in the meantime.
    setState(std::nullopt);
    if (!open)
        return;
    // With this as the context object, Qt drops the call if the controller is destroyed first.
    QTimer::singleShot(0, this, [this, tenant = *open, userName, generation] {
        ErrorReporter::detached([this, tenant, userName, generation] { return load(tenant, userName, generation); });
    });
}

QCoro::Task<void> CoreConnectionController::load(QString tenant, QString userName, quint64 generation)
{
    QPointer<CoreConnectionController> self(this);
    std::optional<CoreConnection> connection = co_await savedFor(m_store, tenant, userName);
    // Kept only while the database it was read for is still the open one.
    if (self && m_generation == generation)
        setState(std::move(connection));
}

void CoreConnectionController::setState(std::optional<CoreConnection> next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

QCoro::Task<void> CoreConnectionController::disconnect()
{
    QPointer<CoreConnectionController> self(this);
    const std::shared_ptr<SecureStore> store = m_store;
    const std::optional<QString> open = tenant();
    // A read of the connection under way no longer counts.
    ++m_generation;
    // Held back until the state has been cleared, then thrown on to the caller.
    std::exception_ptr failure;
    if (open) {
        try {
            co_await forget(store, *open);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (self)
        setState(std::nullopt);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> CoreConnectionController::resume(QString password)
{
    QPointer<CoreConnectionController> self(this);
    // Points into the auth controller's state, which can change during the waits below; what is
    // needed later is therefore copied out before the first co_await.
    const auto* signedIn = m_auth ? std::get_if<SignedIn>(&m_auth->state()) : nullptr;
    if (signedIn == nullptr || !signedIn->localDatabase)
        throw ApiException(ConnectionText::signInFirst);
    const std::shared_ptr<LocalDatabase> database = signedIn->localDatabase;
    const QString userName = signedIn->session.userName.trimmed();
    const Me me = signedIn->me;
    const QString serverUrl = m_auth->services().settings->state().serverUrl;
    const std::shared_ptr<SecureStore> store = m_store;

    // Nothing changes unless the church server takes the password.
    const ServerLogin login = co_await authenticateWithServer(serverUrl, userName, password);

    LocalUserInput account{.userName = userName, .displayName = me.displayName, .password = password, .isAdministrator = me.isAdministrator};
    co_await database->saveUser(std::move(account));
    co_await database->setMeta(LocalChurchRepository::profileKey(userName), QString::fromUtf8(json::dump(login.me)));
    const CoreConnection connection{serverUrl, userName, login.token, login.expiresAt};
    // Filed under the tenant of the database copied above, so a church opened in the meantime does
    // not receive it.
    co_await save(store, database->tenant(), connection);
    // Kept as the state only while the same church is open.
    if (self && tenant() == database->tenant()) {
        // Makes a load started earlier drop its result, which could predate the connection just
        // saved.
        ++m_generation;
        setState(connection);
    }
}
