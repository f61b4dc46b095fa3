#pragma once
// The two-way reconciliation of one church's local file with the church database on the
// server: the messages of the sync routes, each kind's record both ways, the pairing of
// local rows with the server's manifest, and the reconciliation report. One instance
// serves one run, one report or one document download; it keeps only the lookup cache.
#include "core/network/http_client.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "data/local/sync_entity_tables.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LocalDatabase;
namespace SQLite {
class Database;
}

// One entity kind of the reconciliation report.
struct SyncSection {
    QString label;
    int localCount = 0;
    int serverCount = 0;
    int matched = 0;
    QStringList missingOnServer;  // never-synced local rows without a server copy
    int missingInApp = 0;         // manifest entries no local row is paired with
    QStringList differences;      // paired, unchanged here, but the copies differ
    QStringList changedInApp;     // paired and changed here since the last sync
    int deletedInApp = 0;         // deletions waiting to be sent
    QStringList deletedOnServer;  // synced before, gone from the server
    // False when the manifest leaves the kind out (the user may not read it there): the two
    // sides were not compared, so only localCount is filled and the totals have nothing of it.
    bool judged = true;

    bool atPar() const;
};

// The ten sections in entity order, with totals over them.
struct SyncReport {
    QList<SyncSection> sections;

    int missingOnServer() const;
    int changedInApp() const;
    int deletedOnServer() const;
    int differences() const;
    int missingInApp() const;
    int deletedInApp() const;
    bool atPar() const;
};

// The church's code lists as the sync reads them: every lookups row, inactive ones too,
// in row order. Immutable once built, so jobs on the database's thread may read it.
class SyncLookups {
public:
    struct Entry {
        qint64 id = 0;
        QString kind;
        std::optional<QString> code;
        QString name;
    };

    explicit SyncLookups(QList<Entry> rows);

    // The id of the row of that kind whose code, else whose name, equals the trimmed,
    // upper-cased text; none for anything but a non-blank text or when nothing matches.
    std::optional<qint64> lookupId(const QString& kind, const Json& value) const;
    // The row's code, or its name when it has none; null when the id is no integer or unknown.
    Json code(const Json& id) const;
    const QList<Entry>& rows() const { return m_rows; }

private:
    QList<Entry> m_rows;
    QHash<qint64, qsizetype> m_byId;
    QHash<QString, QHash<QString, qint64>> m_byCode;  // kind -> upper-cased code -> first id
    QHash<QString, QHash<QString, qint64>> m_byName;
};

// The column values of a server record for its table, and a contribution's fund lines.
struct SyncValues {
    using Columns = QList<std::pair<QString, QVariant>>;
    Columns columns;
    // Contributions only: none when the record carries no "lines" list.
    std::optional<QList<Columns>> lines;
};

// One local row in the form the run compares: what the pairing, the push and fetch decisions
// and the report read, worked out once as the row is read. A record is read whole again only
// where it is sent or described: a large church's rows are never all held as JSON.
struct SyncRow {
    qint64 id = 0;                 // the row id (0 for a row made from a record)
    QString syncId;                // as stored; empty when it is no text
    bool syncIdIsText = false;
    bool synced = false;           // the record's _synced
    bool changed = false;          // changed here since the last sync
    Json updatedAt;                // the record's updatedAt
    std::optional<qint64> seen;    // the instant of its _serverUpdatedAt, in microseconds
    // Only for a row never synced: its natural key, and a contribution's payment key.
    std::optional<QString> key;
    std::optional<QString> paymentKey;
    // Contributions and follow-ups: "status"; group memberships: "active" or "left" by leftOn.
    Json status;
    // Contributions: "total"; pledges: "amount"; services: the people counted.
    Json amount;

    // The same from a local record as records() gives it.
    static SyncRow of(const QString& kind, const Json& record);
};

// One manifest entry as the run compares it: the values under the keys the run reads (found
// as in every answer, the exact key first, else ignoring case), null where absent.
struct SyncEntry {
    Json syncId;
    Json key;
    Json updatedAt;
    Json status;
    Json total;
    Json paymentMethod;
    Json reference;

    static SyncEntry of(const Json& entry);
};

