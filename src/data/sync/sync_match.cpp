// Pairing the local rows of every kind with the server's manifest: by sync id, and for a
// row never synced by its natural key (or a contribution's payment method and reference).
#include "data/sync/sync_service.h"

#include "data/local/local_database.h"
#include "data/models/json.h"

#include <QSet>

namespace {

Json valueOf(const Json& object, const char* key) { return SyncService::valueOf(object, key); }

// A key part as text; none when it is absent (null or missing).
std::optional<QString> part(const Json& record, const char* key)
{
    const Json v = valueOf(record, key);
    if (v.is_null())
        return std::nullopt;
    return json::textForm(v);
}

bool present(const std::optional<QString>& part) { return part.has_value() && !part->isEmpty(); }

QString orNullText(const std::optional<QString>& part) { return part.value_or(QStringLiteral("null")); }

bool isNonBlankText(const Json& v)
{
    return v.is_string() && !QString::fromStdString(v.get_ref<const std::string&>()).trimmed().isEmpty();
}

QString text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get_ref<const std::string&>()) : json::textForm(v); }

// A contribution's payment method and reference, as the manifest and the phone both write them.
std::optional<QString> paymentKey(const Json& record)
{
    const Json reference = valueOf(record, "reference");
    if (!isNonBlankText(reference))
        return std::nullopt;
    return (orNullText(part(record, "paymentMethod")) + u'|' + text(reference)).toUpper();
}

QString lowerSyncId(const Json& record)
{
    const Json id = valueOf(record, "syncId");
    return id.is_string() ? QString::fromStdString(id.get_ref<const std::string&>()).toLower() : QString();
}

}  // namespace

bool SyncService::isServerNumber(const Json& value)
{
    if (!value.is_string())
        return false;
    const QString number = QString::fromStdString(value.get_ref<const std::string&>());
    return !number.trimmed().isEmpty() && !number.toUpper().startsWith(QLatin1String("APP-"));
}

QString SyncService::serverKey(const QString& kind, const QString& key)
{
    if (kind == QLatin1String("groupMembers") || kind == QLatin1String("followUps"))
        return key.toLower();
    return key.toUpper();
}

std::optional<QString> SyncService::key(const QString& kind, const Json& record)
{
    const auto number = [&](const char* k) -> std::optional<QString> {
        const Json v = valueOf(record, k);
        return isServerNumber(v) ? std::optional<QString>(text(v).toUpper()) : std::nullopt;
    };
    if (kind == QLatin1String("members"))
        return number("memberNumber");
    if (kind == QLatin1String("groups"))
        return number("code");
    if (kind == QLatin1String("pledges") || kind == QLatin1String("contributions"))
        return number("number");
    if (kind == QLatin1String("campaigns")) {
        const auto name = part(record, "name");
        if (!name || name->trimmed().isEmpty())
            return std::nullopt;
        return name->trimmed().toUpper();
    }
    if (kind == QLatin1String("groupMembers")) {
        const auto group = part(record, "groupSyncId");
        const auto member = part(record, "memberSyncId");
        if (!present(group) || !present(member))
            return std::nullopt;
        return (*group + u'|' + *member).toLower();
    }
    if (kind == QLatin1String("services")) {
        const auto date = part(record, "date");
        if (!present(date))
            return std::nullopt;
        const auto type = part(record, "serviceType");
        const auto campus = part(record, "campus");
        // Only the parts are upper-cased: an absent one stays "null".
        return *date + u'|' + (type ? type->toUpper() : QStringLiteral("null")) + u'|'
             + (campus ? campus->toUpper() : QStringLiteral("null"));
    }
    if (kind == QLatin1String("followUps")) {
        const auto member = part(record, "memberSyncId");
        const auto due = part(record, "dueDate");
        if (!present(member) || !present(due))
            return std::nullopt;
        const auto type = part(record, "type");
        return (*member + u'|' + (type ? type->toUpper() : QStringLiteral("null")) + u'|' + *due).toLower();
    }
    if (kind == QLatin1String("documents")) {
        const auto title = part(record, "title");
        if (!title || title->trimmed().isEmpty())
            return std::nullopt;
        return (title->trimmed() + u'|' + part(record, "memberSyncId").value_or(QString())).toUpper();
    }
    if (kind == QLatin1String("sermons")) {
        const auto title = part(record, "title");
        const auto date = part(record, "date");
        if (!title || title->trimmed().isEmpty() || !present(date))
            return std::nullopt;
        return (title->trimmed() + u'|' + *date).toUpper();
    }
    return std::nullopt;
}

