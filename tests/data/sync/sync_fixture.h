/*
 * Sets up a sync run between a church database and a test server, and opens the service's private
 * steps to the tests. SetUp registers the account and routes, opens the database and builds a
 * service holding that database, a client for the server's address and a stopped clock. Tests call
 * single steps through the forwarding struct and wait for each coroutine with runTask. The SQL
 * helpers run as jobs on the same database object the service uses, so what they change is there
 * for the service's next read. The text helpers turn compared forms and JSON into strings, so one
 * comparison covers every value printed.
 */
#pragma once
// A church file and the test church server's sync church, with a sync service between
// them signed in as an administrator with every right.
#include "data/local/local_database.h"
#include "data/local/local_db_fixture.h"
#include "data/sync/sync_service.h"

#include "support/fixed_clock.h"
#include "support/run_task.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_sync.h"
#include "support/test_church_server.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QVariant>

#include <memory>

// The service's private operations, for the tests.
struct SyncServiceInternals {
    // These forwarders hand on the service's own task and hold only a reference, so the service
    // must live until the task has finished.
    static QCoro::Task<Json> get(SyncService& s, QString path) { return s.get(std::move(path)); }
    static QCoro::Task<Json> post(SyncService& s, QString path, Json body) { return s.post(std::move(path), std::move(body)); }
    static Json data(const Json& body) { return SyncService::data(body); }
    static QList<Json> objectsIn(const Json& answer, const QString& key) { return SyncService::objectsIn(answer, key); }
    static Json pushBody(const QString& kind, QList<Json> records) { return SyncService::pushBody(kind, std::move(records)); }
    static Json deletionItem(const QString& e, const QString& id, const QString& at) { return SyncService::deletionItem(e, id, at); }
    static Json deletionsBody(QList<Json> items) { return SyncService::deletionsBody(std::move(items)); }
    static Json fetchBody(const QString& kind, const QStringList& ids) { return SyncService::fetchBody(kind, ids); }
    // Without reload the service may hand back the lookups it already holds; after changing the
    // lookups table a test has to pass true to see the change.
    static QCoro::Task<std::shared_ptr<const SyncLookups>> lookups(SyncService& s, bool reload = false) { return s.lookups(reload); }
    static QCoro::Task<QList<Json>> records(SyncService& s, QString kind) { return s.records(std::move(kind)); }
    static QCoro::Task<Json> outgoing(SyncService& s, QString kind, Json record) { return s.outgoing(std::move(kind), std::move(record)); }
    static QCoro::Task<SyncValues> values(SyncService& s, QString kind, Json record) { return s.values(std::move(kind), std::move(record)); }
    static QCoro::Task<QHash<qint64, QString>> syncIds(SyncService& s) { return s.syncIds(); }
    static std::optional<qint64> localId(SQLite::Database& db, const QString& table, const Json& id) { return SyncService::localId(db, table, id); }
    static std::optional<QString> s(const Json& v) { return SyncService::s(v); }
    static std::optional<QString> day(const Json& v) { return SyncService::day(v); }
    static std::optional<QByteArray> decode(const Json& v) { return SyncService::decode(v); }
    static QCoro::Task<SyncMatch> match(SyncService& s) { return s.match(); }
    // The compared forms of local records and manifest entries.
    static QList<SyncRow> rows(const QString& kind, const QList<Json>& records)
    {
        // One row per record in the same order, so index i of the result belongs to index i of the
        // input.
        QList<SyncRow> out;
        for (const Json& r : records)
            out << SyncRow::of(kind, r);
        return out;
    }
    static QList<SyncEntry> entries(const QList<Json>& entries)
    {
        QList<SyncEntry> out;
        for (const Json& e : entries)
            out << SyncEntry::of(e);
        return out;
    }
    // Both sides come in as JSON and are turned into rows and entries here, so a test can write
    // them as plain literals.
    static QHash<QString, qsizetype> matchKind(const QString& kind, const QList<Json>& local, const QList<Json>& server)
    {
        return SyncService::matchKind(kind, rows(kind, local), entries(server));
    }
    // Takes an open connection, so call it inside a database job, with the lookups loaded
    // beforehand.
    static QHash<QString, QList<Json>> readComparedRecords(SQLite::Database& db, const SyncLookups& lookups)
    {
        return SyncService::readComparedRecords(db, lookups);
    }
    static QHash<QString, QList<SyncRow>> readComparedRows(SQLite::Database& db, const SyncLookups& lookups)
    {
        return SyncService::readComparedRows(db, lookups);
    }
    static std::optional<QString> key(const QString& kind, const Json& record) { return SyncService::key(kind, record); }
    static bool isServerNumber(const Json& v) { return SyncService::isServerNumber(v); }
    static QString serverKey(const QString& kind, const QString& key) { return SyncService::serverKey(kind, key); }
    static QCoro::Task<QHash<QString, int>> pendingDeletions(SyncService& s) { return s.pendingDeletions(); }
    // Local record first, server entry second. Both are Json, so the compiler won't notice if they
    // are swapped.
    static std::optional<QString> difference(const QString& kind, const Json& local, const Json& entry)
    {
        return SyncService::difference(kind, SyncRow::of(kind, local), SyncEntry::of(entry));
    }
    static bool aheadOnPhone(const QString& kind, const Json& local, const Json& entry)
    {
        return SyncService::aheadOnPhone(kind, SyncRow::of(kind, local), SyncEntry::of(entry));
    }
    static bool aheadOnServer(const QString& kind, const Json& local, const Json& entry)
    {
        return SyncService::aheadOnServer(kind, SyncRow::of(kind, local), SyncEntry::of(entry));
    }
    static int batchOf(const QString& kind) { return SyncService::batchOf(kind); }
    static QCoro::Task<int> adoptIdentities(SyncService& s, SyncMatch matched) { return s.adoptIdentities(std::move(matched)); }
    static QCoro::Task<std::optional<QSet<QString>>> readable(SyncService& s) { return s.readable(); }
};
using SI = SyncServiceInternals;

