// The test church server's sync routes and its faults, spoken to through the sync's own
// messages on a client from createDio.
#include "sync_fixture.h"

namespace {

// The tests talk to the test server in two ways: through a SyncService, whose failures arrive as
// ApiException, and through a bare client where the raw body, bytes or status matter. The helpers
// wrap the push route, pick one result out of an answer, make an account with narrowed rights and
// catch an expected failure. Several tests also look straight into the church's records, since the
// answer alone does not prove what was stored.
class SyncServerTest : public SyncTest {
protected:
    Json push(const QString& kind, std::initializer_list<const char*> records, SyncService* as = nullptr)
    {
        // All the records go in one request under one kind, and their results are read back by
        // position with resultOf.
        QList<Json> list;
        for (const char* r : records)
            list << parsed(r);
        return runTask(SI::post(as ? *as : *service, QStringLiteral("push"), SI::pushBody(kind, list)));
    }
    // value(i) gives a null Json when the answer has no such entry, so a missing result fails the
    // comparison and does not index past the end.
    Json resultOf(const Json& answer, const char* kind, int i = 0) { return SI::objectsIn(answer, QString::fromLatin1(kind)).value(i); }

    // Deletions travel over the push route as well, but are answered under "deletions" whatever
    // the kind of the record.
    Json deletion(const char* kind, const QString& syncId, SyncService* as = nullptr)
    {
        const Json body = SI::deletionsBody({SI::deletionItem(QString::fromLatin1(kind), syncId, QStringLiteral("2024-03-14T07:00:00.000Z"))});
        return resultOf(runTask(SI::post(as ? *as : *service, QStringLiteral("push"), body)), "deletions");
    }

    // Makes an account that differs from testSyncAccess in one kind only. That kind's entry is
    // replaced, with all four rights off and then the named ones on; the other kinds keep what
    // they had. The account is in the church before a service is made for it, and the caller owns
    // the service.
    std::unique_ptr<SyncService> restricted(const char* kind, std::initializer_list<const char*> rights)
    {
        Json access = testSyncAccess();
        Json entry{{"read", false}, {"create", false}, {"write", false}, {"delete", false}};
        for (const char* r : rights)
            entry[r] = true;
        access[kind] = entry;
        Json profile = testReaderProfile();
        profile["access"] = access;
        server.church().addAccount(QStringLiteral("clerk@grace.test"), QStringLiteral("x"), profile);
        return serviceFor(QStringLiteral("clerk@grace.test"));
    }

    // Anything that is not a string, null included, becomes an empty QString, so a missing field
    // fails a comparison with a real id.
    static QString str(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

    // Runs a task that is expected to fail and hands back its ApiException for closer checks.
    // Another type of exception passes through to the test. A task that succeeds is recorded as a
    // failure, and an empty exception is returned so that the caller can still go on.
    template <typename T>
    ApiException failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const ApiException& e) {
            return e;
        }
        ADD_FAILURE() << "no failure";
        return ApiException(QString());
    }
};

TEST_F(SyncServerTest, EveryRouteNeedsTheBearerToken)
{
    // This client is made without a token, while the address, database and clock are the usual
    // ones.
    const auto anonymous = std::make_unique<SyncService>(database, createDio(server.baseUrl()), clock);
    const ApiException lookups = failureOf(SI::get(*anonymous, QStringLiteral("lookups")));
    EXPECT_TRUE(lookups.unauthorized());
    EXPECT_TRUE(failureOf(SI::get(*anonymous, QStringLiteral("manifest"))).unauthorized());
    // The empty lists are no reason for a refusal in themselves: the next test sends the same
    // bodies with a token and gets answers.
    EXPECT_TRUE(failureOf(SI::post(*anonymous, QStringLiteral("push"), parsed(R"({"members":[]})"))).unauthorized());
    EXPECT_TRUE(failureOf(SI::post(*anonymous, QStringLiteral("fetch"), parsed(R"({"members":[]})"))).unauthorized());
    // The bare client reports a refusal as HttpFailure, which the lambda turns back into a
    // response with its status. A failure without any status becomes 0, so a broken connection
    // cannot pass for a 401.
    const HttpResponse none = [&] {
        try {
            return runTask(createDio(server.baseUrl())->get(QStringLiteral("/api/v1/sync/documents/x/content")));
        } catch (const HttpFailure& f) {
            return HttpResponse{.statusCode = f.statusCode.value_or(0)};
        }
    }();
    EXPECT_EQ(none.statusCode, 401);
}

