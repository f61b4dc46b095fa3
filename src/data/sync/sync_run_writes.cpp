// The sync run's writes to the church file: code lists, deletions sent, server identities,
// push results, fetched records, removals and downloaded files.
#include "data/sync/sync_run_writes.h"

#include "data/local/local_database.h"
#include "data/models/json.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>

namespace {

const QString kDash = QStringLiteral(" \u2014 ");

Json valueOf(const Json& object, const char* key) { return SyncService::valueOf(object, key); }

// Anything that isn't a JSON string, null or a number included, gives a null QString, so callers
// need no type check of their own.
QString text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get_ref<const std::string&>()) : QString(); }

// Picks the SQLite storage class from the type the variant holds. An empty QVariant() is how
// callers ask for NULL, as serverTime does; a null QString or QByteArray inside a variant still
// counts as a value in Qt 6 and is stored as empty. Whole numbers and booleans go in as 64-bit
// integers, and types without a case of their own go in as their text.
void bindValue(SQLite::Statement& s, int i, const QVariant& value)
{
    if (value.isNull()) {
        s.bind(i);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: s.bind(i, static_cast<int64_t>(value.toLongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: s.bind(i, value.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // constData() of an empty array is "", so an empty file is stored as empty, not NULL.
        s.bind(i, bytes.constData(), int(bytes.size()));
        break;
    }
    default: s.bind(i, value.toString().toStdString()); break;
    }
}

void bindText(SQLite::Statement& s, int i, const QString& value) { s.bind(i, value.toStdString()); }

// A stored change time as the local records give it: written again as a time stamp, or
// null when it is missing or no time.
Json normalizedTime(const SQLite::Column& c)
{
    if (!c.isText())
        return nullptr;
    // Text that does not parse becomes null too, so two unreadable times compare equal.
    // applyPushResults and storeFetched compare these values to see whether a row was edited in
    // the meantime, which is why both sides need the same written form.
    const auto time = parseTimestamp(QString::fromStdString(c.getString()));
    return time ? Json(isoTimestamp(*time).toStdString()) : Json(nullptr);
}

// The column a kind keeps the server's number or code in, or none.
const char* numberColumn(const QString& kind)
{
    if (kind == QLatin1String("members"))
        return "member_number";
    if (kind == QLatin1String("contributions") || kind == QLatin1String("pledges"))
        return "number";
    if (kind == QLatin1String("groups"))
        return "code";
    return nullptr;
}

// Whether a row of the table other than `id` holds that sync id, ignoring case.
bool heldByAnother(SQLite::Database& db, const QString& table, const QString& syncId, qint64 id)
{
    SQLite::Statement q(db, "SELECT 1 FROM " + table.toStdString() + " WHERE sync_id = ? COLLATE NOCASE AND id <> ? LIMIT 1");
    bindText(q, 1, syncId);
    q.bind(2, static_cast<int64_t>(id));
    return q.executeStep();
}

// Prepared statements of one job, made once per text and reset for each use.
class Statements {
public:
    explicit Statements(SQLite::Database& db) : m_db(db) {}

    // The reference stays good while this object lives, since the map owns the statement through a
    // pointer. Asking again for the same text hands back the same statement and wipes its row and
    // bindings, so a caller has to be done with it first. The text is the key: two UPDATEs that
    // set different columns get a statement each.
    SQLite::Statement& operator[](const std::string& sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, std::make_unique<SQLite::Statement>(m_db, sql)).first;
        SQLite::Statement& s = *it->second;
        s.reset();
        s.clearBindings();
        return s;
    }

private:
    SQLite::Database& m_db;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
};

// An ApiException carries its own message, which is preferred over the plain what() text.
QString failureText(const std::exception& e)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&e))
        return api->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

// ---- code lists ---------------------------------------------------------------------

