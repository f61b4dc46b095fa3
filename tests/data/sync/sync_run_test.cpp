// Whole sync runs against the test church server: the steps in their order, their texts,
// and the cases where a step must keep the phone's rows as they are.
#include "sync_rows.h"
#include "sync_run_fixture.h"

namespace {

// Fills created_at and updated_at alone, so a column list that uses it must end with those two.
// synced_at stays NULL, which makes the row one that was never sent.
const char* kCreated = "'2024-03-02T08:00:00.000Z', '2024-03-02T08:00:00.000Z'";

// The helpers write rows straight into the tables, so a test decides for itself which time stamps
// and sync columns a row has. Row ids follow the order of the inserts, and tests rely on that when
// they write member_id 1, 2 or 3.
class SyncRunSteps : public SyncRunTest {
protected:
    // A member made on the phone and never synced.
    void phoneMember(const QString& syncId, const QString& first, const QString& last, const QString& number = QString())
    {
        // An empty number must go in as a bare NULL, so the quotes are put round the number here
        // and not in the statement. Names and ids are not escaped and must hold no quote.
        exec(QStringLiteral("INSERT INTO members (member_number, first_name, last_name, sync_id, created_at, updated_at) "
                            "VALUES (%1, '%2', '%3', '%4', %5)")
                 .arg(number.isEmpty() ? QStringLiteral("NULL") : u'\'' + number + u'\'', first, last, syncId, QLatin1String(kCreated)));
    }
    void phoneSermon(const QString& syncId, const QString& title)
    {
        exec(QStringLiteral("INSERT INTO sermons (title, date, sync_id, created_at, updated_at) VALUES ('%1', '2024-03-03', '%2', %3)")
                 .arg(title, syncId, QLatin1String(kCreated)));
    }
    // The phone's church of sync_rows.h, every row new.
    void newPhoneChurch()
    {
        seedPhoneChurch([this](const QString& sql) { exec(sql); });
        // The seed marks the member and the campaign as synced, yet the test server has neither.
        // Left like that, they would look like records the church had deleted.
        for (const SyncEntityTable& k : SyncService::kinds())
            exec(QStringLiteral("UPDATE %1 SET synced_at = NULL, server_updated_at = NULL, server_id = NULL").arg(k.table));
        // With no content the run would try to download this document's file, which the server
        // does not hold, and report a problem. One byte is enough to prevent that.
        exec(QStringLiteral("UPDATE documents SET content = X'01' WHERE sync_id = 'd1-sync'"));
    }
    QString syncedAt(const QString& table, const QString& syncId)
    {
        return texts(QStringLiteral("SELECT synced_at FROM %1 WHERE sync_id = '%2'").arg(table, syncId)).value(0);
    }
    Json& adminProfile()
    {
        // Returned by reference into the server's own account list, so a test that edits the
        // profile changes what the server holds for the administrator from then on.
        for (TestAccount& a : server.church().accounts) {
            if (a.email == kSyncAdmin)
                return a.me;
        }
        throw std::logic_error("no administrator");
    }
    void answerPush(const char* kind, const char* answer)
    {
        // Answers one push that carries this kind with the given text. As times is 1, a later push
        // of the kind gets the server's own answer again, which tests use to show that an
        // unfinished row goes once more.
        server.fault("POST", QStringLiteral("/api/v1/sync/push"),
                     TestFault{.status = 200, .body = QByteArray(answer), .times = 1, .bodyKey = QString::fromLatin1(kind)});
    }
};

// ---- the whole run ------------------------------------------------------------------

TEST_F(SyncRunSteps, AFirstRunSendsAndBringsEverythingAndASecondChangesNothing)
{
    newPhoneChurch();
    church().lookups = parsed(R"({"fund":[{"code":"009","name":"MISSIONS","sortOrder":9}]})");
    // These five records have sync ids of their own and no match on the phone, so they must be
    // received. Each is of a different kind.
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2023/000050","firstName":"PETER","lastName":"OTIENO"})"), QStringLiteral("srv-m"));
    church().add(QStringLiteral("contributions"),
                 parsed(R"({"number":"PMT/2023/000009","date":"2024-03-09","status":"posted","total":50,"lines":[{"fund":"001","amount":50}]})"),
                 QStringLiteral("srv-k"));
    church().add(QStringLiteral("services"), parsed(R"({"date":"2024-03-10","serviceType":"SUNDAY_1","men":5,"women":6})"), QStringLiteral("srv-s"));
    // The stated size of 4 is the length of "deed", the file inserted next. A download of fewer
    // bytes would be refused as incomplete.
    church().add(QStringLiteral("documents"), parsed(R"({"title":"Deed","fileName":"deed.txt","size":4})"), QStringLiteral("srv-d"));
    church().files.insert(QStringLiteral("srv-d"), QByteArrayLiteral("deed"));
    church().add(QStringLiteral("sermons"), parsed(R"({"title":"Light","date":"2024-03-10","hasCover":true})"), QStringLiteral("srv-sr"));
    church().covers.insert(QStringLiteral("srv-sr"), kCoverBytes);

    const SyncOutcome first = syncNow();
    // Read before the push, again after it, and afresh for the closing report.
    EXPECT_EQ(server.received("GET", QStringLiteral("/api/v1/sync/manifest")), 3);
    // Eight kinds with one row and two kinds with two rows: 8 + 4 = 12.
    EXPECT_EQ(first.sent, 12);
    EXPECT_EQ(first.received, 5);
    EXPECT_EQ(first.updated, 0);
    EXPECT_EQ(first.deleted, 0);
    // Counts the files downloaded after their records, here just srv-d. The documents sent carried
    // their content in the push, and the cover received with the sermon is not counted.
    EXPECT_EQ(first.documents, 1);
    EXPECT_EQ(first.problems, QStringList());
    EXPECT_TRUE(first.report.atPar());
    // The exact list fixes the order of the steps. Parents are sent before what hangs on them,
    // such as members and campaigns before pledges, and pledges before contributions, so that the
    // links can be resolved. A kind with nothing to send or fetch gives no line, which is why
    // receiving goes from members straight to contributions.
    EXPECT_EQ(progress, QStringList({
                            QStringLiteral("Updating lists (funds, payment methods \u2026)"),
                            QStringLiteral("Comparing with the church database"),
                            QStringLiteral("Sending members (1\u20131 of 1)"),
                            QStringLiteral("Sending pledge campaigns (1\u20131 of 1)"),
                            QStringLiteral("Sending groups (1\u20131 of 1)"),
                            QStringLiteral("Sending group memberships (1\u20131 of 1)"),
                            QStringLiteral("Sending pledges (1\u20131 of 1)"),
                            QStringLiteral("Sending contributions (1\u20131 of 1)"),
                            QStringLiteral("Sending services (attendance) (1\u20131 of 1)"),
                            QStringLiteral("Sending follow-ups (1\u20131 of 1)"),
                            QStringLiteral("Sending documents (1\u20132 of 2)"),
                            QStringLiteral("Sending sermons & devotionals (1\u20132 of 2)"),
                            QStringLiteral("Receiving members (1\u20131 of 1)"),
                            QStringLiteral("Receiving contributions (1\u20131 of 1)"),
                            QStringLiteral("Receiving services (attendance) (1\u20131 of 1)"),
                            QStringLiteral("Receiving documents (1\u20131 of 1)"),
                            QStringLiteral("Receiving sermons & devotionals (1\u20131 of 1)"),
                            QStringLiteral("Downloading document files (1 of 1)"),
                            QStringLiteral("Checking the result"),
                        }));
    // No deletions waited: none were sent.
    EXPECT_TRUE(pushed("deletions").isEmpty());

    EXPECT_EQ(texts(QStringLiteral("SELECT name FROM lookups WHERE kind = 'fund' AND code = '009'")), QStringList{QStringLiteral("MISSIONS")});
    EXPECT_EQ(runTask(database->meta(QStringLiteral("last_sync_at"))), isoTimestamp(clock->now()));
    EXPECT_EQ(onServer("contributions", QStringLiteral("k1-sync")).fields["lines"].size(), 2u);
    EXPECT_EQ(church().files.value(QStringLiteral("d2-sync")), kFileBytes);
    EXPECT_EQ(church().covers.value(QStringLiteral("sr1-sync")), kCoverBytes);
    // What came down is synced as it came, not changed here.
    const Json peter = local(QStringLiteral("members"), QStringLiteral("srv-m"));
    EXPECT_EQ(peter["memberNumber"], Json("MBR/2023/000050"));
    EXPECT_EQ(peter["changed"], Json(false));
    // The server's change time is kept with the row just as it was given; later runs compare
    // against it to decide whether to fetch the record again.
    EXPECT_EQ(peter["_serverUpdatedAt"], Json(onServer("members", QStringLiteral("srv-m")).updatedAt.toStdString()));
    // A contribution from the church is marked as such, with its lines.
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id || ' ' || source || ' ' || (SELECT COUNT(*) FROM contribution_lines l WHERE l.contribution_id = c.id) "
                                   "FROM contributions c ORDER BY id")),
              QStringList({QStringLiteral("k1-sync MOBILE APP 2"), QStringLiteral("srv-k SERVER 1")}));
    EXPECT_EQ(texts(QStringLiteral("SELECT hex(content) FROM documents WHERE sync_id = 'srv-d'")), QStringList{QStringLiteral("64656564")});
    EXPECT_EQ(texts(QStringLiteral("SELECT length(cover_image) FROM sermons WHERE sync_id = 'srv-sr'")), QStringList{QString::number(kCoverBytes.size())});
    // Only the sync writes the server's identity, and only from push results.
    EXPECT_EQ(texts(QStringLiteral("SELECT server_id FROM members ORDER BY id")),
              QStringList({QString::number(onServer("members", QStringLiteral("m1-sync")).id), QStringLiteral("<null>")}));

    server.clearRequests();
    const SyncOutcome second = syncNow();
    EXPECT_EQ(std::tuple(second.sent, second.received, second.updated, second.deleted, second.documents), std::tuple(0, 0, 0, 0, 0));
    EXPECT_EQ(second.problems, QStringList());
    EXPECT_TRUE(second.report.atPar());
    EXPECT_EQ(server.received("POST", QStringLiteral("/api/v1/sync/push")), 0);
    EXPECT_EQ(server.received("POST", QStringLiteral("/api/v1/sync/fetch")), 0);
    // Nothing sent: one reading serves the fetch, and the report reads its own.
    EXPECT_EQ(server.received("GET", QStringLiteral("/api/v1/sync/manifest")), 2);
}