TEST_F(SyncServerTest, SomeRoutesAnswerInTheEnvelopeAndSomeBare)
{
    church().lookups = parsed(R"({"fund":[{"code":"001","name":"TITHE","isActive":true,"sortOrder":1}]})");
    // A bare client shows the body as the server sent it, with the envelope still around it where
    // there is one.
    const auto client = createDio(server.baseUrl(), server.issueToken(kSyncAdmin, QDateTime::currentDateTime().addSecs(60)));
    // The payload decides the verb: without one a GET goes out, with one a POST.
    const auto body = [&](const char* method, const char* route, Json payload = nullptr) {
        const QString path = QStringLiteral("/api/v1/sync/") + QLatin1String(route);
        return runTask(payload.is_null() ? client->get(path) : client->post(path, HttpBody(payload))).body;
    };
    // In the envelope the lookups sit under "data", next to "success". The bare answers of the
    // manifest and of fetch have the kinds at the top level.
    EXPECT_EQ(body("GET", "lookups"), parsed(R"({"success":true,"data":{"fund":[{"code":"001","name":"TITHE","isActive":true,"sortOrder":1}]}})"));
    EXPECT_FALSE(body("GET", "manifest").contains("success"));
    EXPECT_TRUE(body("POST", "push", parsed(R"({"members":[]})")).contains("success"));
    EXPECT_EQ(body("POST", "fetch", parsed(R"({"members":[]})")), parsed(R"({"members":[]})"));
}

TEST_F(SyncServerTest, TheManifestListsWhatThePhoneReadsWithKeysBuiltAsThePhoneBuildsThem)
{
    // The records get a fixed updatedAt, because the entries below are compared as whole texts.
    TestSyncChurch& c = church();
    c.add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2020/000001"})"), QStringLiteral("m"), QStringLiteral("2024-03-01T09:00:00.000Z"));
    // No total is stored here. The manifest has to add up the lines: 1000.0 + 500.5 = 1500.5.
    c.add(QStringLiteral("contributions"),
          parsed(R"({"number":"PMT/1","status":"posted","paymentMethod":"002","reference":"QX12","lines":[{"amount":1000.0},{"amount":500.5}]})"),
          QStringLiteral("k"), QStringLiteral("2024-03-01T09:00:00.000Z"));
    c.add(QStringLiteral("services"), parsed(R"({"date":"2024-03-03","serviceType":"sunday_1","men":40,"women":50,"youth":10,"children":20,"visitors":9})"),
          QStringLiteral("s"), QStringLiteral("2024-03-01T09:00:00.000Z"));
    c.add(QStringLiteral("groupMembers"), parsed(R"({"groupSyncId":"G","memberSyncId":"M","leftOn":"2024-01-01"})"), QStringLiteral("gm"),
          QStringLiteral("2024-03-01T09:00:00.000Z"));
    c.add(QStringLiteral("followUps"), parsed(R"({"memberSyncId":"M","type":"Absentee","dueDate":"2024-03-10"})"), QStringLiteral("f"),
          QStringLiteral("2024-03-01T09:00:00.000Z"));
    c.add(QStringLiteral("pledges"), parsed(R"({"number":"PLG/1","amount":12000})"), QStringLiteral("p"), QStringLiteral("2024-03-01T09:00:00.000Z"));

    const Json manifest = runTask(SI::get(*service, QStringLiteral("manifest")));
    // Comparing the dumped text also pins down which fields an entry has and how numbers are
    // written: the pledge's amount of 12000 comes out as a total of 12000.0.
    const auto entry = [&](const char* kind) { return dumped(SI::objectsIn(manifest, QString::fromLatin1(kind)).value(0)); };
    EXPECT_EQ(entry("members"), R"({"syncId":"m","key":"MBR/2020/000001","updatedAt":"2024-03-01T09:00:00.000Z"})");
    EXPECT_EQ(entry("contributions"), R"({"syncId":"k","key":"PMT/1","updatedAt":"2024-03-01T09:00:00.000Z","status":"posted",)"
                                      R"("total":1500.5,"paymentMethod":"002","reference":"QX12"})");
    // The total is men, women, youth and children, 40 + 50 + 10 + 20 = 120; the 9 visitors are not
    // counted. In the key the service type is in capitals, and the part this record has no value
    // for is written as "null".
    EXPECT_EQ(entry("services"), R"({"syncId":"s","key":"2024-03-03|SUNDAY_1|null","updatedAt":"2024-03-01T09:00:00.000Z","total":120})");
    // The ids "G" and "M" are lowered in the key, and the date in leftOn is what makes the status
    // "left".
    EXPECT_EQ(entry("groupMembers"), R"({"syncId":"gm","key":"g|m","updatedAt":"2024-03-01T09:00:00.000Z","status":"left"})");
    // The type is lowered in this key, unlike the service type above. A follow-up stored without a
    // status is listed as open.
    EXPECT_EQ(entry("followUps"), R"({"syncId":"f","key":"m|absentee|2024-03-10","updatedAt":"2024-03-01T09:00:00.000Z","status":"open"})");
    EXPECT_EQ(entry("pledges"), R"({"syncId":"p","key":"PLG/1","updatedAt":"2024-03-01T09:00:00.000Z","total":12000.0})");
    // Only the presence of the key is asked for, so a kind passes whether or not its list holds
    // records.
    for (const QString& kind : testSyncKinds())
        EXPECT_TRUE(manifest.contains(kind.toStdString())) << kind.toStdString();

    // A kind the caller may not read is left out.
    const auto clerk = restricted("contributions", {"create"});
    const Json theirs = runTask(SI::get(*clerk, QStringLiteral("manifest")));
    // The clerk may create contributions but not read them, and the right to create does not bring
    // the kind into the manifest.
    EXPECT_FALSE(theirs.contains("contributions"));
    EXPECT_TRUE(theirs.contains("members"));
}

