// Each kind's record both ways: the local rows as the phone sends them, and the column
// values of a record that comes from the server.
#include "data/sync/sync_service.h"

#include "data/local/local_database.h"
#include "data/models/community.h"
#include "data/models/json.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <QtNumeric>

#include <functional>
#include <string_view>
#include <vector>

namespace {

// How a column goes out.
enum class Out {
    // Numbers, texts and null go out as stored; a column of bytes comes out as null, because
    // columnJson has no form for bytes.
    AsIs,
    Date,      // the first ten characters of a text of at least ten, else null
    Code,      // the lookup's code (its name when it has none)
    Flag,      // true when the column holds 1
    SyncIdOf,  // the sync id of the referenced row of `ref`
    LabelOf,   // for information: the referenced row's number, code or name
};

// How a server value comes in.
enum class In {
    AsIs,            // `fallback` when absent (missing or null)
    Date,            // day()
    DateOrToday,     // day(), else today
    Code,            // lookupId(ref, value)
    TrueFlag,        // 1 only when the value is true
    FalseFlag,       // 0 only when the value is false
    SyncIdOf,        // localId(ref, value), null when unknown
    SyncIdRequired,  // localId(ref, value), refused when unknown
    MemberIfGiven,   // null unless a non-blank text; then required
    FileName,        // as AsIs, a text cut at its first NUL (fileNameBeforeNul)
    Skip,            // sent for information only
};

// One record key and the column behind it, in both directions. Two fields may name the same
// column, as memberSyncId and memberNumber both do with member_id; then one of them must be
// In::Skip, or valuesOf would list the column twice.
struct Field {
    const char* key;
    const char* column;
    Out out;
    In in;
    const char* ref = nullptr;  // lookup kind of a code; table of a sync id or label
    // Read only by In::AsIs. Left at null, an absent value is written as NULL; a column that needs
    // a value gets its own, such as 0 for an amount or "draft" for a contribution's status.
    Json fallback = nullptr;
};

// A kind's fields with what is derived from them once, in kindOf. `compared` runs parallel to
// `fields` by index, and `select` has to return id, sync_id, the three time columns of the
// tracking and the column of each field, since the readers look them all up by name.
struct KindFields {
    QString key;
    QString table;
    QList<Field> fields;
    QString refusal;      // why a record that needs a row missing here is refused
    std::string select;   // the query of the local records
    // Per field: whether the record the run compares keeps it (the keys matching, the
    // decisions and the descriptions read); the rest is read only for what is sent.
    std::vector<bool> compared;
};

// The fields of each kind that matching, the push and fetch decisions, the report and the
// descriptions read.
const QHash<QString, QStringList>& comparedKeys()
{
    // The names must be those of the kind's fields in allKinds. A field missing here is left out
    // of the compared records and reads as null through the callback of rowsOf, so code that
    // starts to compare by another field needs it added here first.
    static const QHash<QString, QStringList> keys = {
        {QStringLiteral("members"), {"memberNumber", "firstName", "middleName", "lastName", "phone"}},
        {QStringLiteral("campaigns"), {"name", "fund"}},
        {QStringLiteral("groups"), {"code", "name", "type"}},
        {QStringLiteral("groupMembers"), {"groupSyncId", "groupCode", "memberSyncId", "memberNumber", "leftOn"}},
        {QStringLiteral("pledges"), {"number", "campaign", "memberNumber", "amount"}},
        {QStringLiteral("contributions"),
         {"number", "date", "memberNumber", "contributorName", "isAnonymous", "paymentMethod", "reference", "status", "total"}},
        {QStringLiteral("services"), {"date", "serviceType", "campus", "men", "women", "youth", "children"}},
        {QStringLiteral("followUps"), {"memberSyncId", "memberNumber", "type", "status", "dueDate"}},
        {QStringLiteral("documents"), {"title", "category", "memberSyncId", "memberNumber"}},
        {QStringLiteral("sermons"), {"title", "type", "date"}},
    };
    return keys;
}

// Builds the query of a kind from its fields, naming each column once. A label adds no column of
// its own: it reads the one its sync id field has already asked for. For groups, leader_id comes
// in through leaderSyncId, and leaderNumber shares it. A label without such a partner would leave
// its column out of the query.
std::string selectOf(const QString& table, const QList<Field>& fields)
{
    std::string sql = "SELECT id, sync_id";
    QStringList seen;
    for (const Field& f : fields) {
        if (f.out == Out::LabelOf || seen.contains(QLatin1String(f.column)))
            continue;
        seen << QLatin1String(f.column);
        sql += std::string(", ") + f.column;
    }
    return sql + ", created_at, updated_at, synced_at, server_updated_at FROM " + table.toStdString();
}

KindFields kindOf(const char* key, const char* table, QList<Field> fields, const char* refusal = "", const char* select = nullptr)
{
    KindFields s{QString::fromLatin1(key), QString::fromLatin1(table), std::move(fields), QString::fromLatin1(refusal), {}, {}};
    // A query given by hand replaces the built one completely, so a field added to such a kind has
    // to be added to its query too.
    s.select = select != nullptr ? std::string(select) : selectOf(s.table, s.fields);
    const QStringList compared = comparedKeys().value(s.key);
    // Filled in field order, because the readers use one index for both lists. A kind without an
    // entry in comparedKeys gets false throughout.
    for (const Field& f : s.fields)
        s.compared.push_back(compared.contains(QLatin1String(f.key)));
    return s;
}

Field asIs(const char* key, const char* column, Json fallback = nullptr)
{
    return Field{key, column, Out::AsIs, In::AsIs, nullptr, std::move(fallback)};
}
Field dateField(const char* key, const char* column) { return Field{key, column, Out::Date, In::Date}; }
// The lookup kind serves both ways: going out the row id becomes a code, coming in the code is
// looked up among the entries of that kind.
Field code(const char* key, const char* column, const char* kind) { return Field{key, column, Out::Code, In::Code, kind}; }
Field flag(const char* key, const char* column, In in) { return Field{key, column, Out::Flag, in}; }
Field syncId(const char* key, const char* column, const char* table, In in = In::SyncIdOf)
{
    return Field{key, column, Out::SyncIdOf, in, table};
}
// Goes out only. The row it describes is set by the sync id field on the same column, so a label
// coming from the server changes nothing.
Field label(const char* key, const char* column, const char* table) { return Field{key, column, Out::LabelOf, In::Skip, table}; }

// The table that drives this code: reading, comparing and writing a kind all follow its fields
// here. It is built on the first call and not changed afterwards, so references into it stay
// valid, and the language lets only one thread build it. A kind stands after the kinds it refers
// to: pledges after campaigns and members, contributions after pledges.
const QList<KindFields>& allKinds()
{
    // Kinds with a SyncIdRequired or MemberIfGiven field carry a refusal text, which valuesOf
    // throws when the row is missing. Sermons have their own query because has_cover is not a
    // stored column: it is worked out as 1 or 0 from whether cover_image is NULL, so listing
    // sermons does not load their images.
    static const QList<KindFields> all = {
        kindOf("members", "members",
             {asIs("memberNumber", "member_number"), asIs("firstName", "first_name", ""), asIs("middleName", "middle_name"),
              asIs("lastName", "last_name", ""), code("gender", "gender_id", "gender"), dateField("dateOfBirth", "date_of_birth"),
              code("maritalStatus", "marital_status_id", "marital_status"), code("memberStatus", "member_status_id", "member_status"),
              code("membershipType", "membership_type_id", "membership_type"), code("campus", "campus_id", "campus"),
              asIs("phone", "phone"), asIs("alternatePhone", "alternate_phone"), asIs("email", "email"),
              asIs("idNumber", "id_number"), asIs("address", "address"), asIs("residence", "residence"),
              asIs("occupation", "occupation"), dateField("joinDate", "join_date"), flag("isBaptized", "is_baptized", In::TrueFlag),
              dateField("baptismDate", "baptism_date")}),
        kindOf("campaigns", "campaigns",
             {asIs("name", "name", ""), asIs("description", "description"), code("fund", "fund_id", "fund"), asIs("goal", "goal", 0),
              dateField("startDate", "start_date"), dateField("endDate", "end_date"), flag("isActive", "is_active", In::FalseFlag)}),
        kindOf("groups", "groups",
             {asIs("code", "code"), asIs("name", "name", ""), code("type", "type_id", "group_type"), asIs("description", "description"),
              code("campus", "campus_id", "campus"), syncId("leaderSyncId", "leader_id", "members"),
              label("leaderNumber", "leader_id", "members"), asIs("meetingDay", "meeting_day"), asIs("meetingTime", "meeting_time"),
              asIs("meetingLocation", "meeting_location"), flag("isActive", "is_active", In::FalseFlag)}),
        kindOf("groupMembers", "group_members",
             {syncId("groupSyncId", "group_id", "groups", In::SyncIdRequired), label("groupCode", "group_id", "groups"),
              syncId("memberSyncId", "member_id", "members", In::SyncIdRequired), label("memberNumber", "member_id", "members"),
              code("role", "role_id", "group_role"), dateField("joinedOn", "joined_on"), dateField("leftOn", "left_on")},
             "its group or member is not on this phone"),
        kindOf("pledges", "pledges",
             {asIs("number", "number"), syncId("campaignSyncId", "campaign_id", "campaigns", In::SyncIdRequired),
              label("campaign", "campaign_id", "campaigns"), syncId("memberSyncId", "member_id", "members", In::SyncIdRequired),
              label("memberNumber", "member_id", "members"), asIs("amount", "amount", 0), dateField("pledgeDate", "pledge_date"),
              code("frequency", "frequency_id", "frequency"), dateField("startDate", "start_date"), dateField("endDate", "end_date"),
              code("status", "status_id", "pledge_status"), asIs("notes", "notes")},
             "its campaign or member is not on this phone"),
        kindOf("contributions", "contributions",
             {asIs("number", "number"), Field{"date", "date", Out::Date, In::DateOrToday},
              syncId("memberSyncId", "member_id", "members"), label("memberNumber", "member_id", "members"),
              asIs("contributorName", "contributor_name"), asIs("contributorPhone", "contributor_phone"),
              flag("isAnonymous", "is_anonymous", In::TrueFlag), code("paymentMethod", "payment_method_id", "payment_method"),
              code("currency", "currency_id", "currency"), asIs("exchangeRate", "exchange_rate", 1), asIs("reference", "reference"),
              asIs("status", "status", "draft"), asIs("total", "total", 0)}),
        kindOf("services", "services",
             {Field{"date", "date", Out::Date, In::DateOrToday}, code("serviceType", "service_type_id", "service_type"),
              code("campus", "campus_id", "campus"), asIs("theme", "theme"), asIs("preacher", "preacher"), asIs("men", "men", 0),
              asIs("women", "women", 0), asIs("youth", "youth", 0), asIs("children", "children", 0), asIs("visitors", "visitors", 0),
              asIs("newConverts", "new_converts", 0)}),
        kindOf("followUps", "follow_ups",
             {syncId("memberSyncId", "member_id", "members", In::SyncIdRequired), label("memberNumber", "member_id", "members"),
              code("type", "type_id", "follow_up_type"), asIs("status", "status", "open"), dateField("dueDate", "due_date"),
              asIs("assignedTo", "assigned_to"), asIs("outcome", "outcome"), dateField("completedOn", "completed_on")},
             "its member is not on this phone"),
        kindOf("documents", "documents",
             {asIs("title", "title", ""), code("category", "category_id", "document_category"),
              syncId("memberSyncId", "member_id", "members", In::MemberIfGiven), label("memberNumber", "member_id", "members"),
              dateField("documentDate", "document_date"), asIs("referenceNumber", "reference_number"), asIs("description", "description"),
              Field{"fileName", "file_name", Out::AsIs, In::FileName}, asIs("contentType", "content_type"), asIs("size", "size", 0)},
             "its member is not on this phone"),
        kindOf("sermons", "sermons",
             {asIs("title", "title", ""), code("type", "type_id", "sermon_type"), code("topic", "topic_id", "sermon_topic"),
              asIs("speaker", "speaker"), dateField("date", "date"), asIs("scripture", "scripture"), asIs("series", "series"),
              asIs("summary", "summary"), asIs("notes", "notes"), asIs("youTubeUrl", "youtube_url"),
              flag("isPublished", "is_published", In::FalseFlag), Field{"hasCover", "has_cover", Out::Flag, In::Skip}},
             "",
             "SELECT id, sync_id, title, type_id, topic_id, speaker, date, scripture, series, summary, notes, youtube_url, "
             "is_published, cover_image IS NOT NULL AS has_cover, created_at, updated_at, synced_at, server_updated_at FROM sermons"),
    };
    return all;
}

// Finds a kind by its key and throws for an unknown one. Some callers ignore the result and call
// it just for that check, before they wait for the lookups. The reference points into the static
// list and stays valid.
const KindFields& fieldsOf(const QString& kind)
{
    for (const KindFields& s : allKinds()) {
        if (s.key == kind)
            return s;
    }
    throw ApiException(QStringLiteral("unknown entity ") + kind, 400);
}

// Takes the day by length alone: "2026-03-01T07:15:30Z" gives "2026-03-01", while "2026-3-1" has
// eight characters and gives none. Whether the ten characters form a real date is not checked
// here.
std::optional<QString> dayOf(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get_ref<const std::string&>());
    if (text.size() < 10)
        return std::nullopt;
    return text.left(10);
}

