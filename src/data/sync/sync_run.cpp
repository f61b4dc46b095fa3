// One sync run: the steps in their order, with the requests and the progress texts between
// the writes (sync_run_writes.cpp). No write spans a request: every job is awaited on its own.
#include "data/sync/sync_service.h"

#include "core/utils/free_memory.h"
#include "data/local/local_database.h"
#include "data/models/json.h"
#include "data/sync/document_download.h"
#include "data/sync/sync_run_writes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace {

const QString kDash = QStringLiteral(" \u2014 ");
const QString kUnansweredText = QStringLiteral("no answer from the church database");
const QString kMePath = QStringLiteral("/api/v1/auth/me");

// A value that is no string reads as empty, so an absent status matches none of the status names
// compared below.
QString text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get_ref<const std::string&>()) : QString(); }

bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

void report(const SyncProgress& onProgress, const QString& message)
{
    if (onProgress)
        onProgress(message);
}

// "<verb> <label> (<first>–<last> of <total>)", counting the batch's records from 1.
QString batchText(const char* verb, const SyncEntityTable& kind, qsizetype start, qsizetype size, qsizetype total)
{
    // With start 500, size 120 and total 620 the numbers read 501 to 620 of 620.
    return QStringLiteral("%1 %2 (%3\u2013%4 of %5)")
        .arg(QLatin1String(verb), kind.label.toLower())
        .arg(start + 1)
        .arg(start + size)
        .arg(total);
}

// How far a contribution has come: a draft, absent or unknown status is 0, posted is 1, voided or
// refunded is 2. The last two rank alike, so neither counts as ahead of the other.
int contributionRank(const Json& status)
{
    const QString s = text(status);
    if (s == QLatin1String("posted"))
        return 1;
    if (s == QLatin1String("voided") || s == QLatin1String("refunded"))
        return 2;
    return 0;
}

// The server's copy changed after the one this row last took, to the microsecond.
bool serverNewer(const SyncRow& local, const SyncEntry& entry)
{
    // An entry without a readable time is never newer, while a row that never took a server time
    // is older than whatever readable time the server gives. The report allows two seconds of
    // slack; here the smallest step counts.
    const auto theirs = SyncService::instantMicros(entry.updatedAt);
    if (!theirs)
        return false;
    return !local.seen || *theirs > *local.seen;
}

// Why a row the church database deleted stays here: what of it was not sent, and, for the
// rows that would go with it, what the user can do.
QString heldText(const QString& table, const SyncRunWrites::Removal& removal)
{
    static const QHash<QString, std::pair<const char*, const char*>> nouns{
        {QStringLiteral("group_members"), {"group membership", "group memberships"}},
        {QStringLiteral("follow_ups"), {"follow-up", "follow-ups"}},
        {QStringLiteral("documents"), {"document", "documents"}},
    };
    QStringList parts;
    if (removal.changedHere)
        parts << QStringLiteral("changes");
    for (const auto& [dependant, n] : removal.unsent) {
        const auto noun = nouns.value(dependant, {"record", "records"});
        parts << QString::number(n) + u' ' + QLatin1String(n == 1 ? noun.first : noun.second);
    }
    // takeLast() needs a non-empty list, so the removal must name at least one reason: a change
    // here or an unsent dependant. The last part is set apart for the "and", so a change, two
    // follow-ups and one document read "changes, 2 follow-ups and 1 document".
    QString what = parts.takeLast();
    if (!parts.isEmpty())
        what = parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + what;
    QString out = QStringLiteral("deleted in the church database but kept here: it has ") + what + QStringLiteral(" not yet sent");
    if (!removal.unsent.isEmpty()) {
        const QLatin1String owner(table == QLatin1String("groups") ? "group" : "member");
        out += QStringLiteral("; delete those or move them to another ") + owner;
    }
    return out;
}

}  // namespace

// ---- the run ------------------------------------------------------------------------

