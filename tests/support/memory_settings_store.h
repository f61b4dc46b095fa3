/*
 * Keeps each setting as a typed QVariant in a public map that a test can fill or inspect directly.
 * Saves and removals share one set of failing keys, and reads ignore it.
 */
#pragma once
// The settings store of the tests: values in memory, and writes that a test can make fail.
#include "core/config/app_settings.h"
#include "core/network/api_exception.h"

#include <QMap>
#include <QSet>
#include <QVariant>

class MemorySettingsStore final : public SettingsStore {
public:
    // A value of another type counts as absent: a key holding the bool true yields nullopt here
    // and true from flag. No conversion is tried.
    std::optional<QString> text(const QString& key) const override
    {
        const auto it = values.constFind(key);
        if (it == values.constEnd() || it->typeId() != QMetaType::QString)
            return std::nullopt;
        return it->toString();
    }

    std::optional<bool> flag(const QString& key) const override
    {
        const auto it = values.constFind(key);
        if (it == values.constEnd() || it->typeId() != QMetaType::Bool)
            return std::nullopt;
        return it->toBool();
    }

    QCoro::Task<void> setText(QString key, QString value) override { return store(std::move(key), QVariant(value)); }
    QCoro::Task<void> setFlag(QString key, bool value) override { return store(std::move(key), QVariant(value)); }
    QCoro::Task<void> remove(QString key) override
    {
        // Checked before the map is touched, so a failed removal leaves the old value. Removing an
        // absent key succeeds.
        if (failWrites.contains(key))
            throw ApiException(QStringLiteral("The settings could not be saved."));
        values.remove(key);
        co_return;
    }

    QMap<QString, QVariant> values;
    QSet<QString> failWrites;

private:
    // The throw happens inside the coroutine, so it surfaces where the task is awaited.
    QCoro::Task<void> store(QString key, QVariant value)
    {
        if (failWrites.contains(key))
            throw ApiException(QStringLiteral("The settings could not be saved."));
        values.insert(key, value);
        co_return;
    }
};
