// Edits made on the phone while a run waits for the church server: none is lost, marked
// synced unsent, overwritten or undone; the next run sends them.
#include "sync_run_fixture.h"

namespace {

// Changes the phone's rows from inside the test server's request hook, at the moment a chosen
// request of a run arrives. Each test sets up its rows and, where it needs them synced, does a
// first run; then it arms whileWaiting() and calls syncNow(), so the edit falls between the
// building of a request and the use of its answer. A second syncNow(), with the hook gone, shows
// how the kept edits settle on both sides. The hook fires on the first match, so it has to be
// armed after the setup run.
class SyncEditsDuringARun : public SyncRunTest {
protected:
    // Stored upper-cased, so that every lookup of the run has to ignore the case.
    void phoneMember(const QString& syncId)
    {
        // One argument fills both the last name and the sync id: phoneMember("a") stores 'A' in
        // each, while the tests and the church lookups ask for "a". The phone number starts at '0'
        // so that later values show who wrote last.
        exec(QStringLiteral("INSERT INTO members (first_name, last_name, phone, sync_id, created_at, updated_at) "
                            "VALUES ('MEMBER', '%1', '0', '%1', '2024-03-02T08:00:00.000Z', '2024-03-02T08:00:00.000Z')")
                 .arg(syncId.toUpper()));
    }
    // Runs `edit` once, while the first request of that route carrying that key waits.
    void whileWaiting(const char* route, const char* key, std::function<void()> edit)
    {
        const QString path = QStringLiteral("/api/v1/sync/") + QLatin1String(route);
        church().onRequest = [this, path, key = std::string(key), edit](const TestRequest& request) {
            const Json body = request.json();
            // A request that does not match leaves the hook armed, such as a push that carries
            // deletions but no "members" key. With an empty key the path alone decides, which
            // suits a file download without a JSON body.
            if (request.path != path || (!key.empty() && !(body.is_object() && body.contains(key))))
                return;
            // Disarmed on the first match, so that later batches and the next run do not repeat
            // the edit.
            church().onRequest = nullptr;
            edit();
        };
    }
    QString phoneOf(const QString& syncId)
    {
        // A missing row gives an empty string, so the comparison fails instead of reading past the
        // end of the list.
        return texts(QStringLiteral("SELECT phone FROM members WHERE sync_id = '%1' COLLATE NOCASE").arg(syncId)).value(0);
    }
    QString serverPhone(const QString& syncId) { return QString::fromStdString(onServer("members", syncId).fields.value("phone", std::string())); }
    // Lower-cased and sorted, so the expectations depend neither on the stored case nor on the
    // order of the deletions.
    QStringList waiting() { return texts(QStringLiteral("SELECT entity || ' ' || lower(sync_id) FROM deletions ORDER BY 1")); }
};

TEST_F(SyncEditsDuringARun, WhileAPushBatchWaits)
{
    phoneMember(QStringLiteral("a"));
    phoneMember(QStringLiteral("b"));
    syncNow();
    // These edits follow the first run, so the batch carries two changed rows, "a" and "b", beside
    // "n", which the church has never seen.
    edit(QStringLiteral("members"), QStringLiteral("a"), QStringLiteral("phone = '1'"));
    edit(QStringLiteral("members"), QStringLiteral("b"), QStringLiteral("phone = '1'"));
    phoneMember(QStringLiteral("n"));
    whileWaiting("push", "members", [this] {
        edit(QStringLiteral("members"), QStringLiteral("a"), QStringLiteral("phone = '2'"));
        remove(QStringLiteral("members"), QStringLiteral("b"));
        exec(QStringLiteral("DELETE FROM members WHERE sync_id = 'n' COLLATE NOCASE"));  // never synced: no deletion of its own
    });
    const SyncOutcome outcome = syncNow();
    // Only the row still here counts: the new one and the deleted one were gone when their
    // results came.
    EXPECT_EQ(outcome.sent, 0);
    // "a" counts as updated because its '1' reached the church, although the row has since moved
    // on to '2'.
    EXPECT_EQ(outcome.updated, 1);
    // The edit made meanwhile is still a change; both deletions wait.
    EXPECT_EQ(local(QStringLiteral("members"), QStringLiteral("a"))["changed"], Json(true));
    EXPECT_EQ(phoneOf(QStringLiteral("a")), QStringLiteral("2"));
    // The plain DELETE recorded nothing for "n", but the push had created it at the church. The
    // run has to record that deletion itself, or the next run would find a church record the phone
    // lacks.
    EXPECT_EQ(waiting(), QStringList({QStringLiteral("members b"), QStringLiteral("members n")}));
    EXPECT_EQ(serverPhone(QStringLiteral("a")), QStringLiteral("1"));

    server.clearRequests();
    const SyncOutcome next = syncNow();
    // "b" and "n" have no rows left to push; they go as the two deletions counted below.
    EXPECT_EQ(pushed("members"), QStringList{QStringLiteral("A")});
    EXPECT_EQ(next.deleted, 2);
    EXPECT_EQ(serverPhone(QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("b")), nullptr);
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("n")), nullptr);
    EXPECT_EQ(texts(QStringLiteral("SELECT lower(sync_id) FROM members")), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(next.report.atPar());
}