TEST_F(SyncServerTest, PushedRecordsAreCreatedUpdatedKeptOrRefused)
{
    // The one record the church starts with. The second pushed record meets it by its number, the
    // third by its id.
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2020/000009","firstName":"MARY","lastName":"A"})"),
                 QStringLiteral("holder"));
    // Four outcomes in one request, answered in the order sent. The refusal of the last record
    // does not undo the ones before it.
    const Json answer = push(QStringLiteral("members"),
                             {R"({"syncId":"new-1","memberNumber":"APP-MBR/2024/000001","firstName":"JANE","lastName":"W"})",
                              R"({"syncId":"new-2","memberNumber":"mbr/2020/000009","firstName":"MARY","lastName":"A"})",
                              R"({"syncId":"HOLDER","memberNumber":"MBR/2020/000009","firstName":"MARY","lastName":"ACHIENG"})",
                              R"({"syncId":"new-3","memberNumber":null,"firstName":" ","lastName":"X"})"});
    const SyncPushResult created = SyncPushResult::fromJson(resultOf(answer, "members", 0));
    EXPECT_EQ(created.status, QStringLiteral("created"));
    // The phone's provisional "APP-MBR/2024/000001" is replaced by a number of the church's own
    // series for that year.
    EXPECT_TRUE(created.number && created.number->startsWith(QLatin1String("MBR/2024/")));
    // No serverSyncId means that the church kept the phone's id "new-1".
    EXPECT_EQ(created.serverSyncId, std::nullopt);
    EXPECT_TRUE(created.id.has_value());
    // a second record of a number the church has: the holder's identity
    const SyncPushResult duplicate = SyncPushResult::fromJson(resultOf(answer, "members", 1));
    // The number was pushed as "mbr/2020/000009", so numbers are matched without regard to letter
    // case. The answer gives the number as the holder has it.
    EXPECT_EQ(duplicate.status, QStringLiteral("exists"));
    EXPECT_EQ(duplicate.serverSyncId, QStringLiteral("holder"));
    EXPECT_EQ(duplicate.number, QStringLiteral("MBR/2020/000009"));
    const SyncPushResult updated = SyncPushResult::fromJson(resultOf(answer, "members", 2));
    EXPECT_EQ(updated.status, QStringLiteral("updated"));
    EXPECT_EQ(updated.serverSyncId, std::nullopt);  // the same id, letter case aside
    // The answer says only "updated"; the stored record shows that the new name was taken.
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("holder"))->fields["lastName"], Json("ACHIENG"));
    const SyncPushResult refused = SyncPushResult::fromJson(resultOf(answer, "members", 3));
    // A first name of one blank counts as no name.
    EXPECT_EQ(refused.status, QStringLiteral("error"));
    EXPECT_EQ(refused.message, QStringLiteral("Enter the member's first and last name."));
    // Two members remain, the holder and "new-1": the duplicate, the update and the refusal added
    // none.
    EXPECT_EQ(church().records.value(QStringLiteral("members")).size(), 2);

    // The church keeps its own version when told to.
    church().keepServerVersion = true;
    // Without the flag this push would be an update, as the id is the holder's. With it the answer
    // is "exists", and the name from the update above stays.
    const Json kept = push(QStringLiteral("members"), {R"({"syncId":"holder","firstName":"M","lastName":"Z"})"});
    EXPECT_EQ(resultOf(kept, "members")["status"], Json("exists"));
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("holder"))->fields["lastName"], Json("ACHIENG"));

    // Without the right to add, an error with a message.
    const auto clerk = restricted("members", {"read", "write"});
    // "new-9" is unknown to the church, so taking it in would need the right to create, which the
    // clerk's read and write do not include.
    const Json denied = push(QStringLiteral("members"), {R"({"syncId":"new-9","firstName":"A","lastName":"B"})"}, clerk.get());
    EXPECT_EQ(resultOf(denied, "members")["status"], Json("error"));
    EXPECT_EQ(resultOf(denied, "members")["message"], Json("You do not have the right to add members."));
}