// SetUp uses this address for the account, the profile and the token, so the three agree.
inline const QString kSyncAdmin = QStringLiteral("office@grace.test");

// Malformed text throws, so a typing slip in a literal ends the test instead of passing as an
// empty value.
inline Json parsed(const char* text) { return Json::parse(text); }
// Comparing this text is stricter than comparing Json values: key order counts, and 1500 differs
// from 1500.0.
inline QString dumped(const Json& v) { return QString::fromUtf8(json::dump(v)); }

// Records as QStrings are easier to read in a failure message.
inline void PrintTo(const Json& v, std::ostream* os) { *os << v.dump(); }

// The compared forms as text, every value in it.
inline QString rowText(const SyncRow& r)
{
    // A present value is quoted, so the text none prints as "none" in quotes and can't be taken
    // for an absent value.
    const auto optional = [](const auto& v) { return v ? QString(u'"' + *v + u'"') : QStringLiteral("none"); };
    // The row id is not printed. Tests that care about it check it separately.
    return QStringLiteral("syncId=") + r.syncId + (r.syncIdIsText ? QString() : QStringLiteral("(no text)"))
         + QStringLiteral(" synced=") + QString::number(r.synced) + QStringLiteral(" changed=") + QString::number(r.changed)
         + QStringLiteral(" updatedAt=") + dumped(r.updatedAt) + QStringLiteral(" seen=")
         + (r.seen ? QString::number(*r.seen) : QStringLiteral("none")) + QStringLiteral(" key=") + optional(r.key)
         + QStringLiteral(" paymentKey=") + optional(r.paymentKey) + QStringLiteral(" status=") + dumped(r.status)
         + QStringLiteral(" amount=") + dumped(r.amount);
}
inline QString entryText(const SyncEntry& e)
{
    return dumped(Json::array({e.syncId, e.key, e.updatedAt, e.status, e.total, e.paymentMethod, e.reference}));
}

class SyncTest : public LocalDbTest {
protected:
    // The base SetUp runs first, and the database is opened before serviceFor, which passes the
    // pointer on to the new service; in the other order the service would hold a null database.
    void SetUp() override
    {
        LocalDbTest::SetUp();
        Json profile = testAdministratorProfile();
        profile["userName"] = kSyncAdmin.toStdString();
        profile["access"] = testSyncAccess();
        server.church().addAccount(kSyncAdmin, QStringLiteral("Office#2024"), profile);
        addRepositoryRoutes(server);
        addSyncRoutes(server);
        database = open(QStringLiteral("grace"));
        service = serviceFor(kSyncAdmin);
    }

    // Makes a further service on the same database, server and clock for another address. A short
    // postLimit lets a test reach the time limit without waiting the default five seconds.
    std::unique_ptr<SyncService> serviceFor(const QString& email, std::chrono::milliseconds postLimit = std::chrono::milliseconds(5000))
    {
        // The token runs out one hour from the real time, not from the fixed clock, which stands
        // in 2024.
        const QString token = server.issueToken(email, QDateTime::currentDateTime().addSecs(3600));
        return std::make_unique<SyncService>(database, createDio(server.baseUrl(), token), clock, postLimit);
    }

    TestSyncChurch& church() { return server.state<TestSyncChurch>(); }

