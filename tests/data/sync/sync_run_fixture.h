#pragma once
// Whole sync runs between a church file and the test church server: the run's progress, the
// requests it sent, and the rows on both sides.
#include "sync_fixture.h"

#include "support/api_failure.h"

#include <functional>

class SyncRunTest : public SyncTest {
protected:
    SyncOutcome syncNow() { return syncWith(*service); }
    SyncOutcome syncWith(SyncService& s)
    {
        progress.clear();
        return runTask(s.sync([this](const QString& text) { progress << text; }));
    }
    ApiException syncFails()
    {
        progress.clear();
        return failureOf(service->sync([this](const QString& text) { progress << text; }));
    }

    // The time stamp of the test's clock, one second on, as an edit on the phone writes it.
    QString later()
    {
        clock->advanceMs(1000);
        return isoTimestamp(clock->now());
    }
    // An edit of a row on the phone, as the repository makes it (sync id in any case).
    void edit(const QString& table, const QString& syncId, const QString& set)
    {
        exec(QStringLiteral("UPDATE %1 SET %2, updated_at = '%3' WHERE sync_id = '%4' COLLATE NOCASE").arg(table, set, later(), syncId));
    }
    // A deletion on the phone, recorded for the sync when the row was synced.
    void remove(const QString& kind, const QString& syncId)
    {
        const QString table = SyncService::kind(kind).table;
        exec(QStringLiteral("INSERT OR REPLACE INTO deletions (entity, sync_id, deleted_at) SELECT '%1', sync_id, '%2' FROM %3 "
                            "WHERE sync_id = '%4' COLLATE NOCASE AND synced_at IS NOT NULL")
                 .arg(kind, later(), table, syncId));
        exec(QStringLiteral("DELETE FROM %1 WHERE sync_id = '%2' COLLATE NOCASE").arg(table, syncId));
    }

    QStringList texts(const QString& sql) const
    {
        const std::string text = sql.toStdString();
        return runTask(database->run([text](SQLite::Database& db) {
            QStringList out;
            SQLite::Statement q(db, text);
            while (q.executeStep())
                out << (q.getColumn(0).isNull() ? QStringLiteral("<null>") : QString::fromStdString(q.getColumn(0).getString()));
            return out;
        }));
    }

    QList<Json> locals(const QString& kind) { return runTask(SI::records(*service, kind)); }
    // The local record of that sync id (any case), or null.
    Json local(const QString& kind, const QString& syncId)
    {
        for (const Json& r : locals(kind)) {
            if (QString::fromStdString(r.value("syncId", std::string())).compare(syncId, Qt::CaseInsensitive) == 0)
                return r;
        }
        return nullptr;
    }

    // The sync ids the run's requests of one kind carried, in order: pushed records or fetched ids.
    QStringList sentIds(const char* route, const char* kind) const
    {
        QStringList out;
        for (const TestRequest& r : server.requestsTo("POST", QStringLiteral("/api/v1/sync/") + QLatin1String(route))) {
            const Json body = r.json();
            if (!body.is_object() || !body.contains(kind))
                continue;
            for (const Json& item : body[kind])
                out << QString::fromStdString(item.is_string() ? item.get<std::string>() : item.value("syncId", std::string()));
        }
        return out;
    }
    QStringList pushed(const char* kind) const { return sentIds("push", kind); }
    QStringList fetched(const char* kind) const { return sentIds("fetch", kind); }

    // The server's record of that kind and sync id; fails the test when there is none.
    const TestSyncRecord& onServer(const char* kind, const QString& syncId)
    {
        const TestSyncRecord* r = church().find(QString::fromLatin1(kind), syncId);
        if (r == nullptr) {
            ADD_FAILURE() << "not on the server: " << kind << " " << syncId.toStdString();
            static const TestSyncRecord none;
            return none;
        }
        return *r;
    }

    QStringList progress;
};