TEST_F(SyncServerTest, ReKeyedRecordsAreFoundByTheirOldIdsToo)
{
    // With this set, the church gives a created member an id of its own and reports it as
    // serverSyncId. The phone may go on using the id it sent.
    church().rekeyCreated = true;
    const SyncPushResult member = SyncPushResult::fromJson(
        resultOf(push(QStringLiteral("members"), {R"({"syncId":"phone-m","firstName":"A","lastName":"B"})"}), "members"));
    // An assertion, because the value is dereferenced from here on.
    ASSERT_TRUE(member.serverSyncId.has_value());
    EXPECT_NE(member.serverSyncId->toLower(), QStringLiteral("phone-m"));
    church().add(QStringLiteral("groups"), parsed(R"({"code":"CHOIR","name":"CHOIR"})"), QStringLiteral("g"));
    // The phone's membership still names the member by the id it had.
    const Json answer = push(QStringLiteral("groupMembers"), {R"({"syncId":"phone-gm","groupSyncId":"g","memberSyncId":"phone-m"})"});
    EXPECT_EQ(resultOf(answer, "groupMembers")["status"], Json("created"));
    // Re-keying is still on for this push, yet the lookup by the phone's own id "phone-gm" has to
    // find the membership.
    const TestSyncRecord* membership = church().find(QStringLiteral("groupMembers"), QStringLiteral("phone-gm"));
    ASSERT_NE(membership, nullptr);
    // The stored reference is the church's id for the member in small letters, not the "phone-m"
    // that was sent.
    EXPECT_EQ(str(membership->fields["memberSyncId"]), member.serverSyncId->toLower());
    // A membership whose member the church does not know is refused.
    const Json orphan = push(QStringLiteral("groupMembers"), {R"({"syncId":"x","groupSyncId":"g","memberSyncId":"nobody"})"});
    EXPECT_EQ(resultOf(orphan, "groupMembers")["status"], Json("error"));
}