// Every local row paired with the server's copy, for all ten kinds, keyed by entity key.
struct SyncMatch {
    QHash<QString, QList<SyncRow>> local;     // the local rows, in row order
    QHash<QString, QList<SyncEntry>> server;  // the manifest entries that are objects, in order
    // Lower-cased local sync id -> where in `server` the entry paired with that row is: the
    // entries are held once, not copied into each pair.
    QHash<QString, QHash<QString, qsizetype>> matches;
    // The kinds whose value in the manifest is a list; only their rows can be gone there.
    QSet<QString> listed;

    // The entry paired with a local row, or null.
    const SyncEntry* matchOf(const QString& kind, const SyncRow& row) const;
};

// One result of a push of records.
struct SyncPushResult {
    QString syncId;  // as sent
    QString status;  // "created", "updated", "exists" or "error"
    std::optional<QString> message;
    std::optional<qint64> id;               // the server's row id
    std::optional<QString> serverSyncId;    // when the server holds the record under another id
    std::optional<QString> number;          // the number or code the server gave, trimmed

    static SyncPushResult fromJson(const Json& result);
};

// One result of a push of deletions.
struct SyncDeletionResult {
    QString syncId;
    QString status;  // "deleted", "exists", or a failure
    std::optional<QString> message;

    static SyncDeletionResult fromJson(const Json& result);
};

// What one sync run did.
struct SyncOutcome {
    int sent = 0;      // records the server created from the push
    int received = 0;  // records inserted here from the fetch
    // Rows that took a server identity, records the server updated, rows updated here.
    int updated = 0;
    int deleted = 0;  // deletions the server confirmed, rows removed here
    QStringList problems;  // one text per problem, in the order met
    SyncReport report;     // the reconciliation at the end of the run
    int documents = 0;     // document files downloaded
};

// Receives a run's progress texts, on the thread that runs the sync.
using SyncProgress = std::function<void(const QString&)>;

class SyncService {
public:
    // `postReceiveTimeout` is the receive limit of every POST of the sync routes.
    SyncService(std::shared_ptr<LocalDatabase> database, std::shared_ptr<HttpClient> client,
                std::shared_ptr<Clock> clock = Clock::system(),
                std::chrono::milliseconds postReceiveTimeout = kLongReceiveTimeout);

    // The kinds in their fixed order, with table and label.
    static const QList<SyncEntityTable>& kinds();
    // The kind of that key; throws "unknown entity <key>" for any other.
    static const SyncEntityTable& kind(const QString& key);

    // One two-way reconciliation: code lists, deletions, server identities, push, fetch,
    // removals, the time stamp, missing files and the report. Problems with single records
    // are collected and the run goes on; any other failure stops it (ApiException for the
    // server, the database's own failure otherwise), leaving the steps done before it.
    QCoro::Task<SyncOutcome> sync(SyncProgress onProgress = {});
    // Downloads the file of every document that has none yet; the number stored. Problems of
    // single files are appended to `problems`, which the caller keeps until the task ends;
    // a refusal with the unauthorized flag stops it.
    QCoro::Task<int> downloadMissingDocuments(QStringList* problems, SyncProgress onProgress = {});
    // A document's file by its sync id (empty when the answer has no body), through
    // downloadDocumentContent on the run's client. Fails with ApiException::fromDio.
    QCoro::Task<QByteArray> downloadDocument(QString syncId);

    // Compares the two sides kind by kind without changing either.
    QCoro::Task<SyncReport> recon();
    // A one-line description of a local or server record of the kind.
    static QString describe(const QString& kind, const Json& record);

    const std::shared_ptr<LocalDatabase>& database() const { return m_database; }
    const std::shared_ptr<HttpClient>& client() const { return m_client; }
    const std::shared_ptr<Clock>& clock() const { return m_clock; }

private:
    // The tests reach the private operations through it.
    friend struct SyncServiceInternals;
    // The run's writes to the church file (sync_run_writes.h).
    friend struct SyncRunWrites;
    friend struct SyncRow;

    // ---- messages (sync_service.cpp) ----

    // GET or POST under "/api/v1/sync/", the answer through data(). An HTTP failure
    // becomes ApiException::fromDio, an answer that is no JSON object ApiException with
    // AnswerText::unexpected; anything else passes through.
    QCoro::Task<Json> get(QString path);
    // The same GET with the answer undecoded.
    QCoro::Task<HttpResponse> getBytes(QString path);
    QCoro::Task<Json> post(QString path, Json body);
    // The envelope's "data" when it is an object, else the body when it is an object,
    // else an empty object; always a copy.
    static Json data(const Json& body);
    // The object items of a list in an answer; a missing list or another value is empty.
    static QList<Json> objectsIn(const Json& answer, const QString& key);
    // Request bodies.
    static Json pushBody(const QString& kind, QList<Json> outgoing);
    static Json deletionItem(const QString& entity, const QString& syncId, const QString& deletedAt);
    static Json deletionsBody(QList<Json> items);
    static Json fetchBody(const QString& kind, const QStringList& syncIds);