std::optional<QString> SyncRunWrites::storeLookups(SQLite::Database& db, const Json& answer)
{
    // The first row of each kind and code, ignoring case; rows inserted below join it, so a
    // later item of the same code updates the row an earlier one wrote.
    QHash<QString, QHash<QString, qint64>> rows;
    {
        SQLite::Statement q(db, "SELECT id, kind, code, name FROM lookups");
        while (q.executeStep()) {
            // A row without a code can't be matched to an item, so it stays out of the index and
            // is not updated.
            if (q.getColumn(2).isNull())
                continue;
            auto& codes = rows[QString::fromStdString(q.getColumn(1).getString())];
            // With "usd" stored, an item coded "USD" finds that row and rewrites its code as "USD"
            // instead of adding a second row.
            const QString code = QString::fromStdString(q.getColumn(2).getString()).toUpper();
            if (!codes.contains(code))
                codes.insert(code, q.getColumn(0).getInt64());
        }
    }

    std::optional<QString> baseCurrency;
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO lookups (kind, code, name, extra, is_active, sort_order) VALUES (?, ?, ?, ?, ?, ?)");
    SQLite::Statement update(db, "UPDATE lookups SET kind = ?, code = ?, name = ?, extra = ?, is_active = ?, sort_order = ? WHERE id = ?");
    if (answer.is_object()) {
        for (const auto& list : answer.items()) {
            if (!list.value().is_array())
                continue;
            const QString kind = QString::fromStdString(list.key());
            for (const Json& item : list.value()) {
                if (!item.is_object())
                    continue;
                // A lookup without a code takes its trimmed name as code.
                std::optional<QString> code = SyncService::s(valueOf(item, "code"));
                if (!code)
                    code = SyncService::s(valueOf(item, "name"));
                if (!code)
                    continue;
                const Json name = valueOf(item, "name");
                // A missing or blank name falls back to the code, so the name column gets a usable
                // text either way.
                const QString nameText = SyncService::s(name) ? text(name) : *code;
                const Json extra = valueOf(item, "extra");
                const Json active = valueOf(item, "isActive");
                const Json order = valueOf(item, "sortOrder");
                // The fraction is cut off, so 2.9 sorts as 2; an order that is missing or no
                // number sorts as 0.
                const qint64 sortOrder = order.is_number() ? qint64(order.get<double>()) : 0;

                auto& codes = rows[kind];
                const auto existing = codes.constFind(code->toUpper());
                // Both statements share parameters 1 to 6 in the same order; the update has a
                // seventh, the row id, bound further down.
                SQLite::Statement& s = existing != codes.cend() ? update : insert;
                s.reset();
                s.clearBindings();
                bindText(s, 1, kind);
                bindText(s, 2, *code);
                bindText(s, 3, nameText);
                if (extra.is_null())
                    s.bind(4);
                else
                    s.bind(4, json::dump(extra).toStdString());
                // Only an explicit false makes the row inactive. A missing or non-boolean flag
                // counts as active.
                s.bind(5, active.is_boolean() && !active.get<bool>() ? 0 : 1);
                s.bind(6, static_cast<int64_t>(sortOrder));
                if (existing != codes.cend())
                    s.bind(7, static_cast<int64_t>(*existing));
                s.exec();
                // The iterator is used here for the last time before the insert, because inserting
                // into the hash may invalidate it.
                if (existing == codes.cend())
                    codes.insert(code->toUpper(), db.getLastInsertRowid());

                // The first match wins; a later currency also marked as base does not replace it.
                if (!baseCurrency && kind == QLatin1String("currency") && extra.is_object()
                    && valueOf(extra, "isBase") == Json(true))
                    baseCurrency = *code;
            }
        }
    }
    transaction.commit();
    return baseCurrency;
}

// ---- deletions ----------------------------------------------------------------------

QList<SyncRunWrites::Deletion> SyncRunWrites::pendingDeletions(SQLite::Database& db)
{
    QList<Deletion> out;
    SQLite::Statement q(db, "SELECT id, entity, sync_id, deleted_at FROM deletions ORDER BY id");
    while (q.executeStep()) {
        out.append(Deletion{q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString()),
                            QString::fromStdString(q.getColumn(2).getString()), QString::fromStdString(q.getColumn(3).getString())});
    }
    return out;
}

// Deletes by row id, so a deletion recorded after the list was read stays queued. Ids 3 and 7 give
// "IN (3,7)"; they are integers turned to digits, so joining them into the text needs no quoting.
void SyncRunWrites::forgetDeletions(SQLite::Database& db, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    db.exec(("DELETE FROM deletions WHERE id IN (" + list.join(u',') + u')').toStdString());
}