QCoro::Task<SyncOutcome> SyncService::sync(SyncProgress onProgress)
{
    SyncOutcome outcome;
    // Adds a step's counts and problems to the run's totals. The wroteThere, pushed and kept of a
    // step are not totals: they steer the later steps and are read from the push result below.
    const auto add = [&outcome](const StepResult& step) {
        outcome.sent += step.sent;
        outcome.received += step.received;
        outcome.updated += step.updated;
        outcome.deleted += step.deleted;
        outcome.problems += step.problems;
    };

    report(onProgress, QStringLiteral("Updating lists (funds, payment methods \u2026)"));
    // The lists come first because push() and fetch() both work with what lookups() returns.
    co_await pullLookups();

    // Deletions go out before the comparison so that the manifest read below already reflects the
    // ones the church database carried out.
    const StepResult deletions = co_await sendDeletions(onProgress);
    add(deletions);

    // Until the report, the manifest is read again only after a step that may have changed
    // the church database, and the local rows only after a step that wrote here: each read
    // of a large church costs seconds and holds every row.
    report(onProgress, QStringLiteral("Comparing with the church database"));
    SyncMatch matched = co_await match();
    // push() reads the rows it sends by the sync ids in matched. Once rows here have taken the
    // server's ids, the local side must be matched again before anything else uses it.
    const int adopted = co_await adoptIdentities(matched);
    outcome.updated += adopted;
    // An adoption changes only rows here.
    if (adopted > 0)
        matched = co_await rematch(std::move(matched));

    const StepResult pushed = co_await push(matched, onProgress);
    add(pushed);
    // wroteThere is set as soon as a batch goes out, even if every record in it is then refused.
    // If nothing was sent, the earlier reading still holds and is used again.
    if (pushed.wroteThere) {
        matched = SyncMatch{};  // not held twice
        matched = co_await match();
    }

    // The same reading serves the fetch and the removals.
    QSet<QString> pushedIds = pushed.pushed;
    // Both sets hold lower-case identities. With them fetch() tells the rows the church database
    // took from this phone, which need no download, from those where it kept its own version,
    // which do.
    QSet<QString> keptIds = pushed.kept;
    const StepResult fetched = co_await fetch(matched, std::move(pushedIds), std::move(keptIds), onProgress);
    add(fetched);
    // The removals use the reading taken before the fetch, so records the fetch has just stored
    // are not in it and cannot be taken for deleted.
    const StepResult removed = co_await removeDeleted(matched);
    add(removed);

    // A failure thrown by an earlier step leaves the old time in place. The downloads and the
    // report come after it and no longer affect it.
    const QString stamp = isoTimestamp(m_clock->now());
    co_await m_database->setMeta(QStringLiteral("last_sync_at"), stamp);

    outcome.documents = co_await downloadMissingDocuments(&outcome.problems, onProgress);

    // The report reads both sides afresh, as a recon does: the church database may have
    // changed while the run fetched (a member added there in the meantime is not here).
    report(onProgress, QStringLiteral("Checking the result"));
    matched = SyncMatch{};  // not held twice
    matched = co_await match();
    outcome.report = co_await reportOn(std::move(matched));
    // The run's readings of a large church are gone; their pages go back to the system.
    matched = SyncMatch{};
    returnFreedMemory();
    co_return outcome;
}

// ---- 1. code lists ------------------------------------------------------------------

QCoro::Task<void> SyncService::pullLookups()
{
    const Json answer = co_await get(QStringLiteral("lookups"));
    auto store = [answer](SQLite::Database& db) { return SyncRunWrites::storeLookups(db, answer); };
    const std::optional<QString> baseCurrency = co_await m_database->run(std::move(store));
    if (baseCurrency)
        co_await m_database->setMeta(QStringLiteral("base_currency"), *baseCurrency);
    // This has to follow the writes above so that it can take in the new lists; the later steps
    // ask lookups() for them.
    co_await lookups(true);
}

// ---- 2. deletions -------------------------------------------------------------------

