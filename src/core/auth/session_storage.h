#pragma once
#include "core/auth/secure_store.h"
#include "core/auth/session.h"

#include <QStringList>

#include <memory>

// The secure-store keys of the stored session; a session occupies only its mode's keys.
namespace SessionKeys {
inline const QString token = QStringLiteral("tavrilon_token");
inline const QString user = QStringLiteral("tavrilon_user");
inline const QString demo = QStringLiteral("tavrilon_demo");
inline const QString mode = QStringLiteral("tavrilon_mode");
inline const QString tenant = QStringLiteral("tavrilon_tenant");
inline const QString expiresAt = QStringLiteral("tavrilon_expires_at");
// In the order they are cleared.
inline const QStringList all = {token, user, demo, mode, tenant, expiresAt};
}  // namespace SessionKeys

// Writes, reads and clears the session in the secure store so a sign-in survives a restart.
// The sign-in controller is its only writer.
class SessionStorage {
public:
    explicit SessionStorage(std::shared_ptr<SecureStore> store);

    // Clears the six keys, then writes the session's own, one after another; a failure of
    // the store reaches the caller after whatever was already done.
    QCoro::Task<void> write(Session session);
    // The stored session, or none. A store that fails while reading is cleared and reads
    // as none; a missing or incomplete session leaves the keys as they are.
    QCoro::Task<std::optional<Session>> read();
    // Deletes the six keys; a key that fails to go does not stop the others.
    QCoro::Task<void> clear();

    const std::shared_ptr<SecureStore>& store() const { return m_store; }

private:
    QCoro::Task<std::optional<Session>> readKeys();

    std::shared_ptr<SecureStore> m_store;
};
