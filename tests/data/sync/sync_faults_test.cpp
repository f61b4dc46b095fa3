// A run that fails at any request, in any way, leaves both sides so that nothing is lost
// and a clean run after it ends at par. One church of every kind of change is copied for
// every cell of the table: which request fails, and how.
#include "sync_run_fixture.h"

#include <QFile>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// Spoils one chosen request of a sync run and checks the phone and the church after it, then again
// after a clean run. baseline() makes a synced state once, kept as a database file and a copy of
// the church. Each cell of the table restores both, applies changes(), takes a snapshot() and runs
// with the fault armed; expectNothingLost() compares with that snapshot, and expectSameAsServer()
// follows the clean run. The rows of baseline() and changes() refer to each other by literal row
// ids and sync ids, so they have to be altered together.
const char* kCreatedStamps = "'2024-03-02T08:00:00.000Z', '2024-03-02T08:00:00.000Z'";

// Keys a record carries for information only, which the church may hold stale.
bool informationOnly(const QString& kind, const std::string& key)
{
    // These keys are skipped whatever kind of record carries them.
    if (key == "leaderNumber" || key == "groupCode" || key == "campaign")
        return true;
    // On a member the number is the record's own and is compared; on other kinds, such as a
    // pledge, it merely repeats a value of the member referred to.
    return key == "memberNumber" && kind != QLatin1String("members");
}

// Not symmetrical: `theirs` decides which object keys are compared, so the church's record must be
// the second argument.
bool same(const Json& mine, const Json& theirs)
{
    // Numbers are compared by value and not by JSON type, so 150 equals 150.0, and a rounding
    // difference below 1e-9 passes.
    if (mine.is_number() && theirs.is_number())
        return std::fabs(mine.get<double>() - theirs.get<double>()) < 1e-9;
    if (mine.is_array() && theirs.is_array()) {
        if (mine.size() != theirs.size())
            return false;
        // Order counts: the same contribution lines in another order are a difference.
        for (size_t i = 0; i < mine.size(); ++i) {
            if (!same(mine[i], theirs[i]))
                return false;
        }
        return true;
    }
    if (mine.is_object() && theirs.is_object()) {
        // A key the phone lacks is read as null, so it equals a church value of null and nothing
        // else. Keys found on the phone alone, such as "_synced" and "changed", are not looked at.
        for (const auto& item : theirs.items()) {
            if (!same(mine.value(item.key(), Json(nullptr)), item.value()))
                return false;
        }
        return true;
    }
    return mine == theirs;
}

// Holds the steps of one cell and its checks. The helpers work on the fixture's current database
// and church, so both must have been put back to the baseline before changes() is called.
class SyncFaultMatrix : public SyncRunTest {
protected:
    void phone(const QString& sql) { exec(sql); }

    // Rows of every kind, made on the phone and synced once: the state both sides start from.
    void baseline()
    {
        // The literal ids below rely on a new database numbering its rows from 1 in the order of
        // insertion: JANE is member 1, PETER 2 and MARY 3. Members, campaigns and groups therefore
        // come before the rows that point at them.
        const QString t = QLatin1String(kCreatedStamps);
        for (const char* name : {"JANE", "PETER", "MARY"})
            phone(QStringLiteral("INSERT INTO members (first_name, last_name, sync_id, created_at, updated_at) VALUES ('%1', 'DOE', 'm-%1', %2)")
                      .arg(QLatin1String(name), t));
        phone(QStringLiteral("INSERT INTO campaigns (name, goal, sync_id, created_at, updated_at) VALUES ('ROOF', 5000, 'c1', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO groups (code, name, leader_id, sync_id, created_at, updated_at) VALUES ('CHOIR', 'CHOIR', 1, 'g1', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO group_members (group_id, member_id, joined_on, sync_id, created_at, updated_at) VALUES (1, 1, '2021-05-02', 'gm1', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO pledges (campaign_id, member_id, amount, sync_id, created_at, updated_at) VALUES (1, 1, 1200, 'p1', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO contributions (date, member_id, status, total, reference, sync_id, created_at, updated_at) "
                             "VALUES ('2024-03-03', 1, 'posted', 150, 'QX1', 'k1', %1)")
                  .arg(t));
        // The lines add up to the contribution's total, 100 + 50 = 150, and the second one pays
        // towards pledge 1.
        phone(QStringLiteral("INSERT INTO contribution_lines (contribution_id, amount, pledge_id) VALUES (1, 100, NULL), (1, 50, 1)"));
        phone(QStringLiteral("INSERT INTO services (date, men, women, sync_id, created_at, updated_at) VALUES ('2024-03-03', 10, 12, 's1', %1), "
                             "('2024-03-10', 11, 13, 's2', %1)")
                  .arg(t));
        phone(QStringLiteral("INSERT INTO follow_ups (member_id, due_date, sync_id, created_at, updated_at) VALUES (2, '2024-03-20', 'f1', %1)").arg(t));
        // Each size matches its blob, 2 and 3 bytes. One document belongs to a member and one to
        // nobody, so both forms are synced.
        phone(QStringLiteral("INSERT INTO documents (title, member_id, file_name, size, content, sync_id, created_at, updated_at) VALUES "
                             "('ID copy', 1, 'id.txt', 2, X'6964', 'd1', %1), ('Minutes', NULL, 'min.txt', 3, X'6D696E', 'd2', %1)")
                  .arg(t));
        // Twenty-five, so that after the phone has taken sr1 and sr2 for its own changes, 23 are
        // left for the church to edit.
        for (int i = 1; i <= 25; ++i)
            phone(QStringLiteral("INSERT INTO sermons (title, date, sync_id, created_at, updated_at) VALUES ('Sermon %1', '2024-02-01', 'sr%1', %2)")
                      .arg(i)
                      .arg(t));
        const SyncOutcome outcome = syncNow();
        // The cells mean something only from a state that is fully synced; a problem here would
        // otherwise show up as a loss in each of them.
        ASSERT_EQ(outcome.problems, QStringList());
        ASSERT_TRUE(outcome.report.atPar());
    }