// ---- server identities --------------------------------------------------------------

int SyncRunWrites::adopt(SQLite::Database& db, const QList<Adoption>& adoptions)
{
    int adopted = 0;
    SQLite::Transaction transaction(db);
    for (const Adoption& a : adoptions) {
        const QString table = SyncService::kind(a.kind).table;
        const std::optional<qint64> id = SyncService::localId(db, table, Json(a.localSyncId.toStdString()));
        // Two rows under one sync id would stop every later run.
        if (!id || heldByAnother(db, table, a.serverSyncId, *id))
            continue;
        // The matching key is copied into the row when it is a server number and the kind has a
        // column for one. For members the statement then reads "SET sync_id = ?, member_number = ?
        // WHERE id = ?" and the row id is parameter 3; without a number column it is parameter 2.
        const char* number = SyncService::isServerNumber(a.key) ? numberColumn(a.kind) : nullptr;
        std::string sql = "UPDATE " + table.toStdString() + " SET sync_id = ?";
        if (number != nullptr)
            sql += std::string(", ") + number + " = ?";
        SQLite::Statement update(db, sql + " WHERE id = ?");
        bindText(update, 1, a.serverSyncId);
        int i = 2;
        if (number != nullptr)
            bindText(update, i++, text(a.key));
        update.bind(i, static_cast<int64_t>(*id));
        update.exec();
        ++adopted;
    }
    transaction.commit();
    return adopted;
}

// ---- push results -------------------------------------------------------------------

QList<SyncRunWrites::Applied> SyncRunWrites::applyPushResults(SQLite::Database& db, const QList<PushApply>& items, const QString& now)
{
    QList<Applied> out;
    SQLite::Transaction transaction(db);
    for (const PushApply& item : items) {
        const SyncPushResult& r = item.result;
        const QString table = SyncService::kind(item.kind).table;
        SQLite::Statement row(db, "SELECT id, updated_at FROM " + table.toStdString() + " WHERE sync_id = ? COLLATE NOCASE LIMIT 1");
        bindText(row, 1, r.syncId);
        if (!row.executeStep()) {
            // Deleted here while the batch was out: what the church has just created goes too.
            if (r.status == QLatin1String("created")) {
                SQLite::Statement deletion(db, "INSERT OR REPLACE INTO deletions (entity, sync_id, deleted_at) VALUES (?, ?, ?)");
                bindText(deletion, 1, item.kind);
                // The deletion must name the record as the server knows it, so the server's own
                // sync id is used when it gave one, and the id that was sent otherwise.
                bindText(deletion, 2, r.serverSyncId.value_or(r.syncId));
                bindText(deletion, 3, now);
                deletion.exec();
            }
            out.append(Applied::gone);
            continue;
        }
        const qint64 id = row.getColumn(0).getInt64();
        const Json current = normalizedTime(row.getColumn(1));
        // The stored text is kept beside the normalized time: the normalized form is for
        // comparing, the raw one for writing back. Both are read before the reset below, which
        // ends the row.
        const std::string rawUpdatedAt = row.getColumn(1).isText() ? row.getColumn(1).getString() : std::string();
        row.reset();

        // A server id that differs in letter case alone is the same id, so the row keeps its own
        // spelling.
        const bool rekeyed = r.serverSyncId && r.serverSyncId->compare(r.syncId, Qt::CaseInsensitive) != 0;
        if (rekeyed && heldByAnother(db, table, *r.serverSyncId, id)) {
            out.append(Applied::clash);
            continue;
        }

        // Synced as of the version that was sent: an edit made while the batch was out keeps
        // the row changed, so it goes next run.
        std::optional<std::string> syncedAt;
        // Say the row was sent with a change time of 10:00. If it still has that time, synced_at
        // becomes a copy of the stored updated_at text, so the two match character for character.
        // If it was edited at 10:05, synced_at becomes 10:00 and lags behind updated_at, which
        // marks the row as changed. A row sent without a time is synced as of now, and
        // keepUnsynced leaves synced_at alone.
        if (!item.keepUnsynced) {
            if (!item.sentUpdatedAt.is_string())
                syncedAt = now.toStdString();
            else if (current == item.sentUpdatedAt)
                syncedAt = rawUpdatedAt;
            else
                syncedAt = item.sentUpdatedAt.get<std::string>();
        }
        const char* number = r.number ? numberColumn(item.kind) : nullptr;

        // The optional parts are added in the order synced_at, sync_id, number, and the binding
        // below must follow the same order with the same conditions. With synced_at and a number
        // but no new sync id, the parameters are server_id 1, synced_at 2, number 3 and row id 4.
        std::string sql = "UPDATE " + table.toStdString() + " SET server_id = ?";
        if (syncedAt)
            sql += ", synced_at = ?";
        if (rekeyed)
            sql += ", sync_id = ?";
        if (number != nullptr)
            sql += std::string(", ") + number + " = ?";
        SQLite::Statement update(db, sql + " WHERE id = ?");
        int i = 1;
        // An answer without an id sets server_id to NULL; it does not keep the earlier value.
        if (r.id)
            update.bind(i++, static_cast<int64_t>(*r.id));
        else
            update.bind(i++);
        if (syncedAt)
            update.bind(i++, *syncedAt);
        if (rekeyed)
            bindText(update, i++, *r.serverSyncId);
        if (number != nullptr)
            bindText(update, i++, *r.number);
        update.bind(i, static_cast<int64_t>(id));
        update.exec();
        out.append(Applied::applied);
    }
    transaction.commit();
    return out;
}