QCoro::Task<SyncService::StepResult> SyncService::sendDeletions(SyncProgress onProgress)
{
    auto read = [](SQLite::Database& db) { return SyncRunWrites::pendingDeletions(db); };
    const QList<SyncRunWrites::Deletion> rows = co_await m_database->run(std::move(read));
    StepResult out;
    if (rows.isEmpty())
        co_return out;
    report(onProgress, QStringLiteral("Sending %1 deletion(s)").arg(rows.size()));

    // The rows were read once before the loop, so forgetting a batch does not shift the next one:
    // 1200 deletions go as 500, 500 and 200.
    for (qsizetype start = 0; start < rows.size(); start += 500) {
        const QList<SyncRunWrites::Deletion> batch = rows.mid(start, 500);
        QList<Json> items;
        for (const SyncRunWrites::Deletion& d : batch)
            items << deletionItem(d.entity, d.syncId, d.deletedAt);
        const Json answer = co_await post(QStringLiteral("push"), deletionsBody(std::move(items)));

        QList<bool> answered(batch.size(), false);
        for (const Json& result : objectsIn(answer, QStringLiteral("deletions"))) {
            const SyncDeletionResult r = SyncDeletionResult::fromJson(result);
            // The sent row of that sync id that no earlier result answered, else any.
            qsizetype found = -1;
            // Two rows of a batch can share a sync id. The first match is taken, and given up for
            // a later one only if it was already answered: with rows 0 and 3 alike, the first
            // result goes to row 0 and the second to row 3.
            for (qsizetype i = 0; i < batch.size(); ++i) {
                if (batch.at(i).syncId.compare(r.syncId, Qt::CaseInsensitive) == 0 && (found < 0 || (answered.at(found) && !answered.at(i))))
                    found = i;
            }
            // A result whose id fits no sent row is still counted or reported, under the name "a
            // record".
            const QString kind = found >= 0 ? batch.at(found).entity : QStringLiteral("a record");
            if (found >= 0)
                answered[found] = true;
            if (r.status == QLatin1String("deleted"))
                ++out.deleted;
            else if (r.status == QLatin1String("exists"))
                out.problems << r.message.value_or(QStringLiteral("Kept in the church database.")) + QStringLiteral(" (") + kind + u')';
            else
                out.problems << QStringLiteral("Deleting ") + kind + QStringLiteral(": ") + r.message.value_or(QStringLiteral("not deleted"));
        }

        // A deletion nobody answered waits for the next run.
        QList<qint64> done;
        // An answered deletion goes into done whatever its status, a refused one included; only
        // the unanswered ones stay.
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (answered.at(i))
                done << batch.at(i).id;
            else
                out.problems << QStringLiteral("Deleting ") + batch.at(i).entity + QStringLiteral(": ") + kUnansweredText;
        }
        // Each batch is forgotten before the next is sent, so a later request that fails does not
        // bring these back.
        auto forget = [done](SQLite::Database& db) { SyncRunWrites::forgetDeletions(db, done); };
        co_await m_database->run(std::move(forget));
    }
    co_return out;
}

// ---- 3. server identities -----------------------------------------------------------

QCoro::Task<int> SyncService::adoptIdentities(SyncMatch matched)
{
    QList<SyncRunWrites::Adoption> adoptions;
    for (const SyncEntityTable& k : kinds()) {
        // Named and const: a loop over the hash's temporary copy would detach it and copy
        // every record.
        const QList<SyncRow> rows = matched.local.value(k.key);
        for (const SyncRow& row : rows) {
            const SyncEntry* entry = matched.matchOf(k.key, row);
            if (entry == nullptr)
                continue;
            const QString& local = row.syncId;
            const QString server = text(entry->syncId);
            // An empty id is nothing to adopt, and ids that differ only in letter case count as
            // the same id.
            if (server.isEmpty() || local.compare(server, Qt::CaseInsensitive) == 0)
                continue;
            adoptions.append(SyncRunWrites::Adoption{k.key, local, server, entry->key});
        }
    }
    if (adoptions.isEmpty())
        co_return 0;
    // All adoptions go into one job after the scan. The run adds the number this job returns to
    // its updates, not the number of rows collected.
    auto adopt = [adoptions](SQLite::Database& db) { return SyncRunWrites::adopt(db, adoptions); };
    co_return co_await m_database->run(std::move(adopt));
}

// ---- 4. push ------------------------------------------------------------------------

