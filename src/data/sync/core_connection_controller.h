#pragma once
// The saved connection of the church database that is open now: what the sync, the account
// calls and the password change of the local mode talk to the church server with.
#include "core/auth/core_connection.h"
#include "core/auth/secure_store.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AuthController;

namespace ConnectionText {
inline const QString signInFirst = QStringLiteral("Sign in first.");
}  // namespace ConnectionText

class CoreConnectionController : public QObject {
    Q_OBJECT
public:
    // Follows the controller's open database: none after every change of it, then the
    // database's saved connection, read on the next turn of the event loop.
    CoreConnectionController(AuthController& auth, std::shared_ptr<SecureStore> store, QObject* parent = nullptr);

    // The connection of the open database; none while it is being read, without an open
    // database, and when what is saved is unreadable or belongs to another user.
    const std::optional<CoreConnection>& state() const { return m_state; }

    // The secure-store key of a church database's connection.
    static QString key(const QString& tenant);
    // Writes the connection under the church's key; the state is not touched.
    static QCoro::Task<void> save(std::shared_ptr<SecureStore> store, QString tenant, CoreConnection connection);
    static QCoro::Task<void> forget(std::shared_ptr<SecureStore> store, QString tenant);
    // The church's saved connection when it belongs to that user (names compared in lower
    // case), else none. Never fails: a store that cannot be read gives none. Another user's
    // connection stays stored until a server sign-in or a resume replaces it; it is never
    // lent to the next user of the church.
    static QCoro::Task<std::optional<CoreConnection>> savedFor(std::shared_ptr<SecureStore> store, QString tenant, QString userName);

    // Forgets the open database's connection (after the church server ended the sync's
    // session); the state becomes none, and sync waits for a resume or the next server
    // sign-in. A store that cannot delete it fails the call, the state none all the same.
    QCoro::Task<void> disconnect();
    // Signs in to the church server again with the signed-in user's name and this password,
    // and on success stores the password as the local one, the profile, and the new saved
    // connection, which becomes the state. Fails with ConnectionText::signInFirst without a
    // signed-in local church, and with the sign-in's own failures, changing nothing then.
    // Starts no sync and leaves the sign-in state as it is.
    QCoro::Task<void> resume(QString password);

Q_SIGNALS:
    void stateChanged();

private:
    void follow();
    // The tenant key of the open database, or none.
    std::optional<QString> tenant() const;
    QCoro::Task<void> load(QString tenant, QString userName, quint64 generation);
    void setState(std::optional<CoreConnection> next);

    QPointer<AuthController> m_auth;
    std::shared_ptr<SecureStore> m_store;
    // What the state belongs to: the open database and its user; a change of either makes
    // a new generation, and a read started for an older one is dropped.
    std::optional<QString> m_tenant;
    QString m_userName;
    quint64 m_generation = 0;
    std::optional<CoreConnection> m_state;
};
