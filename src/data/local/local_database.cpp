#include "data/local/local_database.h"

#include "core/config/build_config.h"
#include "data/local/local_schema.h"
#include "data/local/local_seed.h"
#include "data/local/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

#include <exception>
#include <string>
#include <utility>

namespace {

constexpr int kHashIterations = 20000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

// A church file's own companions, the file itself first.
const QString kFileCompanions[] = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

const QString kInvalidTenant =
    QStringLiteral("This church key is not valid. Use only letters, digits, dots, hyphens and underscores.");

// A refusal that holds for the rest of the run (the file's version or format): the
// registry keeps it and gives it again.
class LastingRefusal : public ApiException {
public:
    using ApiException::ApiException;
};

// Runs SQLite work and reports its failures with the operation's plain text.
template <typename F>
auto guarded(const QString& message, F&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw databaseFailure(message, e);
    }
}

// Another connection holds the lock the opening needs.
bool isBusy(const std::exception& error)
{
    const auto* failure = dynamic_cast<const SQLite::Exception*>(&error);
    if (failure == nullptr)
        return false;
    const int code = failure->getErrorCode() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// SQLite found the file damaged: no database at all, or a malformed one. A lock, a
// permission or a full disk is something else, which the file itself does not show.
bool isDamage(const std::exception& error)
{
    const auto* failure = dynamic_cast<const SQLite::Exception*>(&error);
    if (failure == nullptr)
        return false;
    const int code = failure->getErrorCode() & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

int userVersion(SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }

}  // namespace

// --- preset churches --------------------------------------------------------------

bool PresetChurches::contains(const QString& tenant) const { return tenants.contains(tenant.toLower()); }

PresetChurches PresetChurches::fromText(const QString& tenants, const QString& adminPassword)
{
    PresetChurches presets;
    for (const QString& key : tenants.split(u',')) {
        const QString trimmed = key.trimmed().toLower();
        if (!trimmed.isEmpty() && !presets.tenants.contains(trimmed))
            presets.tenants.append(trimmed);
    }
    presets.adminPassword = adminPassword;
    return presets;
}

PresetChurches PresetChurches::fromBuild()
{
    return fromText(QString::fromUtf8(BuildConfig::presetTenants), QString::fromUtf8(BuildConfig::presetAdminPassword));
}

// --- opening ----------------------------------------------------------------------

namespace {

// Background work of the search index, or its last word when the file is let go of.
class GivingSearchWork final : public local_worker::Work {
public:
    enum class Kind { step, close };
    GivingSearchWork(GivingSearchIndex* index, Kind kind) : m_index(index), m_kind(kind) {}
    void run(std::optional<SQLite::Database>& connection) override
    {
        if (!connection)
            return;
        if (m_kind == Kind::step)
            m_index->step(*connection);
        else
            m_index->close(*connection);
    }

private:
    GivingSearchIndex* m_index;
    Kind m_kind;
};

}  // namespace

LocalDatabase::LocalDatabase(QString tenant, QString path)
    : m_tenant(std::move(tenant)),
      m_path(std::move(path)),
      m_givingSearch(std::make_unique<GivingSearchIndex>(
          [this] { m_worker->postIdle(std::make_unique<GivingSearchWork>(m_givingSearch.get(), GivingSearchWork::Kind::step)); },
          [this] { return m_worker->hasQueued(); })),
      m_worker(std::make_unique<LocalWorker>())
{
}

LocalDatabase::~LocalDatabase()
{
    // After every job still queued, before the worker ends.
    m_worker->post(std::make_unique<GivingSearchWork>(m_givingSearch.get(), GivingSearchWork::Kind::close));
}

QCoro::Task<GivingSearchIndex::Status> LocalDatabase::givingSearchStatus()
{
    auto job = [index = m_givingSearch.get()](SQLite::Database&) { return index->status(); };
    co_return co_await run(std::move(job));
}

bool LocalDatabase::isValidTenant(const QString& tenant)
{
    const QString key = tenant.toLower();
    if (key.isEmpty() || key.startsWith(u'.') || key.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

QString LocalDatabase::normalizeTenant(const QString& tenant)
{
    if (!isValidTenant(tenant))
        throw ApiException(kInvalidTenant, 400);
    return tenant.toLower();
}

LargerPageCache::LargerPageCache(SQLite::Database& db) : m_db(db)
{
    // Only an aid: when the setting cannot be read or made, the job runs as before.
    try {
        const int before = m_db.execAndGet("PRAGMA main.cache_size").getInt();
        m_db.exec("PRAGMA main.cache_size = -" + std::to_string(kibibytes));
        m_before = before;
    } catch (const std::exception&) {
    }
}

LargerPageCache::~LargerPageCache()
{
    if (!m_before)
        return;
    try {
        m_db.exec("PRAGMA main.cache_size = " + std::to_string(*m_before));
    } catch (const std::exception&) {
    }
}

LocalDatabaseRegistry::LocalDatabaseRegistry(QString directory, PresetChurches presets)
    : m_directory(std::move(directory)), m_presets(std::move(presets))
{
}

QString LocalDatabaseRegistry::standardDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString LocalDatabaseRegistry::pathFor(const QString& tenant) const
{
    return QDir(m_directory).filePath(QStringLiteral("tavrilon_") + LocalDatabase::normalizeTenant(tenant) + QStringLiteral(".db"));
}

namespace {

// The connection of a church file, built or upgraded to the current version. Runs on the
// file's worker.
SQLite::Database openFile(const QString& tenant, const QString& path, const PresetChurches& presets, int busyTimeoutMs)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw ApiException(LocalStoreText::noFolder);
    // Made the user's alone before SQLite makes anything in it; an older file and what a
    // crash left beside it are tightened.
    private_files::keepFolderPrivate(QFileInfo(path).absolutePath());
    private_files::keepFilePrivate(path, true);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        private_files::keepFilePrivate(path + QLatin1String(suffix), false);

    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Another program (or a copy of the file being taken) may hold a lock for a moment.
    db.setBusyTimeout(busyTimeoutMs);
    db.exec("PRAGMA foreign_keys = ON");

    const int version = userVersion(db);
    if (version > LocalDatabase::schemaVersion)
        throw LastingRefusal(LocalStoreText::newerVersion);
    if (version < 0)
        throw LastingRefusal(LocalStoreText::unknownFormat);

    // A new file is built and seeded, and an old one upgraded, as one unit: a failure or a
    // crash part way leaves the file as it was, so the next start tries again cleanly.
    if (version == 0) {
        SQLite::Transaction transaction(db);
        local_schema::create(db);
        local_seed::seed(db, tenant, presets, QDateTime::currentDateTime());
        db.exec("PRAGMA user_version = 2");
        transaction.commit();
    } else if (version == 1) {
        SQLite::Transaction transaction(db);
        local_schema::migrateFromVersion1(db);
        db.exec("PRAGMA user_version = 2");
        transaction.commit();
    }
    // The file works without them, only slower; the next opening tries again.
    try {
        local_schema::addSpeedIndexes(db);
    } catch (const std::exception& e) {
        qWarning("church file %s: the speed indexes were not added: %s", qPrintable(tenant), e.what());
    }
    // No ANALYZE and no PRAGMA optimize: on a fresh connection SQLite 3.40's optimize has
    // no used table to look at, and with statistics of a large church the giving dashboard
    // took a plan five times slower than without.
    return db;
}

}  // namespace

QCoro::Task<void> LocalDatabase::openOnWorker(PresetChurches presets, int busyTimeoutMs, bool givingSearch)
{
    const std::shared_ptr<LocalDatabase> self = shared_from_this();
    auto opening = [tenant = m_tenant, path = m_path, presets = std::move(presets), busyTimeoutMs,
                    index = givingSearch ? m_givingSearch.get() : nullptr](std::optional<SQLite::Database>& connection) {
        try {
            connection.emplace(openFile(tenant, path, presets, busyTimeoutMs));
        } catch (const ApiException&) {
            throw;
        } catch (const std::exception& e) {
            if (isDamage(e))
                throw ApiException(LocalStoreText::damaged, {.code = LocalStoreText::damagedCode,
                                                             .details = Json{{"sqlite", e.what()}, {"path", path.toStdString()}}});
            throw databaseFailure(isBusy(e) ? LocalStoreText::inUse : LocalStoreText::notOpened, e);
        }
        // Never fails the opening: without its index the search scans.
        if (index != nullptr)
            index->open(*connection, path);
    };
    co_await local_worker::JobAwaiter<void, decltype(opening)>(*m_worker, std::move(opening));
}

struct LocalDatabaseRegistry::Opening {
    std::shared_ptr<LocalDatabase> database;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    // `co_await` of it waits until the opening has ended.
    class Wait {
    public:
        explicit Wait(Opening& opening) : m_opening(opening) {}
        bool await_ready() const noexcept { return m_opening.done; }
        void await_suspend(std::coroutine_handle<> caller) { m_opening.waiters.push_back(caller); }
        void await_resume() const noexcept {}

    private:
        Opening& m_opening;
    };

    // The waiters go on from the event loop, after the caller that opened.
    void finish()
    {
        done = true;
        for (const std::coroutine_handle<> waiter : std::exchange(waiters, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
};

QCoro::Task<std::shared_ptr<LocalDatabase>> LocalDatabaseRegistry::open(QString tenant)
{
    const QString key = LocalDatabase::normalizeTenant(tenant);
    const std::shared_ptr<Table> table = m_open;
    if (const auto it = table->constFind(key); it != table->constEnd()) {
        if (it->refusal)
            std::rethrow_exception(it->refusal);
        const std::shared_ptr<Opening> opening = it->opening;
        if (opening && !opening->done) {
            Opening::Wait wait(*opening);
            co_await wait;
        }
        if (opening && opening->error)
            std::rethrow_exception(opening->error);
        // A copy: this QCoro version moves from an lvalue handed to co_return.
        std::shared_ptr<LocalDatabase> shared = opening ? opening->database : it->database;
        co_return shared;
    }

    // The entry goes in before any work, so a caller meanwhile shares this opening.
    const auto opening = std::make_shared<Opening>();
    table->insert(key, OpenEntry{.opening = opening});
    const std::shared_ptr<LocalDatabase> database(new LocalDatabase(key, pathFor(key)));
    try {
        // Named first: this compiler can destroy a temporary inside a co_await twice.
        PresetChurches presets = m_presets;
        QCoro::Task<void> opened = database->openOnWorker(std::move(presets), m_busyTimeoutMs, m_givingSearchIndex);
        co_await std::move(opened);
        opening->database = database;
        (*table)[key] = OpenEntry{.database = database};
    } catch (...) {
        opening->error = std::current_exception();
        try {
            std::rethrow_exception(opening->error);
        } catch (const LastingRefusal& refusal) {
            (*table)[key] = OpenEntry{.refusal = std::make_exception_ptr(ApiException(refusal))};
        } catch (...) {
            // Tried afresh by the next call: a lock or a damaged copy may be gone by then.
            table->remove(key);
        }
    }
    opening->finish();
    if (opening->error)
        std::rethrow_exception(opening->error);
    std::shared_ptr<LocalDatabase> shared = database;
    co_return shared;
}

QCoro::Task<bool> LocalDatabaseRegistry::exists(QString tenant)
{
    if (!LocalDatabase::isValidTenant(tenant))
        co_return false;
    const QString key = tenant.toLower();
    if (m_open->contains(key))
        co_return true;
    co_return QFileInfo::exists(pathFor(key));
}

bool LocalDatabaseRegistry::discard(const QString& tenant)
{
    if (!LocalDatabase::isValidTenant(tenant))
        return false;
    const QString key = tenant.toLower();
    if (const auto it = m_open->find(key); it != m_open->end()) {
        if (it->opening || (it->database && it->database.use_count() > 1))
            return false;
        std::shared_ptr<LocalDatabase> last = std::move(it->database);
        m_open->erase(it);
        last.reset();  // ends its worker, which closes the connection first
    }
    const QString file = pathFor(key);
    // The search index beside it was made with it: it goes too, journals and all.
    const QString index = GivingSearchIndex::pathFor(file);
    for (const QString& suffix : kFileCompanions) {
        QFile::remove(file + suffix);
        QFile::remove(index + suffix);
    }
    return !QFileInfo::exists(file);
}

QString LocalDatabaseRegistry::setAsideDamaged(const QString& tenant, const QDateTime& at)
{
    const QString key = LocalDatabase::normalizeTenant(tenant);
    const QString file = pathFor(key);
    const auto refuse = [&file](const char* why) {
        return ApiException(LocalStoreText::damaged, {.code = LocalStoreText::damagedCode,
                                                      .details = Json{{"path", file.toStdString()}, {"setAside", why}}});
    };
    if (m_open->contains(key))
        throw refuse("the file is open");
    const QString stem = QDir(m_directory).filePath(QStringLiteral("tavrilon_") + key + QStringLiteral(".damaged-") +
                                                    at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Never over another file: a second damage in the same second gets a number.
    QString aside;
    for (int n = 1; aside.isEmpty() && n < 100; ++n) {
        const QString candidate = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".db");
        bool taken = false;
        for (const QString& suffix : kFileCompanions)
            taken = taken || QFileInfo::exists(candidate + suffix);
        if (!taken)
            aside = candidate;
    }
    if (aside.isEmpty())
        throw refuse("no free name");
    if (!QFile::rename(file, aside))
        throw refuse("the file could not be moved");
    // Its journals go with it: a journal left under the old name would be played into the
    // new file. The search index is only a cache of the damaged file.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFileInfo::exists(file + suffix))
            QFile::rename(file + suffix, aside + suffix);
    }
    const QString index = GivingSearchIndex::pathFor(file);
    for (const QString& suffix : kFileCompanions)
        QFile::remove(index + suffix);
    return aside;
}

bool LocalDatabaseRegistry::putBackDamaged(const QString& tenant, const QString& aside)
{
    if (!LocalDatabase::isValidTenant(tenant) || !discard(tenant))
        return false;
    const QString file = pathFor(tenant);
    if (!QFile::rename(aside, file))
        return false;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFileInfo::exists(aside + suffix))
            QFile::rename(aside + suffix, file + suffix);
    }
    return true;
}

// --- meta -------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> LocalDatabase::meta(QString key)
{
    auto job = [key](SQLite::Database& db) {
        return guarded(LocalStoreText::notRead, [&]() -> std::optional<QString> {
            SQLite::Statement query(db, "SELECT value FROM meta WHERE key = ?");
            query.bind(1, key.toStdString());
            if (!query.executeStep() || query.getColumn(0).isNull())
                return std::nullopt;
            return QString::fromStdString(query.getColumn(0).getString());
        });
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabase::setMeta(QString key, QString value)
{
    auto job = [key, value](SQLite::Database& db) {
        guarded(LocalStoreText::notSaved, [&] {
            SQLite::Statement write(db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
            write.bind(1, key.toStdString());
            write.bind(2, value.toStdString());
            write.exec();
        });
    };
    co_await run(std::move(job));
}

// --- accounts ---------------------------------------------------------------------

QString LocalDatabase::hashPassword(const QString& password, const QString& salt)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              QByteArray::fromBase64(salt.toLatin1()),
                                                              kHashIterations, kHashBytes);
    return QString::fromLatin1(key.toBase64());
}

QString LocalDatabase::randomSalt()
{
    QByteArray bytes(kSaltBytes, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64());
}

bool LocalDatabase::verifyPassword(const QString& password, const QString& salt, const QString& hash)
{
    const QString computed = hashPassword(password, salt);
    if (computed.size() != hash.size())
        return false;
    // Every position is compared, so the time taken does not tell how much matched.
    char16_t difference = 0;
    for (qsizetype i = 0; i < computed.size(); ++i)
        difference |= computed.at(i).unicode() ^ hash.at(i).unicode();
    return difference == 0;
}

QCoro::Task<void> LocalDatabase::saveUser(LocalUserInput user)
{
    // The hash is worked out on the worker too: it takes tens of milliseconds.
    auto job = [user](SQLite::Database& db) {
        const QString salt = randomSalt();
        const QString hash = hashPassword(user.password, salt);
        guarded(LocalStoreText::notSaved, [&] {
            SQLite::Statement update(db,
                                     "UPDATE users SET display_name = ?, password_salt = ?, password_hash = ?, "
                                     "is_admin = ?, is_active = 1 WHERE user_name = ?");
            update.bind(1, user.displayName.toStdString());
            update.bind(2, salt.toStdString());
            update.bind(3, hash.toStdString());
            update.bind(4, user.isAdministrator ? 1 : 0);
            update.bind(5, user.userName.toStdString());
            if (update.exec() > 0)
                return;
            SQLite::Statement insert(db,
                                     "INSERT INTO users (user_name, display_name, password_salt, password_hash, "
                                     "is_admin, is_active) VALUES (?, ?, ?, ?, ?, 1)");
            insert.bind(1, user.userName.toStdString());
            insert.bind(2, user.displayName.toStdString());
            insert.bind(3, salt.toStdString());
            insert.bind(4, hash.toStdString());
            insert.bind(5, user.isAdministrator ? 1 : 0);
            insert.exec();
        });
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabase::setPassword(QString userName, QString password)
{
    auto job = [userName, password](SQLite::Database& db) {
        const QString salt = randomSalt();
        const QString hash = hashPassword(password, salt);
        guarded(LocalStoreText::notSaved, [&] {
            SQLite::Statement update(db,
                                     "UPDATE users SET password_salt = ?, password_hash = ? WHERE LOWER(user_name) = ?");
            update.bind(1, salt.toStdString());
            update.bind(2, hash.toStdString());
            update.bind(3, userName.toLower().toStdString());
            update.exec();
        });
    };
    co_await run(std::move(job));
}

// --- shared helpers ---------------------------------------------------------------

bool isDamagedChurchFile(const ApiException& failure)
{
    return failure.code() == LocalStoreText::damagedCode;
}

ApiException databaseFailure(const QString& message, const std::exception& error)
{
    return ApiException(message, {.details = Json{{"sqlite", error.what()}}});
}

QString isoTimestamp(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    return dateOnly(utc) + u'T' + utc.time().toString(QStringLiteral("HH:mm:ss.zzz")) + u'Z';
}

namespace {

// The stored form 2026-03-01T07:15:30.123Z, read by position: lists and export tables
// read two of them per receipt. None for any other text.
// `Char` is a QString character or a byte of a column's text.
template <typename Char>
std::optional<QDateTime> storedForm(const Char* c, qsizetype size)
{
    static constexpr char form[] = "0000-00-00T00:00:00.000Z";
    if (size != 24)
        return std::nullopt;
    for (int i = 0; i < 24; ++i) {
        const bool digit = c[i] >= '0' && c[i] <= '9';
        if (form[i] == '0' ? !digit : c[i] != Char(form[i]))
            return std::nullopt;
    }
    const auto at = [c](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + int(c[i] - '0');
        return v;
    };
    const QDate d(at(0, 4), at(5, 2), at(8, 2));
    const QTime t(at(11, 2), at(14, 2), at(17, 2), at(20, 3));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC);
}

}  // namespace

std::optional<QDateTime> parseTimestamp(const QString& value)
{
    if (std::optional<QDateTime> stored = storedForm(value.utf16(), value.size()))
        return stored;
    // ISO-8601 date, optionally with a time (T or space), fraction and zone.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = re.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.capturedLength(7) > 0)
        ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (m.capturedLength(8) == 0)
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (m.capturedLength(9) > 0) {
        const int offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        utc = utc.addSecs(m.captured(9) == QStringLiteral("-") ? offset : -offset);
    }
    return utc;
}

std::optional<QDateTime> parseStoredTimestamp(std::string_view bytes)
{
    return storedForm(bytes.data(), qsizetype(bytes.size()));
}

std::optional<QDateTime> parseTimestamp(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return parseTimestamp(QString::fromStdString(value.get<std::string>()));
}

QString newSyncId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