// A group membership's row holds "left" or "active" by its leftOn.
bool SyncService::aheadOnPhone(const QString& kind, const SyncRow& local, const SyncEntry& entry)
{
    // Finds matched rows that are not marked as changed but whose state has moved past the
    // server's. For contributions that means posted here against draft there and nothing else: a
    // matched row voided here goes out only if it is marked changed.
    if (kind == QLatin1String("contributions"))
        return text(local.status) == QLatin1String("posted") && text(entry.status) == QLatin1String("draft");
    if (kind == QLatin1String("followUps"))
        return text(local.status) == QLatin1String("done") && text(entry.status) != QLatin1String("done");
    if (kind == QLatin1String("groupMembers"))
        return text(local.status) == QLatin1String("left") && text(entry.status) == QLatin1String("active");
    return false;
}

// The opposite view to aheadOnPhone(). fetch() uses it to take the server's copy even over a row
// with changes of its own. By contributionRank() a "voided" on the server (2) is ahead of a
// "posted" here (1), but not of a "refunded" here (2).
bool SyncService::aheadOnServer(const QString& kind, const SyncRow& local, const SyncEntry& entry)
{
    if (kind == QLatin1String("contributions"))
        return contributionRank(entry.status) > contributionRank(local.status);
    if (kind == QLatin1String("followUps"))
        return text(entry.status) == QLatin1String("done") && text(local.status) != QLatin1String("done");
    if (kind == QLatin1String("groupMembers"))
        return text(entry.status) == QLatin1String("left") && text(local.status) == QLatin1String("active");
    return false;
}

int SyncService::batchOf(const QString& kind)
{
    return kind == QLatin1String("documents") || kind == QLatin1String("sermons") ? 20 : 500;
}

