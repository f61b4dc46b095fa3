#pragma once
#include "core/network/api_exception.h"
#include "data/models/json.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <SQLiteCpp/SQLiteCpp.h>

#include <exception>
#include <memory>
#include <type_traits>
#include <optional>

// The churches this build ships preset: a new file of one of these keys gets an
// administrator account with the initial password. Without a password none is made.
struct PresetChurches {
    QStringList tenants;    // lower case
    QString adminPassword;  // empty: no preset account

    bool contains(const QString& tenant) const;

    // Church keys as comma-separated text; blanks are dropped and keys lower-cased.
    static PresetChurches fromText(const QString& tenants, const QString& adminPassword);
    // The values fixed when the application was built.
    static PresetChurches fromBuild();
};

// The fields of a local account write, given by name: saveUser({.userName = ..., ...}).
struct LocalUserInput {
    QString userName;
    QString displayName;
    QString password;
    bool isAdministrator = false;
};

class LocalDatabaseRegistry;

// One open church file. A file is opened once per church key per registry and stays open;
// every writer (repository, sign-in, saved connection, sync) shares its connection.
class LocalDatabase {
public:
    static constexpr int schemaVersion = 2;

    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    // The church key in its stored form (lower case); throws ApiException (400) when it
    // holds anything a file name or a secure-store key should not.
    static QString normalizeTenant(const QString& tenant);
    static bool isValidTenant(const QString& tenant);

    // Runs a job with the file's connection and resumes the caller with its result or its
    // exception. A job holds no co_await, and a transaction begins and ends inside one job.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> run(F job);

    // The connection itself, for the code that does not run its SQL as jobs yet.
    SQLite::Database& db() { return m_db; }
    const QString& tenant() const { return m_tenant; }
    const QString& path() const { return m_path; }

    // The value stored under a meta key, or none.
    QCoro::Task<std::optional<QString>> meta(QString key);
    // Stores the pair, replacing a row of the same key.
    QCoro::Task<void> setMeta(QString key, QString value);

    // Accounts: base64 PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes with a base64 salt.
    static QString hashPassword(const QString& password, const QString& salt);
    static QString randomSalt();
    static bool verifyPassword(const QString& password, const QString& salt, const QString& hash);

    // Creates the account or overwrites the one of the same name (any case), with a new
    // salt and hash, and makes it active; a stored name keeps the case it was created with.
    QCoro::Task<void> saveUser(LocalUserInput user);
    // New salt and hash for the account of that name (any case); no account, no change.
    QCoro::Task<void> setPassword(QString userName, QString password);

private:
    friend class LocalDatabaseRegistry;
    LocalDatabase(SQLite::Database db, QString tenant, QString path);

    SQLite::Database m_db;
    QString m_tenant;
    QString m_path;
};

template <typename F>
QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> LocalDatabase::run(F job)
{
    if constexpr (std::is_void_v<std::invoke_result_t<F&, SQLite::Database&>>) {
        job(m_db);
        co_return;
    } else {
        co_return job(m_db);
    }
}

// The church files of one process: where they live, the preset churches new files get,
// and the table of open files. The composition root owns one; tests make their own.
class LocalDatabaseRegistry {
public:
    explicit LocalDatabaseRegistry(QString directory = standardDirectory(),
                                   PresetChurches presets = PresetChurches::fromBuild());
    LocalDatabaseRegistry(const LocalDatabaseRegistry&) = delete;
    LocalDatabaseRegistry& operator=(const LocalDatabaseRegistry&) = delete;

    // The current user's application data directory.
    static QString standardDirectory();

    // The open database of a church key (any case). Every call with the same key gets the
    // same instance; a key whose opening failed fails again with the same error.
    QCoro::Task<std::shared_ptr<LocalDatabase>> open(QString tenant);
    // True when the key is open (or failed to open) here, or its file exists. Never creates
    // anything; false for a key that is not a valid church key.
    QCoro::Task<bool> exists(QString tenant);
    // Full path of a church's file; throws ApiException (400) for an invalid key.
    QString pathFor(const QString& tenant) const;
    const QString& directory() const { return m_directory; }
    const PresetChurches& presets() const { return m_presets; }

private:
    struct OpenEntry {
        std::shared_ptr<LocalDatabase> database;
        std::exception_ptr error;
    };
    QString m_directory;
    PresetChurches m_presets;
    QHash<QString, OpenEntry> m_open;
};

// A database failure in the form every operation reports.
ApiException databaseFailure(const std::exception& error);

// Stored time stamp: UTC, milliseconds, "Z" (2026-03-01T07:15:30.123Z).
QString isoTimestamp(const QDateTime& time);
// The date-time of an ISO-8601 text, in UTC when the text names a zone and local time
// otherwise; none for null, a number or a text that is no date.
std::optional<QDateTime> parseTimestamp(const Json& value);
std::optional<QDateTime> parseTimestamp(const QString& value);
// A new random version-4 UUID, lower case, 8-4-4-4-12.
QString newSyncId();
