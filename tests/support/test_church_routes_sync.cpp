// The sync routes over a church database in memory: lookups, manifest, push of records and
// deletions, fetch, and document files.
#include "test_church_routes_sync.h"

#include <QUuid>

namespace {

const QString kMembers = QStringLiteral("members");

// Gives null for a missing key and also for a value that is no object, so nested reads can be
// chained without a check at each step.
Json v(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it != object.end() ? *it : Json(nullptr);
}

// A value of another type reads as empty text, so a number sent where text belongs counts as blank
// in the checks below.
QString s(const Json& value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }
Json q(const QString& text) { return Json(text.toStdString()); }
bool blank(const Json& value) { return s(value).trimmed().isEmpty(); }

// Numbers sent as text are not converted: "12" counts as 0.
double numberOf(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

// The key and the column of a record's number or code, where the kind has one.
const char* numberKey(const QString& kind)
{
    if (kind == kMembers)
        return "memberNumber";
    if (kind == QLatin1String("contributions") || kind == QLatin1String("pledges"))
        return "number";
    // Groups have a code that serves as their key, but pushRecord does not hand one out when it is
    // missing.
    if (kind == QLatin1String("groups"))
        return "code";
    return nullptr;
}

// Everything but members and contributions gets "PLG". The caller leaves out groups and kinds
// without a number, so pledges alone reach the last line.
QString numberPrefix(const QString& kind)
{
    if (kind == kMembers)
        return QStringLiteral("MBR");
    if (kind == QLatin1String("contributions"))
        return QStringLiteral("PMT");
    return QStringLiteral("PLG");
}

// A missing flag, or one that is not a boolean, denies the right.
bool flagOf(const Json& object, const char* key)
{
    const Json value = v(object, key);
    return value.is_boolean() && value.get<bool>();
}

// The caller's right on a kind: its profile's access entry, else whether it administers.
bool allowed(const TestAccount& account, const QString& kind, const char* action)
{
    const Json access = v(account.me, "access");
    // An entry for the kind decides alone, even for an administrator: {"read": false} denies
    // reading, and an action missing from the entry is denied too. The administrator flag is asked
    // only when there is no entry.
    if (access.is_object()) {
        const Json entry = v(access, kind.toStdString().c_str());
        if (entry.is_object())
            return flagOf(entry, action);
    }
    return flagOf(account.me, "isAdministrator");
}

// The natural key the manifest gives a record, in the server's own letter case.
Json naturalKey(const QString& kind, const Json& f)
{
    const auto part = [&](const char* key) { return v(f, key).is_string() ? s(v(f, key)) : QString(); };
    // Gives the word "null" for an absent part, so that two services of one day and type, both
    // without a campus, still get the same key.
    const auto upperOrNull = [&](const char* key) { return v(f, key).is_string() ? s(v(f, key)).toUpper() : QStringLiteral("null"); };
    // For these kinds the number or code is itself the key, unchanged. A record without one has no
    // natural key and matches no other record by it.
    if (const char* key = numberKey(kind))
        return v(f, key).is_string() ? v(f, key) : Json(nullptr);
    if (kind == QLatin1String("campaigns"))
        return blank(v(f, "name")) ? Json(nullptr) : q(part("name").trimmed().toUpper());
    // Both ids are needed, since half a pair would make unrelated memberships look alike.
    if (kind == QLatin1String("groupMembers")) {
        if (part("groupSyncId").isEmpty() || part("memberSyncId").isEmpty())
            return nullptr;
        return q((part("groupSyncId") + u'|' + part("memberSyncId")).toLower());
    }
    if (kind == QLatin1String("services")) {
        if (part("date").isEmpty())
            return nullptr;
        // For example "2024-03-03|SUNDAY|null" for a service of type "Sunday" without a campus.
        return q(part("date") + u'|' + upperOrNull("serviceType") + u'|' + upperOrNull("campus"));
    }
    if (kind == QLatin1String("followUps")) {
        if (part("memberSyncId").isEmpty() || part("dueDate").isEmpty())
            return nullptr;
        return q((part("memberSyncId") + u'|' + upperOrNull("type") + u'|' + part("dueDate")).toLower());
    }
    if (kind == QLatin1String("documents")) {
        if (blank(v(f, "title")))
            return nullptr;
        // The member is optional here. A document "Constitution" of no member gets
        // "CONSTITUTION|", so it does not clash with a member's document of the same title.
        return q((part("title").trimmed() + u'|' + part("memberSyncId")).toUpper());
    }
    if (kind == QLatin1String("sermons")) {
        if (blank(v(f, "title")) || part("date").isEmpty())
            return nullptr;
        return q((part("title").trimmed() + u'|' + part("date")).toUpper());
    }
    return nullptr;
}

// Brings two keys to one letter case before they are compared. The two kinds in lower case are
// those whose keys begin with a sync id.
QString folded(const QString& kind, const QString& key)
{
    return kind == QLatin1String("groupMembers") || kind == QLatin1String("followUps") ? key.toLower() : key.toUpper();
}

// A total given as a number wins over the lines. Otherwise the line amounts are added: 500 and
// 250.5 give 750.5, and missing lines give 0.
double contributionTotal(const Json& f)
{
    if (v(f, "total").is_number())
        return numberOf(v(f, "total"));
    double total = 0.0;
    for (const Json& line : v(f, "lines"))
        total += numberOf(v(line, "amount"));
    return total;
}

// Empty without a reference, so that gifts which have none are not taken for the same payment.
// "M-Pesa" with "abc1" gives "M-PESA|ABC1".
QString paymentKey(const Json& f)
{
    if (blank(v(f, "reference")))
        return QString();
    return (s(v(f, "paymentMethod")) + u'|' + s(v(f, "reference"))).toUpper();
}

}  // namespace

// ---- the church ---------------------------------------------------------------------

QStringList testSyncKinds()
{
    // A kind comes after the kinds it refers to: members before groups, campaigns before pledges,
    // pledges before contributions. The manifest is written in this order.
    return {QStringLiteral("members"),       QStringLiteral("campaigns"), QStringLiteral("groups"),
            QStringLiteral("groupMembers"),  QStringLiteral("pledges"),   QStringLiteral("contributions"),
            QStringLiteral("services"),      QStringLiteral("followUps"), QStringLiteral("documents"),
            QStringLiteral("sermons")};
}

// Only reading is taken away for the kinds given; creating, writing and deleting stay allowed for
// them.
Json testSyncAccess(const QStringList& unreadable)
{
    Json access = Json::object();
    for (const QString& kind : testSyncKinds())
        access[kind.toStdString()] = Json{{"read", !unreadable.contains(kind)}, {"create", true}, {"write", true}, {"delete", true}};
    return access;
}

// Neither duplicates nor rules are checked here; pushRecord does that before it calls. The
// returned reference points into the list, so use it before the next record of the kind is added
// or removed.
TestSyncRecord& TestSyncChurch::add(const QString& kind, Json fields, QString syncId, QString updatedAt)
{
    TestSyncRecord record;
    record.syncId = syncId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : std::move(syncId);
    record.id = nextId++;
    record.updatedAt = updatedAt.isEmpty() ? stamp() : std::move(updatedAt);
    record.fields = std::move(fields);
    QList<TestSyncRecord>& list = records[kind];
    list.append(std::move(record));
    return list.last();
}

// Turns any id the church has known into the current one, in lower case. If "a" was re-keyed to
// "b" and "b" to "c", then "A" gives "c". The limit of eight hops ends the walk even if the
// entries form a circle.
QString TestSyncChurch::resolve(const QString& syncId) const
{
    QString id = syncId.toLower();
    // A record may have been re-keyed more than once.
    for (int hops = 0; hops < 8 && rekeyed.contains(id); ++hops)
        id = rekeyed.value(id).toLower();
    return id;
}

// Looks the id up in a position index kept per kind, so that pushing many records does not scan
// the list for each. The index is only a hint: a hit is checked against the list, and a miss falls
// back to a scan. The returned pointer is good until the list changes.
TestSyncRecord* TestSyncChurch::find(const QString& kind, const QString& syncId)
{
    const QString id = resolve(syncId);
    if (id.isEmpty())
        return nullptr;
    auto it = records.find(kind);
    if (it == records.end())
        return nullptr;
    QList<TestSyncRecord>& list = *it;
    QHash<QString, qsizetype>& index = positions[kind];
    // A different size shows that records were added or removed since the index was built, so it
    // is built anew.
    if (index.size() != list.size()) {
        index.clear();
        // Runs backwards because a later insert replaces an earlier one. If an id occurs twice,
        // its first record wins, as it does in the scan below.
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            index.insert(list.at(i).syncId.toLower(), i);
    }
    const auto hit = index.constFind(id);
    // One removal and one addition leave the size unchanged while positions shift, so the record
    // at the position must really carry the id.
    if (hit != index.cend() && *hit < list.size() && list.at(*hit).syncId.compare(id, Qt::CaseInsensitive) == 0)
        return &list[*hit];
    // A list changed behind the index's back.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).syncId.compare(id, Qt::CaseInsensitive) == 0) {
            index.insert(id, i);
            return &list[i];
        }
    }
    return nullptr;
}