// ---- 1. code lists ------------------------------------------------------------------

TEST_F(SyncRunSteps, CodeListsAreInsertedOrUpdatedAndAnAnswersRepeatedCodeUpdatesOneRow)
{
    // The fund items try one case each: a code with spaces round it, a name without a code,
    // neither of the two, a bare number, and one code twice in different letter case. The gender
    // value is a string where a list belongs.
    church().lookups = parsed(R"({
        "fund": [{"code": " 001 ", "name": "TITHES AND OFFERINGS", "isActive": false, "sortOrder": 4, "extra": {"a": 1}},
                 {"name": "  Harvest  "}, {"sortOrder": 3}, 7,
                 {"code": "BLD", "name": "BUILDING"}, {"code": "bld", "name": "BUILDING FUND", "extra": null}],
        "currency": [{"code": "KES", "extra": {"isBase": false}}, {"code": "USD", "name": "US DOLLAR", "extra": {"isBase": true}},
                     {"code": "UGX", "extra": {"isBase": true}}],
        "gender": "not a list"})");
    const QString before = texts(QStringLiteral("SELECT group_concat(code || '=' || name, ',') FROM lookups WHERE kind = 'gender'")).value(0);
    const int funds = int(scalar(QStringLiteral("SELECT COUNT(*) FROM lookups WHERE kind = 'fund'")));
    syncNow();

    // Finds the code in any letter case and returns one string per row, so a repeated code stored
    // as two rows would give a list of two and fail the comparison.
    const auto row = [&](const char* code) {
        return texts(QStringLiteral("SELECT code || '|' || name || '|' || ifnull(extra, 'NULL') || '|' || is_active || '|' || sort_order "
                                    "FROM lookups WHERE kind = 'fund' AND upper(code) = '%1'")
                         .arg(QLatin1String(code)));
    };
    EXPECT_EQ(row("001"), QStringList{QStringLiteral("001|TITHES AND OFFERINGS|{\"a\":1}|0|4")});
    // No code: the trimmed name is the code.
    EXPECT_EQ(row("HARVEST"), QStringList{QStringLiteral("Harvest|  Harvest  |NULL|1|0")});
    // The second item of one code updates the row the first one wrote.
    EXPECT_EQ(row("BLD"), QStringList{QStringLiteral("bld|BUILDING FUND|NULL|1|0")});
    // Two rows more: Harvest, and one row for BLD and bld together. 001 was there already, and the
    // item with just a sortOrder and the number 7 add nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM lookups WHERE kind = 'fund'")), funds + 2);
    // A lookup the server no longer lists stays; a kind that is no list is left alone.
    EXPECT_EQ(row("006").size(), 1);
    EXPECT_EQ(texts(QStringLiteral("SELECT group_concat(code || '=' || name, ',') FROM lookups WHERE kind = 'gender'")).value(0), before);
    // KES says isBase false, and both USD and UGX say true; the base currency is USD, the first of
    // the two.
    EXPECT_EQ(runTask(database->meta(QStringLiteral("base_currency"))), QStringLiteral("USD"));
}

// ---- 2. deletions -------------------------------------------------------------------

