#pragma once
#include "core/auth/secure_store.h"

// The system keychain through qtkeychain: the Secret Service on Linux, the Credential
// Manager on Windows. There is no plain-file fallback: without a keychain every call fails.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Solvendara"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
