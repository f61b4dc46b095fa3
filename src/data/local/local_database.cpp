#include "data/local/local_database.h"

#include "core/config/build_config.h"
#include "data/local/local_schema.h"
#include "data/local/local_seed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <exception>

namespace {

constexpr int kHashIterations = 20000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

const QString kInvalidTenant =
    QStringLiteral("This church key is not valid. Use only letters, digits, dots, hyphens and underscores.");

// Runs SQLite work and reports its failures the way every operation does.
template <typename F>
auto guarded(F&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw databaseFailure(e);
    }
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

LocalDatabase::LocalDatabase(SQLite::Database db, QString tenant, QString path)
    : m_db(std::move(db)), m_tenant(std::move(tenant)), m_path(std::move(path))
{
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

// The connection of a church file, built or upgraded to the current version.
SQLite::Database openFile(const QString& tenant, const QString& path, const PresetChurches& presets)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw ApiException(QStringLiteral("The folder for the church data could not be created."));

    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA foreign_keys = ON");

    const int version = userVersion(db);
    if (version > LocalDatabase::schemaVersion)
        throw ApiException(QStringLiteral(
            "This church data was saved by a newer version of Solvendara. Update Solvendara to open it."));
    if (version < 0)
        throw ApiException(QStringLiteral("This church data file has an unknown format and cannot be opened."));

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
    local_schema::addSpeedIndexes(db);
    return db;
}

}  // namespace

QCoro::Task<std::shared_ptr<LocalDatabase>> LocalDatabaseRegistry::open(QString tenant)
{
    const QString key = LocalDatabase::normalizeTenant(tenant);
    auto& table = m_open;
    auto it = table.find(key);
    if (it == table.end()) {
        // The entry goes in before any work, so a second caller shares this opening.
        it = table.insert(key, OpenEntry{});
        try {
            const QString path = pathFor(key);
            SQLite::Database db = guarded([&] { return openFile(key, path, m_presets); });
            it->database = std::shared_ptr<LocalDatabase>(new LocalDatabase(std::move(db), key, path));
        } catch (...) {
            it->error = std::current_exception();
        }
    }
    if (it->error)
        std::rethrow_exception(it->error);
    // A copy: this QCoro version moves from an lvalue handed to co_return.
    std::shared_ptr<LocalDatabase> shared = it->database;
    co_return shared;
}

QCoro::Task<bool> LocalDatabaseRegistry::exists(QString tenant)
{
    if (!LocalDatabase::isValidTenant(tenant))
        co_return false;
    const QString key = tenant.toLower();
    if (m_open.contains(key))
        co_return true;
    co_return QFileInfo::exists(pathFor(key));
}

// --- meta -------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> LocalDatabase::meta(QString key)
{
    co_return guarded([&]() -> std::optional<QString> {
        SQLite::Statement query(m_db, "SELECT value FROM meta WHERE key = ?");
        query.bind(1, key.toStdString());
        if (!query.executeStep() || query.getColumn(0).isNull())
            return std::nullopt;
        return QString::fromStdString(query.getColumn(0).getString());
    });
}

QCoro::Task<void> LocalDatabase::setMeta(QString key, QString value)
{
    guarded([&] {
        SQLite::Statement write(m_db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
        write.bind(1, key.toStdString());
        write.bind(2, value.toStdString());
        write.exec();
    });
    co_return;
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
    const QString salt = randomSalt();
    const QString hash = hashPassword(user.password, salt);
    guarded([&] {
        SQLite::Statement update(m_db,
                                 "UPDATE users SET display_name = ?, password_salt = ?, password_hash = ?, "
                                 "is_admin = ?, is_active = 1 WHERE user_name = ?");
        update.bind(1, user.displayName.toStdString());
        update.bind(2, salt.toStdString());
        update.bind(3, hash.toStdString());
        update.bind(4, user.isAdministrator ? 1 : 0);
        update.bind(5, user.userName.toStdString());
        if (update.exec() > 0)
            return;
        SQLite::Statement insert(m_db,
                                 "INSERT INTO users (user_name, display_name, password_salt, password_hash, "
                                 "is_admin, is_active) VALUES (?, ?, ?, ?, ?, 1)");
        insert.bind(1, user.userName.toStdString());
        insert.bind(2, user.displayName.toStdString());
        insert.bind(3, salt.toStdString());
        insert.bind(4, hash.toStdString());
        insert.bind(5, user.isAdministrator ? 1 : 0);
        insert.exec();
    });
    co_return;
}

QCoro::Task<void> LocalDatabase::setPassword(QString userName, QString password)
{
    const QString salt = randomSalt();
    const QString hash = hashPassword(password, salt);
    guarded([&] {
        SQLite::Statement update(m_db,
                                 "UPDATE users SET password_salt = ?, password_hash = ? WHERE LOWER(user_name) = ?");
        update.bind(1, salt.toStdString());
        update.bind(2, hash.toStdString());
        update.bind(3, userName.toLower().toStdString());
        update.exec();
    });
    co_return;
}

// --- shared helpers ---------------------------------------------------------------

ApiException databaseFailure(const std::exception& error)
{
    return ApiException(QString::fromUtf8(error.what()));
}

QString isoTimestamp(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    return dateOnly(utc) + u'T' + utc.time().toString(QStringLiteral("HH:mm:ss.zzz")) + u'Z';
}

std::optional<QDateTime> parseTimestamp(const QString& value)
{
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

std::optional<QDateTime> parseTimestamp(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return parseTimestamp(QString::fromStdString(value.get<std::string>()));
}

QString newSyncId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