TEST_F(SyncRunSteps, DeletionsLeaveOnceAnsweredAndAnUnansweredOneWaitsForTheNextRun)
{
    // Four deletions for four outcomes: d-a is deleted, d-b still exists at the church, d-c fails
    // without a message, and d-d gets no answer.
    for (const char* id : {"d-a", "d-b", "d-c", "d-d"})
        exec(QStringLiteral("INSERT INTO deletions (entity, sync_id, deleted_at) VALUES ('members', '%1', '2024-03-10T08:00:00.000Z')").arg(QLatin1String(id)));
    // D-A comes back in capitals and must still be matched to d-a. The id zz was not among those
    // sent, so its problem text can name no kind and says "a record".
    answerPush("deletions", R"({"success":true,"data":{"deletions":[{"syncId":"D-A","status":"deleted"},{"syncId":"d-b","status":"exists"},)"
                            R"({"syncId":"d-c","status":"failed"},{"syncId":"zz","status":"failed","message":"No such record"}]}})");
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(outcome.problems, QStringList({QStringLiteral("Kept in the church database. (members)"), QStringLiteral("Deleting members: not deleted"),
                                             QStringLiteral("Deleting a record: No such record"),
                                             QStringLiteral("Deleting members: no answer from the church database")}));
    // Index 1 is right after the code lists, so deletions leave before the comparison with the
    // church database.
    EXPECT_EQ(progress.value(1), QStringLiteral("Sending 4 deletion(s)"));
    EXPECT_EQ(pushed("deletions"), QStringList({QStringLiteral("d-a"), QStringLiteral("d-b"), QStringLiteral("d-c"), QStringLiteral("d-d")}));
    // An answer takes the deletion off the list even when it is a refusal, as for d-b and d-c; d-d
    // waits because it got no answer.
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM deletions")), QStringList{QStringLiteral("d-d")});

    // The next run sends it again; the church's own answers say "deleted".
    server.clearRequests();
    EXPECT_EQ(syncNow().deleted, 1);
    EXPECT_EQ(pushed("deletions"), QStringList{QStringLiteral("d-d")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM deletions")), 0);
}

// ---- 3. and 4. identities and the push ----------------------------------------------

TEST_F(SyncRunSteps, BatchesHoldFiveHundredRecordsAndTwentyOfDocumentsOrSermons)
{
    EXPECT_EQ(SI::batchOf(QStringLiteral("members")), 500);
    EXPECT_EQ(SI::batchOf(QStringLiteral("contributions")), 500);
    EXPECT_EQ(SI::batchOf(QStringLiteral("documents")), 20);
    EXPECT_EQ(SI::batchOf(QStringLiteral("sermons")), 20);
    // All 1279 rows go in by one transaction and two prepared statements, which spares SQLite a
    // commit for each row.
    runTask(database->run([](SQLite::Database& db) {
        SQLite::Transaction t(db);
        SQLite::Statement m(db, "INSERT INTO members (first_name, last_name, sync_id, created_at, updated_at) VALUES ('A', 'B', ?, '2024-03-02', '2024-03-02')");
        for (int i = 0; i < 1234; ++i) {
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // reset comes before the new value.
            m.reset();
            m.bind(1, "m-" + std::to_string(i));
            m.exec();
        }
        SQLite::Statement s(db, "INSERT INTO sermons (title, date, sync_id, created_at, updated_at) VALUES (?, '2024-03-03', ?, '2024-03-02', '2024-03-02')");
        for (int i = 0; i < 45; ++i) {
            s.reset();
            s.bind(1, "Sermon " + std::to_string(i));
            s.bind(2, "s-" + std::to_string(i));
            s.exec();
        }
        // Without this the transaction's destructor rolls the rows back, and the sync would find
        // nothing to send.
        t.commit();
    }));
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.sent, 1234 + 45);
    QStringList sending;
    for (const QString& p : progress) {
        if (p.startsWith(QLatin1String("Sending ")))
            sending << p;
    }
    // 1234 members make batches of 500, 500 and 234, and 45 sermons make 20, 20 and 5. The last
    // range ends at the total and not at a full batch.
    EXPECT_EQ(sending, QStringList({QStringLiteral("Sending members (1\u2013500 of 1234)"), QStringLiteral("Sending members (501\u20131000 of 1234)"),
                                    QStringLiteral("Sending members (1001\u20131234 of 1234)"),
                                    QStringLiteral("Sending sermons & devotionals (1\u201320 of 45)"),
                                    QStringLiteral("Sending sermons & devotionals (21\u201340 of 45)"),
                                    QStringLiteral("Sending sermons & devotionals (41\u201345 of 45)")}));
    // Each member now carries the number the church gave it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE member_number LIKE 'MBR/2024/%' AND synced_at IS NOT NULL")), 1234);
}

// Six new members meet one scripted answer that treats each differently. Three things are checked:
// which rows take over the server's identity, which problems are named, and which rows the next
// run sends again.
TEST_F(SyncRunSteps, OnlyWhatTheChurchTookIsAppliedAndOnlyToARecordOfTheBatch)
{
    const QStringList ids = {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4"), QStringLiteral("n5"), QStringLiteral("n6")};
    for (const QString& id : ids)
        phoneMember(id, QStringLiteral("MEMBER"), id.toUpper());
    // The records the church answers with, under its own sync ids.
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2024/000777","firstName":"MEMBER","lastName":"N1"})"), QStringLiteral("srv-1"));
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2024/000778","firstName":"MEMBER","lastName":"N5"})"), QStringLiteral("srv-5"));
    // n2 is refused with a message, n3 without one, and n4 has no status at all. n6 gets no
    // answer, and the two ghost ids belong to no record sent. N1 comes in capitals and its number
    // with spaces, and both must be accepted.
    answerPush("members", R"({"success":true,"data":{"members":[
        {"syncId":"N1","status":"created","id":5,"serverSyncId":"srv-1","number":" MBR/2024/000777 "},
        {"syncId":"n2","status":"error","message":"Duplicate phone"},
        {"syncId":"n3","status":"rejected"},
        {"syncId":"n4"},
        {"syncId":"n5","status":"exists","id":9,"serverSyncId":"srv-5"},
        {"syncId":"ghost","status":"created","id":11},
        {"syncId":"ghost-2","status":"error","message":"Unknown record"}]}})");
    const SyncOutcome outcome = syncNow();

    // Counts n1 alone. n5 is settled but not counted as sent, since the church had it already, and
    // the ghost's "created" is ignored because the batch holds no such record.
    EXPECT_EQ(outcome.sent, 1);
    // An unchanged record the church already has gives no problem.
    EXPECT_EQ(outcome.problems, QStringList({QStringLiteral("Members: MEMBER N2 \u2014 Duplicate phone"), QStringLiteral("Members: MEMBER N3 \u2014 not accepted"),
                                             QStringLiteral("Members: MEMBER N4 \u2014 not accepted"), QStringLiteral("Members: ghost-2 \u2014 Unknown record"),
                                             QStringLiteral("Members: MEMBER N6 \u2014 no answer from the church database")}));
    // n1 takes sync id srv-1, server id 5 and the trimmed number. n5 takes srv-5 and 9 but has no
    // number, as its answer gave none. The other four keep their own ids and stay without
    // synced_at.
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id || ' ' || ifnull(server_id, '-') || ' ' || ifnull(member_number, '-') || ' ' || "
                                   "(synced_at IS NOT NULL) FROM members ORDER BY id")),
              QStringList({QStringLiteral("srv-1 5 MBR/2024/000777 1"), QStringLiteral("n2 - - 0"), QStringLiteral("n3 - - 0"), QStringLiteral("n4 - - 0"),
                           QStringLiteral("srv-5 9 - 1"), QStringLiteral("n6 - - 0")}));
    // What the church took is not asked for again; its change time is kept.
    EXPECT_EQ(fetched("members"), QStringList());
    // The row holds the time the church has for srv-5, so the comparison finds nothing newer there
    // and no fetch follows.
    EXPECT_EQ(local(QStringLiteral("members"), QStringLiteral("srv-5"))["_serverUpdatedAt"], Json(onServer("members", QStringLiteral("srv-5")).updatedAt.toStdString()));

    // The refused and unanswered records go again with the next run.
    server.clearRequests();
    syncNow();
    EXPECT_EQ(pushed("members"), QStringList({QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4"), QStringLiteral("n6")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE synced_at IS NULL")), 0);
}