TEST_F(SyncServerTest, DeletionsAreConfirmedKeptOrRefused)
{
    // Two members with different ties: "giver" has a gift, while "quiet" has none but leads a
    // group and belongs to it. Only the gift stands in the way of a deletion.
    TestSyncChurch& c = church();
    c.add(QStringLiteral("members"), parsed(R"({"firstName":"A","lastName":"B"})"), QStringLiteral("giver"));
    c.add(QStringLiteral("contributions"), parsed(R"({"memberSyncId":"giver","lines":[]})"), QStringLiteral("gift"));
    c.add(QStringLiteral("members"), parsed(R"({"firstName":"C","lastName":"D"})"), QStringLiteral("quiet"));
    c.add(QStringLiteral("groups"), parsed(R"({"name":"G","leaderSyncId":"quiet"})"), QStringLiteral("group"));
    c.add(QStringLiteral("groupMembers"), parsed(R"({"groupSyncId":"group","memberSyncId":"quiet"})"), QStringLiteral("membership"));

    const SyncDeletionResult kept = SyncDeletionResult::fromJson(deletion("members", QStringLiteral("giver")));
    // For a deletion "exists" means that the church keeps the record, and the message gives the
    // reason.
    EXPECT_EQ(kept.status, QStringLiteral("exists"));
    EXPECT_EQ(kept.message, QStringLiteral("This member has giving recorded in the church database."));
    EXPECT_NE(c.find(QStringLiteral("members"), QStringLiteral("giver")), nullptr);

    // The id is sent in capitals and still finds "quiet". The answer repeats it as sent, so the
    // phone can match it to its request, while the church notes the deletion in small letters.
    const SyncDeletionResult gone = SyncDeletionResult::fromJson(deletion("members", QStringLiteral("QUIET")));
    EXPECT_EQ(gone.status, QStringLiteral("deleted"));
    EXPECT_EQ(gone.syncId, QStringLiteral("QUIET"));
    EXPECT_EQ(c.find(QStringLiteral("members"), QStringLiteral("quiet")), nullptr);
    // What hangs on the member is settled with it: the membership goes, whereas the group stays
    // and only loses its leader.
    EXPECT_EQ(c.find(QStringLiteral("groupMembers"), QStringLiteral("membership")), nullptr);
    EXPECT_EQ(c.find(QStringLiteral("groups"), QStringLiteral("group"))->fields["leaderSyncId"], Json(nullptr));
    EXPECT_TRUE(c.deleted.contains(QStringLiteral("quiet")));
    // Already gone: deleted all the same.
    EXPECT_EQ(deletion("members", QStringLiteral("quiet"))["status"], Json("deleted"));

    const auto clerk = restricted("contributions", {"read"});
    const Json denied = deletion("contributions", QStringLiteral("gift"), clerk.get());
    EXPECT_EQ(denied["status"], Json("error"));
    EXPECT_EQ(denied["message"], Json("You do not have the right to delete contributions."));
    // The refusal has to leave the gift in place, not just answer with an error.
    EXPECT_NE(c.find(QStringLiteral("contributions"), QStringLiteral("gift")), nullptr);
}

TEST_F(SyncServerTest, FetchAndFilesComeDownAsStored)
{
    TestSyncChurch& c = church();
    c.add(QStringLiteral("sermons"), parsed(R"({"title":"Hope","isPublished":true})"), QStringLiteral("sr"), QStringLiteral("2024-03-01T09:00:00.000Z"));
    c.covers.insert(QStringLiteral("sr"), QByteArray("img"));
    c.add(QStringLiteral("documents"), parsed(R"({"title":"Minutes","fileName":"m.txt"})"), QStringLiteral("doc"));
    // The length is given because the content starts with a zero byte, where a plain C string
    // would end. The seven bytes are the two escapes, the blank and "file".
    c.files.insert(QStringLiteral("doc"), QByteArray("\x00\x01 file", 7));
    c.add(QStringLiteral("documents"), parsed(R"({"title":"Empty"})"), QStringLiteral("empty"));

    // "SR" finds the sermon stored as "sr", and the unknown id "none" gets no entry, so two ids
    // asked for bring one record.
    const Json fetched = runTask(SI::post(*service, QStringLiteral("fetch"), SI::fetchBody(QStringLiteral("sermons"), {QStringLiteral("SR"), QStringLiteral("none")})));
    ASSERT_EQ(SI::objectsIn(fetched, QStringLiteral("sermons")).size(), 1);
    // The stored record has neither cover field. Both come from the covers map: hasCover because
    // there is an entry, and coverImage as its bytes in Base64, "img" becoming "aW1n".
    EXPECT_EQ(dumped(SI::objectsIn(fetched, QStringLiteral("sermons")).at(0)),
              R"({"syncId":"sr","title":"Hope","isPublished":true,"hasCover":true,"coverImage":"aW1n","updatedAt":"2024-03-01T09:00:00.000Z"})");

    const auto client = createDio(server.baseUrl(), server.issueToken(kSyncAdmin, QDateTime::currentDateTime().addSecs(60)));
    // The file is asked for as raw bytes, since it is neither text nor JSON and has to arrive
    // unchanged.
    HttpOptions raw;
    raw.rawBytes = true;
    EXPECT_EQ(runTask(client->get(QStringLiteral("/api/v1/sync/documents/doc/content"), raw)).bytes, QByteArray("\x00\x01 file", 7));
    try {
        // This document has a record but no entry in the files map, which is answered with 404 and
        // not with an empty file.
        runTask(client->get(QStringLiteral("/api/v1/sync/documents/empty/content"), raw));
        ADD_FAILURE() << "a document without a file answered";
    } catch (const HttpFailure& f) {
        EXPECT_EQ(f.statusCode, 404);
    }
}