// The instant of a time stamp in the stored form (2026-03-01T07:15:30.123Z), read by
// position, in microseconds; none for any other text. Nearly every stamp the run meets is
// in this form, and the general reader is slow for tens of thousands of rows.
std::optional<qint64> storedMicros(std::string_view text)
{
    // A 0 stands for any digit; every other character has to be there exactly. A space instead of
    // the T, a zone offset instead of the Z or more than three decimals makes the text fall to the
    // general reader.
    static constexpr char form[] = "0000-00-00T00:00:00.000Z";
    if (text.size() != 24)
        return std::nullopt;
    for (size_t i = 0; i < 24; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (form[i] == '0' ? !digit : text[i] != form[i])
            return std::nullopt;
    }
    const auto at = [text](size_t from, size_t count) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    // The form check lets any digits through, so month 13 or hour 24 gets this far; the validity
    // test of the date and time turns such texts away.
    const QDate d(at(0, 4), at(5, 2), at(8, 2));
    const QTime t(at(11, 2), at(14, 2), at(17, 2), at(20, 3));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    // Whole days since 1970 in milliseconds, plus the time of day, then times 1000. For
    // 1970-01-02T00:00:01.500Z that is 1 x 86,400,000 + 1,500 = 86,401,500 ms, or 86,401,500,000
    // microseconds. Years of four digits stay far below the 64-bit limit, so no overflow test is
    // needed.
    return ((d.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86'400'000 + t.msecsSinceStartOfDay()) * 1000;
}

std::optional<qint64> storedMicros(const Json& value)
{
    return value.is_string() ? storedMicros(std::string_view(value.get_ref<const std::string&>())) : std::nullopt;
}

// The tracking keys of a row's three time columns.
struct Tracking {
    Json updatedAt;
    // True when the row was updated after its last sync. It is also false for a row that has never
    // been synced, so read it together with `synced`.
    bool changed = false;
    bool synced = false;
    Json serverUpdatedAt;
};

// Works out the tracking state in one of two ways. If each stamp is NULL or in the stored form,
// the texts are passed on untouched and compared as numbers. One stamp in another form sends all
// three through the general reader, which prints updatedAt anew and turns unreadable stamps into
// null. Both ways keep the same rule for `changed`.
Tracking trackingValues(const Json& updatedAt, const Json& syncedAt, const Json& serverUpdatedAt)
{
    // Stamps in the stored form are their own normal form: no need to parse and print them.
    const auto updatedMicros = storedMicros(updatedAt);
    const auto syncedMicros = storedMicros(syncedAt);
    if ((updatedMicros || updatedAt.is_null()) && (syncedMicros || syncedAt.is_null())
        && (serverUpdatedAt.is_null() || storedMicros(serverUpdatedAt))) {
        // Strictly later: a row whose two stamps are equal, as when a sync writes the same instant
        // into both, counts as unchanged.
        return Tracking{updatedAt, updatedMicros && syncedMicros && *updatedMicros > *syncedMicros, syncedMicros.has_value(),
                        serverUpdatedAt};
    }
    const auto updated = parseTimestamp(updatedAt);
    const auto synced = parseTimestamp(syncedAt);
    bool changed = false;
    if (updated && synced) {
        // The parsed values hold only milliseconds, so the comparison goes back to the texts. An
        // update at 07:15:30.123456 after a sync at 07:15:30.123 differs by 456 microseconds and
        // counts as changed; the parsed values would be equal.
        const auto u = SyncService::instantMicros(updatedAt);
        const auto s = SyncService::instantMicros(syncedAt);
        changed = u && s && *u > *s;
    }
    // updatedAt is printed in normal form, whereas the server's stamp is only tested for being
    // readable and then kept in its own wording.
    return Tracking{updated ? Json(isoTimestamp(*updated).toStdString()) : Json(nullptr), changed, synced.has_value(),
                    parseTimestamp(serverUpdatedAt) ? serverUpdatedAt : Json(nullptr)};
}

Json trackingOf(const Json& updatedAt, const Json& syncedAt, const Json& serverUpdatedAt)
{
    Tracking t = trackingValues(updatedAt, syncedAt, serverUpdatedAt);
    Json out = Json::object();
    out["updatedAt"] = std::move(t.updatedAt);
    out["changed"] = t.changed;
    // The leading underscore marks a key for local use: outgoingOf leaves such keys out, so this
    // one and _serverUpdatedAt do not reach the server, while updatedAt and changed do.
    out["_synced"] = t.synced;
    out["_serverUpdatedAt"] = std::move(t.serverUpdatedAt);
    return out;
}

// A stored value as JSON: numbers as stored, texts, and null for NULL (and bytes).
Json columnJson(const SQLite::Column& c)
{
    switch (c.getType()) {
    case SQLITE_INTEGER: return Json(qint64(c.getInt64()));
    case SQLITE_FLOAT: return Json(c.getDouble());
    case SQLITE_TEXT: return Json(c.getString());
    default: return Json(nullptr);
    }
}

Json dateText(const Json& stored)
{
    const auto d = dayOf(stored);
    return d ? Json(d->toStdString()) : Json(nullptr);
}

// The referenced rows' sync ids and labels (member number, group code, campaign name).
struct RefRows {
    struct Row {
        Json syncId;
        Json label;
    };
    // Filled table by table on first use and not refreshed afterwards. An instance therefore
    // belongs to a single read; kept longer, it would miss rows added or changed since.
    QHash<QString, QHash<qint64, Row>> byTable;

    const QHash<qint64, Row>& of(SQLite::Database& db, const QString& table)
    {
        auto it = byTable.find(table);
        if (it != byTable.end())
            return *it;
        // Any other table, such as pledges for the fund lines, has no label: the query then
        // selects NULL in that place, so the columns keep their positions and the label reads as
        // null.
        const char* labelColumn = table == QLatin1String("members") ? "member_number"
                                : table == QLatin1String("groups")  ? "code"
                                : table == QLatin1String("campaigns") ? "name"
                                                                      : "NULL";
        QHash<qint64, Row> rows;
        // Reads the whole table at once, so that thousands of records with a reference cost one
        // query for each table instead of one for each row.
        SQLite::Statement q(db, std::string("SELECT id, sync_id, ") + labelColumn + " FROM " + table.toStdString());
        while (q.executeStep())
            rows.insert(q.getColumn(0).getInt64(), Row{columnJson(q.getColumn(1)), columnJson(q.getColumn(2))});
        return *byTable.insert(table, std::move(rows));
    }

    // Gives null for a NULL reference and for an id without a row, and the callers turn both into
    // a null value. Use the pointer before the next find: loading another table changes the hash
    // that holds it.
    const Row* find(SQLite::Database& db, const QString& table, const Json& id)
    {
        if (!id.is_number_integer())
            return nullptr;
        const auto& rows = of(db, table);
        const auto it = rows.constFind(id.get<qint64>());
        return it != rows.cend() ? &*it : nullptr;
    }
};

// " WHERE <column> IN (?, ...)" for that many values; empty for none.
std::string inList(const char* column, qsizetype count)
{
    // For three values the text is " WHERE sync_id IN (?, ?, ?)". With none there is no condition
    // at all and the query returns every row, so a caller to whom an empty list means no records
    // has to return before it gets here, as comparedById and readRecordsById do.
    if (count <= 0)
        return std::string();
    std::string sql = std::string(" WHERE ") + column + " IN (?";
    for (qsizetype i = 1; i < count; ++i)
        sql += ", ?";
    return sql + ")";
}

// A contribution's fund lines as sent, by contribution id, in row order; only those of the
// contributions with the given sync ids when there are any.
QHash<qint64, Json> linesByContribution(SQLite::Database& db, const SyncLookups& lookups, RefRows& refs, const QStringList& syncIds)
{
    QHash<qint64, Json> out;
    std::string sql = "SELECT contribution_id, fund_id, amount, pledge_id FROM contribution_lines";
    if (!syncIds.isEmpty())
        sql += " WHERE contribution_id IN (SELECT id FROM contributions" + inList("sync_id", syncIds.size()) + ")";
    SQLite::Statement q(db, sql + " ORDER BY id");
    for (qsizetype i = 0; i < syncIds.size(); ++i)
        q.bind(int(i + 1), syncIds.at(i).toStdString());
    while (q.executeStep()) {
        // A line without a pledge, or whose pledge row is gone, keeps its fund and amount and
        // sends a null pledgeSyncId.
        const RefRows::Row* pledge = refs.find(db, QStringLiteral("pledges"), columnJson(q.getColumn(3)));
        Json line = Json::object();
        line["fund"] = lookups.code(columnJson(q.getColumn(1)));
        line["amount"] = columnJson(q.getColumn(2));
        line["pledgeSyncId"] = pledge ? pledge->syncId : Json(nullptr);
        // The hash creates a null entry the first time it sees a contribution; that entry is made
        // an array before the line is added. Contributions without lines get no entry, which
        // recordsOf makes up for.
        Json& lines = out[q.getColumn(0).getInt64()];
        if (lines.is_null())
            lines = Json::array();
        lines.push_back(std::move(line));
    }
    return out;
}

// Which records to read and in what form.
struct Reading {
    // Only the compared fields and the tracking keys, no fund lines: the form the run keeps
    // of every row while it compares, a fraction of the whole record.
    bool compared = false;
    // Only the rows with these sync ids (as stored), or else with these row ids; every row
    // when both are empty.
    QStringList syncIds;
    QList<qint64> rowIds;
};

// A field's value as the record gives it, from its stored value.
Json fieldValue(SQLite::Database& db, const SyncLookups& lookups, RefRows& refs, const Field& f, const Json& stored)
{
    // Turns one stored value into what the record shows, as the field's `out` says. Both readers,
    // recordsOf and rowsOf, come through here, so a whole record, a compared record and a compared
    // row cannot disagree about a field.
    switch (f.out) {
    case Out::AsIs: return stored;
    case Out::Date: return dateText(stored);
    case Out::Code: return lookups.code(stored);
    // Only the integer 1 is true. NULL, 0, any other number and a text all go out as false, so the
    // server receives a boolean in every case.
    case Out::Flag: return stored.is_number_integer() && stored.get<qint64>() == 1;
    case Out::SyncIdOf: {
        const RefRows::Row* row = refs.find(db, QString::fromLatin1(f.ref), stored);
        return row ? row->syncId : Json(nullptr);
    }
    case Out::LabelOf: {
        const RefRows::Row* row = refs.find(db, QString::fromLatin1(f.ref), stored);
        return row ? row->label : Json(nullptr);
    }
    }
    return nullptr;
}

// Sync ids win: when both lists are filled, the row ids are left out of the query.
std::string whereOf(const Reading& reading)
{
    return !reading.syncIds.isEmpty() ? inList("sync_id", reading.syncIds.size()) : inList("id", reading.rowIds.size());
}

// Makes the same choice as whereOf, because the number of values bound has to match the question
// marks in the query. SQLite counts its parameters from 1, hence i + 1.
void bindReading(SQLite::Statement& q, const Reading& reading)
{
    for (qsizetype i = 0; i < reading.syncIds.size(); ++i)
        q.bind(int(i + 1), reading.syncIds.at(i).toStdString());
    if (reading.syncIds.isEmpty()) {
        for (qsizetype i = 0; i < reading.rowIds.size(); ++i)
            q.bind(int(i + 1), static_cast<int64_t>(reading.rowIds.at(i)));
    }
}

// The records of a kind; with `ids`, each record's row id at its place.
QList<Json> recordsOf(SQLite::Database& db, const SyncLookups& lookups, const KindFields& kind, RefRows& refs, const Reading& reading = {},
                      QList<qint64>* ids = nullptr)
{
    // Fund lines belong to the whole form of a contribution only; the compared form goes without
    // them and is spared their query.
    const bool lines = kind.key == QLatin1String("contributions") && !reading.compared;
    QHash<qint64, Json> linesOf;
    // Read before the records in one query, then picked by contribution id below. Only the sync
    // ids narrow it; a read by row ids would fetch the lines of all contributions and still pick
    // the right ones.
    if (lines)
        linesOf = linesByContribution(db, lookups, refs, reading.syncIds);

    QList<Json> out;
    SQLite::Statement q(db, kind.select + whereOf(reading));
    bindReading(q, reading);
    std::vector<int> columns;
    // Positions are looked up by name once for the query, not again for each row. The index runs
    // with kind.fields, and a label finds the column of its sync id. SQLiteCpp throws for a name
    // the query does not return, so a forgotten column shows on the first read.
    for (const Field& f : kind.fields)
        columns.push_back(q.getColumnIndex(f.column));
    const int idColumn = q.getColumnIndex("id"), syncIdColumn = q.getColumnIndex("sync_id"), updatedColumn = q.getColumnIndex("updated_at"),
              syncedColumn = q.getColumnIndex("synced_at"), serverColumn = q.getColumnIndex("server_updated_at");
    // The keys each record gets: syncId, the fields read, the lines and the four tracking keys.
    size_t keys = 5 + (lines ? 1 : 0);
    // A whole contribution has 13 fields, so it gets 5 + 1 + 13 = 19 keys; in the compared form 9
    // fields remain and no lines, which makes 5 + 0 + 9 = 14.
    for (qsizetype i = 0; i < kind.fields.size(); ++i)
        keys += reading.compared && !kind.compared[size_t(i)] ? 0 : 1;
    while (q.executeStep()) {
        Json record = Json::object();
        // Made to size: tens of thousands of records are held while the run compares.
        record.get_ref<Json::object_t&>().reserve(keys);
        record["syncId"] = columnJson(q.getColumn(syncIdColumn));
        for (qsizetype i = 0; i < kind.fields.size(); ++i) {
            if (reading.compared && !kind.compared[size_t(i)])
                continue;
            const Field& f = kind.fields.at(i);
            record[f.key] = fieldValue(db, lookups, refs, f, columnJson(q.getColumn(columns[size_t(i)])));
        }
        if (lines) {
            // A contribution without an entry comes back as null here and gets an empty array, so
            // "lines" is an array in every whole contribution.
            const Json found = linesOf.value(q.getColumn(idColumn).getInt64());
            record["lines"] = found.is_array() ? found : Json::array();
        }
        Json tracked = trackingOf(columnJson(q.getColumn(updatedColumn)), columnJson(q.getColumn(syncedColumn)),
                                  columnJson(q.getColumn(serverColumn)));
        for (auto& item : tracked.items())
            record[item.key()] = std::move(item.value());
        // Appended once for each record, in the same step, so position i in both lists means the
        // same row; readComparedById pairs them that way.
        if (ids != nullptr)
            ids->append(q.getColumn(idColumn).getInt64());
        out.append(std::move(record));
    }
    return out;
}

// Every row of a kind in the compared form, each value worked out from its column only when
// the row's form asks for it.
using FieldOf = std::function<Json(const char* key)>;
using RowFrom = SyncRow (*)(const QString& kind, const FieldOf& field);

// Does the work of the compared form of recordsOf without building a JSON object for each row. It
// steps through the query and lets rowFrom ask for the values it needs by key, through `field`.
QList<SyncRow> rowsOf(SQLite::Database& db, const SyncLookups& lookups, const KindFields& kind, RefRows& refs, RowFrom rowFrom)
{
    QList<SyncRow> out;
    SQLite::Statement q(db, kind.select);
    std::vector<int> columns;
    for (const Field& f : kind.fields)
        columns.push_back(q.getColumnIndex(f.column));
    const int idColumn = q.getColumnIndex("id"), syncIdColumn = q.getColumnIndex("sync_id"), updatedColumn = q.getColumnIndex("updated_at"),
              syncedColumn = q.getColumnIndex("synced_at"), serverColumn = q.getColumnIndex("server_updated_at");
    Tracking tracked;
    // Reads from whatever row the statement stands on and from `tracked`, both held by reference.
    // It is therefore valid only during the rowFrom call for that row and must not be kept.
    const FieldOf field = [&](const char* key) -> Json {
        // Compared by characters, not by address: two equal literals need not share one address.
        const std::string_view name(key);
        if (name == "syncId")
            return columnJson(q.getColumn(syncIdColumn));
        if (name == "updatedAt")
            return tracked.updatedAt;
        if (name == "changed")
            return tracked.changed;
        if (name == "_synced")
            return tracked.synced;
        if (name == "_serverUpdatedAt")
            return tracked.serverUpdatedAt;
        // As in the compared record: a field it leaves out is absent.
        for (qsizetype i = 0; i < kind.fields.size(); ++i) {
            const Field& f = kind.fields.at(i);
            if (kind.compared[size_t(i)] && name == f.key)
                return fieldValue(db, lookups, refs, f, columnJson(q.getColumn(columns[size_t(i)])));
        }
        return nullptr;
    };
    while (q.executeStep()) {
        // Has to come before rowFrom, or the callback would answer with the tracking state of the
        // row before.
        tracked = trackingValues(columnJson(q.getColumn(updatedColumn)), columnJson(q.getColumn(syncedColumn)),
                                 columnJson(q.getColumn(serverColumn)));
        SyncRow row = rowFrom(kind.key, field);
        // The callback has no key for the row id, so the id is set here once the row has been
        // built.
        row.id = q.getColumn(idColumn).getInt64();
        out.append(std::move(row));
    }
    return out;
}

// A value as it is written into a column: NULL, an integer, a real or a text; a boolean
// as 1 or 0 and a list or object as its JSON text.
QVariant columnValue(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::string: return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::number_integer: return QVariant::fromValue(v.get<qint64>());
    // The JSON parser gives whole numbers without a minus sign this type: a 12 from the server
    // arrives here, a -3 in the case above.
    case Json::value_t::number_unsigned: return QVariant::fromValue(v.get<quint64>());
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::boolean: return QVariant::fromValue(qint64(v.get<bool>() ? 1 : 0));
    case Json::value_t::array:
    case Json::value_t::object: return QString::fromUtf8(json::dump(v));
    default: return QVariant();
    }
}