// A sync id belongs to one row of a table. Two ways of taking over another row's id are tried: the
// answer to a push, and adopting the identity of a matched server record.
TEST_F(SyncRunSteps, ARowNeverGetsASyncIdAnotherRowHolds)
{
    phoneMember(QStringLiteral("held"), QStringLiteral("JANE"), QStringLiteral("DOE"), QStringLiteral("MBR/2020/000001"));
    syncNow();
    phoneMember(QStringLiteral("twin"), QStringLiteral("JANE"), QStringLiteral("DOE"));
    // The church says twin is the record it knows as HELD, which is the first row's id in other
    // letter case. Taking it over would leave two rows on the phone for one record.
    answerPush("members", R"({"success":true,"data":{"members":[{"syncId":"twin","status":"exists","id":1,"serverSyncId":"HELD"}]}})");
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.problems, QStringList{QStringLiteral("Members: JANE DOE \u2014 already on this phone as another record")});
    // The twin keeps its own id and no synced_at, so it remains a row to send.
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id || ' ' || (synced_at IS NOT NULL) FROM members ORDER BY id")),
              QStringList({QStringLiteral("held 1"), QStringLiteral("twin 0")}));

    // An adoption that would do the same is skipped and not counted; the row goes as new.
    SyncMatch m = runTask(SI::match(*service));
    const Json twin = local(QStringLiteral("members"), QStringLiteral("twin"));
    QList<SyncEntry>& entries = m.server[QStringLiteral("members")];
    entries.append(SyncEntry::of(parsed(R"({"syncId":"Held","key":"MBR/2020/000001"})")));
    // A match maps a phone row's sync id to an index in the server's list for the kind; size() - 1
    // is the entry just appended, whose id Held again equals held but for its case.
    m.matches[QStringLiteral("members")].insert(QStringLiteral("twin"), entries.size() - 1);
    EXPECT_EQ(runTask(SI::adoptIdentities(*service, m)), 0);
    EXPECT_EQ(local(QStringLiteral("members"), QStringLiteral("twin"))["memberNumber"], twin["memberNumber"]);
}

// A member entered separately on the phone and at the church must become one record and not two.
// The row takes the server's sync id before the push, so nothing is sent.
TEST_F(SyncRunSteps, NeverSyncedRowsTakeTheIdentityOfTheServerRecordTheyMatch)
{
    // The number differs from the church's in letter case alone, while the last names differ, so
    // the full name cannot be what links the two.
    phoneMember(QStringLiteral("mine"), QStringLiteral("JANE"), QStringLiteral("DOE"), QStringLiteral("mbr/2020/000001"));
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2020/000001","firstName":"JANE","lastName":"WANJIKU"})"), QStringLiteral("theirs"));
    const SyncOutcome outcome = syncNow();
    // Adopted (1), then updated from the server, as it has no server time yet (1).
    EXPECT_EQ(outcome.updated, 2);
    EXPECT_EQ(outcome.sent, 0);
    EXPECT_EQ(pushed("members"), QStringList());
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id || ' ' || member_number || ' ' || last_name FROM members")),
              QStringList{QStringLiteral("theirs MBR/2020/000001 WANJIKU")});
}

