// Pairing local rows with the manifest.
#include "sync_rows.h"
#include "support/api_failure.h"
#include "support/json_text.h"

#include "core/network/answer_texts.h"
#include "data/models/json.h"

namespace {

// Parses each text with j() and keeps the order given. The order matters to the callers, since
// matchKind answers with positions in the server list and, of two entries with one sync id, the
// later is taken.
QList<Json> recs(std::initializer_list<const char*> texts)
{
    QList<Json> out;
    for (const char* t : texts)
        out << j(t);
    return out;
}

// The manifest sync id each local row is paired with, "-" for none, in local order.
QStringList pairs(const QString& kind, const QList<Json>& local, const QList<Json>& server)
{
    // The hash maps the lower-cased sync id of a local row to the position of its entry in the
    // server list, so the lookup below lower-cases the id as well: a row "ABC-1" is asked for as
    // "abc-1". Without that, rows with capitals in their id would show as unpaired.
    const QHash<QString, qsizetype> matches = SI::matchKind(kind, local, server);
    QStringList out;
    for (const Json& r : local) {
        const auto it = matches.constFind(QString::fromStdString(r["syncId"].get<std::string>()).toLower());
        // The entry's own spelling of the sync id is returned, not the row's, which lets a case
        // tell "a" from "A". A "?" marks a paired entry that carries no sync id.
        out << (it == matches.cend() ? QStringLiteral("-") : QString::fromStdString(server.at(*it).value("syncId", std::string("?"))));
    }
    return out;
}

// A row never synced finds its entry when its own key and the manifest's key come out as the same
// text. SI::key builds the local side and SI::serverKey normalizes the manifest's side, so a
// change to the letter case or trimming of one must be weighed against the other.
TEST(SyncNaturalKeys, EveryKindBuildsItsKeyAsTheManifestDoes)
{
    struct Case {
        const char* kind;
        const char* record;
        // No value means that the record has no usable natural key: its number is blank or begins
        // with the device prefix, or a part the key needs is null. Some parts may be absent: a
        // follow-up without a type still gets "m-1|null|2024-03-10", while one without a due date
        // gets nothing.
        std::optional<QString> key;
    } cases[] = {
        {"members", R"({"memberNumber":"mbr/2020/1"})", QStringLiteral("MBR/2020/1")},
        {"members", R"({"memberNumber":"app-mbr/2024/000001"})", std::nullopt},
        {"members", R"({"memberNumber":"  "})", std::nullopt},
        // the test is on the untrimmed text: a blank in front hides the prefix
        {"members", R"({"memberNumber":" APP-MBR/1"})", QStringLiteral(" APP-MBR/1")},
        {"campaigns", R"({"name":"  New Sanctuary "})", QStringLiteral("NEW SANCTUARY")},
        {"campaigns", R"({"name":"   "})", std::nullopt},
        {"groups", R"({"code":"choir"})", QStringLiteral("CHOIR")},
        {"groups", R"({"code":null})", std::nullopt},
        {"groupMembers", R"({"groupSyncId":"G-1","memberSyncId":"M-1"})", QStringLiteral("g-1|m-1")},
        {"groupMembers", R"({"groupSyncId":"G-1","memberSyncId":null})", std::nullopt},
        {"pledges", R"({"number":"plg/2024/7"})", QStringLiteral("PLG/2024/7")},
        {"contributions", R"({"number":"APP-PMT/2024/000042"})", std::nullopt},
        // only the parts are upper-cased; an absent one stays "null"
        {"services", R"({"date":"2024-03-03","serviceType":"sunday_1","campus":null})", QStringLiteral("2024-03-03|SUNDAY_1|null")},
        {"services", R"({"date":null,"serviceType":"X"})", std::nullopt},
        {"followUps", R"({"memberSyncId":"M-1","type":null,"dueDate":"2024-03-10"})", QStringLiteral("m-1|null|2024-03-10")},
        {"followUps", R"({"memberSyncId":"M-1","type":"ABSENTEE","dueDate":null})", std::nullopt},
        {"documents", R"({"title":" Minutes ","memberSyncId":null})", QStringLiteral("MINUTES|")},
        {"documents", R"({"title":"Letter","memberSyncId":"m-1"})", QStringLiteral("LETTER|M-1")},
        {"sermons", R"({"title":"Hope ","date":"2024-03-05"})", QStringLiteral("HOPE|2024-03-05")},
        {"sermons", R"({"title":"Hope","date":null})", std::nullopt},
    };
    for (const Case& c : cases) {
        // The kind and the record are named in a failure, since the rows of the table share one
        // expectation.
        SCOPED_TRACE(std::string(c.kind) + " " + c.record);
        EXPECT_EQ(SI::key(QString::fromLatin1(c.kind), j(c.record)), c.key);
    }
    // The whole follow-up key is lower-cased, its type included, whereas member numbers are
    // upper-cased in the next check.
    EXPECT_EQ(SI::serverKey(QStringLiteral("followUps"), QStringLiteral("M-1|ABSENTEE|2024")), QStringLiteral("m-1|absentee|2024"));
    // Blanks in a manifest key are kept. A local campaign name is trimmed but the manifest's key
    // is not, which is why "BUILD" and " BUILD " stay unpaired in the matching cases further down.
    EXPECT_EQ(SI::serverKey(QStringLiteral("members"), QStringLiteral(" mbr/1 ")), QStringLiteral(" MBR/1 "));
    // A server number must be text, so the JSON number 12 is refused. The device prefix is
    // recognized in any letter case, as "App-X" shows.
    EXPECT_FALSE(SI::isServerNumber(Json(12)));
    EXPECT_FALSE(SI::isServerNumber(Json("App-X")));
    EXPECT_TRUE(SI::isServerNumber(Json("MBR/1")));
}

// The sync id is tried first, for any row. Rows with _synced false may then pair by natural key,
// and contributions after that by payment method and reference. So the contribution "PMT/2" with
// reference "QX12" goes to s2, whose key is PMT/2, although s1 has the same reference. An entry is
// given to one row at most, and an entry whose sync id a local row holds is not offered to another
// row by its key.
TEST(SyncMatching, PairsBySyncIdThenNaturalKeyForRowsNeverSynced)
{
    struct Case {
        const char* name;
        const char* kind;
        QList<Json> local;
        QList<Json> server;
        // One item for each local row, in local order, as pairs() returns them. With two rows for
        // one entry, {"s", "-"} says that the first row takes it and the second is left to go as
        // new.
        QStringList expected;
    } cases[] = {
        {"sync ids that differ only in letter case", "members", recs({R"({"syncId":"ABC-1","_synced":true})"}),
         recs({R"({"syncId":"abc-1"})"}), {QStringLiteral("abc-1")}},
        {"a synced row is paired by sync id only", "members",
         recs({R"({"syncId":"a","memberNumber":"MBR/1","_synced":true})"}), recs({R"({"syncId":"s","key":"MBR/1"})"}),
         {QStringLiteral("-")}},
        {"a device number has no natural key", "members", recs({R"({"syncId":"a","memberNumber":"app-MBR/1","_synced":false})"}),
         recs({R"({"syncId":"s","key":"APP-MBR/1"})"}), {QStringLiteral("-")}},
        {"a server number in any letter case", "members", recs({R"({"syncId":"a","memberNumber":"mbr/1","_synced":false})"}),
         recs({R"({"syncId":"s","key":"Mbr/1"})"}), {QStringLiteral("s")}},
        {"a key with blanks around it", "campaigns", recs({R"({"syncId":"a","name":"BUILD","_synced":false})"}),
         recs({R"({"syncId":"s","key":" BUILD "})"}), {QStringLiteral("-")}},
        {"two entries with one sync id: the later", "groups", recs({R"({"syncId":"a","_synced":true})"}),
         recs({R"({"syncId":"a","updatedAt":"first"})", R"({"syncId":"A","updatedAt":"second"})"}), {QStringLiteral("A")}},
        {"payment method and reference, letter case aside", "contributions",
         recs({R"({"syncId":"a","number":"APP-PMT/1","paymentMethod":"002","reference":"qx12","_synced":false})",
               R"({"syncId":"b","number":"APP-PMT/2","paymentMethod":"002","reference":" ","_synced":false})",
               R"({"syncId":"c","number":"APP-PMT/3","paymentMethod":null,"reference":"R9","_synced":false})"}),
         recs({R"({"syncId":"s1","key":"PMT/1","paymentMethod":"002","reference":"QX12"})",
               R"({"syncId":"s2","key":"PMT/2","paymentMethod":"002","reference":" "})",
               R"({"syncId":"s3","key":"PMT/3","reference":"r9"})"}),
         {QStringLiteral("s1"), QStringLiteral("-"), QStringLiteral("s3")}},
        {"a server number wins over the reference", "contributions",
         recs({R"({"syncId":"a","number":"PMT/2","paymentMethod":"002","reference":"QX12","_synced":false})"}),
         recs({R"({"syncId":"s1","key":"PMT/1","paymentMethod":"002","reference":"QX12"})", R"({"syncId":"s2","key":"PMT/2"})"}),
         {QStringLiteral("s2")}},
        // one server record, two rows never synced: one takes it, the other goes as new
        {"two never-synced services, one entry", "services",
         recs({R"({"syncId":"a","date":"2024-03-03","serviceType":"SUNDAY_1","campus":"MAIN","_synced":false})",
               R"({"syncId":"b","date":"2024-03-03","serviceType":"sunday_1","campus":"main","_synced":false})"}),
         recs({R"({"syncId":"s","key":"2024-03-03|SUNDAY_1|MAIN"})"}), {QStringLiteral("s"), QStringLiteral("-")}},
        // the entry is paired with a synced row already
        {"a server number taken by a synced row", "members",
         recs({R"({"syncId":"b","memberNumber":"MBR/1","_synced":false})", R"({"syncId":"s","memberNumber":"MBR/1","_synced":true})"}),
         recs({R"({"syncId":"s","key":"MBR/1"})"}), {QStringLiteral("-"), QStringLiteral("s")}},
        // an earlier entry of a sync id that a local row holds
        {"an entry whose sync id a local row holds", "members",
         recs({R"({"syncId":"b","memberNumber":"MBR/1","_synced":false})", R"({"syncId":"s","_synced":true})"}),
         recs({R"({"syncId":"s","key":"MBR/1"})", R"({"syncId":"s","key":"MBR/9"})"}), {QStringLiteral("-"), QStringLiteral("s")}},
        {"no manifest list", "sermons", recs({R"({"syncId":"a","title":"T","date":"2024-01-01","_synced":false})"}), {},
         {QStringLiteral("-")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the contributions case the three rows give s1, "-" and s3: "qx12" meets "QX12", a
        // blank reference pairs nothing even though both sides hold the same blank, and a null
        // payment method meets an entry that has none.
        EXPECT_EQ(pairs(QString::fromLatin1(c.kind), c.local, c.server), c.expected);
    }
}

// Runs the match against a seeded phone database and a test server. Each test puts its own records
// on the server side through church().add or replaces the manifest answer with server.fault.
class SyncMatchTest : public SyncTest {
protected:
    void SetUp() override
    {
        // The base is set up before the seeding, whose SQL statements are run one by one through
        // exec.
        SyncTest::SetUp();
        seedPhoneChurch([this](const QString& sql) { exec(sql); });
    }
};

TEST_F(SyncMatchTest, ReadsTheManifestOnceAndEveryKindsRows)
{
    // The member is known by its sync id; the campaign by its name; the service is new here.
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2020/000001","firstName":"JANE","lastName":"WANJIKU"})"),
                 QStringLiteral("M1-SYNC"));
    // Its sync id is one the phone does not know, so the pairing with the local g1-sync has to
    // come from the code CHOIR.
    church().add(QStringLiteral("groups"), parsed(R"({"code":"CHOIR","name":"CHOIR"})"), QStringLiteral("server-group"));
    church().add(QStringLiteral("services"), parsed(R"({"date":"2024-03-10","men":3})"), QStringLiteral("server-service"));
    // Drops what was recorded so far, so that the counts below cover the match alone.
    server.clearRequests();

    const SyncMatch match = runTask(SI::match(*service));
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/v1/sync/manifest")).size(), 1);
    // Together with the check above, this shows that the one manifest request was the whole
    // traffic: no kind is fetched on its own.
    EXPECT_EQ(server.requests().size(), 1);
    // A kind without rows or entries must still be present in all three maps. Looking up a missing
    // kind gives an empty value too, so only contains() can tell the two apart.
    for (const SyncEntityTable& kind : SyncService::kinds())
        EXPECT_TRUE(match.local.contains(kind.key) && match.server.contains(kind.key) && match.matches.contains(kind.key));
    EXPECT_EQ(match.local[QStringLiteral("documents")].size(), 2);
    EXPECT_EQ(match.server[QStringLiteral("services")].size(), 1);
    EXPECT_TRUE(match.server[QStringLiteral("sermons")].isEmpty());

    // The row is looked up as "m1-sync" while the server holds "M1-SYNC". The entry found keeps
    // the server's spelling.
    const SyncEntry* member =
        match.matchOf(QStringLiteral("members"), SyncRow::of(QStringLiteral("members"), record(QStringLiteral("members"), QStringLiteral("m1-sync"))));
    // A null pointer means unpaired. The assertion ends the test here, as the next line reads
    // through the pointer.
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->syncId, Json("M1-SYNC"));
    // The group was never synced here and carries a server code.
    const SyncEntry* group =
        match.matchOf(QStringLiteral("groups"), SyncRow::of(QStringLiteral("groups"), record(QStringLiteral("groups"), QStringLiteral("g1-sync"))));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->syncId, Json("server-group"));
    // The server's service is dated 2024-03-10 and has no counterpart among the seeded rows, so it
    // is listed in match.server but paired with nothing.
    EXPECT_TRUE(match.matches[QStringLiteral("services")].isEmpty());
}

