// What a run makes of answers it cannot use, and of what changes on the server while it
// runs: it never reports more than it knows.
#include "sync_run_fixture.h"

#include "core/network/answer_texts.h"
#include "data/sync/document_download.h"

namespace {

const char* kAnswersCreated = "'2024-03-02T08:00:00.000Z', '2024-03-02T08:00:00.000Z'";

class SyncAnswersTest : public SyncRunTest {
protected:
    void newPhoneMember(const char* syncId, const char* first, const char* last)
    {
        exec(QStringLiteral("INSERT INTO members (first_name, last_name, sync_id, created_at, updated_at) VALUES ('%1', '%2', '%3', %4)")
                 .arg(QLatin1String(first), QLatin1String(last), QLatin1String(syncId), QLatin1String(kAnswersCreated)));
    }
    const SyncSection& membersOf(const SyncReport& report) { return report.sections.at(0); }
};

// A member the church records while the run is fetching is not here at the end: the run's
// own report says so, as a recon straight after does.
TEST_F(SyncAnswersTest, TheClosingReportReadsTheChurchDatabaseAfresh)
{
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2024/000001","firstName":"ANN","lastName":"NJERI"})"),
                 QStringLiteral("srv-ann"));
    bool added = false;
    church().onRequest = [this, &added](const TestRequest& request) {
        if (!added && request.path.endsWith(QLatin1String("/sync/fetch"))) {
            added = true;
            church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2024/000002","firstName":"BEN","lastName":"OMONDI"})"),
                         QStringLiteral("srv-ben"));
        }
    };
    const SyncOutcome outcome = syncNow();
    ASSERT_TRUE(added);
    EXPECT_EQ(outcome.received, 1);
    const SyncSection& members = membersOf(outcome.report);
    EXPECT_EQ(std::tuple(members.localCount, members.serverCount, members.matched, members.missingInApp), std::tuple(1, 2, 1, 1));
    EXPECT_FALSE(outcome.report.atPar());

    const SyncReport again = runTask(service->recon());
    const SyncSection& recon = membersOf(again);
    EXPECT_EQ(std::tuple(recon.serverCount, recon.missingInApp), std::tuple(members.serverCount, members.missingInApp));
    // The next run brings it and ends at par.
    church().onRequest = {};
    EXPECT_TRUE(syncNow().report.atPar());
}

// A record sent without a readable result for it stays unsynced and is a problem of the run.
TEST_F(SyncAnswersTest, ARecordTheAnswerSaysNothingReadableOfIsAProblem)
{
    newPhoneMember("n1", "ANN", "NJERI");
    newPhoneMember("n2", "BEN", "OMONDI");
    const QString annNoAnswer = QStringLiteral("Members: ANN NJERI \u2014 no answer from the church database");
    const QString benNoAnswer = QStringLiteral("Members: BEN OMONDI \u2014 no answer from the church database");
    const struct {
        const char* what;
        const char* answer;
        QStringList problems;
    } cases[] = {
        {"no result list", R"({"success":true,"data":{}})", {annNoAnswer, benNoAnswer}},
        {"a result list of another kind", R"({"success":true,"data":{"groups":[{"syncId":"n1","status":"created","id":1}]}})",
         {annNoAnswer, benNoAnswer}},
        {"results for records not sent", R"({"success":true,"data":{"members":[{"syncId":"x1","status":"created","id":1}]}})",
         {annNoAnswer, benNoAnswer}},
        {"the list as text", R"({"success":true,"data":{"members":"created"}})", {annNoAnswer, benNoAnswer}},
        {"results that are no objects", R"({"success":true,"data":{"members":["n1",2,null]}})", {annNoAnswer, benNoAnswer}},
        {"a sync id of another type", R"({"success":true,"data":{"members":[{"syncId":1,"status":"created","id":1}]}})",
         {annNoAnswer, benNoAnswer}},
        {"one answered, a status of another type", R"({"success":true,"data":{"members":[{"syncId":"n1","status":1}]}})",
         {QStringLiteral("Members: ANN NJERI \u2014 not accepted"), benNoAnswer}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearFaults();
        server.fault("POST", QStringLiteral("/api/v1/sync/push"),
                     TestFault{.status = 200, .body = QByteArray(c.answer), .times = 1, .bodyKey = QStringLiteral("members")});
        const SyncOutcome outcome = syncNow();
        EXPECT_EQ(outcome.sent, 0);
        EXPECT_EQ(outcome.problems, c.problems);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE synced_at IS NULL")), 2);
        EXPECT_FALSE(outcome.report.atPar());
    }
    // A readable answer after them sends both.
    server.clearFaults();
    const SyncOutcome outcome = syncNow();
    EXPECT_EQ(outcome.sent, 2);
    EXPECT_EQ(outcome.problems, QStringList());
    EXPECT_TRUE(outcome.report.atPar());
}

// An answer that is no JSON object cannot be read at all: the run fails with the
// unexpected-answer text, and a recon does not call such a manifest at par.
TEST_F(SyncAnswersTest, AnAnswerThatCannotBeReadAtAllFailsTheRun)
{
    newPhoneMember("n1", "ANN", "NJERI");
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2024/000001","firstName":"BEN","lastName":"OMONDI"})"),
                 QStringLiteral("srv-ben"));
    const struct {
        const char* body;
        QByteArray contentType;
    } bodies[] = {
        {"<html><body>Bad gateway</body></html>", "text/html"},
        {R"([{"members":[]}])", "application/json"},
        {R"({"success":true,"data":[]})", "application/json"},
        {R"({"members":[)", "application/json"},
        {"", "application/json"},
    };
    const struct {
        const char* method;
        const char* route;
    } steps[] = {{"GET", "lookups"}, {"GET", "manifest"}, {"POST", "push"}, {"POST", "fetch"}};
    for (const auto& step : steps) {
        for (const auto& b : bodies) {
            SCOPED_TRACE(std::string(step.route) + ": " + b.body);
            server.clearFaults();
            server.fault(step.method, QStringLiteral("/api/v1/sync/") + QLatin1String(step.route),
                         TestFault{.status = 200, .body = QByteArray(b.body), .contentType = b.contentType});
            const ApiException failure = syncFails();
            EXPECT_EQ(failure.message(), AnswerText::unexpected);
            EXPECT_FALSE(progress.contains(QStringLiteral("Checking the result")));
            if (QByteArray(step.route) == "push")
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE synced_at IS NOT NULL")), 0);
            if (QByteArray(step.route) == "manifest")
                EXPECT_EQ(failureOf(service->recon()).message(), AnswerText::unexpected);
        }
    }
    // A kind given as anything but a list is no kind left out: neither at par nor unjudged.
    server.clearFaults();
    server.fault("GET", QStringLiteral("/api/v1/sync/manifest"),
                 TestFault{.status = 200, .body = QByteArray(R"({"members":{"syncId":"srv-ben"},"groups":[]})")});
    EXPECT_EQ(failureOf(service->recon()).message(), AnswerText::unexpected);
    // A kind left out, or null, is one the user may not read, as before.
    server.fault("GET", QStringLiteral("/api/v1/sync/manifest"), TestFault{.status = 200, .body = QByteArray(R"({"members":null,"groups":[]})")});
    const SyncReport report = runTask(service->recon());
    EXPECT_FALSE(membersOf(report).judged);
    EXPECT_TRUE(report.sections.at(2).judged);
    server.clearFaults();
    EXPECT_EQ(syncNow().problems, QStringList());
}