// Some status changes have to travel although no time stamp shows them. The cases fix what
// aheadOnPhone and aheadOnServer find for a pair of records, and the syncs below show the effect
// on push and fetch.
TEST_F(SyncRunSteps, RowsFurtherAlongByStatusGoTheirWayWithoutAChange)
{
    // local is the phone's record and entry the server's side of it; phone and server say which
    // side must be found further along. Both are false for a tie, voided against refunded, and for
    // members, where the status has no such order.
    struct Case {
        const char* kind;
        const char* local;
        const char* entry;
        bool phone;
        bool server;
    } cases[] = {
        {"contributions", R"({"status":"posted"})", R"({"status":"draft"})", true, false},
        {"contributions", R"({"status":"posted"})", R"({"status":"voided"})", false, true},
        {"contributions", R"({"status":"draft"})", R"({"status":"refunded"})", false, true},
        {"contributions", R"({"status":"voided"})", R"({"status":"refunded"})", false, false},
        {"followUps", R"({"status":"done"})", R"({"status":"open"})", true, false},
        {"followUps", R"({"status":"open"})", R"({"status":"done"})", false, true},
        {"groupMembers", R"({"leftOn":"2024-01-01"})", R"({"status":"active"})", true, false},
        {"groupMembers", R"({"leftOn":null})", R"({"status":"left"})", false, true},
        {"members", R"({"status":"posted"})", R"({"status":"draft"})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.local + " " + c.entry);
        EXPECT_EQ(SI::aheadOnPhone(QString::fromLatin1(c.kind), parsed(c.local), parsed(c.entry)), c.phone);
        EXPECT_EQ(SI::aheadOnServer(QString::fromLatin1(c.kind), parsed(c.local), parsed(c.entry)), c.server);
    }

    // Posted here while the church still has a draft: pushed although unchanged. Posted here
    // and voided there: fetched although the church's copy is not newer.
    for (const char* id : {"k-posted", "k-voided"}) {
        // Both start as drafts, so the first sync makes the two sides equal before they are moved
        // apart by status alone.
        exec(QStringLiteral("INSERT INTO contributions (number, date, status, total, sync_id, created_at, updated_at) "
                            "VALUES ('PMT/1/%1', '2024-03-03', 'draft', 10, '%1', %2)")
                 .arg(QLatin1String(id), QLatin1String(kCreated)));
    }
    syncNow();
    exec(QStringLiteral("UPDATE contributions SET status = 'posted'"));  // as of before the last sync: unchanged
    // Changes the status and leaves updatedAt as it was, so the church's copy does not look newer
    // and the status has to cause the fetch.
    church().find(QStringLiteral("contributions"), QStringLiteral("k-voided"))->fields["status"] = "voided";
    server.clearRequests();
    syncNow();
    EXPECT_EQ(pushed("contributions"), QStringList{QStringLiteral("k-posted")});
    EXPECT_EQ(fetched("contributions"), QStringList{QStringLiteral("k-voided")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id || ' ' || status FROM contributions ORDER BY id")),
              QStringList({QStringLiteral("k-posted posted"), QStringLiteral("k-voided voided")}));
    EXPECT_EQ(onServer("contributions", QStringLiteral("k-posted")).fields["status"], Json("posted"));
}

// When the church keeps its own version, the phone's edit is given up, but not before that version
// is on the phone. Until then the row must still count as changed, or a broken run would leave the
// edit marked as synced with nothing in its place.
TEST_F(SyncRunSteps, AChangeTheChurchKeepsItsVersionOfIsReplacedAndSyncedOnlyWhenThatVersionArrives)
{
    phoneMember(QStringLiteral("m"), QStringLiteral("JANE"), QStringLiteral("DOE"));
    syncNow();
    const QString synced = syncedAt(QStringLiteral("members"), QStringLiteral("m"));
    // edit moves the clock on by a second, which puts updated_at after synced_at and makes the row
    // a changed one.
    edit(QStringLiteral("members"), QStringLiteral("m"), QStringLiteral("last_name = 'PHONE'"));
    church().find(QStringLiteral("members"), QStringLiteral("m"))->fields["lastName"] = "CHURCH";
    church().keepVersionOf.insert(QStringLiteral("m"));

    // The run stops before the church's version comes: the change is still a change.
    server.fault("POST", QStringLiteral("/api/v1/sync/fetch"), TestFault{.status = 500, .times = 1});
    syncFails();
    EXPECT_EQ(syncedAt(QStringLiteral("members"), QStringLiteral("m")), synced);
    EXPECT_EQ(local(QStringLiteral("members"), QStringLiteral("m"))["changed"], Json(true));

    server.clearRequests();
    const SyncOutcome outcome = syncNow();
    // Both steps run again from the start: the edit is pushed once more, the church keeps its
    // version once more, and now the fetch brings that version.
    EXPECT_EQ(pushed("members"), QStringList{QStringLiteral("m")});
    EXPECT_EQ(fetched("members"), QStringList{QStringLiteral("m")});
    EXPECT_EQ(outcome.problems, QStringList{QStringLiteral("Members: JANE PHONE \u00B7 MBR/2024/000001 \u2014 the church database's version was kept")});
    const Json m = local(QStringLiteral("members"), QStringLiteral("m"));
    EXPECT_EQ(m["lastName"], Json("CHURCH"));
    EXPECT_EQ(m["changed"], Json(false));
    EXPECT_TRUE(outcome.report.atPar());
}

// ---- 5. fetch -----------------------------------------------------------------------

TEST_F(SyncRunSteps, AServerCopyIsFetchedWhenItIsLaterToTheMicrosecond)
{
    phoneMember(QStringLiteral("m"), QStringLiteral("JANE"), QStringLiteral("DOE"));
    syncNow();
    // seen is the server time stored on the phone, theirs the time the server now gives. Fractions
    // count by value and not by length: .123 is 123000 microseconds and .1229 is 122900, so the
    // second is earlier. A server time that cannot be read causes no fetch, but an unreadable
    // stored time does.
    struct Case {
        const char* seen;
        const char* theirs;
        bool fetched;
    } cases[] = {
        {"2024-03-01T09:00:00.123456Z", "2024-03-01T09:00:00.123456Z", false},
        {"2024-03-01T09:00:00.123456Z", "2024-03-01T09:00:00.123457Z", true},
        {"2024-03-01T09:00:00.123Z", "2024-03-01T09:00:00.1229Z", false},
        {"2024-03-01T09:00:00.123Z", "not a time", false},
        {"not a time", "2024-03-01T09:00:00.000Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seen) + " / " + c.theirs);
        // Sets server_updated_at alone and leaves updated_at as it is, so the row does not become
        // a change to push.
        exec(QStringLiteral("UPDATE members SET server_updated_at = '%1'").arg(QLatin1String(c.seen)));
        church().find(QStringLiteral("members"), QStringLiteral("m"))->updatedAt = QString::fromLatin1(c.theirs);
        server.clearRequests();
        syncNow();
        EXPECT_EQ(fetched("members").size(), c.fetched ? 1 : 0);
    }
}

// One follow-up points at a member the phone does not have, the other at one it has. The first
// must end as a problem without undoing the second or stopping the run.
TEST_F(SyncRunSteps, ARecordThatCannotBeAppliedIsAProblemAndTheNextOnesStillCome)
{
    phoneMember(QStringLiteral("m"), QStringLiteral("JANE"), QStringLiteral("DOE"));
    syncNow();
    church().add(QStringLiteral("followUps"), parsed(R"({"memberSyncId":"nobody","memberNumber":"MBR/9","type":"FIRST_VISIT","dueDate":"2024-03-20"})"),
                 QStringLiteral("f-orphan"));
    // The member's id comes in capitals and must still find the member m on the phone.
    church().add(QStringLiteral("followUps"), parsed(R"({"memberSyncId":"M","type":"FIRST_VISIT","dueDate":"2024-03-21"})"), QStringLiteral("f-ok"));
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.problems,
              QStringList{QStringLiteral("Follow-ups: MBR/9 \u00B7 FIRST_VISIT \u00B7 2024-03-20 \u2014 its member is not on this phone")});
    EXPECT_EQ(outcome.received, 1);
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM follow_ups")), QStringList{QStringLiteral("f-ok")});
}

// For a fetched contribution, no lines key leaves the stored lines alone, while a list replaces
// them whole, even an empty one. The cases run one after another on the same record, so each
// starts from what the last one left.
TEST_F(SyncRunSteps, AnUpdateReplacesTheLinesOnlyWhenTheRecordCarriesThem)
{
    exec(QStringLiteral("INSERT INTO contributions (number, date, status, total, sync_id, created_at, updated_at) "
                        "VALUES ('PMT/1', '2024-03-03', 'draft', 30, 'k', %1)")
             .arg(QLatin1String(kCreated)));
    exec(QStringLiteral("INSERT INTO contribution_lines (contribution_id, fund_id, amount) VALUES (1, %1, 10), (1, %1, 20)").arg(L("fund", "001")));
    syncNow();
    // change edits the server's fields in place, and lines holds the amounts expected afterwards,
    // in row order. In the second case the bare 7 is skipped, and the item with no fund is kept
    // with its amount of 25.
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        QStringList lines;
    } cases[] = {
        {"no lines key: kept", [](Json& f) { f.erase("lines"); }, {QStringLiteral("10.0"), QStringLiteral("20.0")}},
        {"new lines", [](Json& f) { f["lines"] = parsed(R"([{"fund":"006","amount":5},7,{"amount":25}])"); }, {QStringLiteral("5.0"), QStringLiteral("25.0")}},
        {"empty list: cleared", [](Json& f) { f["lines"] = Json::array(); }, {}},
    };
    int minutes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSyncRecord* r = church().find(QStringLiteral("contributions"), QStringLiteral("k"));
        c.change(r->fields);
        // Each pass stamps the record a minute further ahead, 60, 120 and 180 seconds from now, so
        // it is later than the copy of the pass before and gets fetched.
        r->updatedAt = QDateTime::currentDateTimeUtc().addSecs(60 * ++minutes).toString(Qt::ISODateWithMs);
        syncNow();
        EXPECT_EQ(texts(QStringLiteral("SELECT printf('%.1f', amount) FROM contribution_lines ORDER BY id")), c.lines);
    }
}

// ---- 6. removals --------------------------------------------------------------------

