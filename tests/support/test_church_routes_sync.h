#pragma once
// The sync routes of the test church server, over a church database held in memory that
// tests (and benchmarks) fill: per entity kind, records in the shape the sync messages give
// them, keyed by sync id, with the server's row id and change time, document files and
// sermon covers; the code lists; the ids deleted; the old ids of re-keyed records.
//
// Every route needs a valid bearer token (401 otherwise). The caller's rights per kind come
// from the "access" object of its profile ({"members": {"read", "create", "write",
// "delete"}}, as "auth/me" answers it); a profile without an entry for a kind has every right
// when it is an administrator's and none otherwise. "sync/lookups" and "sync/push" answer in
// the "success"/"data" envelope, "sync/manifest" and "sync/fetch" bare.
#include "test_church_server.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TestSyncRecord {
    QString syncId;     // as the server holds it
    qint64 id = 0;      // the server's row id
    QString updatedAt;  // the server's last change, ISO-8601 text
    // The record's keys as the sync messages name them ("memberNumber", "gender", "lines",
    // "memberSyncId", ...), without syncId and updatedAt; references are server sync ids.
    Json fields = Json::object();
};

struct TestSyncChurch {
    Json lookups = Json::object();                 // kind -> list of lookup items
    QHash<QString, QList<TestSyncRecord>> records; // entity key -> records, in the order made
    QHash<QString, QByteArray> files;              // document sync id (lower case) -> bytes
    QHash<QString, QByteArray> covers;             // sermon sync id (lower case) -> bytes
    QSet<QString> deleted;                         // sync ids deleted here (lower case)
    QHash<QString, QString> rekeyed;               // old sync id (lower case) -> the id it became

    // Created records get a new sync id of the server's, answered as "serverSyncId".
    bool rekeyCreated = false;
    // Pushes of known records are answered "exists" and change nothing.
    bool keepServerVersion = false;
    // The same for these records only (sync ids in lower case).
    QSet<QString> keepVersionOf;
    // Called with every request of the sync routes before it is handled: what a test does
    // while the phone waits for an answer.
    std::function<void(const TestRequest&)> onRequest;
    // The time stamped on every change; the current time when not valid.
    QDateTime now;
    qint64 nextId = 1;
    int nextNumber = 1;

    // Adds a record as the server's own; a new sync id when none is given.
    TestSyncRecord& add(const QString& kind, Json fields, QString syncId = QString(), QString updatedAt = QString());
    // The record of that sync id (any case, or an old id it was re-keyed from), or null.
    TestSyncRecord* find(const QString& kind, const QString& syncId);
    const TestSyncRecord* find(const QString& kind, const QString& syncId) const;
    bool remove(const QString& kind, const QString& syncId);
    // Deletes a record with what hangs on it, as the church's own delete does: a member's
    // memberships, follow-ups and documents and its leading of groups, a group's memberships,
    // a pledge's links from contribution lines.
    void removeWithDependants(const QString& kind, const QString& syncId);
    // The current id of a sync id that may have been re-keyed, lower case.
    QString resolve(const QString& syncId) const;
    // The change time to stamp now, ISO-8601 with milliseconds.
    QString stamp() const;
    // "MBR/2024/000001" and the like, counting across the church.
    QString number(const QString& prefix);

    // Where each sync id sits in its kind's list, so that a large church answers quickly;
    // rebuilt whenever it no longer fits the list.
    QHash<QString, QHash<QString, qsizetype>> positions;

    // The manifest entry of a record: syncId, key (built as the phone builds its natural
    // keys), updatedAt, and status, total, paymentMethod and reference where the kind has them.
    static Json manifestEntry(const QString& kind, const TestSyncRecord& record);
    // The record as "sync/fetch" answers it.
    Json fetched(const QString& kind, const TestSyncRecord& record) const;
};

// The ten entity keys in their order.
QStringList testSyncKinds();

// Installs "GET sync/lookups", "GET sync/manifest", "POST sync/push", "POST sync/fetch" and
// "GET sync/documents/{syncId}/content" on server.state<TestSyncChurch>().
void addSyncRoutes(TestChurchServer& server);

// An "access" object granting every right on every kind, minus the given reads.
Json testSyncAccess(const QStringList& unreadable = {});