TEST_F(SyncServerTest, TheSignedInUserCarriesItsAccess)
{
    const auto client = createDio(server.baseUrl(), server.issueToken(kSyncAdmin, QDateTime::currentDateTime().addSecs(60)));
    // The user comes without an envelope, so "access" is read from the top of the body.
    const Json me = runTask(client->get(QStringLiteral("/api/v1/auth/me"))).body;
    EXPECT_EQ(me["access"], testSyncAccess());
}

TEST_F(SyncServerTest, AFaultPicksTheNthRequestOrThoseWithABodyKeyAndLosesTheAnswerAfterTheWork)
{
    church().add(QStringLiteral("members"), parsed(R"({"firstName":"A","lastName":"B"})"), QStringLiteral("old"));
    // Deletions fail apart from the records' pushes: the work is done, the answer is lost.
    server.fault("POST", QStringLiteral("/api/v1/sync/push"), TestFault{.dropAnswer = true, .bodyKey = QStringLiteral("deletions")});
    // This push goes to the faulty route too, but its body has no "deletions" key, so the fault
    // lets it through.
    const Json created = push(QStringLiteral("members"), {R"({"syncId":"a","firstName":"A","lastName":"B"})"});
    EXPECT_EQ(resultOf(created, "members")["status"], Json("created"));
    const Json body = SI::deletionsBody({SI::deletionItem(QStringLiteral("members"), QStringLiteral("old"), QStringLiteral("2024-03-14T07:00:00.000Z"))});
    const ApiException lost = failureOf(SI::post(*service, QStringLiteral("push"), body));
    // A dropped answer looks to the client like having no connection; it cannot tell that the
    // server did the work.
    EXPECT_TRUE(lost.offline());
    // The member is gone although the caller saw a failure, which sets this fault apart from the
    // status fault further down.
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("old")), nullptr);

    // The second fetch is handled and never answered: the client gives up waiting.
    server.clearFaults();
    server.fault("POST", QStringLiteral("/api/v1/sync/fetch"), TestFault{.withholdAnswer = true, .nth = 2});
    // A short timeout keeps the wait for the withheld answer to about 300 ms.
    const auto impatient = serviceFor(kSyncAdmin, std::chrono::milliseconds(300));
    // Member "a" was created by the first push of this test, so each answered fetch brings one
    // record.
    const Json fetchA = SI::fetchBody(QStringLiteral("members"), {QStringLiteral("a")});
    EXPECT_EQ(SI::objectsIn(runTask(SI::post(*impatient, QStringLiteral("fetch"), fetchA)), QStringLiteral("members")).size(), 1);
    const ApiException waited = failureOf(SI::post(*impatient, QStringLiteral("fetch"), fetchA));
    EXPECT_EQ(waited.message(), ErrorText::timeout);
    // The third fetch is answered again: nth picks a single request, not every one from there on.
    EXPECT_EQ(SI::objectsIn(runTask(SI::post(*impatient, QStringLiteral("fetch"), fetchA)), QStringLiteral("members")).size(), 1);
    // The unanswered request is counted as well, since it did reach the server.
    EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/v1/sync/fetch")).size(), 3);

    // A status fault on the nth request only; the handler does not run for it.
    server.clearFaults();
    // The count starts when the fault is set. Two pushes have already been made in this test, yet
    // "b" below is the first one counted, "c" the second and "d" the third.
    server.fault("POST", QStringLiteral("/api/v1/sync/push"), TestFault{.status = 500, .nth = 2});
    push(QStringLiteral("members"), {R"({"syncId":"b","firstName":"A","lastName":"B"})"});
    EXPECT_EQ(failureOf(SI::post(*service, QStringLiteral("push"), SI::pushBody(QStringLiteral("members"), {parsed(R"({"syncId":"c","firstName":"A","lastName":"B"})")}))).statusCode(), 500);
    // "c" was never stored: the status took the place of the handler's work.
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("c")), nullptr);
    push(QStringLiteral("members"), {R"({"syncId":"d","firstName":"A","lastName":"B"})"});
    EXPECT_NE(church().find(QStringLiteral("members"), QStringLiteral("d")), nullptr);
}

}  // namespace