TEST_F(SyncRunSteps, RowsGoneFromTheServerAreRemovedOnlyWhenItSaysWhatTheCallerMayRead)
{
    phoneMember(QStringLiteral("m"), QStringLiteral("JANE"), QStringLiteral("DOE"));
    phoneSermon(QStringLiteral("sr"), QStringLiteral("Light"));
    syncNow();
    // A record absent from the server's answer may have been deleted or may just not be readable
    // by this user, and from the phone the two look alike.
    church().remove(QStringLiteral("members"), QStringLiteral("m"));
    church().remove(QStringLiteral("sermons"), QStringLiteral("sr"));

    // A meFault makes the request for the user's profile fail, and a null access takes the access
    // key out of the profile. Either way the phone does not learn what the user may read, so
    // nothing may be removed.
    struct Case {
        const char* name;
        std::optional<TestFault> meFault;
        Json access;
    } cases[] = {
        {"no access in the answer", std::nullopt, nullptr},
        {"auth/me fails", TestFault{.status = 503}, testSyncAccess()},
        {"auth/me cannot be reached", TestFault{.drop = true}, testSyncAccess()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        if (c.meFault)
            server.fault("GET", QStringLiteral("/api/v1/auth/me"), *c.meFault);
        if (c.access.is_null())
            adminProfile().erase("access");
        else
            adminProfile()["access"] = c.access;
        const SyncOutcome outcome = syncNow();
        EXPECT_EQ(outcome.deleted, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members")) + scalar(QStringLiteral("SELECT COUNT(*) FROM sermons")), 2);
        // The report still counts the two as deleted on the server, so holding back the removal
        // does not hide the difference.
        EXPECT_EQ(outcome.report.deletedOnServer(), 2);
    }

    // Sermons may not be read: only the member goes.
    server.clearFaults();
    // The argument lists the kinds that may not be read. Members can be read, so the absence of m
    // means a deletion, while that of the sermon may come from the lack of a right.
    adminProfile()["access"] = testSyncAccess({QStringLiteral("sermons")});
    EXPECT_EQ(syncNow().deleted, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sermons")), 1);
}

// A kind left out of the manifest is not the same as a kind listed with no records. Taking one for
// the other would remove the phone's synced sermon on the strength of an answer that says nothing
// about sermons.
TEST_F(SyncRunSteps, AKindTheManifestDoesNotListKeepsItsRows)
{
    phoneSermon(QStringLiteral("sr"), QStringLiteral("Light"));
    syncNow();
    // The manifest leaves sermons out (no right to read them there), while "auth/me" says
    // they may be read.
    adminProfile()["access"] = testSyncAccess({QStringLiteral("sermons")});
    // Makes the two answers disagree: the profile request is told of full access, while the
    // account itself has no right to sermons.
    server.fault("GET", QStringLiteral("/api/v1/auth/me"), TestFault{.body = QByteArray(json::dump(Json{{"access", testSyncAccess()}}))});
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM sermons")), QStringList{QStringLiteral("sr")});
}

// The report has to tell "not judged" from "different". With documents closed to the user, no
// count or list for that kind may say that the sides differ, and the whole still counts as at par.
TEST_F(SyncRunSteps, TheReportLeavesAKindTheManifestLeavesOutUnjudged)
{
    newPhoneChurch();
    ASSERT_TRUE(syncNow().report.atPar());
    // A treasurer may not read documents: the manifest leaves them out, though two synced
    // documents and one never sent are on this phone.
    exec(QStringLiteral("INSERT INTO documents (title, sync_id, created_at, updated_at) VALUES ('Receipt scan', 'd-new', %1)").arg(QLatin1String(kCreated)));
    Json profile = testReaderProfile();
    profile["userName"] = "treasurer@grace.test";
    profile["roles"] = Json::array({"Treasurer"});
    profile["access"] = testSyncAccess({QStringLiteral("documents")});
    server.church().addAccount(QStringLiteral("treasurer@grace.test"), QStringLiteral("x"), profile);
    // A second service on the same phone data, signed in as the treasurer. recon is called on it
    // directly, with no sync run by this user before it.
    const auto treasurer = serviceFor(QStringLiteral("treasurer@grace.test"));

    const SyncReport report = runTask(treasurer->recon());
    // Sections follow the order of the kinds, in which documents stand at index 8, after members,
    // campaigns, groups, memberships, pledges, contributions, services and follow-ups. The label
    // check stops the test if that order changes.
    const SyncSection& documents = report.sections.at(8);
    ASSERT_EQ(documents.label, QStringLiteral("Documents"));
    EXPECT_FALSE(documents.judged);
    EXPECT_EQ(documents.localCount, 3);
    EXPECT_EQ(documents.serverCount, 0);
    EXPECT_EQ(documents.missingOnServer, QStringList());
    EXPECT_EQ(documents.deletedOnServer, QStringList());
    // d-new was never sent, yet it is not counted as absent from the server, because the server's
    // side of documents is unknown to this user.
    EXPECT_EQ(std::tuple(report.missingOnServer(), report.deletedOnServer(), report.missingInApp()), std::tuple(0, 0, 0));
    EXPECT_TRUE(report.atPar());
    // The kinds the manifest lists are judged as ever.
    EXPECT_TRUE(report.sections.at(0).judged);
    EXPECT_EQ(report.sections.at(0).serverCount, 1);
}

// Removing a member takes its memberships, follow-ups and documents along and clears it as a
// group's leader. Giving is different: a foreign key blocks the delete, and the member stays with
// what hangs on it.
TEST_F(SyncRunSteps, ARemovedMemberTakesItsDependantsAndOneWithGivingStays)
{
    seedPhoneChurch([this](const QString& sql) { exec(sql); });
    // The seed stamps just the member and the campaign as synced; the other rows are new already.
    // With these two cleared, the first sync sends the whole church.
    exec(QStringLiteral("UPDATE members SET synced_at = NULL, server_updated_at = NULL"));
    exec(QStringLiteral("UPDATE campaigns SET synced_at = NULL, server_updated_at = NULL"));
    phoneMember(QStringLiteral("m2"), QStringLiteral("PETER"), QStringLiteral("OTIENO"));
    exec(QStringLiteral("INSERT INTO group_members (group_id, member_id, sync_id, created_at, updated_at) VALUES (1, 2, 'gm2', %1)").arg(QLatin1String(kCreated)));
    exec(QStringLiteral("INSERT INTO follow_ups (member_id, due_date, sync_id, created_at, updated_at) VALUES (2, '2024-04-01', 'f2', %1)").arg(QLatin1String(kCreated)));
    exec(QStringLiteral("INSERT INTO documents (title, member_id, sync_id, created_at, updated_at) VALUES ('ID copy', 2, 'd3', %1)").arg(QLatin1String(kCreated)));
    exec(QStringLiteral("UPDATE groups SET leader_id = 2"));
    exec(QStringLiteral("UPDATE documents SET content = X'01'"));
    syncNow();
    // Stops the test here if a member is still unsynced, since such a row would not be removed and
    // the checks below would mislead.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE synced_at IS NULL")), 0);

    // Jane still has giving on the phone; Peter has only a membership, a follow-up and a document.
    church().remove(QStringLiteral("members"), QStringLiteral("m1-sync"));
    church().remove(QStringLiteral("members"), QStringLiteral("m2"));
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM members")), QStringList{QStringLiteral("m1-sync")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM group_members")), QStringList{QStringLiteral("gm1-sync")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM follow_ups")), QStringList{QStringLiteral("f1-sync")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM documents ORDER BY id")), QStringList({QStringLiteral("d1-sync"), QStringLiteral("d2-sync")}));
    EXPECT_EQ(texts(QStringLiteral("SELECT ifnull(leader_id, 'none') FROM groups")), QStringList{QStringLiteral("none")});
    // Counts Peter alone. The church was told to remove just the members, so the membership,
    // follow-up and document that went with him are not deletions of their own.
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(outcome.problems, QStringList{QStringLiteral("Members: JANE WANJIKU \u00B7 MBR/2020/000001 \u00B7 254711000111 was deleted in the "
                                                           "church database but could not be removed here \u2014 FOREIGN KEY constraint failed")});
    // Removed rows are not deletions to send.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM deletions")), 0);
}