QCoro::Task<SyncService::StepResult> SyncService::push(SyncMatch matched, SyncProgress onProgress)
{
    StepResult out;
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    for (const SyncEntityTable& k : kinds()) {
        QStringList picked;
        const QList<SyncRow> local = matched.local.value(k.key);
        for (const SyncRow& row : local) {
            // An unmatched row is sent only if it was never synced. A matched one is sent if it
            // was changed here or if its state is further along than the server's.
            const SyncEntry* entry = matched.matchOf(k.key, row);
            // A synced row the server no longer lists is not sent: the removals take it.
            if (entry == nullptr ? !row.synced : row.changed || aheadOnPhone(k.key, row, *entry))
                picked << row.syncId;
        }
        const int size = batchOf(k.key);
        for (qsizetype start = 0; start < picked.size(); start += size) {
            const QStringList ids = picked.mid(start, size);
            report(onProgress, batchText("Sending", k, start, ids.size(), picked.size()));
            const QString kind = k.key;
            // The match keeps only what it compares: the whole records are read for the
            // batch as it goes. A row deleted here since is not sent.
            auto read = [cache, kind, ids](SQLite::Database& db) {
                // Both lists are filled in one job from the same read, so the record that is sent
                // and the one kept for matching the answer and describing problems show the same
                // state.
                std::pair<QList<Json>, QList<Json>> out;
                out.first = readRecordsById(db, *cache, kind, ids);
                for (const Json& record : out.first)
                    out.second << outgoingOf(db, kind, record);
                return out;
            };
            std::pair<QList<Json>, QList<Json>> sent = co_await m_database->run(std::move(read));
            const QList<Json> records = std::move(sent.first);
            // Every row of the batch may have been deleted since the match; then no request is
            // made.
            if (records.isEmpty())
                continue;
            out.wroteThere = true;
            const Json answer = co_await post(QStringLiteral("push"), pushBody(kind, std::move(sent.second)));

            // Only what the church took is applied, and only to a record of this batch; any
            // other answer leaves the record as it was, to go again next run.
            QList<SyncRunWrites::PushApply> applies;
            // Holds, for each entry of applies, the index of its record, since the answer may come
            // in another order or leave records out. With A, B and C sent and accepted results for
            // C and A, it holds 2 and 0.
            QList<qsizetype> sentIndex;
            QList<bool> answered(records.size(), false);
            for (const Json& result : objectsIn(answer, kind)) {
                const SyncPushResult r = SyncPushResult::fromJson(result);
                qsizetype index = -1;
                for (qsizetype i = 0; i < records.size() && index < 0; ++i) {
                    if (text(valueOf(records.at(i), "syncId")).compare(r.syncId, Qt::CaseInsensitive) == 0)
                        index = i;
                }
                // This is set for refusals too, so that a refused record is reported once, with
                // its reason, and not again as unanswered.
                if (index >= 0)
                    answered[index] = true;
                const bool accepted = r.status == QLatin1String("created") || r.status == QLatin1String("updated")
                                   || r.status == QLatin1String("exists");
                if (!accepted) {
                    const QString what = index >= 0 ? describe(kind, records.at(index)) : r.syncId;
                    out.problems << k.label + QStringLiteral(": ") + what + kDash + r.message.value_or(QStringLiteral("not accepted"));
                    continue;
                }
                if (index < 0)
                    continue;
                const Json& record = records.at(index);
                // A changed record answered with "exists" means that the church database kept its
                // own version over the edit made here; an unchanged one had no edit to lose. The
                // updatedAt the record was sent with goes along to the write.
                const bool keptChange = r.status == QLatin1String("exists") && isTrue(valueOf(record, "changed"));
                applies.append(SyncRunWrites::PushApply{kind, r, valueOf(record, "updatedAt"), keptChange});
                sentIndex << index;
            }
            // A record the answer says nothing readable of was not taken, as far as this phone
            // can tell: it stays unsynced and the run says so.
            for (qsizetype i = 0; i < records.size(); ++i) {
                if (!answered.at(i))
                    out.problems << k.label + QStringLiteral(": ") + describe(kind, records.at(i)) + kDash + kUnansweredText;
            }
            if (applies.isEmpty())
                continue;
            const QString now = isoTimestamp(m_clock->now());
            auto apply = [applies, now](SQLite::Database& db) { return SyncRunWrites::applyPushResults(db, applies, now); };
            const QList<SyncRunWrites::Applied> applied = co_await m_database->run(std::move(apply));

            // applies, applied and sentIndex are parallel lists: position i stands for the same
            // record in all three.
            for (qsizetype i = 0; i < applies.size(); ++i) {
                const SyncPushResult& r = applies.at(i).result;
                const Json& record = records.at(sentIndex.at(i));
                // fetch() looks these up by the lower-cased id of the server's entry, so the id
                // the server names goes before the one that was sent.
                const QString identity = r.serverSyncId.value_or(r.syncId).toLower();
                if (applied.at(i) == SyncRunWrites::Applied::clash) {
                    out.problems << k.label + QStringLiteral(": ") + describe(kind, record) + kDash
                                        + QStringLiteral("already on this phone as another record");
                    continue;
                }
                if (applied.at(i) == SyncRunWrites::Applied::gone)
                    continue;
                if (r.status == QLatin1String("created"))
                    ++out.sent;
                else if (r.status == QLatin1String("updated"))
                    ++out.updated;
                else if (applies.at(i).keepUnsynced) {
                    out.problems << k.label + QStringLiteral(": ") + describe(kind, record) + kDash
                                        + r.message.value_or(QStringLiteral("the church database's version was kept"));
                    // This identity lands in both sets, here and in pushed below. fetch() skips a
                    // pushed row only if it is not in kept, and so downloads the church database's
                    // version of this one.
                    out.kept.insert(identity);
                }
                out.pushed.insert(identity);
            }
        }
    }
    co_return out;
}

// ---- 5. fetch -----------------------------------------------------------------------

