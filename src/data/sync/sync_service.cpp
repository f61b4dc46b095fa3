/*
 * Carries the messages of the sync routes and the value types the rest of a run works with. A
 * request goes out under one root path, an HTTP failure is turned into an ApiException, and the
 * answer is stripped of its envelope before a caller sees it; the raw variant hands the response
 * back untouched. The body builders and result readers on either side of those calls are pure
 * functions of their arguments. Code lists are read in a database job into an immutable snapshot,
 * which the service keeps and shares until a reload replaces it. Report totals and pairings are
 * computed from the filled structures on demand.
 */
#include "data/sync/sync_service.h"

#include "core/network/answer_texts.h"
#include "data/local/local_database.h"
#include "data/models/json.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace {

const QString kSyncRoot = QStringLiteral("/api/v1/sync/");

// The manifest lists every record of the church in a couple of hundred bytes each and is read
// straight from its bytes: this takes a church of some 250,000 records.
constexpr qint64 kManifestAnswerLimit = 64LL * 1024 * 1024;
// A fetch of 20 sermons carries up to 20 covers of 3 MB, 4 MB each as base64, beside their
// texts; a batch of 500 other records is far smaller.
constexpr qint64 kBatchAnswerLimit = 96LL * 1024 * 1024;

// Gives a pointer rather than a copy, so a long list can be walked in place; use it only while the
// object lives. The guard makes a list, a text or null read as having no such key.
const Json* field(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    return JsonRead(object).value(key);
}

Json valueOf(const Json& object, const char* key) { return SyncService::valueOf(object, key); }

// data() of an answer no longer needed, moved rather than copied: a large church's
// manifest would otherwise be held twice. An answer that is no object (a page of HTML, a
// list, nothing) cannot be read at all: read as an empty one, its records would seem to
// have gone without a word, so the step fails instead.
Json takeData(Json& body)
{
    // Both keys must be there for the envelope to be opened: {"success":true,"data":{"a":1}} gives
    // {"a":1}, while {"data":{"a":1}} alone is kept whole. An envelope whose data is null or a
    // list fails the check below. The body is moved from either way, so the caller must not read
    // it again.
    Json out = body.is_object() && body.contains("success") && body.contains("data") ? std::move(body["data"]) : std::move(body);
    if (!out.is_object())
        throw ApiException(AnswerText::unexpected);
    return out;
}

// A number or boolean gives none, as does a text of blanks, so a caller that gets a value knows it
// holds at least one visible character.
std::optional<QString> trimmedText(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// ---- report values ------------------------------------------------------------------

bool SyncSection::atPar() const
{
    // The plain counts and `judged` play no part: a kind that was not compared has nothing in
    // these fields and so does not keep the report from being at par.
    return missingOnServer.isEmpty() && differences.isEmpty() && changedInApp.isEmpty() && deletedOnServer.isEmpty()
        && missingInApp == 0 && deletedInApp == 0;
}

namespace {
template <typename F>
int sumOf(const QList<SyncSection>& sections, F part)
{
    int total = 0;
    for (const SyncSection& s : sections)
        total += part(s);
    return total;
}
}  // namespace

// size() is a qsizetype, so the lambdas over lists narrow it to the int the total is summed in.
int SyncReport::missingOnServer() const { return sumOf(sections, [](const SyncSection& s) { return int(s.missingOnServer.size()); }); }
int SyncReport::changedInApp() const { return sumOf(sections, [](const SyncSection& s) { return int(s.changedInApp.size()); }); }
int SyncReport::deletedOnServer() const { return sumOf(sections, [](const SyncSection& s) { return int(s.deletedOnServer.size()); }); }
int SyncReport::differences() const { return sumOf(sections, [](const SyncSection& s) { return int(s.differences.size()); }); }
int SyncReport::missingInApp() const { return sumOf(sections, [](const SyncSection& s) { return s.missingInApp; }); }
int SyncReport::deletedInApp() const { return sumOf(sections, [](const SyncSection& s) { return s.deletedInApp; }); }

// A report without sections is at par, since all_of is true for an empty range.
bool SyncReport::atPar() const
{
    return std::all_of(sections.begin(), sections.end(), [](const SyncSection& s) { return s.atPar(); });
}

// ---- lookups ------------------------------------------------------------------------

SyncLookups::SyncLookups(QList<Entry> rows) : m_rows(std::move(rows))
{
    // The index holds positions in m_rows, which stay right because the rows are never changed
    // after this loop. For codes and names the first row wins: with "usd" on id 4 and "USD" on a
    // later id 9 of the same kind, "USD" stands for 4.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Entry& e = m_rows.at(i);
        m_byId.insert(e.id, i);
        if (e.code) {
            auto& codes = m_byCode[e.kind];
            const QString code = e.code->toUpper();
            if (!codes.contains(code))
                codes.insert(code, e.id);
        }
        auto& names = m_byName[e.kind];
        const QString name = e.name.toUpper();
        if (!names.contains(name))
            names.insert(name, e.id);
    }
}