// An invalid QVariant is written as NULL, so an unknown optional reference costs the record only
// that one value.
QVariant idOrNull(const std::optional<qint64>& id) { return id ? QVariant::fromValue(*id) : QVariant(); }


}  // namespace

// ---- local records --------------------------------------------------------------------

Json SyncService::tracking(const Json& updatedAt, const Json& syncedAt, const Json& serverUpdatedAt)
{
    return trackingOf(updatedAt, syncedAt, serverUpdatedAt);
}

std::optional<QString> SyncService::day(const Json& value) { return dayOf(value); }

QList<Json> SyncService::readRecords(SQLite::Database& db, const SyncLookups& lookups, const QString& kind)
{
    // New for each read, so references are resolved against the tables as they are now.
    RefRows refs;
    return recordsOf(db, lookups, fieldsOf(kind), refs);
}

QHash<QString, QList<Json>> SyncService::readComparedRecords(SQLite::Database& db, const SyncLookups& lookups)
{
    // Shared by all the kinds, so members, which five of them refer to, is loaded once for the
    // whole pass.
    RefRows refs;
    QHash<QString, QList<Json>> out;
    for (const KindFields& s : allKinds())
        out.insert(s.key, recordsOf(db, lookups, s, refs, Reading{.compared = true, .syncIds = {}, .rowIds = {}}));
    return out;
}

