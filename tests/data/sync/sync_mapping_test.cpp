// Each kind's record from the tables to the messages and back.
#include "sync_rows.h"

namespace {

// Adds the seeded phone church to each test. Expected values name rows by sync id, such as
// m1-sync, and also by local row id 1, so the seed must go into a new file and keep its order of
// inserts.
class SyncMappingTest : public SyncTest {
protected:
    // The seed runs through exec, which needs the open database, so the base SetUp has to come
    // first.
    void SetUp() override
    {
        SyncTest::SetUp();
        seedPhoneChurch([this](const QString& sql) { exec(sql); });
    }

    // Goes the way of a push: the local record is read from the tables, then turned into its
    // message. An unknown sync id fails in record().
    Json outgoingOf(const char* kind, const char* syncId)
    {
        const QString k = QString::fromLatin1(kind);
        return runTask(SI::outgoing(*service, k, record(k, QString::fromLatin1(syncId))));
    }

    // A record the service refuses comes out of here as a thrown ApiException.
    SyncValues valuesOf(const QString& kind, const Json& serverRecord) { return runTask(SI::values(*service, kind, serverRecord)); }

    // The stored value of a column of the row with that sync id, as the values give it.
    Json stored(const QString& table, const QString& column, const QString& syncId) const
    {
        return runTask(database->run([table, column, syncId](SQLite::Database& db) {
            // Table and column names can't be bound as parameters, so they are put into the text
            // and only the sync id is bound.
            SQLite::Statement q(db, QStringLiteral("SELECT %1 FROM %2 WHERE sync_id = ?").arg(column, table).toStdString());
            q.bind(1, syncId.toStdString());
            // If there is no such row, the getColumn call below throws, so a wrong sync id can't
            // pass as a stored null.
            q.executeStep();
            const SQLite::Column c = q.getColumn(0);
            if (c.isNull())
                return Json(nullptr);
            // Goes by the type of the stored value, and bytes take the bytes:<n> form of
            // columnsJson, so both sides of a comparison print alike.
            if (c.isInteger())
                return Json(qint64(c.getInt64()));
            if (c.isFloat())
                return Json(c.getDouble());
            if (c.isBlob())
                return Json("bytes:" + std::to_string(c.getBytes()));
            return Json(c.getString());
        }));
    }
};

// The expected JSON is parsed and dumped again, so spacing in the literal doesn't matter, while
// key order and number form do.
TEST_F(SyncMappingTest, EveryKindIsPushedAsItsFieldsSayKeyOrderIncluded)
{
    for (const OutgoingCase& c : kOutgoing) {
        SCOPED_TRACE(c.syncId);
        EXPECT_EQ(dumped(outgoingOf(c.kind, c.syncId)), dumped(parsed(c.json)));
    }
}

// The last four keys of a local record tell the state of its sync. The cases cover a record
// changed since its sync, one unchanged, one never synced and one whose change time can't be read.
TEST_F(SyncMappingTest, LocalRecordsEndWithTheTrackingKeys)
{
    // A change time that doesn't parse gives a null updatedAt and changed false, even though
    // synced_at is set.
    exec(QStringLiteral("UPDATE services SET updated_at = 'yesterday', synced_at = '2024-03-01T09:00:00.000Z'"));
    struct Case {
        const char* kind;
        const char* syncId;
        const char* tracking;
    } cases[] = {
        // changed: updated after the last sync; the server's time keeps its microseconds
        {"members", "m1-sync",
         R"({"updatedAt":"2024-03-01T10:00:00.000Z","changed":true,"_synced":true,"_serverUpdatedAt":"2024-03-01T08:59:59.123456Z"})"},
        {"campaigns", "c1-sync",
         R"({"updatedAt":"2024-03-01T09:00:00.000Z","changed":false,"_synced":true,"_serverUpdatedAt":"2024-03-01T09:00:00.000Z"})"},
        // never synced: not changed
        {"groups", "g1-sync", R"({"updatedAt":"2024-03-02T08:00:00.000Z","changed":false,"_synced":false,"_serverUpdatedAt":null})"},
        // an unreadable change time
        {"services", "s1-sync", R"({"updatedAt":null,"changed":false,"_synced":true,"_serverUpdatedAt":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syncId);
        const Json r = record(QString::fromLatin1(c.kind), QString::fromLatin1(c.syncId));
        // Only the last four keys are collected, in their order, so a field added after them or a
        // change of their order fails here.
        Json tail = Json::object();
        std::vector<std::string> keys;
        for (const auto& item : r.items())
            keys.push_back(item.key());
        // Keeps the unsigned size minus 4 from wrapping round when the record is short, as with
        // the empty object record() returns for an unknown id.
        ASSERT_GE(keys.size(), 4u);
        for (size_t i = keys.size() - 4; i < keys.size(); ++i)
            tail[keys[i]] = r[keys[i]];
        EXPECT_EQ(dumped(tail), dumped(parsed(c.tracking)));
    }
}

// The service has two readers of the same tables, one giving full JSON records and one giving
// compact rows directly. Each compact row must equal what SyncRow::of makes of the JSON record, so
// a change to one reader needs the same change in the other.
TEST_F(SyncMappingTest, TheComparedRowsSayWhatTheRecordsSay)
{
    // Rows that take every reading of the compared form: a time in another form, a gift
    // never synced with a payment reference, a membership that ended, a service counted with
    // a fraction, a follow-up done, and the blobs the documents and sermons carry.
    exec(QStringLiteral("UPDATE members SET server_updated_at = '2024-03-01 08:59:59'"));
    exec(QStringLiteral("UPDATE services SET updated_at = 'yesterday', synced_at = '2024-03-01T09:00:00.000Z', women = 50.5"));
    exec(QStringLiteral("UPDATE group_members SET left_on = '2024-02-01'"));
    exec(QStringLiteral("UPDATE contributions SET status = 'draft', number = 'APP-PMT/2024/000002'"));
    exec(QStringLiteral("UPDATE follow_ups SET status = 'done'"));
    // Loaded before the job, since both readers take finished lookups. The job keeps its own
    // shared pointer to them.
    const std::shared_ptr<const SyncLookups> cache = runTask(SI::lookups(*service));
    // Both readers run in one job on one connection, and their lists are then compared index by
    // index, so they must also agree on row order.
    const auto [records, rows] = runTask(database->run([cache](SQLite::Database& db) {
        return std::make_pair(SI::readComparedRecords(db, *cache), SI::readComparedRows(db, *cache));
    }));
    for (const SyncEntityTable& kind : SyncService::kinds()) {
        SCOPED_TRACE(kind.key.toStdString());
        const QList<Json> mine = records.value(kind.key);
        const QList<SyncRow> compact = rows.value(kind.key);
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same number.
        ASSERT_EQ(compact.size(), mine.size());
        for (qsizetype i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(rowText(compact.at(i)), rowText(SyncRow::of(kind.key, mine.at(i))));
            // The row id isn't part of rowText, so it is checked here. The direct reader has to
            // fill it from the table.
            EXPECT_GT(compact.at(i).id, 0);
        }
    }
    // Asking for value(0) of an empty list gives a default row instead of reading out of range, so
    // a missing kind shows as a failed text comparison.
    const auto first = [&rows](const char* kind) { return rowText(rows.value(QString::fromLatin1(kind)).value(0)); };
    // Never synced means synced, changed and seen are all unset. The row has a number, yet its key
    // is none, and the payment key joins two parts with a bar.
    EXPECT_EQ(first("contributions"), QStringLiteral("syncId=k1-sync synced=0 changed=0 updatedAt=\"2024-03-02T08:00:00.000Z\" seen=none "
                                                     "key=none paymentKey=\"002|QX12\" status=\"draft\" amount=1500.0"));
    // Setting left_on alone turns the membership's status into left.
    EXPECT_TRUE(first("groupMembers").contains(QStringLiteral("status=\"left\"")));
    // The half from women = 50.5 must survive into the amount, so the count can't be cut to a
    // whole number.
    EXPECT_TRUE(first("services").contains(QStringLiteral("amount=120.5")));
    EXPECT_TRUE(first("followUps").contains(QStringLiteral("status=\"done\"")));
    EXPECT_TRUE(first("members").contains(QStringLiteral("synced=1 changed=1")));
    // The server time was stored with a space and no zone, and must still be read as a time.
    EXPECT_FALSE(first("members").contains(QStringLiteral("seen=none")));
}

// Both first times fall in the same millisecond, .000, and differ only in 400 against 300
// microseconds. A comparison in milliseconds would call them equal and miss the change.
TEST_F(SyncMappingTest, ChangedComparesTheTimesToTheMicrosecond)
{
    exec(QStringLiteral("UPDATE members SET updated_at = '2024-03-01T09:00:00.000400Z', synced_at = '2024-03-01T09:00:00.000300Z'"));
    EXPECT_EQ(record(QStringLiteral("members"), QStringLiteral("m1-sync"))["changed"], Json(true));
    // Equal times are not a change: updated_at has to be later than synced_at.
    exec(QStringLiteral("UPDATE members SET updated_at = '2024-03-01T09:00:00.000Z', synced_at = '2024-03-01T09:00:00.000Z'"));
    EXPECT_EQ(record(QStringLiteral("members"), QStringLiteral("m1-sync"))["changed"], Json(false));
}

// Sends every kind through push and fetch, then compares the values made from each answer with the
// columns of the row it came from. A field lost or altered on the way out, on the server or on the
// way back shows as a difference in its column.
TEST_F(SyncMappingTest, EveryKindComesBackFromTheServerAsItWasSent)
{
    for (const SyncEntityTable& kind : SyncService::kinds()) {
        SCOPED_TRACE(kind.key.toStdString());
        QList<Json> outgoing;
        QStringList ids;
        for (const Json& r : runTask(SI::records(*service, kind.key))) {
            outgoing << runTask(SI::outgoing(*service, kind.key, r));
            ids << QString::fromStdString(r["syncId"].get<std::string>());
        }
        const Json pushed = runTask(SI::post(*service, QStringLiteral("push"), SI::pushBody(kind.key, outgoing)));
        // This loop checks only the results that are there; a record the server left out is caught
        // by the count after the fetch.
        for (const Json& result : SI::objectsIn(pushed, kind.key))
            EXPECT_EQ(result["status"], Json("created")) << result.dump();

        const Json fetched = runTask(SI::post(*service, QStringLiteral("fetch"), SI::fetchBody(kind.key, ids)));
        const QList<Json> records = SI::objectsIn(fetched, kind.key);
        // Only the count is compared. Each record is then tied to its row by its own sync id, so
        // the order of the answer doesn't matter.
        ASSERT_EQ(records.size(), ids.size());
        for (const Json& r : records) {
            const QString syncId = QString::fromStdString(r["syncId"].get<std::string>());
            SCOPED_TRACE(syncId.toStdString());
            const SyncValues values = valuesOf(kind.key, r);
            // The next loop goes over the columns the values give, so an empty list would pass
            // without comparing anything.
            ASSERT_FALSE(values.columns.isEmpty());
            for (const auto& [column, value] : values.columns) {
                Json expected = stored(kind.table, column, syncId);
                // A date travels as its first ten characters, so a stored date goes the same way.
                const bool dateColumn = column == QLatin1String("date") || column.endsWith(QLatin1String("_date"))
                                     || column.endsWith(QLatin1String("_on")) || column == QLatin1String("date_of_birth");
                // A stored 2024-03-01T10:00:00.000Z is expected back as 2024-03-01, and a stored
                // text shorter than ten characters as null.
                if (dateColumn && expected.is_string())
                    expected = expected.get<std::string>().size() >= 10 ? Json(expected.get<std::string>().substr(0, 10)) : Json(nullptr);
                // The single column goes through columnsJson so that it prints in the same form as
                // the stored value.
                EXPECT_EQ(dumped(columnsJson({{column, value}})[column.toStdString()]), dumped(expected)) << column.toStdString();
            }
            if (kind.key == QLatin1String("contributions")) {
                ASSERT_TRUE(values.lines.has_value());
                // Lines carry local row ids: the fund code is looked up again, and the second
                // line's pledge comes back as row 1 from its sync id.
                EXPECT_EQ(dumped(columnsJson(values.lines->at(0))), R"({"fund_id":)" + QString::number(lookupId("fund", "001")) + R"(,"amount":1000.0,"pledge_id":null})");
                EXPECT_EQ(dumped(columnsJson(values.lines->at(1))), R"({"fund_id":)" + QString::number(lookupId("fund", "006")) + R"(,"amount":500.0,"pledge_id":1})");
            } else {
                // Lines belong to contributions only; other kinds must leave them unset, not
                // empty.
                EXPECT_FALSE(values.lines.has_value());
            }
        }
    }
    // The files went up with their records, and the cover comes down with its sermon.
    EXPECT_EQ(church().files.value(QStringLiteral("d2-sync")), kFileBytes);
    // d1-sync was pushed like the others but has no file, so the server must hold none for it.
    EXPECT_FALSE(church().files.contains(QStringLiteral("d1-sync")));
    EXPECT_EQ(church().covers.value(QStringLiteral("sr1-sync")), kCoverBytes);
}

// Each case gives a server record with fields missing, null or of the wrong type and the full
// column list expected from it. The values are then inserted for real, so a default that breaks a
// table's constraints fails as well.
TEST_F(SyncMappingTest, ServerRecordsFillEveryColumnWithDefaultsForWhatIsAbsent)
{
    // The date of the fixture's clock. A contribution without a date gets it, and so does a
    // service dated 2024-03, which is too short to be a day.
    const QString today = QStringLiteral("2024-03-14");
    // Only a JSON boolean counts for a flag. The text "true" leaves is_baptized at 0, "no" leaves
    // is_active at 1 and the number 0 leaves is_published at 1, while a real false gives 0.
    struct Case {
        const char* kind;
        const char* table;
        const char* record;
        QString columns;  // JSON, with %1.. filled by lookup ids
    } cases[] = {
        {"members", "members", R"({"firstName":null})",
         R"({"member_number":null,"first_name":"","middle_name":null,"last_name":"","gender_id":null,"date_of_birth":null,)"
         R"("marital_status_id":null,"member_status_id":null,"membership_type_id":null,"campus_id":null,"phone":null,)"
         R"("alternate_phone":null,"email":null,"id_number":null,"address":null,"residence":null,"occupation":null,"join_date":null,)"
         R"("is_baptized":0,"baptism_date":null})"},
        // lookups: a code with blanks around it in lower case, a name in any case, an unknown code
        {"members", "members",
         R"({"memberNumber":"MBR/1","firstName":"A","lastName":"B","gender":" f ","maritalStatus":"Married","campus":"NOWHERE",)"
         R"("dateOfBirth":"1990-05-17T10:00:00Z","isBaptized":"true","joinDate":"2015"})",
         QStringLiteral(R"({"member_number":"MBR/1","first_name":"A","middle_name":null,"last_name":"B","gender_id":%1,)"
                        R"("date_of_birth":"1990-05-17","marital_status_id":%2,"member_status_id":null,"membership_type_id":null,)"
                        R"("campus_id":null,"phone":null,"alternate_phone":null,"email":null,"id_number":null,"address":null,)"
                        R"("residence":null,"occupation":null,"join_date":null,"is_baptized":0,"baptism_date":null})")
             .arg(lookupId("gender", "F"))
             .arg(lookupId("marital_status", "002"))},
        {"campaigns", "campaigns", R"({"goal":null,"isActive":"no"})",
         R"({"name":"","description":null,"fund_id":null,"goal":0,"start_date":null,"end_date":null,"is_active":1})"},
        {"campaigns", "campaigns", R"({"name":"X","goal":2500.5,"isActive":false,"fund":"building fund"})",
         QStringLiteral(R"({"name":"X","description":null,"fund_id":%1,"goal":2500.5,"start_date":null,"end_date":null,"is_active":0})")
             .arg(lookupId("fund", "006"))},
        {"groups", "groups", R"({"leaderSyncId":"M1-SYNC","isActive":null})",
         R"({"code":null,"name":"","type_id":null,"description":null,"campus_id":null,"leader_id":1,"meeting_day":null,)"
         R"("meeting_time":null,"meeting_location":null,"is_active":1})"},
        {"groupMembers", "group_members", R"({"groupSyncId":"g1-sync","memberSyncId":"m1-sync","groupCode":"IGNORED","role":"leader"})",
         QStringLiteral(R"({"group_id":1,"member_id":1,"role_id":%1,"joined_on":null,"left_on":null})").arg(lookupId("group_role", "LEADER"))},
        {"pledges", "pledges", R"({"campaignSyncId":"c1-sync","memberSyncId":"m1-sync","amount":null})",
         R"({"number":null,"campaign_id":1,"member_id":1,"amount":0,"pledge_date":null,"frequency_id":null,"start_date":null,)"
         R"("end_date":null,"status_id":null,"notes":null})"},
        // a contribution's defaults; an unknown member is no refusal; an inactive currency is found
        {"contributions", "contributions", R"({"memberSyncId":"unknown","paymentMethod":" cash ","currency":"ugx"})",
         QStringLiteral(R"({"number":null,"date":"%1","member_id":null,"contributor_name":null,"contributor_phone":null,)"
                        R"("is_anonymous":0,"payment_method_id":%2,"currency_id":%3,"exchange_rate":1,"reference":null,"status":"draft",)"
                        R"("total":0})")
             .arg(today)
             .arg(lookupId("payment_method", "001"))
             .arg(lookupId("currency", "UGX"))},
        {"services", "services", R"({"date":"2024-03"})",
         QStringLiteral(R"({"date":"%1","service_type_id":null,"campus_id":null,"theme":null,"preacher":null,"men":0,"women":0,)"
                        R"("youth":0,"children":0,"visitors":0,"new_converts":0})")
             .arg(today)},
        {"followUps", "follow_ups", R"({"memberSyncId":"m1-sync","type":"hospital visit"})",
         QStringLiteral(R"({"member_id":1,"type_id":%1,"status":"open","due_date":null,"assigned_to":null,"outcome":null,)"
                        R"("completed_on":null})")
             .arg(lookupId("follow_up_type", "HOSPITAL"))},
        // a blank member makes a church document
        {"documents", "documents", R"({"memberSyncId":"  ","size":null,"content":"aGVsbG8="})",
         R"({"title":"","category_id":null,"member_id":null,"document_date":null,"reference_number":null,"description":null,)"
         R"("file_name":null,"content_type":null,"size":0})"},
        // a cover that is not base64 and no word on hasCover: the column is not written
        {"sermons", "sermons", R"({"title":"T","isPublished":0,"coverImage":"not base64!"})",
         R"({"title":"T","type_id":null,"topic_id":null,"speaker":null,"date":null,"scripture":null,"series":null,"summary":null,)"
         R"("notes":null,"youtube_url":null,"is_published":1})"},
    };
    // Numbers the inserted rows new-1, new-2 and so on, because all cases write to the same
    // database.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const QString kind = QString::fromLatin1(c.kind);
        const SyncValues values = valuesOf(kind, parsed(c.record));
        // The expected text is not parsed first, so it must match the dump exactly: no spaces,
        // columns in order, and 0 rather than 0.0.
        EXPECT_EQ(dumped(columnsJson(values.columns)), c.columns);
        // Inserted rows stay for the later cases, but they take new ids, so the references to row
        // 1 still mean the seeded rows.
        EXPECT_NO_THROW(insertValues(QString::fromLatin1(c.table), values, QStringLiteral("new-%1").arg(++n)));
    }
}

// Four entries give three lines, because the text "junk" is dropped. The line with the unknown
// pledge stays and only its pledge_id becomes null.
TEST_F(SyncMappingTest, ContributionLinesSkipWhatIsNoObjectAndLosePledgesNotOnThisPhone)
{
    const SyncValues values = valuesOf(
        QStringLiteral("contributions"),
        parsed(R"({"lines":[{"fund":"tithe","amount":100},"junk",{"fund":"001","pledgeSyncId":"P1-SYNC"},{"pledgeSyncId":"gone"}]})"));
    ASSERT_TRUE(values.lines.has_value());
    ASSERT_EQ(values.lines->size(), 3);
    // The fund's name "tithe" and its code "001" both lead to this id.
    const QString tithe = QString::number(lookupId("fund", "001"));
    EXPECT_EQ(dumped(columnsJson(values.lines->at(0))), QStringLiteral(R"({"fund_id":%1,"amount":100,"pledge_id":null})").arg(tithe));
    // A missing amount becomes 0, and the pledge is found although its sync id came in capitals.
    EXPECT_EQ(dumped(columnsJson(values.lines->at(1))), QStringLiteral(R"({"fund_id":%1,"amount":0,"pledge_id":1})").arg(tithe));
    EXPECT_EQ(dumped(columnsJson(values.lines->at(2))), QStringLiteral(R"({"fund_id":null,"amount":0,"pledge_id":null})"));

    // Lines that are missing or not an array leave the value unset, while an empty array gives a
    // set but empty list. Code using the values can tell "nothing said" from "no lines".
    EXPECT_FALSE(valuesOf(QStringLiteral("contributions"), parsed(R"({"lines":"none"})")).lines.has_value());
    EXPECT_FALSE(valuesOf(QStringLiteral("contributions"), parsed("{}")).lines.has_value());
    const SyncValues cleared = valuesOf(QStringLiteral("contributions"), parsed(R"({"lines":[]})"));
    ASSERT_TRUE(cleared.lines.has_value());
    EXPECT_TRUE(cleared.lines->isEmpty());
}

// Three outcomes for cover_image: left out of the columns, set to null, or set to new bytes. It is
// null only where hasCover is false, and a record that says nothing of a cover leaves the column
// out.
TEST_F(SyncMappingTest, ASermonsCoverIsKeptReplacedOrCleared)
{
    // "new image" is nine bytes long, hence bytes:9 below.
    const QString fresh = QString::fromLatin1(QByteArray("new image").toBase64());
    struct Case {
        QString record;
        const char* cover;  // the cover_image column: absent, "null" or "bytes:<n>"
    } cases[] = {
        {QStringLiteral(R"({"hasCover":true})"), "absent"},
        {QStringLiteral(R"({})"), "absent"},
        {QStringLiteral(R"({"hasCover":true,"coverImage":"%1"})").arg(fresh), "bytes:9"},
        {QStringLiteral(R"({"hasCover":false})"), "null"},
        {QStringLiteral(R"({"hasCover":false,"coverImage":"%%%"})"), "null"},
        {QStringLiteral(R"({"hasCover":false,"coverImage":""})"), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        const Json columns = columnsJson(valuesOf(QStringLiteral("sermons"), Json::parse(c.record.toStdString())).columns);
        // Whether the column is there is asked first, since reading a missing key of a const
        // object is undefined, and then null, which can't be read as text.
        const std::string found = !columns.contains("cover_image") ? "absent" : columns["cover_image"].is_null() ? "null" : columns["cover_image"].get<std::string>();
        EXPECT_EQ(found, c.cover);
    }
}

// A reference the row can't do without refuses the whole record, whether the sync id is unknown,
// null or missing. A document is refused for an unknown member, though a blank one is accepted in
// the defaults test, and a contribution with an unknown member is kept.
TEST_F(SyncMappingTest, RecordsNeedingARowMissingHereAreRefusedInTheirOwnWords)
{
    struct Case {
        const char* kind;
        const char* record;
        const char* reason;
    } cases[] = {
        {"groupMembers", R"({"groupSyncId":"g1-sync","memberSyncId":"elsewhere"})", "its group or member is not on this phone"},
        {"groupMembers", R"({"memberSyncId":"m1-sync"})", "its group or member is not on this phone"},
        {"pledges", R"({"campaignSyncId":"c1-sync","memberSyncId":null})", "its campaign or member is not on this phone"},
        {"pledges", R"({"campaignSyncId":"gone","memberSyncId":"m1-sync"})", "its campaign or member is not on this phone"},
        {"followUps", R"({"type":"ABSENTEE"})", "its member is not on this phone"},
        {"documents", R"({"title":"Letter","memberSyncId":"elsewhere"})", "its member is not on this phone"},
        {"visits", R"({})", "unknown entity visits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Caught by hand so that the message can be compared. ADD_FAILURE doesn't throw, so a
        // record that is accepted can't end up in the catch.
        try {
            valuesOf(QString::fromLatin1(c.kind), parsed(c.record));
            ADD_FAILURE() << "not refused";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.reason));
        }
    }
}

// The service keeps one lookups object and hands it out until a reload is asked for, so rows added
// in between stay unseen.
TEST_F(SyncMappingTest, TheLookupCacheIsReadOnceUntilReloaded)
{
    const std::shared_ptr<const SyncLookups> first = runTask(SI::lookups(*service));
    exec(QStringLiteral("INSERT INTO lookups (kind, code, name) VALUES ('campus', 'WEST', 'WEST CAMPUS')"));
    // Compares the pointers, so this has to be the very same object and not just one with equal
    // content.
    EXPECT_EQ(runTask(SI::lookups(*service)), first);
    EXPECT_FALSE(first->lookupId(QStringLiteral("campus"), Json("west")).has_value());
    // The reload finds the new row, and the lower case "west" matches the stored code WEST.
    const auto reloaded = runTask(SI::lookups(*service, true));
    EXPECT_EQ(reloaded->lookupId(QStringLiteral("campus"), Json("west")), lookupId("campus", "WEST"));
    // Codes go out as they are stored; a row without a code goes by its name.
    exec(QStringLiteral("INSERT INTO lookups (kind, code, name) VALUES ('campus', NULL, 'Hill Top')"));
    // Needs another reload, as the row without a code was added after the last one.
    const auto again = runTask(SI::lookups(*service, true));
    const qint64 hill = scalar(QStringLiteral("SELECT id FROM lookups WHERE name = 'Hill Top'"));
    EXPECT_EQ(again->code(Json(hill)), Json("Hill Top"));
    // The name is matched with the blanks around it removed and in any case.
    EXPECT_EQ(again->lookupId(QStringLiteral("campus"), Json(" HILL TOP ")), hill);
    EXPECT_EQ(again->code(Json(999999)), Json(nullptr));
    // An id has to be a JSON number; the text "1" gives null just as an unknown id does.
    EXPECT_EQ(again->code(Json("1")), Json(nullptr));
    // The other way round, a code or name has to be text, so a number finds nothing, and neither
    // does text of blanks only.
    EXPECT_EQ(again->lookupId(QStringLiteral("campus"), Json(1)), std::nullopt);
    EXPECT_EQ(again->lookupId(QStringLiteral("campus"), Json("   ")), std::nullopt);
}

TEST_F(SyncMappingTest, PledgeSyncIdsByRowId)
{
    const QHash<qint64, QString> ids = runTask(SI::syncIds(*service));
    // The extra brackets keep the commas of the braced list from being taken as separate macro
    // arguments.
    EXPECT_EQ(ids, (QHash<qint64, QString>{{1, QStringLiteral("p1-sync")}}));
    const std::string found = "P1-SYNC";
    // Sync ids are found whatever their case: P1-SYNC leads to row 1, stored as p1-sync. An empty
    // id finds no row.
    EXPECT_EQ(runTask(database->run([found](SQLite::Database& db) { return SI::localId(db, QStringLiteral("pledges"), Json(found)); })), 1);
    EXPECT_EQ(runTask(database->run([](SQLite::Database& db) { return SI::localId(db, QStringLiteral("pledges"), Json("")); })), std::nullopt);
}

// These readers never convert between types: a number where text is expected counts as absent, as
// 12 and 20240301 show.
TEST(SyncValueReaders, TextDayAndBase64)
{
    // Only the blanks at the ends go; the one between a and b stays.
    EXPECT_EQ(SI::s(Json("  a b ")), QStringLiteral("a b"));
    EXPECT_EQ(SI::s(Json("   ")), std::nullopt);
    EXPECT_EQ(SI::s(Json(12)), std::nullopt);
    EXPECT_EQ(SI::day(Json("2024-03-01T07:15:30Z")), QStringLiteral("2024-03-01"));
    // Nine characters are too few for a day, which is the first ten characters of the text.
    EXPECT_EQ(SI::day(Json("2024-03-1")), std::nullopt);
    EXPECT_EQ(SI::day(Json(20240301)), std::nullopt);
    EXPECT_EQ(SI::decode(Json("aGVsbG8=")), QByteArray("hello"));
    // Base64 without its closing padding is still read, but a character outside the alphabet makes
    // the whole text absent. Empty text is absent too, not an empty run of bytes.
    EXPECT_EQ(SI::decode(Json("aGVsbG8")), QByteArray("hello"));
    EXPECT_EQ(SI::decode(Json("a?b=")), std::nullopt);
    EXPECT_EQ(SI::decode(Json("")), std::nullopt);
    EXPECT_EQ(SI::decode(Json(nullptr)), std::nullopt);
}

// Callers always get an object to look keys up in. A data value that is a list or null gives an
// empty object, as does an answer that is no object at all, while an object without a data key is
// returned as it is.
TEST(SyncAnswers, DataUnwrapsToAnObjectAlways)
{
    EXPECT_EQ(SI::data(parsed(R"({"success":true,"data":{"members":[]}})")), parsed(R"({"members":[]})"));
    EXPECT_EQ(SI::data(parsed(R"({"success":true,"data":[1,2]})")), Json::object());
    EXPECT_EQ(SI::data(parsed(R"({"success":true,"data":null})")), Json::object());
    EXPECT_EQ(SI::data(parsed(R"({"members":[{"syncId":"a"}]})")), parsed(R"({"members":[{"syncId":"a"}]})"));
    EXPECT_EQ(SI::data(parsed(R"("text")")), Json::object());
    EXPECT_EQ(SI::data(parsed("[{}]")), Json::object());

    // Of the four entries under members only the two objects are kept. A key holding a single
    // object instead of a list counts as empty, like a key that isn't there.
    const Json answer = parsed(R"({"members":[{"syncId":"a"},3,"x",{"syncId":"b"}],"groups":{"syncId":"c"}})");
    EXPECT_EQ(SI::objectsIn(answer, QStringLiteral("members")).size(), 2);
    EXPECT_TRUE(SI::objectsIn(answer, QStringLiteral("groups")).isEmpty());
    EXPECT_TRUE(SI::objectsIn(answer, QStringLiteral("sermons")).isEmpty());
}

// Each request body has a single key at the top: the kind for pushes and fetches, and deletions
// for deletions, where each item names its own entity.
TEST(SyncAnswers, RequestBodiesAndResults)
{
    EXPECT_EQ(dumped(SI::pushBody(QStringLiteral("members"), {parsed(R"({"syncId":"a"})")})), R"({"members":[{"syncId":"a"}]})");
    EXPECT_EQ(dumped(SI::deletionsBody({SI::deletionItem(QStringLiteral("groups"), QStringLiteral("g"), QStringLiteral("2024-03-01T00:00:00.000Z"))})),
              R"({"deletions":[{"entity":"groups","syncId":"g","deletedAt":"2024-03-01T00:00:00.000Z"}]})");
    EXPECT_EQ(dumped(SI::fetchBody(QStringLiteral("sermons"), {QStringLiteral("a"), QStringLiteral("b")})), R"({"sermons":["a","b"]})");

    // The number comes with blanks around it and must be read as MBR/1; the message isn't in the
    // answer and must stay unset rather than become empty text.
    const SyncPushResult pushed = SyncPushResult::fromJson(parsed(R"({"syncId":"a","status":"created","id":7,"serverSyncId":"B","number":" MBR/1 "})"));
    EXPECT_EQ(pushed.syncId, QStringLiteral("a"));
    EXPECT_EQ(pushed.status, QStringLiteral("created"));
    EXPECT_EQ(pushed.id, 7);
    EXPECT_EQ(pushed.serverSyncId, QStringLiteral("B"));
    EXPECT_EQ(pushed.number, QStringLiteral("MBR/1"));
    EXPECT_EQ(pushed.message, std::nullopt);
    const SyncDeletionResult deleted = SyncDeletionResult::fromJson(parsed(R"({"syncId":"a","status":"exists","message":"Kept."})"));
    EXPECT_EQ(deleted.status, QStringLiteral("exists"));
    EXPECT_EQ(deleted.message, QStringLiteral("Kept."));
}

}  // namespace
