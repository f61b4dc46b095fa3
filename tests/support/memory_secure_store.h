#pragma once
// The secure store of the tests: a map in memory with a log of every call and failures
// that a test switches on per key.
#include "core/auth/secure_store.h"
#include "core/network/api_exception.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        log.append(QStringLiteral("read ") + key);
        if (unusable)
            throw ApiException(*unusable);
        if (failReads.contains(key))
            throw ApiException(QStringLiteral("The keychain is locked."));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        log.append(QStringLiteral("write ") + key);
        if (unusable)
            throw ApiException(*unusable);
        if (failWrites.contains(key))
            throw ApiException(QStringLiteral("The keychain is locked."));
        values.insert(key, value);
        co_return;
    }

    QCoro::Task<void> remove(QString key) override
    {
        log.append(QStringLiteral("remove ") + key);
        if (unusable)
            throw ApiException(*unusable);
        if (failRemoves.contains(key))
            throw ApiException(QStringLiteral("The keychain is locked."));
        values.remove(key);
        co_return;
    }

    // The calls that changed something, in order ("write k", "remove k").
    QStringList changes() const
    {
        QStringList out;
        for (const QString& entry : log) {
            if (!entry.startsWith(QLatin1String("read ")))
                out.append(entry);
        }
        return out;
    }

    QMap<QString, QString> values;
    QStringList log;
    QSet<QString> failReads;
    QSet<QString> failWrites;
    QSet<QString> failRemoves;
    // Set: every call fails with this text, as a keychain that cannot be reached at all.
    std::optional<QString> unusable;
};