// A kind withheld by the account's access must not make the match fail: its entries and pairs come
// back empty, and the local rows are still loaded.
TEST_F(SyncMatchTest, KindsTheCallerMayNotReadAreMissingAndTheirRowsUnpaired)
{
    Json profile = testAdministratorProfile();
    profile["access"] = testSyncAccess({QStringLiteral("members")});
    server.church().addAccount(QStringLiteral("clerk@grace.test"), QStringLiteral("x"), profile);
    // This member has the sync id of the local row and would pair with it if the account could
    // read members. The empty results below therefore come from the access and not from a lack of
    // data.
    church().add(QStringLiteral("members"), parsed(R"({"firstName":"JANE"})"), QStringLiteral("m1-sync"));
    const auto clerk = serviceFor(QStringLiteral("clerk@grace.test"));
    const SyncMatch match = runTask(SI::match(*clerk));
    EXPECT_TRUE(match.server[QStringLiteral("members")].isEmpty());
    EXPECT_TRUE(match.matches[QStringLiteral("members")].isEmpty());
    EXPECT_EQ(match.local[QStringLiteral("members")].size(), 1);
}

// The match is held against a plain reading of the same body: get() delivers the whole answer, the
// loop below picks the entries out of it, and both must agree kind by kind on which are listed, on
// their content and on their order.
TEST_F(SyncMatchTest, TheManifestIsReadAsEveryAnswerIs)
{
    // Each answer read both ways: as the whole JSON answer (get) and as the match reads it.
    struct Case {
        const char* name;
        const char* body;
        QByteArray contentType = "application/json";
    } cases[] = {
        {"the envelope, keys in another case, bare values and lists among the entries",
         R"({"success":true,"data":{"Members":[0,1,null,"x",[{"syncId":"inner"}],{"syncId":"A","SyncId":"b","key":"MBR/1",)"
         R"("extra":{"deep":[1,{"syncId":"deeper"}]}},{"syncid":"c","Key":7,"updatedAt":"2024-03-01T10:00:00.000Z"},)"
         R"({"syncId":"d","syncId":"e"}],"groups":null,"services":[],"contributions":[{"syncId":"k","status":"posted",)"
         R"("total":1500.0,"paymentMethod":"002","reference":"QX12"}]}})"},
        {"the exact key before one in another case", R"({"MEMBERS":[{"syncId":"upper"}],"members":[{"syncId":"exact"}]})"},
        {"data without success is the body", R"({"data":{"members":[{"syncId":"under-data"}]},"members":[{"syncId":"top"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before both reads, so that get() and match() are given the same body.
        server.fault("GET", QStringLiteral("/api/v1/sync/manifest"),
                     TestFault{.status = 200, .body = QByteArray(c.body), .contentType = c.contentType});
        const Json answer = runTask(SI::get(*service, QStringLiteral("manifest")));
        const SyncMatch match = runTask(SI::match(*service));
        for (const SyncEntityTable& kind : SyncService::kinds()) {
            SCOPED_TRACE(kind.key.toStdString());
            // The expected list is looked up through JsonRead, which also finds "Members" for
            // "members" but prefers the exact key where both exist.
            const Json* list = JsonRead(answer).value(kind.key.toStdString());
            // Null and an absent kind both count as not listed, while an empty list is listed. In
            // the first case groups is null and so not listed, and services is [] and so listed
            // with no entries.
            const bool listed = list != nullptr && list->is_array();
            EXPECT_EQ(match.listed.contains(kind.key), listed);
            QStringList expected;
            // The conditional yields a temporary Json, a copy of the list or an empty array, which
            // the loop keeps alive until it ends.
            for (const Json& item : listed ? *list : Json::array()) {
                // Bare values and inner lists are passed over, so 0, null, "x" and
                // [{"syncId":"inner"}] add no entry and do not shift the order of the others.
                if (item.is_object())
                    expected << entryText(SyncEntry::of(item));
            }
            QStringList actual;
            for (const SyncEntry& e : match.server.value(kind.key))
                actual << entryText(e);
            EXPECT_EQ(actual, expected);
        }
    }
    // The first case's members are the entries, in order, and nothing else.
    server.fault("GET", QStringLiteral("/api/v1/sync/manifest"), TestFault{.status = 200, .body = QByteArray(cases[0].body)});
    const SyncMatch match = runTask(SI::match(*service));
    QStringList ids;
    for (const SyncEntry& e : match.server.value(QStringLiteral("members")))
        ids << QString::fromStdString(e.syncId.dump());
    // The quotes come from dump(). "A" wins over the later "SyncId":"b" because its key is spelled
    // exactly, "c" is found under "syncid", and "e" is the last of two equal keys. The nested
    // "inner" and "deeper" must not surface.
    EXPECT_EQ(ids, QStringList({QStringLiteral("\"A\""), QStringLiteral("\"c\""), QStringLiteral("\"e\"")}));
}

// An answer that is no JSON object says nothing of any kind; read as one that leaves every
// kind out, it would judge nothing and stand at par.
TEST_F(SyncMatchTest, AManifestThatIsNoObjectCannotBeRead)
{
    // With both success and data present, data is the answer, so a list there fails the read even
    // though members stands beside it. A kind that is an object or text fails the whole match,
    // unlike a null kind, which merely counts as not listed.
    const struct {
        const char* name;
        const char* body;
        QByteArray contentType = "application/json";
        bool object = false;  // an object, so get() reads it; only the match refuses it
    } cases[] = {
        {"success and data, data no object", R"({"success":true,"data":[{"syncId":"x"}],"members":[{"syncId":"y"}]})"},
        {"a list at the top", R"([{"members":[{"syncId":"m"}]}])"},
        {"not JSON by its type", R"({"members":[{"syncId":"m"}]})", "text/plain"},
        {"no JSON", R"({"members":[{"syncId":"m"})"},
        {"an empty body", ""},
        {"a kind as an object", R"({"members":[],"groups":{"syncId":"g"}})", "application/json", true},
        {"a kind as text", R"({"members":"none"})", "application/json", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.fault("GET", QStringLiteral("/api/v1/sync/manifest"), TestFault{.status = 200, .body = QByteArray(c.body), .contentType = c.contentType});
        // For the cases marked object the body is a valid answer to get(), so there is no failure
        // to ask for; the match alone looks at the type of each kind.
        if (!c.object)
            EXPECT_EQ(failureOf(SI::get(*service, QStringLiteral("manifest"))).message(), AnswerText::unexpected);
        EXPECT_EQ(failureOf(SI::match(*service)).message(), AnswerText::unexpected);
    }
}

// An HTTP error keeps its status and does not turn into the "unexpected" text used for unreadable
// bodies, so a caller can tell the two apart.
TEST_F(SyncMatchTest, AManifestThatCannotBeReadFailsAsTheServerSaid)
{
    server.fault("GET", QStringLiteral("/api/v1/sync/manifest"), TestFault{.status = 503, .body = QByteArray(R"({"message":"down"})")});
    try {
        runTask(SI::match(*service));
        // Without this, a match that returned normally would let the test pass with nothing
        // checked.
        ADD_FAILURE() << "no failure";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 503);
        // The message is compared with the text made from the status 503, not with the "down" in
        // the body.
        EXPECT_EQ(e.message(), ErrorText::serverProblem(503));
    }
}

}  // namespace
