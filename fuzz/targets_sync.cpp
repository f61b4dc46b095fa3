// The sync's reading of fetched records into the church file's columns and rows.
#include "fuzz_kit.h"

#include "core/network/api_exception.h"
#include "data/local/local_database.h"
#include "data/local/local_schema.h"
#include "data/local/local_seed.h"
#include "data/sync/sync_run_writes.h"
#include "data/sync/sync_service.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <memory>

// The fuzz programs' door to the service's private readers.
struct SyncServiceInternals {
    // These functions only pass their arguments on and hold no logic of their own, so what the
    // target tests is the service's code itself.
    static std::shared_ptr<const SyncLookups> readLookups(SQLite::Database& db) { return SyncService::readLookups(db); }
    static SyncValues valuesOf(SQLite::Database& db, const SyncLookups& lookups, const QString& kind, const Json& record,
                               const QString& today)
    {
        return SyncService::valuesOf(db, lookups, kind, record, today);
    }
    static QHash<QString, QList<Json>> readComparedRecords(SQLite::Database& db, const SyncLookups& lookups)
    {
        return SyncService::readComparedRecords(db, lookups);
    }
    static std::optional<QString> key(const QString& kind, const Json& record) { return SyncService::key(kind, record); }
    static bool isServerNumber(const Json& v) { return SyncService::isServerNumber(v); }
    static QHash<QString, QList<SyncRow>> readComparedRows(SQLite::Database& db, const SyncLookups& lookups)
    {
        return SyncService::readComparedRows(db, lookups);
    }
    static std::optional<QString> difference(const QString& kind, const SyncRow& local, const SyncEntry& entry)
    {
        return SyncService::difference(kind, local, entry);
    }
    static QHash<QString, qsizetype> matchKind(const QString& kind, const QList<SyncRow>& local, const QList<SyncEntry>& server)
    {
        return SyncService::matchKind(kind, local, server);
    }
};

namespace fuzzkit {
namespace {

// Builds a subquery in brackets to stand as a value in an INSERT, so the rows don't depend on
// which ids the seed gave the codes. For "gender" and "F" it looks up that kind and code in the
// lookups table. An unknown code yields NULL. The arguments go into the SQL as they are, so they
// must be plain literals without quotes.
QString code(const char* kind, const char* code)
{
    return QStringLiteral("(SELECT id FROM lookups WHERE kind = '%1' AND code = '%2')").arg(QLatin1String(kind), QLatin1String(code));
}

// A church file in memory with its code lists and one row of each kind a record may point at.
struct Church {
    // Filled once by the constructor and afterwards only copied from; inputs write to "db" alone.
    SQLite::Database pristine{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    // Read from the first database but used with the second. This holds because restore() copies
    // whole pages, so the ids are the same in both.
    std::shared_ptr<const SyncLookups> lookups;

    Church()
    {
        // SQLite keeps this setting for each connection and ignores a change inside a transaction,
        // so both connections set it here, before the transaction starts. Copying the database
        // does not carry it over.
        pristine.exec("PRAGMA foreign_keys = ON");
        db.exec("PRAGMA foreign_keys = ON");
        SQLite::Transaction t(pristine);
        local_schema::create(pristine);
        // Needs the tables from the line before, and fills the code lists that the subqueries
        // below look in. The fixed time keeps the file the same in each run.
        local_seed::seed(pristine, QStringLiteral("grace.test"), PresetChurches{},
                         QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC));
        // The column names and their values are two lists in the same order: created, updated,
        // synced, server updated. The last two are NULL, so the rows start as never synced.
        const QString times = QStringLiteral("created_at, updated_at, synced_at, server_updated_at");
        const QString stamps = QStringLiteral("'2024-03-01T09:00:00.000Z', '2024-03-01T09:00:00.000Z', NULL, NULL");
        // The order matters, as foreign keys are enforced: a pledge names campaign 1 and member 1,
        // and a contribution line names contribution 1 and pledge 1. Those ids are written out, so
        // each must be the first row of its table. The two lines, 1000 and 500, add up to the
        // contribution's total of 1500.
        for (const QString& sql : {
                 QStringLiteral("INSERT INTO members (member_number, first_name, last_name, gender_id, date_of_birth, marital_status_id, "
                                "member_status_id, phone, join_date, is_baptized, sync_id, %1) VALUES ('MBR/2020/000001', 'JANE', "
                                "'WANJIKU', %2, '1990-05-17T00:00:00.000', %3, %4, '254711000111', '2015-01-04', 1, 'm1-sync', %5)")
                     .arg(times, code("gender", "F"), code("marital_status", "002"), code("member_status", "ACTIVE"), stamps),
                 QStringLiteral("INSERT INTO campaigns (name, fund_id, goal, start_date, is_active, sync_id, %1) VALUES "
                                "('NEW SANCTUARY', %2, 100000.0, '2024-01-01', 1, 'c1-sync', %3)")
                     .arg(times, code("fund", "006"), stamps),
                 QStringLiteral("INSERT INTO groups (code, name, type_id, is_active, sync_id, %1) VALUES ('CHOIR', 'CHOIR', %2, 1, "
                                "'g1-sync', %3)")
                     .arg(times, code("group_type", "FELLOWSHIP"), stamps),
                 QStringLiteral("INSERT INTO pledges (number, campaign_id, member_id, amount, pledge_date, frequency_id, status_id, "
                                "sync_id, %1) VALUES ('PLG/2024/000001', 1, 1, 12000.0, '2024-01-07', %2, %3, 'p1-sync', %4)")
                     .arg(times, code("frequency", "MONTHLY"), code("pledge_status", "ACTIVE"), stamps),
                 QStringLiteral("INSERT INTO contributions (number, date, member_id, is_anonymous, payment_method_id, currency_id, "
                                "exchange_rate, status, source, total, sync_id, %1) VALUES ('PMT/2024/000002', '2024-03-03', 1, 0, %2, "
                                "%3, 1.0, 'posted', 'MOBILE APP', 1500.0, 'k1-sync', %4)")
                     .arg(times, code("payment_method", "002"), code("currency", "KES"), stamps),
                 QStringLiteral("INSERT INTO contribution_lines (contribution_id, fund_id, amount, pledge_id) VALUES (1, %1, 1000.0, "
                                "NULL), (1, %2, 500.0, 1)")
                     .arg(code("fund", "001"), code("fund", "006")),
             })
            pristine.exec(sql.toStdString());
        t.commit();
        // Read last, once the code lists and rows are in place.
        lookups = SyncServiceInternals::readLookups(pristine);
    }