    // New, changed and deleted rows of every kind on the phone, changes on the server, and a
    // change the church keeps its own version of.
    void changes()
    {
        const QString t = QLatin1String(kCreatedStamps);
        phone(QStringLiteral("INSERT INTO members (member_number, first_name, last_name, sync_id, created_at, updated_at) "
                             "VALUES ('APP-MBR/2024/000001', 'NEW', 'MEMBER', 'm-new', %1)")
                  .arg(t));
        phone(QStringLiteral("INSERT INTO campaigns (name, goal, sync_id, created_at, updated_at) VALUES ('ORGAN', 800, 'c-new', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO groups (code, name, sync_id, created_at, updated_at) VALUES ('YOUTH', 'YOUTH', 'g-new', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO group_members (group_id, member_id, sync_id, created_at, updated_at) VALUES (1, 2, 'gm-new', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO pledges (number, campaign_id, member_id, amount, sync_id, created_at, updated_at) "
                             "VALUES ('APP-PLG/2024/000001', 1, 2, 300, 'p-new', %1)")
                  .arg(t));
        phone(QStringLiteral("INSERT INTO contributions (number, date, member_id, status, total, sync_id, created_at, updated_at) "
                             "VALUES ('APP-PMT/2024/000001', '2024-03-12', 2, 'draft', 40, 'k-new', %1)")
                  .arg(t));
        // The baseline holds one contribution, so 'k-new' above got row id 2. Its single line of
        // 40 equals its total.
        phone(QStringLiteral("INSERT INTO contribution_lines (contribution_id, amount) VALUES (2, 40)"));
        phone(QStringLiteral("INSERT INTO services (date, men, sync_id, created_at, updated_at) VALUES ('2024-03-17', 9, 's-new', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO follow_ups (member_id, due_date, sync_id, created_at, updated_at) VALUES (1, '2024-04-02', 'f-new', %1)").arg(t));
        phone(QStringLiteral("INSERT INTO documents (title, file_name, size, content, sync_id, created_at, updated_at) "
                             "VALUES ('Budget', 'budget.txt', 3, X'627564', 'd-new', %1)")
                  .arg(t));
        // 21 new sermons and one changed: two push batches.
        for (int i = 26; i <= 46; ++i)
            phone(QStringLiteral("INSERT INTO sermons (title, date, sync_id, created_at, updated_at) VALUES ('Sermon %1', '2024-02-01', 'sr%1', %2)")
                      .arg(i)
                      .arg(t));

        // One row of each kind is edited, so that for all of them a changed row meets the fault.
        // edit() is given the sync id, not the row id.
        edit(QStringLiteral("members"), QStringLiteral("m-JANE"), QStringLiteral("phone = '254711000111'"));
        edit(QStringLiteral("campaigns"), QStringLiteral("c1"), QStringLiteral("description = 'Phone words'"));
        edit(QStringLiteral("groups"), QStringLiteral("g1"), QStringLiteral("meeting_day = 'Friday'"));
        edit(QStringLiteral("group_members"), QStringLiteral("gm1"), QStringLiteral("left_on = '2024-03-01'"));
        edit(QStringLiteral("pledges"), QStringLiteral("p1"), QStringLiteral("amount = 1500"));
        edit(QStringLiteral("contributions"), QStringLiteral("k1"), QStringLiteral("reference = 'QX2'"));
        edit(QStringLiteral("services"), QStringLiteral("s1"), QStringLiteral("theme = 'Hope'"));
        edit(QStringLiteral("follow_ups"), QStringLiteral("f1"), QStringLiteral("outcome = 'Visited'"));
        edit(QStringLiteral("documents"), QStringLiteral("d1"), QStringLiteral("description = 'Front and back'"));
        edit(QStringLiteral("sermons"), QStringLiteral("sr1"), QStringLiteral("title = 'Sermon one'"));

        // No baseline row points at MARY, the second service or the second sermon, so these
        // removals leave no reference hanging.
        remove(QStringLiteral("members"), QStringLiteral("m-MARY"));
        remove(QStringLiteral("services"), QStringLiteral("s2"));
        remove(QStringLiteral("sermons"), QStringLiteral("sr2"));

        // The church: 23 sermons changed (two fetch batches), a member changed, a new
        // service and document, a document gone; and its own version of the campaign kept.
        const QString later = QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs);
        // Starts at 3 because the phone has edited sr1 and removed sr2: the two sides touch
        // different sermons, and none of these is a conflict.
        for (int i = 3; i <= 25; ++i) {
            TestSyncRecord* r = church().find(QStringLiteral("sermons"), QStringLiteral("sr%1").arg(i));
            r->fields["summary"] = "Edited in the office";
            r->updatedAt = later;
        }
        TestSyncRecord* peter = church().find(QStringLiteral("members"), QStringLiteral("m-PETER"));
        peter->fields["phone"] = "254700000002";
        peter->updatedAt = later;
        church().add(QStringLiteral("services"), parsed(R"({"date":"2024-03-24","men":3,"women":4,"youth":0,"children":0})"), QStringLiteral("s-srv"), later);
        // The record and its file are both needed: without the record nothing would ask for the
        // file, and the "a document file" cell depends on that download.
        church().add(QStringLiteral("documents"), parsed(R"({"title":"Deed","fileName":"deed.txt","size":4})"), QStringLiteral("d-srv"), later);
        church().files.insert(QStringLiteral("d-srv"), QByteArrayLiteral("deed"));
        // The phone has not touched 'd2', so the run has to remove it there. This is the allowed
        // case of a row vanishing from the phone in expectNothingLost().
        church().remove(QStringLiteral("documents"), QStringLiteral("d2"));
        // Both sides now have their own description of 'c1'. As the church keeps its version, the
        // phone's row must end with "Church words" and not "Phone words".
        church().find(QStringLiteral("campaigns"), QStringLiteral("c1"))->fields["description"] = "Church words";
        church().keepVersionOf.insert(QStringLiteral("c1"));
    }

    struct Before {
        QHash<QString, QHash<QString, QString>> rows;  // kind -> sync id -> "new", "changed" or "synced"
        QSet<QString> deletions;                       // "kind sync id"
    };

    // Call it after changes() and before the faulty run; taken later, it would already hold what
    // that run did.
    Before snapshot()
    {
        Before out;
        for (const SyncEntityTable& k : SyncService::kinds()) {
            for (const Json& r : locals(k.key)) {
                // "new" is tested first, so a row never sent is called new whatever its "changed"
                // flag says.
                const QString state = r["_synced"] == Json(false) ? QStringLiteral("new")
                                    : r["changed"] == Json(true)  ? QStringLiteral("changed")
                                                                  : QStringLiteral("synced");
                out.rows[k.key].insert(QString::fromStdString(r["syncId"].get<std::string>()), state);
            }
        }
        for (const QString& d : texts(QStringLiteral("SELECT entity || ' ' || sync_id FROM deletions")))
            out.deletions.insert(d);
        return out;
    }

    // The phone's record against the church's: every field the church holds but the ones
    // sent for information.
    void expectSame(const QString& kind, const Json& mine, const TestSyncRecord& theirs)
    {
        // Goes by the church's fields, so a field that the phone alone holds is not reported. Each
        // difference is reported with its kind, sync id, key and both values, and the loop goes on
        // to the next.
        for (const auto& item : theirs.fields.items()) {
            if (informationOnly(kind, item.key()))
                continue;
            EXPECT_TRUE(same(mine.value(item.key(), Json(nullptr)), item.value()))
                << kind.toStdString() << " " << theirs.syncId.toStdString() << " " << item.key() << ": phone " << mine.value(item.key(), Json(nullptr)).dump()
                << ", church " << item.value().dump();
        }
    }

    // After a failed run: what was sent is on the server with its row synced (or replaced
    // by the church's version), or it is still new, changed or waiting; nothing is synced
    // that the church lacks, and nothing is removed that it has.
    void expectNothingLost(const Before& before)
    {
        for (const SyncEntityTable& k : SyncService::kinds()) {
            QSet<QString> now;
            for (const Json& r : locals(k.key)) {
                const QString id = QString::fromStdString(r["syncId"].get<std::string>());
                now.insert(id);
                const bool syncedNow = r["_synced"] == Json(true) && r["changed"] == Json(false);
                // Two sorts of row are passed over. One that is still new or changed has kept its
                // work for the next run. One that was synced before may rightly differ: the
                // church's new phone number for m-PETER may not have been fetched yet. What
                // remains are rows that became synced in this run, including those fetched for the
                // first time, for which the snapshot gives an empty state.
                if (!syncedNow || before.rows.value(k.key).value(id) == QLatin1String("synced"))
                    continue;
                const TestSyncRecord* theirs = church().find(k.key, id);
                // A row marked synced without a church record would not be sent again, so its
                // content would exist on this phone alone.
                EXPECT_NE(theirs, nullptr) << k.key.toStdString() << " " << id.toStdString() << " is synced but not on the server";
                if (theirs)
                    expectSame(k.key, r, *theirs);
                // A deletion still waiting is not undone.
                EXPECT_FALSE(before.deletions.contains(k.key + u' ' + id)) << id.toStdString() << " came back";
            }
            for (auto it = before.rows.value(k.key).cbegin(); it != before.rows.value(k.key).cend(); ++it) {
                // Rows the phone removed itself are not in the snapshot, so a row missing here was
                // removed by the run. That is right if the church no longer has it, as with 'd2'.
                if (!now.contains(it.key())) {
                    EXPECT_EQ(church().find(k.key, it.key()), nullptr) << k.key.toStdString() << " " << it.key().toStdString() << " removed";
                }
            }
        }
        const QStringList waiting = texts(QStringLiteral("SELECT entity || ' ' || sync_id FROM deletions"));
        for (const QString& d : before.deletions) {
            // Splitting at the space works because neither the kinds nor the sync ids used here
            // contain one.
            const QStringList parts = d.split(u' ');
            // A deletion still waiting passes even if the church has already carried it out, as
            // when the answer was lost after the work; the next run may send it again.
            if (!waiting.contains(d)) {
                EXPECT_EQ(church().find(parts.at(0), parts.at(1)), nullptr) << d.toStdString() << " was dropped unsent";
            }
        }
    }

    // Both sides hold the same records, files included.
    void expectSameAsServer()
    {
        for (const SyncEntityTable& k : SyncService::kinds()) {
            QStringList mine;
            for (const Json& r : locals(k.key)) {
                const QString id = QString::fromStdString(r["syncId"].get<std::string>());
                mine << id;
                // A record missing at the church is not reported here but by the comparison of the
                // two id lists below, which also finds those missing on the phone.
                if (const TestSyncRecord* theirs = church().find(k.key, id))
                    expectSame(k.key, r, *theirs);
            }
            QStringList theirs;
            for (const TestSyncRecord& r : church().records.value(k.key))
                theirs << r.syncId;
            mine.sort();
            theirs.sort();
            EXPECT_EQ(mine, theirs) << k.key.toStdString();
        }
        for (const QString& row : texts(QStringLiteral("SELECT sync_id || ' ' || ifnull(hex(content), '') FROM documents"))) {
            // A document without content gives an empty second part, which equals the empty value
            // of a file the church does not have. SQLite's hex() writes capitals, hence toUpper()
            // on the other side.
            const QStringList parts = row.split(u' ');
            EXPECT_EQ(parts.value(1), QString::fromLatin1(church().files.value(parts.at(0)).toHex().toUpper())) << row.toStdString();
        }
        // A deletion left over would mean that the clean run did not finish its work, even if the
        // records agree.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM deletions")), 0);
    }
};