QHash<QString, QList<SyncRow>> SyncService::readComparedRows(SQLite::Database& db, const SyncLookups& lookups)
{
    // One cache for the whole pass here too, filled as the rows ask for references.
    RefRows refs;
    QHash<QString, QList<SyncRow>> out;
    for (const KindFields& s : allKinds())
        out.insert(s.key, rowsOf(db, lookups, s, refs, &SyncService::rowFrom));
    return out;
}

// Gives the compared records by row id. An id that has no row any more is simply missing from the
// result, so a caller has to expect fewer entries than it asked for.
QHash<qint64, Json> SyncService::readComparedById(SQLite::Database& db, const SyncLookups& lookups, const QString& kind,
                                                  const QList<qint64>& ids)
{
    RefRows refs;
    QHash<qint64, Json> out;
    // In parts: a statement takes only so many values.
    for (qsizetype start = 0; start < ids.size(); start += 500) {
        // Starts empty for each part, matching `read` by position. With 1,200 ids the parts hold
        // 500, 500 and 200; mid cuts the last one short by itself.
        QList<qint64> at;
        const QList<Json> read =
            recordsOf(db, lookups, fieldsOf(kind), refs, Reading{.compared = true, .syncIds = {}, .rowIds = ids.mid(start, 500)}, &at);
        for (qsizetype i = 0; i < read.size(); ++i)
            out.insert(at.at(i), read.at(i));
    }
    return out;
}