    // The lookup cache, read from all lookups rows when empty or when asked to reload.
    QCoro::Task<std::shared_ptr<const SyncLookups>> lookups(bool reload = false);
    static std::shared_ptr<const SyncLookups> readLookups(SQLite::Database& db);

    // ---- records both ways (sync_mapping.cpp) ----

    // Every row of the kind as a local record, in row order: syncId, the fields, then the
    // tracking keys updatedAt (the change time written again as a time stamp, or null),
    // changed, _synced and _serverUpdatedAt (the stored text when it reads as a time, so
    // its digits past the milliseconds are kept, else null).
    QCoro::Task<QList<Json>> records(QString kind);
    // The same inside a job, for one kind.
    static QList<Json> readRecords(SQLite::Database& db, const SyncLookups& lookups, const QString& kind);
    // All ten kinds in entity order from one read of the file, each record with only syncId,
    // the fields the matching, the run's decisions, the report and describe() read, and the
    // tracking keys (no fund lines).
    static QHash<QString, QList<Json>> readComparedRecords(SQLite::Database& db, const SyncLookups& lookups);
    // All ten kinds from one read of the file in the compared form: what the run keeps of
    // every row while it compares. Each row as SyncRow::of() makes it of readComparedRecords().
    static QHash<QString, QList<SyncRow>> readComparedRows(SQLite::Database& db, const SyncLookups& lookups);
    // The records of readComparedRecords() of the rows with these ids, by id; a row gone
    // since is left out.
    static QHash<qint64, Json> readComparedById(SQLite::Database& db, const SyncLookups& lookups, const QString& kind,
                                                const QList<qint64>& ids);
    QCoro::Task<QHash<qint64, Json>> comparedById(QString kind, QList<qint64> ids);
    // A value of a local record or manifest entry by key (null when absent).
    using FieldOf = std::function<Json(const char* key)>;
    // The row of a local record whose values `field` gives.
    static SyncRow rowFrom(const QString& kind, const FieldOf& field);
    // The whole records of the kind with these sync ids (as stored), in that order; a row
    // gone since is left out.
    static QList<Json> readRecordsById(SQLite::Database& db, const SyncLookups& lookups, const QString& kind, const QStringList& syncIds);
    // The tracking keys of a row's three time columns.
    static Json tracking(const Json& updatedAt, const Json& syncedAt, const Json& serverUpdatedAt);

    // The record as pushed: no "_" keys, and a document's file or a sermon's cover as
    // base64 (null when there is none).
    QCoro::Task<Json> outgoing(QString kind, Json record);
    static Json outgoingOf(SQLite::Database& db, const QString& kind, const Json& record);

    // The columns of a server record; throws ApiException with the refusal's words when a
    // record it needs is not on this phone, and "unknown entity <key>" for another key.
    QCoro::Task<SyncValues> values(QString kind, Json record);
    static SyncValues valuesOf(SQLite::Database& db, const SyncLookups& lookups, const QString& kind,
                               const Json& record, const QString& today);

    // The id of the row of the table with that sync id (ignoring case), or none.
    static std::optional<qint64> localId(SQLite::Database& db, const QString& table, const Json& syncId);
    static std::optional<qint64> member(SQLite::Database& db, const Json& record,
                                        const char* key = "memberSyncId");
    // The pledges' sync ids by row id.
    QCoro::Task<QHash<qint64, QString>> syncIds();
    static QHash<qint64, QString> pledgeSyncIds(SQLite::Database& db);

    // The trimmed text of a non-blank text, else none.
    static std::optional<QString> s(const Json& value);
    // The first ten characters of a text of at least ten, else none.
    static std::optional<QString> day(const Json& value);
    // The bytes of a non-empty, valid base64 text, else none.
    static std::optional<QByteArray> decode(const Json& value);

    // ---- matching (sync_match.cpp) ----