    // The file as it was before the last input.
    void restore()
    {
        // The destination comes first and the source second; swapped, the last input's changes
        // would overwrite the clean copy.
        sqlite3_backup* b = sqlite3_backup_init(db.getHandle(), "main", pristine.getHandle(), "main");
        expect(b != nullptr, "the church file copies");
        // A page count of -1 copies the whole database in one step. A lasting error in it is
        // reported again by the finish call, which also frees the backup and so has to run.
        sqlite3_backup_step(b, -1);
        expect(sqlite3_backup_finish(b) == SQLITE_OK, "the church file copies");
    }
};

Church& church()
{
    static Church* c = new Church;  // never destroyed: libFuzzer exits without unwinding
    return *c;
}

}  // namespace

// The first byte picks the kind; the rest is the fetch answer's records (a list, or one).
void runSync(const QByteArray& input)
{
    const QList<SyncEntityTable>& kinds = SyncService::kinds();
    // The byte wraps around the number of kinds, so each value selects one; the seeds rely on the
    // order of that table.
    const quint8 pick = input.isEmpty() ? 0 : quint8(input.at(0));
    const QString kind = kinds.at(pick % kinds.size()).key;
    const Json parsed = json::parse(input.mid(1));
    // Empty input ends here too, as an empty text is no JSON.
    if (parsed.is_discarded())
        return;
    // List items that are not objects are dropped, and a bare number or text gives no records at
    // all. The steps below then run on the church's own rows.
    QList<Json> records;
    if (parsed.is_array()) {
        for (const Json& item : parsed) {
            if (item.is_object())
                records.append(item);
        }
    } else if (parsed.is_object()) {
        records.append(parsed);
    }

    Church& c = church();
    // Before each input, so that what an earlier one stored can't affect this one and a crash
    // input fails the same way when replayed alone.
    c.restore();
    const QString today = QStringLiteral("2024-03-05");
    for (const Json& record : records) {
        try {
            // A record may be refused with an ApiException. The calls after this block are outside
            // the try, so they have to accept any object, including one without the fields asked
            // for.
            SyncServiceInternals::valuesOf(c.db, *c.lookups, kind, record, today);
        } catch (const ApiException&) {
        }
        SyncService::describe(kind, record);
        SyncServiceInternals::key(kind, record);
        SyncServiceInternals::isServerNumber(SyncService::valueOf(record, "number"));
        SyncService::instantMicros(SyncService::valueOf(record, "updatedAt"));
        SyncService::numberText(SyncService::valueOf(record, "total"));
    }
    const SyncRunWrites::Fetched fetched =
        SyncRunWrites::storeFetched(c.db, *c.lookups, kind, records, {}, QStringLiteral("2024-03-05T10:00:00.000Z"), today);
    // The sum may be smaller than the number of records but not larger, so no record is counted
    // twice, for example as both stored and a problem.
    expect(fetched.received + fetched.updated + fetched.problems.size() <= records.size(), "one outcome per record");

    // What was stored reads back as the sync's local records, and pairs with what came.
    const QHash<QString, QList<Json>> local = SyncServiceInternals::readComparedRecords(c.db, *c.lookups);
    // A kind with no entry in the map gives an empty list, and the rows below do the same, so the
    // two sizes still agree.
    const QList<Json> mine = local.value(kind);
    const QList<SyncRow> rows = SyncServiceInternals::readComparedRows(c.db, *c.lookups).value(kind);
    expect(rows.size() == mine.size(), "one compared row per record");
    QList<SyncEntry> entries;
    for (const Json& record : records)
        entries << SyncEntry::of(record);
    SyncServiceInternals::matchKind(kind, rows, entries);
    // Pairs by position, not by the match found above, so a row is also compared with records that
    // have nothing to do with it. Only returning without an exception is asked of it.
    for (qsizetype i = 0; i < rows.size() && i < entries.size(); ++i)
        SyncServiceInternals::difference(kind, rows.at(i), entries.at(i));
    SQLite::Statement broken(c.db, "PRAGMA foreign_key_check");
    expect(!broken.executeStep(), "stored records point only at rows that exist");
}

}  // namespace fuzzkit