QCoro::Task<QHash<qint64, Json>> SyncService::comparedById(QString kind, QList<qint64> ids)
{
    // Without this the call would load the lookups and run a job only to return an empty result.
    if (ids.isEmpty())
        co_return QHash<qint64, Json>();
    // The job copies this shared pointer, which keeps the lookups alive until it has finished,
    // whatever happens to the service's own copy.
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    auto job = [cache, kind, ids](SQLite::Database& db) { return readComparedById(db, *cache, kind, ids); };
    co_return co_await m_database->run(std::move(job));
}

// Gives whole records in the order asked. If c, a and x are asked for and the query yields a, c,
// the result is c, a: x has no row and leaves no gap. The texts are matched exactly when the order
// is restored, so the ids must be spelled as they are stored.
QList<Json> SyncService::readRecordsById(SQLite::Database& db, const SyncLookups& lookups, const QString& kind, const QStringList& syncIds)
{
    if (syncIds.isEmpty())
        return {};
    RefRows refs;
    const QList<Json> read = recordsOf(db, lookups, fieldsOf(kind), refs, Reading{.compared = false, .syncIds = syncIds, .rowIds = {}});
    // The index may give them in another order than asked.
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < read.size(); ++i)
        at.insert(QString::fromStdString(read.at(i).value("syncId", std::string())), i);
    QList<Json> out;
    out.reserve(read.size());
    for (const QString& id : syncIds) {
        if (const auto it = at.constFind(id); it != at.cend())
            out.append(read.at(*it));
    }
    return out;
}

