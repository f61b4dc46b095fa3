// Pairing the local rows of every kind with the server's manifest: by sync id, and for a
// row never synced by its natural key (or a contribution's payment method and reference).
#include "data/sync/sync_service.h"

#include "core/network/answer_texts.h"
#include "data/local/local_database.h"
#include "data/models/json.h"

#include <QSet>

#include <exception>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using FieldOf = std::function<Json(const char* key)>;

Json valueOf(const Json& object, const char* key) { return SyncService::valueOf(object, key); }

FieldOf fieldsOf(const Json& record)
{
    return [&record](const char* key) { return valueOf(record, key); };
}

// A key part as text; none when it is absent (null or missing).
std::optional<QString> part(const FieldOf& field, const char* key)
{
    const Json v = field(key);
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
std::optional<QString> paymentKey(const FieldOf& field)
{
    const Json reference = field("reference");
    if (!isNonBlankText(reference))
        return std::nullopt;
    return (orNullText(part(field, "paymentMethod")) + u'|' + text(reference)).toUpper();
}

QString lowerSyncId(const Json& id)
{
    return id.is_string() ? QString::fromStdString(id.get_ref<const std::string&>()).toLower() : QString();
}

// Deeper than any answer goes, as json::parse allows.
constexpr size_t kMaxDepth = 256;

// Reads an answer as json::parse does, except that each object directly in a list under the
// top object, or under an object in it, is kept as a SyncEntry, its place in the list holding
// its index (any other bare value there is left null): a large church's manifest is never
// held as a whole JSON document.
class ManifestReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;
    std::vector<SyncEntry> entries;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
    bool string(string_t& v) { return put(Json(std::move(v))); }
    bool binary(binary_t&) { return put(Json(nullptr)); }  // never in a JSON text
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(string_t& k)
    {
        m_key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    struct Level {
        Json* value;
        bool entries;  // a list whose objects are kept as entries
    };
    std::vector<Level> m_stack;
    std::string m_key;
    Json m_entry;
    size_t m_entryLevel = 0;  // the stack's size while an entry is open, else 0

    // Where a new value goes: a later value under a key an object already has replaces it
    // in its place, as the parser does.
    Json* slot()
    {
        if (m_stack.empty())
            return &root;
        Json& parent = *m_stack.back().value;
        if (parent.is_array()) {
            parent.push_back(nullptr);
            return &parent.back();
        }
        return &parent[m_key];
    }

    bool put(Json&& v)
    {
        if (!m_stack.empty() && m_stack.back().entries) {
            m_stack.back().value->push_back(nullptr);
            return true;
        }
        *slot() = std::move(v);
        return true;
    }

    bool open(Json&& container)
    {
        if (m_stack.size() >= kMaxDepth)
            return false;
        const bool object = container.is_object();
        if (object && !m_stack.empty() && m_stack.back().entries) {
            m_entry = std::move(container);
            m_stack.push_back(Level{&m_entry, false});
            m_entryLevel = m_stack.size();
            return true;
        }
        const bool entries = !object && m_entryLevel == 0 && (m_stack.size() == 1 || m_stack.size() == 2)
                          && m_stack.back().value->is_object();
        Json* at = slot();
        *at = std::move(container);
        m_stack.push_back(Level{at, entries});
        return true;
    }

    bool close()
    {
        const bool entry = m_entryLevel != 0 && m_stack.size() == m_entryLevel;
        m_stack.pop_back();
        if (entry) {
            m_entryLevel = 0;
            entries.push_back(SyncEntry::of(m_entry));
            m_entry = Json();
            m_stack.back().value->push_back(Json(number_unsigned_t(entries.size() - 1)));
        }
        return true;
    }
};

struct Manifest {
    Json answer;  // the envelope's "data" (or the body) when an object, else an empty object
    std::vector<SyncEntry> entries;
    // False when the answer is no JSON object: it then says nothing of any kind, and leaving
    // every kind out would read as a user who may read none.
    bool readable = false;
};

// The manifest from the answer's bytes, read as every answer is: JSON by its content type,
// and the envelope's "data" when the body holds both "success" and "data".
Manifest readManifest(const QByteArray& bytes, const QByteArray& contentType)
{
    Manifest out;
    out.answer = Json::object();
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    const bool isJson = type.isEmpty() || type == "application/json" || type == "text/json" || type.endsWith("+json");
    if (bytes.isEmpty() || !isJson)
        return out;
    ManifestReader reader;
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
        return out;
    Json& body = reader.root;
    Json data = body.is_object() && body.contains("success") && body.contains("data") ? std::move(body["data"]) : std::move(body);
    if (data.is_object()) {
        out.answer = std::move(data);
        out.readable = true;
    }
    out.entries = std::move(reader.entries);
    return out;
}

}  // namespace

SyncEntry SyncEntry::of(const Json& entry)
{
    SyncEntry out;
    out.syncId = valueOf(entry, "syncId");
    out.key = valueOf(entry, "key");
    out.updatedAt = valueOf(entry, "updatedAt");
    out.status = valueOf(entry, "status");
    out.total = valueOf(entry, "total");
    out.paymentMethod = valueOf(entry, "paymentMethod");
    out.reference = valueOf(entry, "reference");
    return out;
}

SyncRow SyncRow::of(const QString& kind, const Json& record) { return SyncService::rowFrom(kind, fieldsOf(record)); }

