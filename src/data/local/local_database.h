#pragma once
#include "core/network/api_exception.h"
#include "data/local/giving_search_index.h"
#include "data/local/local_store_failure.h"
#include "data/local/local_worker.h"
#include "data/models/json.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <SQLiteCpp/SQLiteCpp.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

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
// every writer (repository, sign-in, saved connection, sync) shares it. Its connection
// belongs to the file's worker thread, where all of the file's SQL runs as jobs, one after
// another in the order they were queued.
class LocalDatabase : public std::enable_shared_from_this<LocalDatabase> {
public:
    static constexpr int schemaVersion = 2;

    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    // The church key in its stored form (lower case); throws ApiException (400) when it
    // holds anything a file name or a secure-store key should not.
    static QString normalizeTenant(const QString& tenant);
    static bool isValidTenant(const QString& tenant);

    // Runs `job(connection)` on the file's worker after every job queued before it, and
    // resumes the caller on the thread that opened the file with the job's result or its
    // exception. A job runs on another thread: it captures by value, touches no QObject,
    // holds no co_await, and a transaction begins and ends inside it. A job that leaves a
    // transaction open is rolled back and fails with local_worker::TransactionLeftOpen.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> run(F job);
    // Hands a value that must end on the worker (statements of its connection) to it.
    template <typename T>
    void releaseOnWorker(T value);

    const QString& tenant() const { return m_tenant; }
    const QString& path() const { return m_path; }

    // The giving list's search index of this file. Touched only inside a job, on the worker.
    GivingSearchIndex& givingSearch() { return *m_givingSearch; }
    // Where the index stands now, after the jobs queued before.
    QCoro::Task<GivingSearchIndex::Status> givingSearchStatus();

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
    LocalDatabase(QString tenant, QString path);

    // Makes the connection on the worker: creates, upgrades and prepares the file, and
    // attaches the search index unless it is left out.
    QCoro::Task<void> openOnWorker(PresetChurches presets, int busyTimeoutMs, bool givingSearch);

    QString m_tenant;
    QString m_path;
    // Before the worker, so it outlasts the background work the worker runs for it.
    std::unique_ptr<GivingSearchIndex> m_givingSearch;
    std::unique_ptr<LocalWorker> m_worker;
};

template <typename F>
QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> LocalDatabase::run(F job)
{
    using R = std::invoke_result_t<F&, SQLite::Database&>;
    // The frame keeps the file and its worker until the job is done.
    const std::shared_ptr<LocalDatabase> self = shared_from_this();
    auto onConnection = [job = std::move(job)](std::optional<SQLite::Database>& connection) mutable -> R {
        if (!connection)
            throw std::logic_error("the church file is not open");
        return job(*connection);
    };
    using Awaiter = local_worker::JobAwaiter<R, decltype(onConnection)>;
    if constexpr (std::is_void_v<R>) {
        co_await Awaiter(*m_worker, std::move(onConnection));
        co_return;
    } else {
        co_return co_await Awaiter(*m_worker, std::move(onConnection));
    }
}

template <typename T>
void LocalDatabase::releaseOnWorker(T value)
{
    m_worker->post(std::make_unique<local_worker::Release<T>>(std::move(value)));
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
    // same instance; callers during an opening wait for that opening. A lasting refusal (a
    // file of a newer version or of an unknown format) is kept and given again; any other
    // failure (a locked or unreadable file) is tried afresh by the next call.
    QCoro::Task<std::shared_ptr<LocalDatabase>> open(QString tenant);
    // True when the key is open, being opened or refused here, or its file exists. Never
    // creates anything; false for a key that is not a valid church key.
    QCoro::Task<bool> exists(QString tenant);
    // Closes a church file that nothing else holds and deletes it with its journal: the
    // undoing of a file that a sign-in made and then failed on. False when the file is in
    // use or being opened, or could not be deleted; it then stays as it is.
    bool discard(const QString& tenant);
    // Moves a church file that SQLite found damaged out of the way, with its journals, to
    // "tavrilon_<key>.damaged-<yyyyMMdd-HHmmss>.db" beside it (`at` is local time), and
    // deletes its search index; the next open makes a new file. Yields the new path. The
    // file is never written to. Throws ApiException (LocalStoreText::damaged) and changes
    // nothing when the key is open or the file cannot be moved.
    QString setAsideDamaged(const QString& tenant, const QDateTime& at);
    // Undoes a setting aside: discards the new file of the key and moves the damaged one
    // back. False when either cannot be done.
    bool putBackDamaged(const QString& tenant, const QString& aside);
    // Full path of a church's file; throws ApiException (400) for an invalid key.
    QString pathFor(const QString& tenant) const;
    const QString& directory() const { return m_directory; }
    const PresetChurches& presets() const { return m_presets; }

    // How long a connection waits for another program's lock before it fails, for files
    // opened from now on (5 s unless set).
    void setBusyTimeoutMs(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    // Whether files opened from now on get the giving search index (on unless set): without
    // it the giving list's search scans, which the tests and benchmarks compare it with.
    void setGivingSearchIndex(bool enabled) { m_givingSearchIndex = enabled; }

private:
    // An opening in progress, shared by every caller that asks meanwhile.
    struct Opening;
    struct OpenEntry {
        std::shared_ptr<LocalDatabase> database;
        std::exception_ptr refusal;
        std::shared_ptr<Opening> opening;
    };
    using Table = QHash<QString, OpenEntry>;

    QString m_directory;
    PresetChurches m_presets;
    int m_busyTimeoutMs = 5000;
    bool m_givingSearchIndex = true;
    // Shared with the openings in progress, which may end after the registry.
    std::shared_ptr<Table> m_open = std::make_shared<Table>();
};

// For one long job over many rows (an import's checks or its save): a page cache of the
// church file large enough for the index pages the rows come back to, so they are not read
// from the file again and dirty pages are not spilled before the commit; the connection's
// own size again when the job ends.
class LargerPageCache {
public:
    static constexpr int kibibytes = 64 * 1024;
    explicit LargerPageCache(SQLite::Database& db);
    ~LargerPageCache();
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    SQLite::Database& m_db;
    std::optional<int> m_before;
};

// Stored time stamp: UTC, milliseconds, "Z" (2026-03-01T07:15:30.123Z).
QString isoTimestamp(const QDateTime& time);
// The reader of the church file's time stamps and of those the sync receives: the stored
// form above, read by position, and else any ISO-8601 date-time; in UTC when the text
// names a zone and local time otherwise. None for null, a number or a text that is no date.
std::optional<QDateTime> parseTimestamp(const Json& value);
std::optional<QDateTime> parseTimestamp(const QString& value);
// The stored form alone, from a column's bytes; none for any other text.
std::optional<QDateTime> parseStoredTimestamp(std::string_view bytes);
// A new random version-4 UUID, lower case, 8-4-4-4-12.
QString newSyncId();