// The church deletes two members together with what it had of theirs. Kofi has nothing unsent and
// goes. Ama has three rows that exist on this phone alone and would be lost with her, so she stays
// and the run says why. The second half shows what releases her.
TEST_F(SyncRunSteps, WhatWasNotSentKeepsTheMemberItHangsOnUntilItIsDeletedOrMoved)
{
    phoneMember(QStringLiteral("ama"), QStringLiteral("AMA"), QStringLiteral("OWUSU"));
    phoneMember(QStringLiteral("kofi"), QStringLiteral("KOFI"), QStringLiteral("MENSAH"));
    phoneMember(QStringLiteral("esi"), QStringLiteral("ESI"), QStringLiteral("BOATENG"));
    exec(QStringLiteral("INSERT INTO groups (code, name, sync_id, created_at, updated_at) VALUES ('CHOIR', 'CHOIR', 'g', %1)").arg(QLatin1String(kCreated)));
    // Kofi's rows and one document of Ama's go to the church database in the first run.
    exec(QStringLiteral("INSERT INTO group_members (group_id, member_id, sync_id, created_at, updated_at) VALUES (1, 2, 'gm-kofi', %1)").arg(QLatin1String(kCreated)));
    exec(QStringLiteral("INSERT INTO follow_ups (member_id, due_date, sync_id, created_at, updated_at) VALUES (2, '2024-04-01', 'f-kofi', %1)").arg(QLatin1String(kCreated)));
    exec(QStringLiteral("INSERT INTO documents (title, member_id, content, sync_id, created_at, updated_at) VALUES ('ID copy', 2, X'01', 'd-kofi', %1), "
                        "('Letter', 1, X'02', 'd-ama-old', %1)").arg(QLatin1String(kCreated)));
    ASSERT_EQ(syncNow().problems, QStringList());

    // Then, on this phone only, a document with its file, a follow-up and a membership for Ama.
    const QString now = later();
    // X'25504446' is the four bytes "%PDF", in agreement with the size of 4. The test follows them
    // to the server at the end.
    exec(QStringLiteral("INSERT INTO documents (title, member_id, file_name, size, content, sync_id, created_at, updated_at) "
                        "VALUES ('Transfer letter', 1, 'transfer.pdf', 4, X'25504446', 'd-new', '%1', '%1')").arg(now));
    exec(QStringLiteral("INSERT INTO follow_ups (member_id, due_date, sync_id, created_at, updated_at) VALUES (1, '2024-04-02', 'f-new', '%1', '%1')").arg(now));
    exec(QStringLiteral("INSERT INTO group_members (group_id, member_id, sync_id, created_at, updated_at) VALUES (1, 1, 'gm-new', '%1', '%1')").arg(now));
    // The church database deletes both members, and with them what it had of theirs.
    church().removeWithDependants(QStringLiteral("members"), QStringLiteral("ama"));
    church().removeWithDependants(QStringLiteral("members"), QStringLiteral("kofi"));

    // The text counts by kind the rows that hold the member, so the reader knows what to delete or
    // move. The next run must give the same text again.
    const QString held = QStringLiteral("Members: AMA OWUSU \u00B7 MBR/2024/000001 \u2014 deleted in the church database but kept here: it has "
                                        "1 group membership, 1 follow-up and 1 document not yet sent; delete those or move them to another member");
    const SyncOutcome outcome = syncNow();
    // The push comes first and three rows are refused, since they point at a member the church no
    // longer has; the held member follows when removals are made. That is why the next run looks
    // for the held text at index 3.
    EXPECT_EQ(outcome.problems,
              QStringList({QStringLiteral("Group memberships: MBR/2024/000001 \u00B7 in \u00B7 CHOIR \u2014 Its group or member is not in the church database."),
                           QStringLiteral("Follow-ups: MBR/2024/000001 \u00B7 2024-04-02 \u00B7 open \u2014 Its member is not in the church database."),
                           QStringLiteral("Documents: Transfer letter \u00B7 MBR/2024/000001 \u2014 Its member is not in the church database."), held}));
    // Kofi went with his synced rows, and so did Ama's synced document; what was never sent stays.
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM members ORDER BY id")), QStringList({QStringLiteral("ama"), QStringLiteral("esi")}));
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM group_members")), QStringList{QStringLiteral("gm-new")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM follow_ups")), QStringList{QStringLiteral("f-new")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id || ' ' || hex(content) FROM documents")), QStringList{QStringLiteral("d-new 25504446")});
    // Kofi, his membership, his follow-up and his document, and Ama's old letter: 4 + 1 = 5. The
    // church removed the dependants itself here, so each counts as a deletion of its own.
    EXPECT_EQ(outcome.deleted, 5);
    EXPECT_FALSE(outcome.report.atPar());
    EXPECT_EQ(outcome.report.sections.at(0).deletedOnServer, QStringList{QStringLiteral("AMA OWUSU \u00B7 MBR/2024/000001")});
    EXPECT_EQ(outcome.report.missingOnServer(), 3);

    // Every run says so again while the rows are there.
    const SyncOutcome again = syncNow();
    EXPECT_EQ(again.problems.value(3), held);
    EXPECT_EQ(again.deleted, 0);
    EXPECT_FALSE(again.report.atPar());

    // The document moves to Esi, the follow-up and the membership are deleted: Ama goes.
    edit(QStringLiteral("documents"), QStringLiteral("d-new"), QStringLiteral("member_id = 3"));
    // This row and the membership below were never synced, so remove records no deletion for the
    // server; they are just gone from the phone.
    remove(QStringLiteral("followUps"), QStringLiteral("f-new"));
    remove(QStringLiteral("groupMembers"), QStringLiteral("gm-new"));
    const SyncOutcome released = syncNow();
    EXPECT_EQ(released.problems, QStringList());
    EXPECT_EQ(released.deleted, 1);
    EXPECT_TRUE(released.report.atPar());
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM members")), QStringList{QStringLiteral("esi")});
    EXPECT_EQ(onServer("documents", QStringLiteral("d-new")).fields["memberSyncId"], Json("esi"));
    EXPECT_EQ(church().files.value(QStringLiteral("d-new")), QByteArrayLiteral("%PDF"));
}

// Two things keep a row the church deleted: an edit of its own that was not sent, or a changed or
// new row hanging on it. The test has both, over members, a group and a sermon.
TEST_F(SyncRunSteps, ARowChangedHereOrHoldingAChangedDependantIsKeptWhereverTheChurchDeletedIt)
{
    phoneMember(QStringLiteral("ama"), QStringLiteral("AMA"), QStringLiteral("OWUSU"));
    phoneMember(QStringLiteral("kofi"), QStringLiteral("KOFI"), QStringLiteral("MENSAH"));
    phoneMember(QStringLiteral("esi"), QStringLiteral("ESI"), QStringLiteral("BOATENG"));
    exec(QStringLiteral("INSERT INTO groups (code, name, sync_id, created_at, updated_at) VALUES ('CHOIR', 'CHOIR', 'g', %1)").arg(QLatin1String(kCreated)));
    exec(QStringLiteral("INSERT INTO follow_ups (member_id, due_date, sync_id, created_at, updated_at) VALUES (1, '2024-04-01', 'f-ama', %1)").arg(QLatin1String(kCreated)));
    phoneSermon(QStringLiteral("sr"), QStringLiteral("Light"));
    ASSERT_EQ(syncNow().problems, QStringList());

    // Ama's follow-up and Kofi himself are edited here; the group gets a membership never sent;
    // the sermon is edited here. The church database deletes all four owners.
    edit(QStringLiteral("follow_ups"), QStringLiteral("f-ama"), QStringLiteral("status = 'done'"));
    edit(QStringLiteral("members"), QStringLiteral("kofi"), QStringLiteral("phone = '0244000111'"));
    // This new membership holds the group through group_id 1. It does not affect Esi, whom the
    // church still has.
    exec(QStringLiteral("INSERT INTO group_members (group_id, member_id, sync_id, created_at, updated_at) VALUES (1, 3, 'gm-esi', '%1', '%1')").arg(later()));
    edit(QStringLiteral("sermons"), QStringLiteral("sr"), QStringLiteral("series = 'Advent'"));
    church().remove(QStringLiteral("members"), QStringLiteral("ama"));
    church().remove(QStringLiteral("members"), QStringLiteral("kofi"));
    church().remove(QStringLiteral("groups"), QStringLiteral("g"));
    church().remove(QStringLiteral("sermons"), QStringLiteral("sr"));

    const SyncOutcome outcome = syncNow();
    const QString kept = QStringLiteral(" \u2014 deleted in the church database but kept here: it has ");
    const struct {
        const char* table;
        const char* syncId;
        QString problem;
    } cases[] = {
        {"sermons", "sr", QStringLiteral("Sermons & devotionals: Light \u00B7 2024-03-03") + kept + QStringLiteral("changes not yet sent")},
        {"groups", "g",
         QStringLiteral("Groups: CHOIR \u00B7 CHOIR") + kept + QStringLiteral("1 group membership not yet sent; delete those or move them to another group")},
        {"members", "kofi", QStringLiteral("Members: KOFI MENSAH \u00B7 MBR/2024/000002 \u00B7 0244000111") + kept + QStringLiteral("changes not yet sent")},
        {"members", "ama",
         QStringLiteral("Members: AMA OWUSU \u00B7 MBR/2024/000001") + kept + QStringLiteral("1 follow-up not yet sent; delete those or move them to another member")},
    };
    // The check asks whether the text is among the problems, and prints them all on failure,
    // because the run may name others too, such as a pushed row whose owner is gone at the church.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syncId);
        EXPECT_TRUE(outcome.problems.contains(c.problem)) << outcome.problems.join(u'\n').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_id = '%2'").arg(QLatin1String(c.table), QLatin1String(c.syncId))), 1);
    }
    EXPECT_EQ(texts(QStringLiteral("SELECT status FROM follow_ups")), QStringList{QStringLiteral("done")});
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM group_members")), QStringList{QStringLiteral("gm-esi")});
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_FALSE(outcome.report.atPar());
}