QCoro::Task<QList<Json>> SyncService::records(QString kind)
{
    // Called for its check alone: an unknown kind fails here, before the lookups are loaded or a
    // job is queued.
    fieldsOf(kind);
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    // A named job: GCC 12 may destroy a temporary inside a co_await expression twice.
    auto job = [cache, kind](SQLite::Database& db) { return readRecords(db, *cache, kind); };
    co_return co_await m_database->run(std::move(job));
}

// ---- outgoing -------------------------------------------------------------------------

namespace {
// Gives one row's bytes as base64 text. A missing sync id, a missing row, a NULL and an empty blob
// all give null, so a reader has a single form of "nothing stored" to deal with.
Json storedBytes(SQLite::Database& db, const char* sql, const Json& syncId)
{
    if (!syncId.is_string())
        return nullptr;
    SQLite::Statement q(db, sql);
    q.bind(1, syncId.get<std::string>());
    if (!q.executeStep())
        return nullptr;
    const SQLite::Column c = q.getColumn(0);
    if (c.getType() != SQLITE_BLOB || c.getBytes() <= 0)
        return nullptr;
    // Copied at once, because the pointer from getBlob belongs to the statement and ends with it.
    const QByteArray bytes(static_cast<const char*>(c.getBlob()), c.getBytes());
    return bytes.toBase64().toStdString();
}
}  // namespace