TEST_F(SyncFaultMatrix, AFailureAnywhereLosesNothingAndTheNextRunEndsAtPar)
{
    baseline();
    const QString templateFile = dir() + QStringLiteral("/baseline.db");
    // VACUUM INTO writes a complete copy of the open database into one file, which a plain file
    // copy could miss while changes are still in a journal. The target must not exist yet.
    const std::string into = "VACUUM INTO '" + templateFile.toStdString() + "'";
    runTask(database->run([into](SQLite::Database& db) { db.exec(into); }));
    // A copy, not a reference: changes() edits the live church in place, and each cell starts
    // again from this one.
    const TestSyncChurch baselineChurch = church();

    struct Request {
        const char* name;
        QByteArray method;
        QString route;
        QString bodyKey;
        int nth;
    };
    const QString sync = QStringLiteral("/api/v1/sync/");
    // Several cells share a route and are told apart by the body key and by nth. The "deletions"
    // and "first push batch" cells both spoil a push with nth 1, but one carrying deletions and
    // one carrying members. The cells with nth 2 need a second batch, which is why changes() makes
    // so many sermons.
    const Request requests[] = {
        {"lookups", "GET", sync + QStringLiteral("lookups"), {}, 0},
        {"deletions", "POST", sync + QStringLiteral("push"), QStringLiteral("deletions"), 1},
        {"manifest before the identities", "GET", sync + QStringLiteral("manifest"), {}, 1},
        {"manifest after the push", "GET", sync + QStringLiteral("manifest"), {}, 2},
        {"first push batch", "POST", sync + QStringLiteral("push"), QStringLiteral("members"), 1},
        {"later push batch", "POST", sync + QStringLiteral("push"), QStringLiteral("sermons"), 2},
        {"later fetch batch", "POST", sync + QStringLiteral("fetch"), QStringLiteral("sermons"), 2},
        {"auth/me", "GET", QStringLiteral("/api/v1/auth/me"), {}, 0},
        {"a document file", "GET", sync + QStringLiteral("documents/{syncId}/content"), {}, 1},
    };
    struct Failure {
        const char* name;
        TestFault fault;
    };
    // The client gives up after 800 ms; the late answer comes after 2 s, its work done.
    const Failure failures[] = {
        {"server error", TestFault{.status = 503}},
        {"time-out", TestFault{.delay = 2000ms}},
        {"dropped before the work", TestFault{.drop = true}},
        {"answer lost after the work", TestFault{.dropAnswer = true}},
    };
    // These limits must stay below the 2000 ms delay, or the time-out cells would turn into slow
    // successes.
    const HttpTimeouts shortLimits{.connect = 800ms, .send = 800ms, .receive = 800ms, .csrf = 800ms};
    // One token serves all 36 cells, so its hour has to outlast the whole table.
    const QString token = server.issueToken(kSyncAdmin, QDateTime::currentDateTime().addSecs(3600));

    int n = 0;
    for (const Request& request : requests) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(request.name) + ", " + failure.name);
            const QString tenant = QStringLiteral("case-%1").arg(++n);
            // QFile::copy does not overwrite an existing file, so each cell takes a name of its
            // own, from case-1 to case-36. The copy has to be in place before open(), which then
            // finds the baseline rows.
            ASSERT_TRUE(QFile::copy(templateFile, pathFor(tenant)));
            database = open(tenant);
            // This service has the normal limits and does the clean run; the one with the short
            // limits is made separately below.
            service = std::make_unique<SyncService>(database, createDio(server.baseUrl(), token), clock, 5000ms);
            // Must come before changes(), which edits the church as well as the phone. It also
            // forgets what the previous cell left there, such as the kept version of 'c1'.
            church() = baselineChurch;
            server.clearFaults();
            changes();
            const Before before = snapshot();

            TestFault fault = failure.fault;
            // One failure per run: anything the run asks for afterwards is answered normally, so a
            // run that carries on past the fault is tested too.
            fault.times = 1;
            fault.bodyKey = request.bodyKey;
            fault.nth = request.nth;
            server.fault(request.method, request.route, fault);
            // Leaves the requests of the faulty run alone to be counted below.
            server.clearRequests();
            SyncService faulty(database, createDio(server.baseUrl(), token, {}, shortLimits), clock, 800ms);
            try {
                syncWith(faulty);
            } catch (const ApiException&) {
                // The run stopped; what it did before stays.
            }
            // Without this a cell would pass even if the run never came to its request. An nth of
            // 0 still asks for one request, while "manifest after the push" asks for two.
            EXPECT_GE(server.received(request.method, request.route), std::max(request.nth, 1)) << "the failing request was not reached";
            // Has to precede the clean run, which would repair the very state that is judged here.
            expectNothingLost(before);

            server.clearFaults();
            const SyncOutcome clean = syncNow();
            EXPECT_TRUE(clean.report.atPar());
            expectSameAsServer();
            // Stops at the first cell that fails, as its trace names the request and the failure,
            // and the cells after it would add noise and waiting time.
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