QCoro::Task<SyncService::StepResult> SyncService::fetch(SyncMatch matched, QSet<QString> pushed, QSet<QString> kept, SyncProgress onProgress)
{
    StepResult out;
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    for (const SyncEntityTable& k : kinds()) {
        const QString kind = k.key;
        const QList<SyncEntry> entries = matched.server.value(kind);
        QSet<QString> paired;
        const QHash<QString, qsizetype> pairs = matched.matches.value(kind);
        // The matches hold positions in entries; the ids found there mark the entries that already
        // have a row here.
        for (const qsizetype at : pairs)
            paired.insert(text(entries.at(at).syncId).toLower());

        QStringList ids;
        QSet<QString> listed;
        // Keeps the ids in the order they are asked for, without empty ones and without repeats in
        // any letter case, so an id wanted for two reasons is fetched once.
        const auto want = [&](const QString& id) {
            if (!id.isEmpty() && !listed.contains(id.toLower())) {
                listed.insert(id.toLower());
                ids << id;
            }
        };
        // New on the server first, in the manifest's order.
        for (const SyncEntry& entry : entries) {
            const QString id = text(entry.syncId);
            if (!paired.contains(id.toLower()))
                want(id);
        }
        // Then the paired rows whose server copy is newer or further along, and the changes
        // the church kept its version of; the change time each was read with.
        QHash<QString, Json> readUpdatedAt;
        QList<std::pair<QString, QString>> serverTimes;
        const QList<SyncRow> local = matched.local.value(kind);
        for (const SyncRow& row : local) {
            const SyncEntry* entry = matched.matchOf(kind, row);
            if (entry == nullptr)
                continue;
            const QString id = text(entry->syncId);
            const QString lower = id.toLower();
            // What the church database took from this phone need not come back. Only its new
            // change time is stored, so that serverNewer() does not see the phone's own push as a
            // change on the next run.
            if (pushed.contains(lower) && !kept.contains(lower)) {
                if (entry->updatedAt.is_string())
                    serverTimes.append({row.syncId, text(entry->updatedAt)});
                continue;
            }
            // A paired row is fetched for one of three reasons: the church database kept its
            // version over the change sent, the row has no change here and the server's copy is
            // newer, or the server's state is further along. A newer server time alone does not
            // bring in a copy over unsent changes.
            if (kept.contains(lower) || (!row.changed && serverNewer(row, *entry)) || aheadOnServer(kind, row, *entry)) {
                readUpdatedAt.insert(lower, row.updatedAt);
                want(id);
            }
        }
        if (!serverTimes.isEmpty()) {
            auto store = [table = k.table, serverTimes](SQLite::Database& db) { SyncRunWrites::storeServerTimes(db, table, serverTimes); };
            co_await m_database->run(std::move(store));
        }

        const int size = batchOf(kind);
        // Each batch is stored before the next one is requested, so what has arrived stays if a
        // later request fails.
        for (qsizetype start = 0; start < ids.size(); start += size) {
            const QStringList batch = ids.mid(start, size);
            report(onProgress, batchText("Receiving", k, start, batch.size(), ids.size()));
            const Json answer = co_await post(QStringLiteral("fetch"), fetchBody(kind, batch));
            const QList<Json> records = objectsIn(answer, kind);
            const QString now = isoTimestamp(m_clock->now());
            const QString today = dateOnly(m_clock->today());
            auto store = [cache, kind, records, readUpdatedAt, now, today](SQLite::Database& db) {
                return SyncRunWrites::storeFetched(db, *cache, kind, records, readUpdatedAt, now, today);
            };
            const SyncRunWrites::Fetched stored = co_await m_database->run(std::move(store));
            out.received += stored.received;
            out.updated += stored.updated;
            out.problems += stored.problems;
        }
    }
    co_return out;
}

// ---- 6. removals --------------------------------------------------------------------

QCoro::Task<std::optional<QSet<QString>>> SyncService::readable()
{
    // No result and an empty set mean different things: no result is a failed request or an answer
    // without an access object, an empty set is a user who may read nothing. In both cases
    // removeDeleted() removes no row.
    HttpResponse response;
    bool failed = false;
    try {
        QCoro::Task<HttpResponse> request = m_client->get(kMePath);
        response = co_await std::move(request);
    } catch (const HttpFailure&) {
        failed = true;
    }
    if (failed)
        co_return std::nullopt;
    const Json access = valueOf(data(response.body), "access");
    if (!access.is_object())
        co_return std::nullopt;
    QSet<QString> out;
    for (const auto& item : access.items()) {
        if (item.value().is_object() && isTrue(valueOf(item.value(), "read")))
            out.insert(QString::fromStdString(item.key()));
    }
    co_return out;
}