// Records the server's change time for rows matched by sync id, ignoring case, and touches no
// other column, so the rows' local change state stays as it was. An id with no row here changes
// nothing.
void SyncRunWrites::storeServerTimes(SQLite::Database& db, const QString& table, const QList<std::pair<QString, QString>>& times)
{
    if (times.isEmpty())
        return;
    SQLite::Transaction transaction(db);
    SQLite::Statement update(db, "UPDATE " + table.toStdString() + " SET server_updated_at = ? WHERE sync_id = ? COLLATE NOCASE");
    for (const auto& [syncId, updatedAt] : times) {
        update.reset();
        bindText(update, 1, updatedAt);
        bindText(update, 2, syncId);
        update.exec();
    }
    transaction.commit();
}

// ---- fetched records ----------------------------------------------------------------

namespace {

bool waitsForDeletion(Statements& sql, const QString& kind, const QString& syncId)
{
    SQLite::Statement& q = sql["SELECT 1 FROM deletions WHERE entity = ? AND sync_id = ? COLLATE NOCASE LIMIT 1"];
    bindText(q, 1, kind);
    bindText(q, 2, syncId);
    const bool found = q.executeStep();
    // Ends the read at once, since the cached statement outlives this call and would otherwise
    // stay open on its row.
    q.reset();
    return found;
}

QVariant serverTime(const Json& record)
{
    const Json updatedAt = valueOf(record, "updatedAt");
    return updatedAt.is_string() ? QVariant(text(updatedAt)) : QVariant();
}

// Relies on position: the three values of a line must come in the order fund_id, amount,
// pledge_id, as they are bound to parameters 2 to 4 without a look at their names. A line with
// fewer values gets NULL for the rest. The statement is fetched anew for each line because that is
// what resets it.
void insertLines(Statements& sql, qint64 contributionId, const QList<SyncValues::Columns>& lines)
{
    for (const SyncValues::Columns& line : lines) {
        SQLite::Statement& insert = sql["INSERT INTO contribution_lines (contribution_id, fund_id, amount, pledge_id) VALUES (?, ?, ?, ?)"];
        insert.bind(1, static_cast<int64_t>(contributionId));
        for (int i = 0; i < 3; ++i)
            bindValue(insert, i + 2, line.value(i).second);
        insert.exec();
    }
}

void insertFromServer(Statements& sql, SQLite::Database& db, const QString& kind, const QString& table, const Json& record,
                      const SyncValues& values, const QString& now)
{
    // Works on a copy, as the bookkeeping columns added here are not part of the server's values.
    // created_at, updated_at and synced_at all get the same moment, so the new row does not look
    // like one edited since its last sync.
    SyncValues::Columns columns = values.columns;
    columns.append({QStringLiteral("sync_id"), text(valueOf(record, "syncId"))});
    columns.append({QStringLiteral("created_at"), now});
    columns.append({QStringLiteral("updated_at"), now});
    columns.append({QStringLiteral("synced_at"), now});
    columns.append({QStringLiteral("server_updated_at"), serverTime(record)});
    if (kind == QLatin1String("contributions"))
        columns.append({QStringLiteral("source"), QStringLiteral("SERVER")});
    QStringList names;
    QStringList marks;
    for (const auto& column : columns) {
        names << column.first;
        marks << QStringLiteral("?");
    }
    // Column names are built into the text, so records with the same set of columns reuse one
    // prepared statement and a different set prepares another.
    SQLite::Statement& insert = sql[QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')).toStdString()];
    for (int i = 0; i < columns.size(); ++i)
        bindValue(insert, i + 1, columns.at(i).second);
    insert.exec();
    // The row id has to be read here, before insertLines runs, because each line inserted there
    // changes the last inserted id.
    if (values.lines)
        insertLines(sql, db.getLastInsertRowid(), *values.lines);
}

// A document whose file name or size changed on the server needs its file again.
bool fileChanged(Statements& sql, qint64 id, const SyncValues& values)
{
    SQLite::Statement& q = sql["SELECT file_name, size FROM documents WHERE id = ?"];
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return false;
    const QVariant storedName = q.getColumn(0).isNull() ? QVariant() : QVariant(QString::fromStdString(q.getColumn(0).getString()));
    const QVariant storedSize = q.getColumn(1).isNull() ? QVariant() : QVariant(q.getColumn(1).getDouble());
    q.reset();
    QVariant name;
    QVariant size;
    for (const auto& [column, value] : values.columns) {
        if (column == QLatin1String("file_name"))
            name = value;
        else if (column == QLatin1String("size"))
            size = value;
    }
    const bool nameDiffers = storedName.isNull() != name.isNull() || (!name.isNull() && storedName.toString() != name.toString());
    const bool sizeDiffers = storedSize.isNull() != size.isNull() || (!size.isNull() && storedSize.toDouble() != size.toDouble());
    return nameDiffers || sizeDiffers;
}

void updateFromServer(Statements& sql, const QString& kind, const QString& table, qint64 id, const Json& record,
                      const SyncValues& values, const QString& now)
{
    SyncValues::Columns columns = values.columns;
    // Setting content to NULL is what queues the file for download: missingFiles looks for exactly
    // that.
    if (kind == QLatin1String("documents") && fileChanged(sql, id, values))
        columns.append({QStringLiteral("content"), QVariant()});
    // synced_at and updated_at get the same moment, so taking over the server's version does not
    // look like an edit made here.
    columns.append({QStringLiteral("synced_at"), now});
    columns.append({QStringLiteral("updated_at"), now});
    columns.append({QStringLiteral("server_updated_at"), serverTime(record)});
    QStringList sets;
    for (const auto& column : columns)
        sets << column.first + QStringLiteral(" = ?");
    SQLite::Statement& update = sql[QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(u',')).toStdString()];
    for (int i = 0; i < columns.size(); ++i)
        bindValue(update, i + 1, columns.at(i).second);
    // The row id follows the column values: with five columns set, it is parameter 6.
    update.bind(int(columns.size()) + 1, static_cast<int64_t>(id));
    update.exec();
    // Lines that came with the record replace the stored ones as a whole, so a line dropped on the
    // server disappears here too. When the record brings no lines, the stored ones stay.
    if (values.lines) {
        SQLite::Statement& clear = sql["DELETE FROM contribution_lines WHERE contribution_id = ?"];
        clear.bind(1, static_cast<int64_t>(id));
        clear.exec();
        insertLines(sql, id, *values.lines);
    }
}

// The row's change time now, as the match read it.
Json currentUpdatedAt(Statements& sql, const QString& table, qint64 id)
{
    SQLite::Statement& q = sql["SELECT updated_at FROM " + table.toStdString() + " WHERE id = ?"];
    q.bind(1, static_cast<int64_t>(id));
    Json out = q.executeStep() ? normalizedTime(q.getColumn(0)) : Json(nullptr);
    q.reset();
    return out;
}

}  // namespace

