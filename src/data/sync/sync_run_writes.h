#pragma once
// What a sync run writes into the church file. Each function is the body of one job on the
// database's thread: plain values in and out, and a transaction begins and ends inside it.
#include "data/sync/sync_service.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

struct SyncRunWrites {
    // ---- code lists ----

    // Inserts or updates a row per lookup item of the answer, in one transaction; an item
    // whose code matches (ignoring case) an earlier one of its kind updates that row. The
    // code of the first currency marked as the base, when there is one.
    static std::optional<QString> storeLookups(SQLite::Database& db, const Json& answer);

    // ---- deletions ----

    struct Deletion {
        qint64 id = 0;
        QString entity;
        QString syncId;
        QString deletedAt;
    };
    static QList<Deletion> pendingDeletions(SQLite::Database& db);
    static void forgetDeletions(SQLite::Database& db, const QList<qint64>& ids);

    // ---- server identities ----

    struct Adoption {
        QString kind;
        QString localSyncId;
        QString serverSyncId;
        Json key;  // the manifest's natural key
    };
    // The number of rows that took their server identity; a row whose new sync id another
    // row of its table holds keeps its own.
    static int adopt(SQLite::Database& db, const QList<Adoption>& adoptions);

    // ---- push results ----

    struct PushApply {
        QString kind;
        SyncPushResult result;
        Json sentUpdatedAt;         // the record's updatedAt as it was sent
        bool keepUnsynced = false;  // a change the church kept its own version of
    };
    enum class Applied {
        applied,
        gone,   // the row went while the batch was out
        clash,  // the server's sync id is another row's here
    };
    static QList<Applied> applyPushResults(SQLite::Database& db, const QList<PushApply>& items, const QString& now);
    // The server's change times of records it took from the push: (local sync id, time).
    static void storeServerTimes(SQLite::Database& db, const QString& table, const QList<std::pair<QString, QString>>& times);

    // ---- fetched records ----

    struct Fetched {
        int received = 0;
        int updated = 0;
        QStringList problems;
    };
    // Inserts or updates each record, each in its own savepoint of one transaction, so a
    // refused record is reported and the rest are kept. `readUpdatedAt` holds, by lower-cased
    // sync id, the change time the match read for a paired row: a row changed since is left.
    static Fetched storeFetched(SQLite::Database& db, const SyncLookups& lookups, const QString& kind, const QList<Json>& records,
                                const QHash<QString, Json>& readUpdatedAt, const QString& now, const QString& today);

    // ---- removals ----

    struct Removal {
        enum class Result {
            removed,
            gone,  // the row is not there
            held,  // kept: it, or a row that would go with it, holds what was not sent
        };
        Result result = Result::gone;
        bool changedHere = false;  // the row itself has changes not sent
        // The rows that would go with it and were never synced or have changes not sent,
        // counted per dependant table in the order they are removed; only the tables with any.
        QList<std::pair<QString, int>> unsent;
    };
    // Removes a row the server no longer has, with what hangs on it, in one transaction. A
    // row that was changed here since its sync, or that would take with it a row never
    // synced or changed since, is kept. A row that others still refer to fails.
    static Removal removeLocal(SQLite::Database& db, const QString& table, const QString& syncId);

    // ---- files ----

    struct MissingFile {
        qint64 id = 0;
        QString syncId;
        QString title;
        qint64 size = 0;
    };
    static QList<MissingFile> missingFiles(SQLite::Database& db);
    // Stores a downloaded file while the document still has none; false when it has one now.
    static bool storeFile(SQLite::Database& db, qint64 id, const QByteArray& bytes);
};