// Makes what is sent from a whole record: the underscore keys go, and the file of a document or
// the cover of a sermon is added. The readers leave those bytes out, so they are loaded for one
// record at a time as it is sent, not for a whole list.
Json SyncService::outgoingOf(SQLite::Database& db, const QString& kind, const Json& record)
{
    Json out = Json::object();
    for (const auto& item : record.items()) {
        if (!item.key().starts_with('_'))
            out[item.key()] = item.value();
    }
    const Json syncId = valueOf(record, "syncId");
    // The key is set even when nothing is stored; it then holds null. NOCASE lets the sync id
    // match when only the case of its ASCII letters differs.
    if (kind == QLatin1String("documents"))
        out["content"] = storedBytes(db, "SELECT content FROM documents WHERE sync_id = ? COLLATE NOCASE LIMIT 1", syncId);
    else if (kind == QLatin1String("sermons"))
        out["coverImage"] = storedBytes(db, "SELECT cover_image FROM sermons WHERE sync_id = ? COLLATE NOCASE LIMIT 1", syncId);
    return out;
}

QCoro::Task<Json> SyncService::outgoing(QString kind, Json record)
{
    // Kind and record are copied into the job, so it does not depend on the caller's objects while
    // it waits for the database.
    auto job = [kind, record](SQLite::Database& db) { return outgoingOf(db, kind, record); };
    co_return co_await m_database->run(std::move(job));
}

// ---- server records into columns ------------------------------------------------------

std::optional<qint64> SyncService::localId(SQLite::Database& db, const QString& table, const Json& syncId)
{
    // An absent, null or empty sync id counts as no reference and is answered without a query.
    if (!syncId.is_string() || syncId.get_ref<const std::string&>().empty())
        return std::nullopt;
    // A table name cannot be bound as a parameter, so it is joined into the text. It has to be one
    // of the fixed names, such as a Field's ref, and not something taken from a record; the sync
    // id itself is bound.
    SQLite::Statement q(db, "SELECT id FROM " + table.toStdString() + " WHERE sync_id = ? COLLATE NOCASE LIMIT 1");
    q.bind(1, syncId.get<std::string>());
    if (!q.executeStep())
        return std::nullopt;
    return q.getColumn(0).getInt64();
}

std::optional<qint64> SyncService::member(SQLite::Database& db, const Json& record, const char* key)
{
    return localId(db, QStringLiteral("members"), valueOf(record, key));
}

std::optional<QByteArray> SyncService::decode(const Json& value)
{
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // By default Qt skips characters that are not base64 and decodes the rest. With this option
    // "SGk=" gives the two bytes of "Hi", but "SG!k" gives none instead of a damaged image.
    auto result = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    // Text that decodes to no bytes at all counts as no content.
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return std::move(result.decoded);
}