// Stores the fetched records of one kind, inserting those unknown here and updating the rest, with
// a count of each. A record that fails is reported in problems and the others still go in. An
// exception other than the two caught below leaves the function before the commit, and then the
// whole set is rolled back.
SyncRunWrites::Fetched SyncRunWrites::storeFetched(SQLite::Database& db, const SyncLookups& lookups, const QString& kind,
                                                   const QList<Json>& records, const QHash<QString, Json>& readUpdatedAt,
                                                   const QString& now, const QString& today)
{
    const SyncEntityTable& k = SyncService::kind(kind);
    Fetched out;
    Statements sql(db);
    SQLite::Transaction transaction(db);
    for (const Json& record : records) {
        const Json syncId = valueOf(record, "syncId");
        // A savepoint per record nests inside the transaction, so a failure half way, say after a
        // contribution was written but before its lines, takes back that record alone.
        db.exec("SAVEPOINT fetched");
        try {
            const SyncValues values = SyncService::valuesOf(db, lookups, kind, record, today);
            const std::optional<qint64> id = SyncService::localId(db, k.table, syncId);
            if (!id) {
                // A deletion made here waits to be sent: the record is not brought back.
                if (!waitsForDeletion(sql, kind, text(syncId))) {
                    insertFromServer(sql, db, kind, k.table, record, values, now);
                    ++out.received;
                }
            } else {
                // A row changed here since the match read it keeps the change for next run.
                const auto read = readUpdatedAt.constFind(text(syncId).toLower());
                if (read == readUpdatedAt.cend() || currentUpdatedAt(sql, k.table, *id) == *read) {
                    updateFromServer(sql, kind, k.table, *id, record, values, now);
                    ++out.updated;
                }
            }
            db.exec("RELEASE fetched");
        } catch (const ApiException& e) {
            // ROLLBACK TO undoes the writes but leaves the savepoint open, so it has to be
            // released as well before the next record opens its own.
            db.exec("ROLLBACK TO fetched");
            db.exec("RELEASE fetched");
            out.problems << k.label + QStringLiteral(": ") + SyncService::describe(kind, record) + kDash + e.message();
        } catch (const SQLite::Exception& e) {
            db.exec("ROLLBACK TO fetched");
            db.exec("RELEASE fetched");
            out.problems << k.label + QStringLiteral(": ") + SyncService::describe(kind, record) + kDash + failureText(e);
        }
    }
    transaction.commit();
    return out;
}