QCoro::Task<SyncService::StepResult> SyncService::removeDeleted(SyncMatch matched)
{
    StepResult out;
    // Records of a kind the user may not read could be absent from the manifest without having
    // been deleted. While the rights are unknown, nothing is removed.
    const std::optional<QSet<QString>> readableKinds = co_await readable();
    if (!readableKinds)
        co_return out;
    // The kinds are taken in the opposite order to push() and fetch(), so those that come later in
    // the list lose their rows first.
    for (auto k = kinds().crbegin(); k != kinds().crend(); ++k) {
        // A kind the manifest does not list says nothing about its rows.
        if (!readableKinds->contains(k->key) || !matched.listed.contains(k->key))
            continue;
        // The rows to remove, and their records for describing any that stay.
        QList<SyncRow> gone;
        QList<qint64> goneIds;
        const QList<SyncRow> local = matched.local.value(k->key);
        for (const SyncRow& row : local) {
            // A row that was never synced is unmatched simply because it has not been sent. Only
            // one that was synced and has no entry now is taken as deleted there.
            if (row.synced && matched.matchOf(k->key, row) == nullptr) {
                gone << row;
                goneIds << row.id;
            }
        }
        // The records are read before the removals, while the rows are still there to be described
        // in a problem.
        const QHash<qint64, Json> records = co_await comparedById(k->key, goneIds);
        for (const SyncRow& row : gone) {
            const Json record = records.value(row.id, Json{{"syncId", row.syncId.toStdString()}});
            // Each row is removed in a job of its own, and a failure becomes a problem below, so
            // one row that cannot be removed does not hold back the others.
            auto remove = [table = k->table, syncId = row.syncId](SQLite::Database& db) {
                return SyncRunWrites::removeLocal(db, table, syncId);
            };
            std::optional<QString> failure;
            try {
                const SyncRunWrites::Removal removal = co_await m_database->run(std::move(remove));
                // A result other than these two is neither counted nor reported.
                if (removal.result == SyncRunWrites::Removal::Result::removed)
                    ++out.deleted;
                else if (removal.result == SyncRunWrites::Removal::Result::held)
                    out.problems << k->label + QStringLiteral(": ") + describe(k->key, record) + kDash + heldText(k->table, removal);
            } catch (const ApiException& e) {
                // The database's failure as the church file reports it.
                failure = e.message();
            } catch (const SQLite::Exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            if (failure) {
                out.problems << k->label + QStringLiteral(": ") + describe(k->key, record)
                                    + QStringLiteral(" was deleted in the church database but could not be removed here") + kDash + *failure;
            }
        }
    }
    co_return out;
}

// ---- 8. files -----------------------------------------------------------------------

QCoro::Task<int> SyncService::downloadMissingDocuments(QStringList* problems, SyncProgress onProgress)
{
    auto read = [](SQLite::Database& db) { return SyncRunWrites::missingFiles(db); };
    const QList<SyncRunWrites::MissingFile> files = co_await m_database->run(std::move(read));
    int downloaded = 0;
    for (const SyncRunWrites::MissingFile& file : files) {
        report(onProgress, QStringLiteral("Downloading document files (%1 of %2)").arg(downloaded + 1).arg(files.size()));
        QByteArray bytes;
        std::optional<QString> failure;
        try {
            bytes = co_await downloadDocument(file.syncId);
        } catch (const ApiException& e) {
            // An unauthorized answer ends the run instead of turning into one problem per file.
            // Other failures are noted, and the next file is tried.
            if (e.unauthorized())
                throw;
            failure = e.message();
        }
        // A short body is a broken download, not the file.
        if (!failure && bytes.size() < file.size)
            failure = QStringLiteral("the file arrived incomplete");
        if (failure) {
            problems->append(QStringLiteral("Document \"") + file.title + QStringLiteral("\": the file could not be downloaded - ") + *failure);
            continue;
        }
        auto store = [id = file.id, bytes](SQLite::Database& db) { return SyncRunWrites::storeFile(db, id, bytes); };
        if (co_await m_database->run(std::move(store)))
            ++downloaded;
    }
    co_return downloaded;
}

QCoro::Task<QByteArray> SyncService::downloadDocument(QString syncId)
{
    co_return co_await downloadDocumentContent(m_client, std::move(syncId));
}