QHash<QString, qsizetype> SyncService::matchKind(const QString& kind, const QList<Json>& local, const QList<Json>& server)
{
    // The three indexes: a later entry replaces an earlier one under the same index.
    QHash<QString, qsizetype> bySyncId;
    QHash<QString, qsizetype> byKey;
    QHash<QString, qsizetype> byPayment;
    const bool contributions = kind == QLatin1String("contributions");
    for (qsizetype i = 0; i < server.size(); ++i) {
        const Json& entry = server.at(i);
        const Json id = valueOf(entry, "syncId");
        if (id.is_string())
            bySyncId.insert(QString::fromStdString(id.get_ref<const std::string&>()).toLower(), i);
        const Json k = valueOf(entry, "key");
        if (isNonBlankText(k))
            byKey.insert(serverKey(kind, text(k)), i);
        if (contributions) {
            if (const auto p = paymentKey(entry))
                byPayment.insert(*p, i);
        }
    }

    QHash<QString, qsizetype> matches;
    matches.reserve(local.size());
    QSet<qsizetype> taken;
    QSet<QString> localIds;
    // First every row that the server knows by its sync id.
    for (const Json& record : local) {
        const QString id = lowerSyncId(record);
        localIds.insert(id);
        const auto it = bySyncId.constFind(id);
        if (it != bySyncId.cend()) {
            matches.insert(id, *it);
            taken.insert(*it);
        }
    }
    // Then a row never synced may take an entry by its natural key, but only an entry that
    // no other row has taken and whose sync id no local row holds: two rows given one
    // server identity would break the sync ids' uniqueness on the next step of the run.
    for (const Json& record : local) {
        const QString id = lowerSyncId(record);
        if (matches.contains(id) || valueOf(record, "_synced") == Json(true))
            continue;
        std::optional<qsizetype> candidate;
        if (const auto k = key(kind, record)) {
            const auto it = byKey.constFind(*k);
            if (it != byKey.cend())
                candidate = *it;
        }
        if (!candidate && contributions) {
            if (const auto p = paymentKey(record)) {
                const auto it = byPayment.constFind(*p);
                if (it != byPayment.cend())
                    candidate = *it;
            }
        }
        if (!candidate || taken.contains(*candidate))
            continue;
        const QString entryId = lowerSyncId(server.at(*candidate));
        if (!entryId.isEmpty() && localIds.contains(entryId))
            continue;
        matches.insert(id, *candidate);
        taken.insert(*candidate);
    }
    return matches;
}

QCoro::Task<SyncMatch> SyncService::match()
{
    const QString path = QStringLiteral("manifest");
    Json manifest = co_await get(path);
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    auto job = [cache](SQLite::Database& db) { return readComparedRecords(db, *cache); };
    QHash<QString, QList<Json>> local = co_await m_database->run(std::move(job));

    SyncMatch result;
    for (const SyncEntityTable& k : kinds()) {
        // The entries move out of the answer (this function's own), so a large church's
        // manifest is held once; the key is found as in every answer, ignoring case.
        QList<Json> server;
        const Json* found = JsonRead(manifest).value(k.key.toStdString());
        if (found != nullptr && found->is_array()) {
            result.listed.insert(k.key);
            Json& list = const_cast<Json&>(*found);
            server.reserve(qsizetype(list.size()));
            for (Json& entry : list) {
                if (entry.is_object())
                    server.append(std::move(entry));
            }
        }
        const QList<Json> records = local.take(k.key);
        result.matches.insert(k.key, matchKind(k.key, records, server));
        result.local.insert(k.key, records);
        result.server.insert(k.key, std::move(server));
    }
    co_return result;
}

QCoro::Task<SyncMatch> SyncService::rematch(SyncMatch previous)
{
    SyncMatch result;
    result.listed = std::move(previous.listed);
    result.server = std::move(previous.server);
    // The old rows go before the new ones are read in, so a large church's rows are never
    // held twice.
    previous = SyncMatch{};
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    auto job = [cache](SQLite::Database& db) { return readComparedRecords(db, *cache); };
    QHash<QString, QList<Json>> local = co_await m_database->run(std::move(job));

    for (const SyncEntityTable& k : kinds()) {
        const QList<Json> records = local.take(k.key);
        result.matches.insert(k.key, matchKind(k.key, records, result.server.value(k.key)));
        result.local.insert(k.key, records);
    }
    co_return result;
}