    // Reads the manifest once and every kind's local records once; changes nothing. A
    // manifest that is no JSON object, or holds a kind as anything but a list or null, fails
    // with AnswerText::unexpected.
    QCoro::Task<SyncMatch> match();
    // The same against the manifest a match already read, with the local records read
    // afresh: for a phase after one that changed only this phone's rows.
    QCoro::Task<SyncMatch> rematch(SyncMatch previous);
    // Pairs one kind's local records with its manifest entries: lower-cased local sync id ->
    // the entry's position in `server`.
    static QHash<QString, qsizetype> matchKind(const QString& kind, const QList<SyncRow>& local, const QList<SyncEntry>& server);
    // A local record's natural key, or none.
    static std::optional<QString> key(const QString& kind, const Json& record);
    static std::optional<QString> key(const QString& kind, const FieldOf& field);
    // A number the server made: non-blank text not beginning "APP-" (in any case).
    static bool isServerNumber(const Json& value);
    // The manifest's key folded for comparison with key().
    static QString serverKey(const QString& kind, const QString& key);

    // ---- the run (sync_run.cpp, sync_run_jobs.cpp) ----

    // What a step adds to the outcome; the push also hands the fetch its two id sets
    // (lower case): the records it applied, and the changes the church kept its version of.
    struct StepResult {
        int sent = 0;
        int received = 0;
        int updated = 0;
        int deleted = 0;
        QStringList problems;
        QSet<QString> pushed;
        QSet<QString> kept;
        // A batch went to the church: its manifest may differ now.
        bool wroteThere = false;
    };

    QCoro::Task<void> pullLookups();
    QCoro::Task<StepResult> sendDeletions(SyncProgress onProgress);
    // Never-synced rows paired by natural key take the server's sync id (and number); the
    // number of rows that did.
    QCoro::Task<int> adoptIdentities(SyncMatch matched);
    QCoro::Task<StepResult> push(SyncMatch matched, SyncProgress onProgress);
    QCoro::Task<StepResult> fetch(SyncMatch matched, QSet<QString> pushed, QSet<QString> kept, SyncProgress onProgress);
    // The kinds the caller may read, from "auth/me"; none when it does not say or cannot be
    // asked (nothing is then removed).
    QCoro::Task<std::optional<QSet<QString>>> readable();
    QCoro::Task<StepResult> removeDeleted(SyncMatch matched);

    // The phone's unchanged copy is further along by status than the server's, or behind it.
    static bool aheadOnPhone(const QString& kind, const SyncRow& local, const SyncEntry& entry);
    static bool aheadOnServer(const QString& kind, const SyncRow& local, const SyncEntry& entry);
    // Records per push or fetch request.
    static int batchOf(const QString& kind);

    // ---- report (sync_report.cpp) ----

    // Waiting deletions per entity key.
    QCoro::Task<QHash<QString, int>> pendingDeletions();
    // The report of a match, with the waiting deletions and the rows it lists described.
    QCoro::Task<SyncReport> reportOn(SyncMatch matched);
    // The report of a match and the waiting deletions, each row it lists described by
    // `describeRow`.
    using RowText = std::function<QString(const QString& kind, const SyncRow& row)>;
    static SyncReport reportOf(const SyncMatch& matched, const QHash<QString, int>& pending, const RowText& describeRow);
    // How a paired, unchanged row's copies differ, or none.
    static std::optional<QString> difference(const QString& kind, const SyncRow& local, const SyncEntry& entry);
    // The people counted at a service: men, women, youth and children, absent ones as 0.
    static Json people(const FieldOf& field);

public:
    // The value under a key of a record, entry or answer: the exact key first, then one that
    // differs only in letter case; null when absent or when the value is no object.
    static Json valueOf(const Json& object, const char* key);
    // Time texts compared to the microsecond: the instant of an ISO-8601 text (as
    // parseTimestamp reads it, plus any digits past the milliseconds), or none.
    static std::optional<qint64> instantMicros(const Json& value);
    static std::optional<qint64> instantMicros(const QString& value);
    // A number as the report writes it: integers as digits, reals in their shortest exact
    // form with at least one digit after the point and no exponent.
    static QString numberText(const Json& value);
    static QString realText(double value);

private:
    std::shared_ptr<LocalDatabase> m_database;
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<Clock> m_clock;
    std::chrono::milliseconds m_postReceiveTimeout;
    std::shared_ptr<const SyncLookups> m_lookupCache;
};