TEST_F(SyncEditsDuringARun, WhileAFetchBatchWaits)
{
    phoneMember(QStringLiteral("c"));
    phoneMember(QStringLiteral("d"));
    syncNow();
    // A minute ahead of the stamps the first run left, so the church's versions count as newer and
    // the run asks for both.
    const QString later = QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs);
    for (const char* id : {"c", "d"}) {
        TestSyncRecord* r = church().find(QStringLiteral("members"), QString::fromLatin1(id));
        r->fields["phone"] = "church";
        r->updatedAt = later;
    }
    whileWaiting("fetch", "members", [this] {
        edit(QStringLiteral("members"), QStringLiteral("c"), QStringLiteral("phone = 'mine'"));
        remove(QStringLiteral("members"), QStringLiteral("d"));
    });
    const SyncOutcome outcome = syncNow();
    // Proves that both records were really asked for; without it the zero counts below could come
    // from a run that fetched nothing.
    ASSERT_EQ(fetched("members"), QStringList({QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(outcome.updated, 0);
    EXPECT_EQ(outcome.received, 0);
    // Neither overwritten nor brought back.
    EXPECT_EQ(phoneOf(QStringLiteral("c")), QStringLiteral("mine"));
    EXPECT_EQ(local(QStringLiteral("members"), QStringLiteral("c"))["changed"], Json(true));
    EXPECT_EQ(texts(QStringLiteral("SELECT lower(sync_id) FROM members")), QStringList{QStringLiteral("c")});
    EXPECT_EQ(waiting(), QStringList{QStringLiteral("members d")});

    const SyncOutcome next = syncNow();
    EXPECT_EQ(serverPhone(QStringLiteral("c")), QStringLiteral("mine"));
    EXPECT_EQ(church().find(QStringLiteral("members"), QStringLiteral("d")), nullptr);
    EXPECT_TRUE(next.report.atPar());
}

TEST_F(SyncEditsDuringARun, WhileAFileDownloads)
{
    church().add(QStringLiteral("documents"), parsed(R"({"title":"Deed","fileName":"deed.txt","size":6})"), QStringLiteral("x"));
    church().files.insert(QStringLiteral("x"), QByteArrayLiteral("church"));
    // The key is empty because the download is matched by its path alone.
    whileWaiting("documents/x/content", "", [this] {
        edit(QStringLiteral("documents"), QStringLiteral("x"), QStringLiteral("content = CAST('mine' AS BLOB), size = 4"));
    });
    const SyncOutcome outcome = syncNow();
    // The record and its file count apart: the record arrived, but the downloaded bytes were not
    // stored over the phone's.
    EXPECT_EQ(outcome.received, 1);
    EXPECT_EQ(outcome.documents, 0);
    EXPECT_EQ(texts(QStringLiteral("SELECT CAST(content AS TEXT) FROM documents")), QStringList{QStringLiteral("mine")});

    const SyncOutcome next = syncNow();
    // The file now travels the other way: the phone's 4 bytes replace the church's 6.
    EXPECT_EQ(church().files.value(QStringLiteral("x")), QByteArrayLiteral("mine"));
    EXPECT_EQ(texts(QStringLiteral("SELECT CAST(content AS TEXT) FROM documents")), QStringList{QStringLiteral("mine")});
    EXPECT_TRUE(next.report.atPar());
}

}  // namespace