std::optional<qint64> SyncLookups::lookupId(const QString& kind, const Json& value) const
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed().toUpper();
    if (text.isEmpty())
        return std::nullopt;
    // Codes are tried before names, so a text that is one row's code and another's name goes to
    // the row with the code. With code "GEN" on id 3 and the name "Gen" on id 8, " gen " gives 3.
    if (const auto codes = m_byCode.constFind(kind); codes != m_byCode.cend()) {
        if (const auto it = codes->constFind(text); it != codes->cend())
            return *it;
    }
    if (const auto names = m_byName.constFind(kind); names != m_byName.cend()) {
        if (const auto it = names->constFind(text); it != names->cend())
            return *it;
    }
    return std::nullopt;
}

Json SyncLookups::code(const Json& id) const
{
    // A text such as "3" or a real such as 3.0 is refused here, before get() could convert it.
    if (!id.is_number_integer())
        return nullptr;
    const auto it = m_byId.constFind(id.get<qint64>());
    if (it == m_byId.cend())
        return nullptr;
    const Entry& e = m_rows.at(*it);
    return (e.code ? *e.code : e.name).toStdString();
}

// ---- answers ------------------------------------------------------------------------

const SyncEntry* SyncMatch::matchOf(const QString& kind, const SyncRow& row) const
{
    // A row whose sync id is no text has an empty syncId, which must not be looked up as if it
    // were an id.
    const auto kindMatches = matches.constFind(kind);
    if (kindMatches == matches.cend() || kindMatches->isEmpty() || !row.syncIdIsText)
        return nullptr;
    const auto it = kindMatches->constFind(row.syncId.toLower());
    if (it == kindMatches->cend())
        return nullptr;
    // The position was worked out against the server list, so it is checked against that list's
    // size before use. The pointer goes into this SyncMatch and holds only while its lists are
    // left alone.
    const auto entries = server.constFind(kind);
    return entries != server.cend() && *it >= 0 && *it < entries->size() ? &entries->at(*it) : nullptr;
}

SyncPushResult SyncPushResult::fromJson(const Json& result)
{
    const JsonRead r(result);
    SyncPushResult out;
    out.syncId = r.str("syncId");
    out.status = r.str("status");
    // Blank texts become none here and for the two fields below, so has_value() alone tells
    // whether the server sent something usable. A number sent as a JSON number rather than a text
    // is none too.
    out.message = trimmedText(valueOf(result, "message"));
    out.id = r.intOrNull("id");
    out.serverSyncId = trimmedText(valueOf(result, "serverSyncId"));
    out.number = trimmedText(valueOf(result, "number"));
    return out;
}

SyncDeletionResult SyncDeletionResult::fromJson(const Json& result)
{
    const JsonRead r(result);
    SyncDeletionResult out;
    out.syncId = r.str("syncId");
    out.status = r.str("status");
    out.message = trimmedText(valueOf(result, "message"));
    return out;
}

// ---- the service --------------------------------------------------------------------

SyncService::SyncService(std::shared_ptr<LocalDatabase> database, std::shared_ptr<HttpClient> client,
                         std::shared_ptr<Clock> clock, std::chrono::milliseconds postReceiveTimeout)
    : m_database(std::move(database)), m_client(std::move(client)), m_clock(std::move(clock)),
      m_postReceiveTimeout(postReceiveTimeout)
{
}

const QList<SyncEntityTable>& SyncService::kinds() { return syncEntityTables; }

const SyncEntityTable& SyncService::kind(const QString& key)
{
    // Keys are compared exactly, letter case included. The reference returned is to the shared
    // table's own element, not a copy.
    for (const SyncEntityTable& k : syncEntityTables) {
        if (k.key == key)
            return k;
    }
    throw ApiException(QStringLiteral("unknown entity ") + key, 400);
}

// ---- messages -----------------------------------------------------------------------

QCoro::Task<Json> SyncService::get(QString path)
{
    // The path is taken by value because a coroutine may still need it after the caller's own
    // string is gone.
    const QString route = kSyncRoot + path;
    HttpResponse response;
    try {
        response = co_await m_client->get(route);
    } catch (const HttpFailure& failure) {
        throw ApiException::fromDio(failure);
    }
    co_return takeData(response.body);
}