// ---- 7. and 8. the stamp and the files ----------------------------------------------

TEST_F(SyncRunSteps, ADocumentWithANewFileLosesTheOldOneAndGetsTheNewOneInTheSameRun)
{
    // X'6F6C64' is "old", three bytes like the later "new", so the file name and not the size
    // tells the two files apart.
    exec(QStringLiteral("INSERT INTO documents (title, file_name, size, content, sync_id, created_at, updated_at) "
                        "VALUES ('Deed', 'deed-1.txt', 3, X'6F6C64', 'doc', %1)")
             .arg(QLatin1String(kCreated)));
    syncNow();
    TestSyncRecord* deed = church().find(QStringLiteral("documents"), QStringLiteral("doc"));
    deed->fields["fileName"] = "deed-2.txt";
    deed->fields["size"] = 3;
    deed->updatedAt = QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs);
    church().files.insert(QStringLiteral("doc"), QByteArrayLiteral("new"));
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.documents, 1);
    // The new name came with the record and the new bytes with the download, both in one run. Old
    // content kept under the new name would be the wrong file.
    EXPECT_EQ(texts(QStringLiteral("SELECT file_name || ' ' || CAST(content AS TEXT) FROM documents")), QStringList{QStringLiteral("deed-2.txt new")});

    // The same name and size: the stored file stays.
    deed->fields["description"] = "Signed";
    deed->updatedAt = QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::ISODateWithMs);
    // Other bytes under the same name and size: the phone goes by those two, so it sees no new
    // file and downloads nothing.
    church().files.insert(QStringLiteral("doc"), QByteArrayLiteral("NEW"));
    EXPECT_EQ(syncNow().documents, 0);
    EXPECT_EQ(texts(QStringLiteral("SELECT CAST(content AS TEXT) FROM documents")), QStringList{QStringLiteral("new")});
}

// A failed download is a problem of that one document and does not end the run. The content stays
// NULL, so the next run tries again; the cases rely on this, as they use one document in turn
// until the last sync succeeds.
TEST_F(SyncRunSteps, AFileThatCannotBeHadIsAProblemAndAShortOneIsNotStored)
{
    // The id holds a slash and a question mark, which have a meaning of their own in a URL. The
    // size of 4 is what a download is checked against.
    exec(QStringLiteral("INSERT INTO documents (title, size, sync_id, created_at, updated_at) VALUES ('Deed', 4, 'a/b?c', %1)").arg(QLatin1String(kCreated)));
    syncNow();  // the church has no file for it
    // The 404 passes on the server's own message. A body of 3 bytes or none is refused although
    // its status is 200, because 4 were stated. The last body is one byte over the limit of 20 *
    // 1024 * 1024 = 20971520.
    struct Case {
        const char* name;
        TestFault fault;
        QString problem;
    } cases[] = {
        {"refused", TestFault{.status = 404, .body = QByteArray(R"({"message":"The document has no file."})")},
         QStringLiteral("Document \"Deed\": the file could not be downloaded - The document has no file.")},
        {"short", TestFault{.status = 200, .body = QByteArray("dee"), .contentType = "application/octet-stream"},
         QStringLiteral("Document \"Deed\": the file could not be downloaded - the file arrived incomplete")},
        {"empty", TestFault{.status = 200, .body = QByteArray(), .contentType = "application/octet-stream"},
         QStringLiteral("Document \"Deed\": the file could not be downloaded - the file arrived incomplete")},
        // Larger than any document the program takes: stopped as it came, nothing stored.
        {"past 20 MB", TestFault{.status = 200, .body = QByteArray(20971521, 'd'), .contentType = "application/octet-stream"},
         QStringLiteral("Document \"Deed\": the file could not be downloaded - ") +
             ErrorText::answerTooLarge(QStringLiteral("127.0.0.1:") + QString::number(server.port()), 20971520)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        server.clearRequests();
        server.fault("GET", QStringLiteral("/api/v1/sync/documents/{syncId}/content"), c.fault);
        const SyncOutcome outcome = syncNow();
        EXPECT_EQ(outcome.documents, 0);
        EXPECT_EQ(outcome.problems, QStringList{c.problem});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM documents WHERE content IS NULL")), 1);
        // The sync id is one segment of the route, whatever it holds.
        const QList<TestRequest> gets = server.requestsTo("GET", QStringLiteral("/api/v1/sync/documents/a/b?c/content"));
        ASSERT_EQ(gets.size(), 1);
        // The slash goes out as %2F and the question mark as %3F; sent bare, the one would split
        // the path and the other start a query.
        EXPECT_EQ(gets.first().rawTarget, QByteArray("/api/v1/sync/documents/a%2Fb%3Fc/content"));
    }
    server.clearFaults();
    // Four bytes, equal to the stated size, so this time the file is stored and counted.
    church().files.insert(QStringLiteral("a/b?c"), QByteArrayLiteral("deed"));
    EXPECT_EQ(syncNow().documents, 1);
}

// A 401 concerns the sign-in and not one file, as a 404 does, so it ends the run as a failure.
// last_sync_at is stamped before the files are fetched, so it stands even though the run did not
// finish.
TEST_F(SyncRunSteps, AFileRefusedAsUnauthorizedStopsTheRunAfterTheStamp)
{
    exec(QStringLiteral("INSERT INTO documents (title, sync_id, created_at, updated_at) VALUES ('Deed', 'doc', %1)").arg(QLatin1String(kCreated)));
    server.fault("GET", QStringLiteral("/api/v1/sync/documents/{syncId}/content"), TestFault{.status = 401});
    EXPECT_TRUE(syncFails().unauthorized());
    EXPECT_EQ(runTask(database->meta(QStringLiteral("last_sync_at"))), isoTimestamp(clock->now()));
    EXPECT_FALSE(progress.contains(QStringLiteral("Checking the result")));
}

}  // namespace