const TestSyncRecord* TestSyncChurch::find(const QString& kind, const QString& syncId) const
{
    // The other overload changes no records, only the cached positions, and the result is handed
    // out as const again.
    return const_cast<TestSyncChurch*>(this)->find(kind, syncId);
}

bool TestSyncChurch::remove(const QString& kind, const QString& syncId)
{
    // Files and covers are stored under lower-case ids, so the resolved id serves for them as well
    // as for the record.
    const QString id = resolve(syncId);
    auto it = records.find(kind);
    if (it == records.end())
        return false;
    for (qsizetype i = 0; i < it->size(); ++i) {
        if (it->at(i).syncId.toLower() == id) {
            // The position index is left as it is; the next find notices the change by itself.
            it->removeAt(i);
            deleted.insert(id);
            files.remove(id);
            covers.remove(id);
            return true;
        }
    }
    return false;
}

QString TestSyncChurch::stamp() const
{
    // A test that sets `now` gets repeatable stamps; otherwise the clock is read.
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTimeUtc();
    // The "Z" is plain text in the format, so the time has to be turned into UTC first. The result
    // looks like "2024-03-03T09:00:00.000Z".
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// One counter serves all prefixes. With the counter at 7, a member gets "MBR/2024/000007" and the
// next contribution "PMT/2024/000008". The year is fixed.
QString TestSyncChurch::number(const QString& prefix)
{
    return QStringLiteral("%1/2024/%2").arg(prefix).arg(nextNumber++, 6, 10, QLatin1Char('0'));
}

// Gives what is needed to compare a record without fetching it: its id, key and stamp, and for
// some kinds a status or total. A record without a natural key has no "key" entry at all, not a
// null one.
Json TestSyncChurch::manifestEntry(const QString& kind, const TestSyncRecord& record)
{
    const Json& f = record.fields;
    Json entry{{"syncId", q(record.syncId)}};
    const Json key = naturalKey(kind, f);
    if (!key.is_null())
        entry["key"] = key;
    entry["updatedAt"] = q(record.updatedAt);
    if (kind == QLatin1String("contributions")) {
        // A contribution without a status is listed as a draft.
        entry["status"] = v(f, "status").is_string() ? v(f, "status") : Json("draft");
        entry["total"] = contributionTotal(f);
        entry["paymentMethod"] = v(f, "paymentMethod");
        entry["reference"] = v(f, "reference");
    } else if (kind == QLatin1String("pledges")) {
        entry["total"] = numberOf(v(f, "amount"));
    } else if (kind == QLatin1String("services")) {
        // Adds four counts as whole numbers: 40 men, 55 women, 10 youth and 20 children give 125.
        qint64 people = 0;
        for (const char* k : {"men", "women", "youth", "children"})
            people += qint64(numberOf(v(f, k)));
        entry["total"] = people;
    } else if (kind == QLatin1String("followUps")) {
        entry["status"] = v(f, "status").is_string() ? v(f, "status") : Json("open");
    } else if (kind == QLatin1String("groupMembers")) {
        // Membership status is not stored but derived: a blank or missing leaving date means
        // active.
        entry["status"] = blank(v(f, "leftOn")) ? "active" : "left";
    }
    return entry;
}

// Answers the stored fields with the id and stamp around them. A document's file is not included;
// the content route serves it.
Json TestSyncChurch::fetched(const QString& kind, const TestSyncRecord& record) const
{
    Json out{{"syncId", q(record.syncId)}};
    for (const auto& item : record.fields.items())
        out[item.key()] = item.value();
    // Cover values are worked out from `covers` and not from the fields, so they stay right when a
    // cover is stored or removed later.
    if (kind == QLatin1String("sermons")) {
        const auto cover = covers.constFind(record.syncId.toLower());
        out["hasCover"] = cover != covers.cend();
        out["coverImage"] = cover != covers.cend() ? Json(cover->toBase64().toStdString()) : Json(nullptr);
    }
    // Set after the fields are copied, so the record's own stamp wins over a field of the same
    // name.
    out["updatedAt"] = q(record.updatedAt);
    return out;
}

// ---- the routes ---------------------------------------------------------------------

namespace {

// A pushed record's fields as the church stores them: references follow re-keyed ids.
Json storedFields(const TestSyncChurch& church, const QString& kind, const Json& record)
{
    // A reference is kept as sent unless its record was re-keyed.
    const auto reference = [&church](const QString& id) { return church.rekeyed.contains(id.toLower()) ? church.resolve(id) : id; };
    Json fields = Json::object();
    for (const auto& item : record.items()) {
        const std::string& key = item.key();
        // These do not belong among the fields: the id and stamp live on the record itself, and
        // storeFiles deals with the file and cover values.
        if (key == "syncId" || key == "updatedAt" || key == "changed" || key == "content" || key == "coverImage" || key == "hasCover")
            continue;
        Json value = item.value();
        // Catches every top-level reference by its ending, such as "memberSyncId" or
        // "leaderSyncId", without a list of names. A new reference field follows re-keyed ids only
        // if its name ends the same way.
        if (key.size() > 6 && key.ends_with("SyncId") && value.is_string())
            value = q(reference(s(value)));
        fields[key] = value;
    }
    // The pledge references sit inside the lines, where the loop above does not reach. Reading
    // "lines" this way also adds it as null to a contribution sent without any.
    if (kind == QLatin1String("contributions") && fields["lines"].is_array()) {
        for (Json& line : fields["lines"]) {
            if (line.is_object() && v(line, "pledgeSyncId").is_string())
                line["pledgeSyncId"] = q(reference(s(v(line, "pledgeSyncId"))));
        }
    }
    return fields;
}

// A document's file or a sermon's cover goes beside the fields; a file sent as null is
// kept (the phone may not have downloaded it).
void storeFiles(TestSyncChurch& church, const QString& kind, const QString& syncId, const Json& record)
{
    // Lower case, because remove, fetched and the content route look files and covers up under
    // lower-case ids.
    const QString id = syncId.toLower();
    if (kind == QLatin1String("documents") && v(record, "content").is_string())
        church.files.insert(id, QByteArray::fromBase64(QByteArray::fromStdString(v(record, "content").get<std::string>())));
    if (kind == QLatin1String("sermons")) {
        // Text replaces the cover, and an explicit "hasCover" of false removes it. Any other
        // combination, such as a null image with "hasCover" true, leaves the stored cover alone.
        if (v(record, "coverImage").is_string())
            church.covers.insert(id, QByteArray::fromBase64(QByteArray::fromStdString(v(record, "coverImage").get<std::string>())));
        else if (v(record, "hasCover") == Json(false))
            church.covers.remove(id);
    }
}

// The message of a record the church refuses, or none.
std::optional<QString> brokenRule(const TestSyncChurch& church, const QString& kind, const Json& f)
{
    // An empty or missing id finds no record, so a required reference that was left out fails in
    // the same way as an unknown one.
    const auto known = [&](const QString& refKind, const char* key) { return church.find(refKind, s(v(f, key))) != nullptr; };
    if (kind == kMembers && (blank(v(f, "firstName")) || blank(v(f, "lastName"))))
        return QStringLiteral("Enter the member's first and last name.");
    if (kind == QLatin1String("groupMembers") && (!known(QStringLiteral("groups"), "groupSyncId") || !known(kMembers, "memberSyncId")))
        return QStringLiteral("Its group or member is not in the church database.");
    if (kind == QLatin1String("pledges") && (!known(QStringLiteral("campaigns"), "campaignSyncId") || !known(kMembers, "memberSyncId")))
        return QStringLiteral("Its campaign or member is not in the church database.");
    // A follow-up must name a member. Documents and contributions may go without, but a member
    // they do name has to exist.
    if ((kind == QLatin1String("followUps") || ((kind == QLatin1String("documents") || kind == QLatin1String("contributions")) && !blank(v(f, "memberSyncId"))))
        && !known(kMembers, "memberSyncId"))
        return QStringLiteral("Its member is not in the church database.");
    if (kind == QLatin1String("documents") && blank(v(f, "title")))
        return QStringLiteral("Enter the document's title.");
    return std::nullopt;
}

// Another record of the kind with the same natural key (or payment reference), or null.
const TestSyncRecord* duplicateOf(const TestSyncChurch& church, const QString& kind, const Json& f)
{
    // Returns the first match by natural key or payment reference. A record is not told apart from
    // itself, so this suits only records that are not in the church yet.
    const Json key = naturalKey(kind, f);
    const QString payment = kind == QLatin1String("contributions") ? paymentKey(f) : QString();
    if (key.is_null() && payment.isEmpty())
        return nullptr;
    const auto list = church.records.constFind(kind);
    if (list == church.records.cend())
        return nullptr;
    for (const TestSyncRecord& r : *list) {
        const Json theirs = naturalKey(kind, r.fields);
        if (!key.is_null() && !theirs.is_null() && folded(kind, s(key)) == folded(kind, s(theirs)))
            return &r;
        // Catches the same payment sent under another number: equal method and reference are
        // enough.
        if (!payment.isEmpty() && paymentKey(r.fields) == payment)
            return &r;
    }
    return nullptr;
}

// Tells the sender what the church calls the record. "serverSyncId" appears only when the ids
// differ by more than letter case, and "number" only when the record has one.
void addIdentity(Json& result, const QString& kind, const QString& sentId, const TestSyncRecord& record)
{
    result["id"] = record.id;
    if (record.syncId.compare(sentId, Qt::CaseInsensitive) != 0)
        result["serverSyncId"] = q(record.syncId);
    if (const char* key = numberKey(kind)) {
        if (v(record.fields, key).is_string())
            result["number"] = v(record.fields, key);
    }
}

// Handles one record and answers one result, so a refusal does not stop the others in the push. A
// known id takes the update path. Otherwise the order is right, rules, duplicate, number and
// storing, so that a refused or duplicate record changes nothing in the church.
Json pushRecord(TestSyncChurch& church, const TestAccount& account, const QString& kind, const Json& record)
{
    const QString sentId = s(v(record, "syncId"));
    Json result{{"syncId", q(sentId)}};
    const auto refuse = [&](const QString& message) {
        result["status"] = "error";
        result["message"] = q(message);
        return result;
    };
    // The lookup follows re-keyed ids, so a record sent again under its old id is updated and not
    // created a second time.
    if (TestSyncRecord* known = church.find(kind, sentId)) {
        if (!allowed(account, kind, "write"))
            return refuse(QStringLiteral("You do not have the right to change %1.").arg(kind));
        // Lets a test stage a conflict, for all records or for chosen ones: the record stays as it
        // is and the answer is "exists".
        if (church.keepServerVersion || church.keepVersionOf.contains(known->syncId.toLower())) {
            result["status"] = "exists";
            addIdentity(result, kind, sentId, *known);
            return result;
        }
        // After a re-key the church's id differs from the sent one; the files and the second
        // lookup below must go by the church's.
        const QString holder = known->syncId;
        Json fields = storedFields(church, kind, record);
        if (const auto rule = brokenRule(church, kind, fields))
            return refuse(*rule);
        // Comes after the rule check, so a refused update leaves the stored file or cover
        // untouched.
        storeFiles(church, kind, holder, record);
        // The server keeps its own number once it has given one.
        if (const char* key = numberKey(kind); key && v(known->fields, key).is_string())
            fields[key] = v(known->fields, key);
        TestSyncRecord* target = church.find(kind, holder);
        target->fields = std::move(fields);
        // The church sets its own stamp; the "updatedAt" that was sent is not used.
        target->updatedAt = church.stamp();
        result["status"] = "updated";
        addIdentity(result, kind, sentId, *target);
        return result;
    }

    if (!allowed(account, kind, "create"))
        return refuse(QStringLiteral("You do not have the right to add %1.").arg(kind));
    // With `rekeyCreated` set, the church gives new records ids of its own, which makes the sender
    // handle "serverSyncId".
    const QString newId = church.rekeyCreated ? QUuid::createUuid().toString(QUuid::WithoutBraces) : sentId;
    Json fields = storedFields(church, kind, record);
    if (const auto rule = brokenRule(church, kind, fields))
        return refuse(*rule);
    // The existing record is not changed. The sender learns its id through "serverSyncId" and can
    // link its own copy to it.
    if (const TestSyncRecord* holder = duplicateOf(church, kind, fields)) {
        result["status"] = "exists";
        addIdentity(result, kind, sentId, *holder);
        return result;
    }
    // Replaces a blank number or one starting with "APP-", in any letter case: "app-12" on a
    // member becomes something like "MBR/2024/000007". Other numbers are kept. Coming after the
    // duplicate check, this uses up no number for a record that is not stored.
    if (const char* key = numberKey(kind); key && kind != QLatin1String("groups")) {
        const QString current = s(v(fields, key));
        if (current.trimmed().isEmpty() || current.toUpper().startsWith(QLatin1String("APP-")))
            fields[key] = q(church.number(numberPrefix(kind)));
    }
    // Recorded only now that the record is sure to be stored, so that the old id does not lead to
    // a record that was refused.
    if (newId.compare(sentId, Qt::CaseInsensitive) != 0)
        church.rekeyed.insert(sentId.toLower(), newId);
    // A record that comes back under a deleted id must no longer count as deleted.
    church.deleted.remove(newId.toLower());
    storeFiles(church, kind, newId, record);
    const TestSyncRecord& created = church.add(kind, std::move(fields), newId);
    result["status"] = "created";
    addIdentity(result, kind, sentId, created);
    return result;
}

}  // namespace

// Deleting a record takes what hangs on it, as the phone's own deletes do.
void TestSyncChurch::removeWithDependants(const QString& kind, const QString& syncId)
{
    TestSyncChurch& church = *this;
    // Copies the id before anything is removed. The push route passes the record's own syncId,
    // which disappears with the record.
    const QString id = church.resolve(syncId);
    // The ids are gathered first and removed afterwards, so the walk does not run over a list that
    // is shrinking.
    const auto dropWhere = [&](const QString& dependant, const char* key) {
        QStringList gone;
        for (const TestSyncRecord& r : std::as_const(church.records)[dependant]) {
            if (s(v(r.fields, key)).toLower() == id)
                gone << r.syncId;
        }
        for (const QString& g : gone)
            church.remove(dependant, g);
    };
    if (kind == kMembers) {
        dropWhere(QStringLiteral("groupMembers"), "memberSyncId");
        dropWhere(QStringLiteral("followUps"), "memberSyncId");
        dropWhere(QStringLiteral("documents"), "memberSyncId");
        // A group outlives its leader: only the leader's id and number are cleared. The new stamp
        // lets the manifest show the change.
        for (TestSyncRecord& g : church.records[QStringLiteral("groups")]) {
            if (s(v(g.fields, "leaderSyncId")).toLower() == id) {
                g.fields["leaderSyncId"] = nullptr;
                g.fields["leaderNumber"] = nullptr;
                g.updatedAt = church.stamp();
            }
        }
    } else if (kind == QLatin1String("groups")) {
        dropWhere(QStringLiteral("groupMembers"), "groupSyncId");
    } else if (kind == QLatin1String("pledges")) {
        // The contributions stay, since the money was given; only their lines lose the link to the
        // pledge.
        for (TestSyncRecord& c : church.records[QStringLiteral("contributions")]) {
            // Several lines may point to the same pledge, but the contribution is stamped once,
            // and not at all when none does.
            bool touched = false;
            for (Json& line : c.fields["lines"]) {
                if (line.is_object() && s(v(line, "pledgeSyncId")).toLower() == id) {
                    line["pledgeSyncId"] = nullptr;
                    touched = true;
                }
            }
            if (touched)
                c.updatedAt = church.stamp();
        }
    }
    // The record itself goes last, after what refers to it has been dropped or unlinked.
    church.remove(kind, id);
}

namespace {

// Checks the kind, then the right, then whether the member has giving, and only then deletes. Like
// pushRecord it answers one result per item.
Json pushDeletion(TestSyncChurch& church, const TestAccount& account, const Json& item)
{
    const QString kind = s(v(item, "entity"));
    const QString syncId = s(v(item, "syncId"));
    Json result{{"syncId", q(syncId)}};
    if (!testSyncKinds().contains(kind)) {
        result["status"] = "error";
        result["message"] = "Unknown entity.";
        return result;
    }
    if (!allowed(account, kind, "delete")) {
        result["status"] = "error";
        result["message"] = q(QStringLiteral("You do not have the right to delete %1.").arg(kind));
        return result;
    }
    const TestSyncRecord* record = church.find(kind, syncId);
    // A member with a contribution of any status is kept and answered with "exists", not "error".
    // The comparison uses the record's current id, so a deletion sent under an old id is held back
    // too.
    if (record != nullptr && kind == kMembers) {
        const QString id = record->syncId.toLower();
        for (const TestSyncRecord& c : std::as_const(church.records)[QStringLiteral("contributions")]) {
            if (s(v(c.fields, "memberSyncId")).toLower() == id) {
                result["status"] = "exists";
                result["message"] = "This member has giving recorded in the church database.";
                return result;
            }
        }
    }
    // A record that is unknown or already gone is also answered with "deleted", so a deletion can
    // be sent again after a lost answer.
    if (record != nullptr)
        church.removeWithDependants(kind, record->syncId);
    result["status"] = "deleted";
    return result;
}

}  // namespace

void addSyncRoutes(TestChurchServer& server)
{
    TestChurchServer* self = &server;
    // Wraps each handler in the shared steps: the bearer check, the test's hook, then the handler.
    // The inner function runs long after this one has returned, so it holds a pointer to the
    // server and its own copy of the handler.
    const auto serve = [self](QByteArray method, const QString& route, auto handler) {
        self->route(std::move(method), QStringLiteral("/api/v1/sync/") + route, [self, handler](const TestRequest& request) {
            const TestAccount* account = self->bearerAccount(request);
            if (account == nullptr)
                return TestResponse::unauthorized();
            TestSyncChurch& church = self->state<TestSyncChurch>();
            // The hook is copied before the call, so it may replace or clear `onRequest` while it
            // runs. It comes before the handler, so its changes to the church already show in this
            // answer.
            if (const std::function<void(const TestRequest&)> hook = church.onRequest)
                hook(request);
            return handler(request, *account, church);
        });
    };

    serve("GET", QStringLiteral("lookups"),
          [](const TestRequest&, const TestAccount&, TestSyncChurch& church) { return TestResponse::ok(church.lookups); });

    serve("GET", QStringLiteral("manifest"), [](const TestRequest&, const TestAccount& account, TestSyncChurch& church) {
        // Written entry by entry: the whole manifest of a large church as one value costs
        // the benchmark's server more than the phone's reading of it.
        QByteArray text = "{";
        // A kind the account may not read is left out entirely, while a readable kind without
        // records appears as an empty list.
        for (const QString& kind : testSyncKinds()) {
            if (!allowed(account, kind, "read"))
                continue;
            // The text is longer than its opening brace once a kind has been written, so a comma
            // is due. Testing the position in the list would fail when the first kinds are
            // skipped.
            if (text.size() > 1)
                text += ',';
            text += json::dump(Json(kind.toStdString())) + ":[";
            bool first = true;
            for (const TestSyncRecord& r : std::as_const(church.records)[kind]) {
                if (!first)
                    text += ',';
                first = false;
                text += json::dump(TestSyncChurch::manifestEntry(kind, r));
            }
            text += ']';
        }
        text += '}';
        return TestResponse::text(std::move(text), 200, "application/json");
    });

    serve("POST", QStringLiteral("push"), [](const TestRequest& request, const TestAccount& account, TestSyncChurch& church) {
        const Json body = request.json();
        if (!body.is_object())
            return TestResponse::error(400, QStringLiteral("The body must be a JSON object."));
        Json answer = Json::object();
        // Kinds are applied one after another as they are met. A 400 for a later key does not undo
        // what earlier keys have stored.
        for (const auto& item : body.items()) {
            const QString key = QString::fromStdString(item.key());
            if (!item.value().is_array())
                return TestResponse::error(400, QStringLiteral("%1 must be a list.").arg(key));
            Json results = Json::array();
            if (key == QLatin1String("deletions")) {
                for (const Json& deletion : item.value()) {
                    // Items that are not objects are passed over without a result, so the answer
                    // may be shorter than the list sent; match results by "syncId", not by
                    // position.
                    if (deletion.is_object())
                        results.push_back(pushDeletion(church, account, deletion));
                }
            } else if (testSyncKinds().contains(key)) {
                for (const Json& record : item.value()) {
                    if (record.is_object())
                        results.push_back(pushRecord(church, account, key, record));
                }
            } else {
                return TestResponse::error(400, QStringLiteral("Unknown entity %1.").arg(key));
            }
            answer[item.key()] = std::move(results);
        }
        return TestResponse::ok(answer);
    });

    serve("POST", QStringLiteral("fetch"), [](const TestRequest& request, const TestAccount& account, TestSyncChurch& church) {
        const Json body = request.json();
        if (!body.is_object())
            return TestResponse::error(400, QStringLiteral("The body must be a JSON object."));
        Json answer = Json::object();
        for (const auto& item : body.items()) {
            const QString kind = QString::fromStdString(item.key());
            // An unknown kind fails the whole request, whereas a known kind that the account may
            // not read answers an empty list.
            if (!testSyncKinds().contains(kind))
                return TestResponse::error(400, QStringLiteral("Unknown entity %1.").arg(kind));
            Json records = Json::array();
            if (allowed(account, kind, "read") && item.value().is_array()) {
                for (const Json& id : item.value()) {
                    // Ids that are not found are left out without an error. A re-keyed id finds
                    // its record, which is answered under the current id.
                    if (const TestSyncRecord* r = church.find(kind, s(id)))
                        records.push_back(church.fetched(kind, *r));
                }
            }
            answer[item.key()] = std::move(records);
        }
        return TestResponse::json(answer);
    });

    serve("GET", QStringLiteral("documents/{syncId}/content"), [](const TestRequest& request, const TestAccount& account, TestSyncChurch& church) {
        // Files are kept under the current lower-case id, so an old id in the address has to be
        // resolved before the lookup.
        const QString id = church.resolve(request.param(QStringLiteral("syncId")));
        // The right is checked before the record, so the refusal is the same whether or not the
        // document exists.
        if (!allowed(account, QStringLiteral("documents"), "read"))
            return TestResponse::error(403, QStringLiteral("You do not have the right to read documents."));
        // Both are needed: a document pushed without content exists as a record but has no file to
        // serve.
        if (church.find(QStringLiteral("documents"), id) == nullptr || !church.files.contains(id))
            return TestResponse::error(404, QStringLiteral("The document has no file."));
        return TestResponse::bytes(church.files.value(id));
    });
}
