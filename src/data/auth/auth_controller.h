#pragma once
// The sign-in controller: restores the stored session at start, signs users in against the
// church server (falling back to the local accounts when the server cannot be reached), into
// the demo church or offline, and signs them out.
#include "core/auth/secure_store.h"
#include "core/auth/session_storage.h"
#include "core/config/app_settings.h"
#include "core/network/answer_texts.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/auth/auth_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ChurchRepository;
class LocalDatabase;
class LocalDatabaseRegistry;

namespace AuthText {
inline const QString incorrect = QStringLiteral("Incorrect user name or password.");
inline const QString deactivated = QStringLiteral("This account has been deactivated. Ask your church administrator.");
inline const QString needsInternet = QStringLiteral(" The first sign-in on this phone needs the internet.");
inline const QString& unexpectedAnswer = AnswerText::unexpected;
inline const QString localNotOpened = QStringLiteral("The church data on this phone could not be opened: ");
// After the prefix above: a damaged church file that stays as it is, where it lies.
QString damagedFileLeft(const QString& path);
// A damaged church file a server sign-in has just moved aside, and where to.
inline const QString damagedFileSetAsideTitle = QStringLiteral("The church file was damaged");
QString damagedFileSetAside(const QString& aside);
inline const QString demoHasNoPassword = QStringLiteral("The demo church has no password to change.");
inline const QString passwordNeedsServer =
    QStringLiteral("Changing your password needs the church server. Resume syncing in Profile first, then try again.");
inline const QString passwordOffline = QStringLiteral("You're offline. Changing your password needs the internet.");
inline const QString passwordSessionEnded =
    QStringLiteral("Your session with the church server has ended. Resume syncing (or sign in again), then try again.");
}  // namespace AuthText

// What the server's login answers.
struct ServerLogin {
    std::optional<QDateTime> expiresAt;  // with its zone and seconds
    Json me = Json::object();            // the profile as received
    QString token;
};

// POST "/api/v1/auth/login" on a client of its own (no token, no hook). A refused password
// gives AuthText::incorrect (401, not marked unauthorized); an answer without a token
// AuthText::unexpectedAnswer; other failures those of ApiException::fromDio.
QCoro::Task<ServerLogin> authenticateWithServer(QString serverUrl, QString userName, QString password);

// A server answer to turn into a sign-in, given by name. Build it as a named local before the
// co_await: an aggregate written inside a co_await expression can be destroyed twice (GCC 12).
struct ServerSignIn {
    std::optional<QDateTime> expiresAt;
    Json me = Json::object();
    QString token;
    QString userName;
    // None (a Google sign-in): the local account gets a password nobody knows, so that
    // user cannot sign in offline.
    std::optional<QString> password;
};

// What the controller works with; the composition root owns them all.
struct AuthServices {
    std::shared_ptr<SessionStorage> sessionStorage;
    AppSettingsController* settings = nullptr;  // outlives the controller
    std::shared_ptr<SecureStore> secureStore;   // the saved connections
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    std::shared_ptr<LocalDatabaseRegistry> databases;  // the open church files and the preset churches
    std::chrono::milliseconds demoWait = kDemoAnswerWait;
};

// Every operation changes the state only on success and otherwise fails with ApiException,
// leaving the state as it was. The controller does not guard against two sign-ins at once:
// the screens disable their buttons while one runs.
class AuthController : public QObject {
    Q_OBJECT
public:
    // Starts as AuthRestoring and reads the stored session on the next turn of the event loop.
    explicit AuthController(AuthServices services, QObject* parent = nullptr);
    ~AuthController() override;

    const AuthState& state() const { return m_state; }
    const AuthServices& services() const { return m_services; }

    // The sign-in screen's sign-in: the server first; when it cannot be reached or answers
    // 500 or more, the local accounts of the user's church on this machine.
    QCoro::Task<void> signIn(QString userName, QString password);
    // Operators of the hosted service get a server session; church users a local church
    // (database, mirrored account, profile, church name, saved connection, local session).
    QCoro::Task<void> completeServerSignIn(ServerSignIn answer);
    // The offline sign-in against the user's church file.
    QCoro::Task<void> signInLocal(QString userName, QString password);
    QCoro::Task<void> signInDemo();
    // Forgets the open church's saved connection (local mode), clears the session.
    QCoro::Task<void> signOut(std::optional<QString> message = std::nullopt);
    // The 401 hook of the server mode: starts a sign-out and returns at once; does nothing
    // in any other state.
    void handleUnauthorized();
    // Changes the password on the church server (the session's token, or in the local mode
    // the saved connection's) and then the local one; nothing unless signed in.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);

Q_SIGNALS:
    void stateChanged();
    // A sign-in that succeeded did something the user must be told of (a damaged church
    // file moved aside); sent once the state is signed in.
    void noticed(const QString& title, const QString& message);

private:
    QCoro::Task<void> restore();
    std::unique_ptr<ChurchRepository> repositoryFor(const Session& session) const;
    QCoro::Task<void> openLocal(std::shared_ptr<LocalDatabase> database, QString userName);
    // The church user's part of a server sign-in: the church file with the mirrored
    // account, profile and church name, the remembered key, the saved connection.
    QCoro::Task<void> mirrorChurchUser(ServerSignIn answer, Me me, QString key);
    // The offline sign-in against the file of that key.
    QCoro::Task<void> signInLocalAt(QString name, QString password, QString key);
    // The offline sign-in once its church key is known to have a file or be a preset one.
    QCoro::Task<void> openLocalAccount(QString name, QString password, QString key);
    // The name is one the church file of its part after "@" answers for alone: the preset
    // church's administrator before the file is made, or an account made in that file.
    QCoro::Task<bool> answeredByTheFileAlone(QString name);
    // Runs a sign-in's `step`; when it fails, what the step made of the church file, the
    // remembered key, the saved connection (when it saves one) and the session goes again,
    // so a failed sign-in leaves nothing new behind, and the failure goes on.
    QCoro::Task<void> leavingNothingOnFailure(QString key, QString userName, bool savesConnection, std::function<QCoro::Task<void>()> step);
    static QString tenantOf(const QString& userName);
    QString localKeyOf(const QString& userName) const;
    QCoro::Task<void> rememberLocalKey(QString userName, QString key);
    QString serverUrl() const;
    void setState(AuthState next);

    AuthServices m_services;
    AuthState m_state = AuthRestoring{};
};