    // SQL on the church file, as a job.
    void exec(const QString& sql) const
    {
        // The text is copied into the job, so the job doesn't depend on the caller's string.
        const std::string text = sql.toStdString();
        runTask(database->run([text](SQLite::Database& db) { db.exec(text); }));
    }
    // Reads the first column of the first row. A query that finds no row throws.
    qint64 scalar(const QString& sql) const
    {
        const std::string text = sql.toStdString();
        return runTask(database->run([text](SQLite::Database& db) { return qint64(db.execAndGet(text).getInt64()); }));
    }
    // Kind and code are needed together, because codes repeat between kinds: 001 is both a fund
    // and a payment method.
    qint64 lookupId(const char* kind, const char* code) const
    {
        return scalar(QStringLiteral("SELECT id FROM lookups WHERE kind = '%1' AND code = '%2'").arg(QLatin1String(kind), QLatin1String(code)));
    }

    // The local record of the kind with that sync id.
    Json record(const QString& kind, const QString& syncId)
    {
        // Reads every record of the kind and compares sync ids exactly, case included.
        for (const Json& r : runTask(SI::records(*service, kind))) {
            if (QString::fromStdString(r.value("syncId", std::string())) == syncId)
                return r;
        }
        // ADD_FAILURE marks the test failed but lets it run on, so an empty object is returned for
        // the caller to work with.
        ADD_FAILURE() << "no local record " << syncId.toStdString();
        return Json::object();
    }

    // Column values as JSON (bytes as their length) for comparison with an expected object.
    static Json columnsJson(const SyncValues::Columns& columns)
    {
        Json out = Json::object();
        for (const auto& [column, value] : columns) {
            Json v;
            // An invalid variant and a null number both become JSON null. Doubles have their own
            // case so that 1000.0 keeps its fraction in the text, while booleans and integers end
            // as whole numbers.
            switch (value.typeId()) {
            case QMetaType::UnknownType: v = nullptr; break;
            case QMetaType::QString: v = value.toString().toStdString(); break;
            case QMetaType::Double: v = value.toDouble(); break;
            case QMetaType::QByteArray: v = "bytes:" + std::to_string(value.toByteArray().size()); break;
            default: v = value.isNull() ? Json(nullptr) : Json(value.toLongLong()); break;
            }
            out[column.toStdString()] = v;
        }
        return out;
    }

    // Writes a server record's values as a new row, as the run does, proving that every
    // NOT NULL column gets a value; yields the new row id.
    qint64 insertValues(const QString& table, const SyncValues& values, const QString& syncId) const
    {
        const SyncValues::Columns columns = values.columns;
        return runTask(database->run([table, columns, syncId](SQLite::Database& db) {
            // Names and marks grow together, so two columns a and b give (sync_id,a,b) VALUES
            // (?,?,?).
            QStringList names{QStringLiteral("sync_id")};
            QStringList marks{QStringLiteral("?")};
            for (const auto& [column, value] : columns) {
                names << column;
                marks << QStringLiteral("?");
            }
            SQLite::Statement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')).toStdString());
            insert.bind(1, syncId.toStdString());
            // SQLite counts parameters from 1 and the sync id has taken the first, so the columns
            // start at 2.
            int i = 2;
            for (const auto& [column, value] : columns)
                bindValue(insert, i++, value);
            insert.exec();
            // SQLite keeps the last row id per connection, so it is read in the same job as the
            // insert.
            return qint64(db.getLastInsertRowid());
        }));
    }

    // Follows the same type cases as columnsJson. An invalid variant binds NULL, but a null
    // QString binds empty text.
    static void bindValue(SQLite::Statement& s, int i, const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::UnknownType: s.bind(i); break;
        case QMetaType::QString: s.bind(i, value.toString().toStdString()); break;
        case QMetaType::Double: s.bind(i, value.toDouble()); break;
        case QMetaType::QByteArray: {
            // The bind copies the buffer, so this local may be gone when the insert runs.
            const QByteArray bytes = value.toByteArray();
            s.bind(i, bytes.constData(), int(bytes.size()));
            break;
        }
        default:
            if (value.isNull())
                s.bind(i);
            else
                s.bind(i, static_cast<int64_t>(value.toLongLong()));
        }
    }

    // Members are destroyed in reverse order, so the service goes first and the server last. Keep
    // the service below what it is built on.
    TestChurchServer server;
    // The day the service takes as today: tests expect 2024-03-14 where a record gives no usable
    // date.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2024, 3, 14, 10, 0);
    std::shared_ptr<LocalDatabase> database;
    std::unique_ptr<SyncService> service;
};