// A sync id that is empty, "." or ".." would take the download to another route: the file is
// refused as a problem of that document, nothing is asked and nothing stored.
TEST_F(SyncAnswersTest, ADocumentWhoseSyncIdWouldLeaveTheRouteIsNotDownloaded)
{
    // What those routes answer would otherwise be taken for the files.
    for (const char* route : {"/api/v1/sync/content", "/api/v1/sync/documents/content", "/api/v1/sync/documents//content"})
        server.route("GET", QString::fromLatin1(route), [](const TestRequest&) { return TestResponse::bytes("{\"message\":\"not a document\"}"); });
    for (const char* id : {"..", ".", ""})
        exec(QStringLiteral("INSERT INTO documents (title, file_name, sync_id, created_at, updated_at) VALUES ('Deed %1', 'deed.pdf', '%1', %2)")
                 .arg(QLatin1String(id), QLatin1String(kAnswersCreated)));
    exec(QStringLiteral("INSERT INTO documents (title, file_name, sync_id, created_at, updated_at) VALUES ('Minutes', 'm.pdf', 'a/../b', %1)")
             .arg(QLatin1String(kAnswersCreated)));
    church().files.insert(QStringLiteral("a/../b"), QByteArrayLiteral("minutes"));
    church().add(QStringLiteral("documents"), parsed(R"({"title":"Minutes","fileName":"m.pdf"})"), QStringLiteral("a/../b"));

    server.clearRequests();
    QStringList problems;
    EXPECT_EQ(runTask(service->downloadMissingDocuments(&problems)), 1);
    const QString refused = QStringLiteral(": the file could not be downloaded - ") + DocumentDownloadText::unusableId;
    EXPECT_EQ(problems, QStringList({QStringLiteral("Document \"Deed ..\"") + refused, QStringLiteral("Document \"Deed .\"") + refused,
                                     QStringLiteral("Document \"Deed \"") + refused}));
    EXPECT_EQ(texts(QStringLiteral("SELECT sync_id FROM documents WHERE content IS NOT NULL")), QStringList{QStringLiteral("a/../b")});
    // Only the one whose id is one segment of the route was asked for, encoded.
    QList<QByteArray> targets;
    for (const TestRequest& r : server.requests())
        targets << r.rawTarget;
    EXPECT_EQ(targets, QList<QByteArray>{QByteArray("/api/v1/sync/documents/a%2F..%2Fb/content")});
}

// A document name from the church server is cut at its first NUL before it is stored: the
// name "evil.sh\0.pdf" would pass as a PDF and be written as "evil.sh".
TEST_F(SyncAnswersTest, AFetchedFileNameEndsAtItsFirstNul)
{
    Json fields = parsed(R"({"title":"Minutes","contentType":"application/pdf","size":3})");
    fields["fileName"] = std::string("evil.sh\0.pdf", 12);
    church().add(QStringLiteral("documents"), fields, QStringLiteral("doc-evil"));
    church().files.insert(QStringLiteral("doc-evil"), QByteArrayLiteral("#!x"));
    syncNow();
    EXPECT_EQ(texts(QStringLiteral("SELECT file_name || '|' || length(CAST(file_name AS BLOB)) FROM documents")), QStringList{QStringLiteral("evil.sh|7")});
}

}  // namespace