SyncRow SyncService::rowFrom(const QString& kind, const FieldOf& field)
{
    SyncRow row;
    const Json id = field("syncId");
    row.syncIdIsText = id.is_string();
    if (row.syncIdIsText)
        row.syncId = QString::fromStdString(id.get_ref<const std::string&>());
    row.synced = field("_synced") == Json(true);
    row.changed = field("changed") == Json(true);
    row.updatedAt = field("updatedAt");
    row.seen = instantMicros(field("_serverUpdatedAt"));
    const bool contributions = kind == QLatin1String("contributions");
    // Only a row never synced is paired by its natural key.
    if (!row.synced) {
        row.key = key(kind, field);
        if (contributions)
            row.paymentKey = paymentKey(field);
    }
    if (contributions) {
        row.status = field("status");
        row.amount = field("total");
    } else if (kind == QLatin1String("followUps")) {
        row.status = field("status");
    } else if (kind == QLatin1String("groupMembers")) {
        row.status = field("leftOn").is_null() ? Json("active") : Json("left");
    } else if (kind == QLatin1String("pledges")) {
        row.amount = field("amount");
    } else if (kind == QLatin1String("services")) {
        row.amount = people(field);
    }
    return row;
}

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

std::optional<QString> SyncService::key(const QString& kind, const Json& record) { return key(kind, fieldsOf(record)); }

std::optional<QString> SyncService::key(const QString& kind, const FieldOf& record)
{
    const auto number = [&](const char* k) -> std::optional<QString> {
        const Json v = record(k);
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

QHash<QString, qsizetype> SyncService::matchKind(const QString& kind, const QList<SyncRow>& local, const QList<SyncEntry>& server)
{
    // The three indexes: a later entry replaces an earlier one under the same index.
    QHash<QString, qsizetype> bySyncId;
    QHash<QString, qsizetype> byKey;
    QHash<QString, qsizetype> byPayment;
    const bool contributions = kind == QLatin1String("contributions");
    for (qsizetype i = 0; i < server.size(); ++i) {
        const SyncEntry& entry = server.at(i);
        if (entry.syncId.is_string())
            bySyncId.insert(QString::fromStdString(entry.syncId.get_ref<const std::string&>()).toLower(), i);
        if (isNonBlankText(entry.key))
            byKey.insert(serverKey(kind, text(entry.key)), i);
        if (contributions) {
            const auto field = [&entry](const char* key) -> Json {
                return std::string_view(key) == "reference" ? entry.reference : entry.paymentMethod;
            };
            if (const auto p = paymentKey(field))
                byPayment.insert(*p, i);
        }
    }

    QHash<QString, qsizetype> matches;
    matches.reserve(local.size());
    QSet<qsizetype> taken;
    QSet<QString> localIds;
    // First every row that the server knows by its sync id.
    for (const SyncRow& row : local) {
        const QString id = row.syncId.toLower();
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
    for (const SyncRow& row : local) {
        const QString id = row.syncId.toLower();
        if (matches.contains(id) || row.synced)
            continue;
        std::optional<qsizetype> candidate;
        if (row.key) {
            const auto it = byKey.constFind(*row.key);
            if (it != byKey.cend())
                candidate = *it;
        }
        if (!candidate && contributions && row.paymentKey) {
            const auto it = byPayment.constFind(*row.paymentKey);
            if (it != byPayment.cend())
                candidate = *it;
        }
        if (!candidate || taken.contains(*candidate))
            continue;
        const QString entryId = lowerSyncId(server.at(*candidate).syncId);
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
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    // The rows are read on the file's thread while the manifest comes and is read here. The
    // reading is always awaited, and a failure of the manifest goes first, as it would alone.
    auto job = [cache](SQLite::Database& db) { return readComparedRows(db, *cache); };
    QCoro::Task<QHash<QString, QList<SyncRow>>> reading = m_database->run(std::move(job));
    Manifest manifest;
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await getBytes(path);
        manifest = readManifest(response.bytes, response.header("Content-Type"));
    } catch (...) {
        failure = std::current_exception();
    }
    QHash<QString, QList<SyncRow>> local;
    try {
        local = co_await std::move(reading);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!manifest.readable)
        throw ApiException(AnswerText::unexpected);

    SyncMatch result;
    for (const SyncEntityTable& k : kinds()) {
        // The key is found as in every answer, ignoring case; each entry is moved out of the
        // reading, so it is held once.
        QList<SyncEntry> server;
        const Json* found = JsonRead(manifest.answer).value(k.key.toStdString());
        // A kind left out (or null) is one the user may not read; any other value than a list
        // is an answer that cannot be read, not a kind with no records.
        if (found != nullptr && !found->is_array() && !found->is_null())
            throw ApiException(AnswerText::unexpected);
        if (found != nullptr && found->is_array()) {
            result.listed.insert(k.key);
            server.reserve(qsizetype(found->size()));
            for (const Json& item : *found) {
                if (!item.is_number_unsigned())
                    continue;
                const auto at = item.get<Json::number_unsigned_t>();
                if (at < manifest.entries.size())
                    server.append(std::move(manifest.entries[at]));
            }
        }
        const QList<SyncRow> rows = local.take(k.key);
        result.matches.insert(k.key, matchKind(k.key, rows, server));
        result.local.insert(k.key, rows);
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
    auto job = [cache](SQLite::Database& db) { return readComparedRows(db, *cache); };
    QHash<QString, QList<SyncRow>> local = co_await m_database->run(std::move(job));

    for (const SyncEntityTable& k : kinds()) {
        const QList<SyncRow> rows = local.take(k.key);
        result.matches.insert(k.key, matchKind(k.key, rows, result.server.value(k.key)));
        result.local.insert(k.key, rows);
    }
    co_return result;
}