// Works out the column values of a server record without writing any: it reads the database only
// to resolve sync ids. A refusal is thrown from the middle of the loop and the values gathered so
// far are lost with it, so a caller gets a complete set or none.
SyncValues SyncService::valuesOf(SQLite::Database& db, const SyncLookups& lookups, const QString& kind, const Json& record,
                                 const QString& today)
{
    const KindFields& kindFields = fieldsOf(kind);
    SyncValues out;
    for (const Field& f : kindFields.fields) {
        // Passed over before anything is listed. With memberNumber not skipped, member_id would
        // appear a second time, after the value from memberSyncId.
        if (f.in == In::Skip)
            continue;
        const Json v = valueOf(record, f.key);
        QVariant value;
        switch (f.in) {
        // Only null and a missing key take the fallback. A 0, an empty text or false is a value
        // and is kept; false becomes 0 in columnValue.
        case In::AsIs: value = columnValue(v.is_null() ? f.fallback : v); break;
        case In::FileName:
            // Only a text is cut; any other value goes the usual way, so an absent name becomes
            // NULL.
            value = v.is_string() ? QVariant(fileNameBeforeNul(QString::fromStdString(v.get_ref<const std::string&>()))) : columnValue(v);
            break;
        case In::Date: value = day(v) ? QVariant(*day(v)) : QVariant(); break;
        // The day comes from the caller, so a record without a usable date is still stored, under
        // the day it was received.
        case In::DateOrToday: value = day(v).value_or(today); break;
        case In::Code: value = idOrNull(lookups.lookupId(QString::fromLatin1(f.ref), v)); break;
        // Only a JSON true sets the flag. The text "true", the number 1 and a missing key all give
        // 0, so nobody is marked as baptized by an unclear value.
        case In::TrueFlag: value = QVariant::fromValue(qint64(v.is_boolean() && v.get<bool>() ? 1 : 0)); break;
        // The mirror image: only a JSON false clears the flag. A campaign that comes without
        // isActive is stored as active, with 1.
        case In::FalseFlag: value = QVariant::fromValue(qint64(v.is_boolean() && !v.get<bool>() ? 0 : 1)); break;
        // An unknown sync id leaves the reference NULL and keeps the record: a group whose leader
        // is not here yet is stored without a leader.
        case In::SyncIdOf: value = idOrNull(localId(db, QString::fromLatin1(f.ref), v)); break;
        case In::MemberIfGiven:
            // Leaves `value` invalid, so the column is still listed and written as NULL: a
            // document that belongs to nobody. With a sync id given, the case below applies and
            // the member has to exist.
            if (!s(v))
                break;
            [[fallthrough]];
        case In::SyncIdRequired: {
            const auto id = localId(db, QString::fromLatin1(f.ref), v);
            // Stored without this row, a pledge or group membership would belong to nobody, so the
            // whole record is refused with the kind's own text.
            if (!id)
                throw ApiException(kindFields.refusal, 400);
            value = QVariant::fromValue(*id);
            break;
        }
        // Not reached, as such fields are passed over above; it is listed so that the switch names
        // every value of In.
        case In::Skip: break;
        }
        out.columns.append({QString::fromLatin1(f.column), value});
    }

    if (kind == QLatin1String("contributions")) {
        const Json lines = valueOf(record, "lines");
        // Without a list nothing is assigned to out.lines; an empty list is assigned as it is. So
        // "not sent" and "no lines" are handled differently here.
        if (lines.is_array()) {
            QList<SyncValues::Columns> list;
            for (const Json& line : lines) {
                // An entry that is not an object is passed over; the other lines are still taken.
                if (!line.is_object())
                    continue;
                const Json amount = valueOf(line, "amount");
                // An unknown fund or pledge becomes NULL and an absent amount 0, while the line
                // itself stays. Unlike a missing member of a pledge, neither refuses the
                // contribution.
                list.append({{QStringLiteral("fund_id"), idOrNull(lookups.lookupId(QStringLiteral("fund"), valueOf(line, "fund")))},
                             {QStringLiteral("amount"), columnValue(amount.is_null() ? Json(0) : amount)},
                             {QStringLiteral("pledge_id"), idOrNull(localId(db, QStringLiteral("pledges"), valueOf(line, "pledgeSyncId")))}});
            }
            out.lines = std::move(list);
        }
    } else if (kind == QLatin1String("sermons")) {
        // The cover has three outcomes. Bytes that decode are listed as the new image, whatever
        // hasCover says. Without them, a hasCover of false lists NULL, which removes the image. In
        // all other cases, such as hasCover true with no image sent, cover_image is not listed, so
        // these values say nothing about a cover already stored.
        const Json hasCover = valueOf(record, "hasCover");
        if (const auto cover = decode(valueOf(record, "coverImage")))
            out.columns.append({QStringLiteral("cover_image"), *cover});
        else if (hasCover.is_boolean() && !hasCover.get<bool>())
            out.columns.append({QStringLiteral("cover_image"), QVariant()});
    }
    return out;
}

QCoro::Task<SyncValues> SyncService::values(QString kind, Json record)
{
    // Refuses an unknown kind before the lookups are awaited.
    fieldsOf(kind);
    const std::shared_ptr<const SyncLookups> cache = co_await lookups();
    // Taken here and copied into the job as text, so the job does not touch the service's clock.
    const QString today = dateOnly(m_clock->today());
    auto job = [cache, kind, record, today](SQLite::Database& db) { return valuesOf(db, *cache, kind, record, today); };
    co_return co_await m_database->run(std::move(job));
}

// Maps the row id of each pledge to its sync id, with the whole table read in one query.
QHash<qint64, QString> SyncService::pledgeSyncIds(SQLite::Database& db)
{
    QHash<qint64, QString> out;
    SQLite::Statement q(db, "SELECT id, sync_id FROM pledges");
    while (q.executeStep())
        out.insert(q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString()));
    return out;
}

QCoro::Task<QHash<qint64, QString>> SyncService::syncIds()
{
    // Covers pledges only; no other kind's sync ids are in the result.
    auto job = [](SQLite::Database& db) { return pledgeSyncIds(db); };
    co_return co_await m_database->run(std::move(job));
}

// ---- time texts -----------------------------------------------------------------------

std::optional<qint64> SyncService::instantMicros(const QString& value)
{
    if (value.size() == 24) {
        // A character outside Latin-1 turns into a question mark, which the fixed form refuses, so
        // such a text goes on to the general reader.
        const QByteArray latin = value.toLatin1();
        if (const auto stored = storedMicros(std::string_view(latin.constData(), size_t(latin.size()))))
            return stored;
    }
    const auto instant = parseTimestamp(value);
    if (!instant)
        return std::nullopt;
    // parseTimestamp keeps milliseconds; the digits after them count too.
    static const QRegularExpression fraction(QStringLiteral(R"([T ]\d\d:?\d\d:?\d\d[.,](\d+))"));
    // Stays 0 when the text has no fraction of a second.
    qint64 micros = 0;
    const auto m = fraction.match(value);
    // Takes the fourth to sixth decimals and fills them up to three digits. ".1234567" gives
    // "456", so 456; ".1234" gives "4", filled up to "400", so 400; ".5" has nothing there and
    // gives 0. Decimals after the sixth are dropped.
    if (m.hasMatch())
        micros = m.captured(1).mid(3, 3).leftJustified(3, u'0').toLongLong();
    // The grammar takes six-digit years, whose microseconds do not fit in 64 bits: no instant.
    qint64 out = 0;
    // The digits are added, not subtracted, before 1970 as well: an instant of -1 ms with 456
    // microseconds more is -1,000 + 456 = -544.
    if (qMulOverflow(instant->toMSecsSinceEpoch(), qint64(1000), &out) || qAddOverflow(out, micros, &out))
        return std::nullopt;
    return out;
}

std::optional<qint64> SyncService::instantMicros(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    // Tried on the JSON text itself, which saves making a QString for stamps in the usual form.
    if (const auto stored = storedMicros(value))
        return stored;
    return instantMicros(QString::fromStdString(value.get_ref<const std::string&>()));
}