QCoro::Task<HttpResponse> SyncService::getBytes(QString path)
{
    const QString route = kSyncRoot + path;
    HttpOptions options;
    options.rawBytes = true;
    options.answerLimit = kManifestAnswerLimit;
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> request = m_client->get(route, std::move(options));
        response = co_await std::move(request);
    } catch (const HttpFailure& failure) {
        throw ApiException::fromDio(failure);
    }
    // The body skips takeData(), so whoever parses these bytes has to open the envelope and check
    // its shape.
    co_return response;
}

QCoro::Task<Json> SyncService::post(QString path, Json body)
{
    HttpOptions options;
    // Set for each POST because the server works through a whole batch before it answers; the GETs
    // keep the client's own limit.
    options.receiveTimeout = m_postReceiveTimeout;
    options.answerLimit = kBatchAnswerLimit;
    HttpBody payload(std::move(body));
    const QString route = kSyncRoot + path;
    HttpResponse response;
    try {
        response = co_await m_client->post(route, std::move(payload), std::move(options));
    } catch (const HttpFailure& failure) {
        throw ApiException::fromDio(failure);
    }
    co_return takeData(response.body);
}

std::optional<QString> SyncService::s(const Json& value) { return trimmedText(value); }

// An absent key and a key holding null give the same null, so callers cannot tell the two apart.
Json SyncService::valueOf(const Json& object, const char* key)
{
    const Json* v = field(object, key);
    return v != nullptr ? *v : Json(nullptr);
}

Json SyncService::data(const Json& body) { return unwrapDataObject(body); }

QList<Json> SyncService::objectsIn(const Json& answer, const QString& key)
{
    QList<Json> out;
    // The temporary key text lives until the end of this statement, which is enough: the pointer
    // returned refers to the answer, not to the key.
    const Json* list = field(answer, key.toStdString().c_str());
    if (list == nullptr || !list->is_array())
        return out;
    for (const Json& item : *list) {
        // Items of another type are dropped silently: [{"id":1}, null, 5] gives one object.
        if (item.is_object())
            out.append(item);
    }
    return out;
}

Json SyncService::pushBody(const QString& kind, QList<Json> outgoing)
{
    Json list = Json::array();
    // The records are moved out of this function's own list. If the caller still shares that list,
    // QList detaches first, so the caller's records stay intact.
    for (Json& record : outgoing)
        list.push_back(std::move(record));
    Json body = Json::object();
    body[kind.toStdString()] = std::move(list);
    return body;
}

Json SyncService::deletionItem(const QString& entity, const QString& syncId, const QString& deletedAt)
{
    // A braced list of pairs that each begin with a text becomes a JSON object, not an array of
    // arrays.
    return Json{{"entity", entity.toStdString()}, {"syncId", syncId.toStdString()}, {"deletedAt", deletedAt.toStdString()}};
}

Json SyncService::deletionsBody(QList<Json> items)
{
    // Deletions travel in the same shape as records, {"deletions":[...]}, with the entity named in
    // each item instead of by the outer key.
    return pushBody(QStringLiteral("deletions"), std::move(items));
}

Json SyncService::fetchBody(const QString& kind, const QStringList& syncIds)
{
    Json list = Json::array();
    for (const QString& id : syncIds)
        list.push_back(id.toStdString());
    Json body = Json::object();
    body[kind.toStdString()] = std::move(list);
    return body;
}

// ---- lookup cache -------------------------------------------------------------------

std::shared_ptr<const SyncLookups> SyncService::readLookups(SQLite::Database& db)
{
    QList<SyncLookups::Entry> rows;
    SQLite::Statement q(db, "SELECT id, kind, code, name FROM lookups");
    while (q.executeStep()) {
        SyncLookups::Entry e;
        e.id = q.getColumn(0).getInt64();
        e.kind = QString::fromStdString(q.getColumn(1).getString());
        // NULL has to stay apart from an empty text: code() falls back to the name only when there
        // is no code at all, and getString() would turn NULL into "".
        if (!q.getColumn(2).isNull())
            e.code = QString::fromStdString(q.getColumn(2).getString());
        e.name = QString::fromStdString(q.getColumn(3).getString());
        rows.append(std::move(e));
    }
    return std::make_shared<const SyncLookups>(std::move(rows));
}

QCoro::Task<std::shared_ptr<const SyncLookups>> SyncService::lookups(bool reload)
{
    if (!m_lookupCache || reload) {
        // A named job: GCC 12 may destroy a temporary inside a co_await expression twice.
        auto job = [](SQLite::Database& db) { return readLookups(db); };
        // The cache is assigned only once the job has succeeded, so a failed reload leaves the
        // previous lists in place. Holders of the older snapshot keep it alive and unchanged
        // through their own shared pointer.
        m_lookupCache = co_await m_database->run(std::move(job));
    }
    std::shared_ptr<const SyncLookups> cache = m_lookupCache;
    co_return cache;
}