// ---- removals -----------------------------------------------------------------------

namespace {

// The rows a removal deletes with it: table and the column that points at the removed row.
struct Dependant {
    const char* table;
    const char* column;
};

// This list decides both which rows can hold a removal back and which are deleted with it, so a
// table added here takes on both roles in removeLocal. Other tables have no dependants and give an
// empty list.
QList<Dependant> dependantsOf(const QString& table)
{
    if (table == QLatin1String("members"))
        return {{"group_members", "member_id"}, {"follow_ups", "member_id"}, {"documents", "member_id"}};
    if (table == QLatin1String("groups"))
        return {{"group_members", "group_id"}};
    return {};
}

// Passes the stored text on as it is, unlike normalizedTime, which rewrites it.
Json timeColumn(const SQLite::Column& c) { return c.isText() ? Json(c.getString()) : Json(nullptr); }

}  // namespace

// Removes a row along with its dependants, or holds back if anything in that set has changes not
// yet sent. It first checks the row and its dependants, then deletes, all in one transaction. An
// unknown sync id returns the default Removal. If a delete is refused, the exception reaches the
// caller and nothing of the removal remains.
SyncRunWrites::Removal SyncRunWrites::removeLocal(SQLite::Database& db, const QString& table, const QString& syncId)
{
    Removal out;
    const std::optional<qint64> id = SyncService::localId(db, table, Json(syncId.toStdString()));
    if (!id)
        return out;
    // The statement passed in must have a single parameter, which gets the row id.
    const auto run = [&](const char* statement) {
        SQLite::Statement s(db, statement);
        s.bind(1, static_cast<int64_t>(*id));
        s.exec();
    };
    // A row that exists only here, or whose changes here the church database has not had;
    // the statement's first two columns are its updated_at and synced_at.
    const auto unsentRow = [](SQLite::Statement& q) {
        const Json tracked = SyncService::tracking(timeColumn(q.getColumn(0)), timeColumn(q.getColumn(1)), nullptr);
        return tracked.value("changed", false) || !tracked.value("_synced", false);
    };
    SQLite::Transaction transaction(db);

    // Read inside the transaction, so that nothing written here since the run compared the
    // two sides goes unseen.
    {
        SQLite::Statement self(db, "SELECT updated_at, synced_at FROM " + table.toStdString() + " WHERE id = ?");
        self.bind(1, static_cast<int64_t>(*id));
        out.changedHere = self.executeStep() && unsentRow(self);
    }
    // Counts per table, so the caller can tell what stands in the way: a member with three
    // group_members rows, one of them unsent, yields group_members with 1, and the removal is
    // held.
    for (const Dependant& d : dependantsOf(table)) {
        SQLite::Statement q(db, std::string("SELECT updated_at, synced_at FROM ") + d.table + " WHERE " + d.column + " = ?");
        q.bind(1, static_cast<int64_t>(*id));
        int unsent = 0;
        while (q.executeStep()) {
            if (unsentRow(q))
                ++unsent;
        }
        if (unsent > 0)
            out.unsent.append({QString::fromLatin1(d.table), unsent});
    }
    // Returning without a commit rolls the transaction back, but up to here it has only read, so
    // nothing is lost.
    if (out.changedHere || !out.unsent.isEmpty()) {
        out.result = Removal::Result::held;
        return out;
    }

    // Dependants and references go before the row itself, because a row still pointed at would
    // make the final delete fail on its foreign key.
    for (const Dependant& d : dependantsOf(table)) {
        SQLite::Statement s(db, std::string("DELETE FROM ") + d.table + " WHERE " + d.column + " = ?");
        s.bind(1, static_cast<int64_t>(*id));
        s.exec();
    }
    // These rows outlive the removal and just lose their pointer: a group stays without its
    // leader, and a contribution line keeps its amount but no longer counts towards a pledge.
    if (table == QLatin1String("members"))
        run("UPDATE groups SET leader_id = NULL WHERE leader_id = ?");
    else if (table == QLatin1String("pledges"))
        run("UPDATE contribution_lines SET pledge_id = NULL WHERE pledge_id = ?");
    // A campaign's pledges or a member's giving still here make the foreign keys refuse it.
    SQLite::Statement remove(db, "DELETE FROM " + table.toStdString() + " WHERE id = ?");
    remove.bind(1, static_cast<int64_t>(*id));
    remove.exec();
    transaction.commit();
    out.result = Removal::Result::removed;
    return out;
}

// ---- files --------------------------------------------------------------------------

QList<SyncRunWrites::MissingFile> SyncRunWrites::missingFiles(SQLite::Database& db)
{
    QList<MissingFile> out;
    SQLite::Statement q(db, "SELECT id, sync_id, title, size FROM documents WHERE content IS NULL AND sync_id IS NOT NULL");
    while (q.executeStep()) {
        out.append(MissingFile{q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString()),
                               QString::fromStdString(q.getColumn(2).getString()), q.getColumn(3).isNull() ? 0 : q.getColumn(3).getInt64()});
    }
    return out;
}

// Returns true when the bytes were written, and false when the document is gone or already has
// content. The condition sits in the UPDATE itself, so no change can slip in between a check and
// the write.
bool SyncRunWrites::storeFile(SQLite::Database& db, qint64 id, const QByteArray& bytes)
{
    // A file put here while the download ran is the user's and stays.
    SQLite::Statement update(db, "UPDATE documents SET content = ? WHERE id = ? AND content IS NULL");
    bindValue(update, 1, bytes);
    update.bind(2, static_cast<int64_t>(id));
    return update.exec() == 1;
}
