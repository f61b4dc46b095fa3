// The church file's worker: jobs off the caller's thread in queue order, a transaction left
// open caught, and the opening rules (shared openings, locks, lasting refusals).
#include "local_db_fixture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class LocalWorkerTest : public LocalDbTest {
protected:
    // The failure of a task; fails the test when it succeeds or throws another kind.
    template <typename T>
    static ApiException failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const ApiException& e) {
            return e;
        }
        ADD_FAILURE() << "the task succeeded";
        return ApiException(QString());
    }

    static QString sqliteText(const ApiException& e)
    {
        if (!e.details() || !e.details()->is_object())
            return QString();
        return QString::fromStdString(e.details()->value("sqlite", std::string()));
    }
};

TEST_F(LocalWorkerTest, JobsRunOnTheWorkerInQueueOrderAndResumeTheCallerOnItsThread)
{
    auto db = open(QStringLiteral("grace"));
    const std::thread::id caller = std::this_thread::get_id();

    // Queued together, finished in the order they were queued, whatever each takes.
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::vector<QCoro::Task<int>> jobs;
    for (int i = 0; i < 5; ++i) {
        jobs.push_back(db->run([i, &order, &ranOn](SQLite::Database& c) {
            QThread::msleep(i % 2 == 0 ? 20 : 1);
            order.push_back(i);
            ranOn.push_back(std::this_thread::get_id());
            return c.execAndGet("SELECT COUNT(*) FROM lookups").getInt() + i;
        }));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(runTask(std::move(jobs[size_t(i)])), 104 + i);
        EXPECT_EQ(std::this_thread::get_id(), caller);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const std::thread::id id : ranOn) {
        EXPECT_NE(id, caller);
        EXPECT_EQ(id, ranOn.front());
    }

    // A job's exception reaches the caller unchanged.
    try {
        runTask(db->run([](SQLite::Database&) -> int { throw std::runtime_error("from the job"); }));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "from the job");
    }
}

// Work of the worker's own, without a connection, that notes when it ran.
class Noted final : public local_worker::Work {
public:
    explicit Noted(std::function<void()> body) : m_body(std::move(body)) {}
    void run(std::optional<SQLite::Database>&) override { m_body(); }

private:
    std::function<void()> m_body;
};

TEST(LocalWorkerQueues, BackgroundWorkWaitsForEveryJobAndWhatIsLeftAtTheEndIsDropped)
{
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto note = [&](const char* what) {
        const std::lock_guard lock(mutex);
        ran.emplace_back(what);
    };
    const auto seen = [&] {
        const std::lock_guard lock(mutex);
        return ran;
    };
    std::promise<void> first;
    std::promise<void> last;
    std::thread releaser;
    {
        LocalWorker worker;
        worker.post(std::make_unique<Noted>([&, go = first.get_future().share()] {
            go.wait();
            note("job 1");
        }));
        worker.postIdle(std::make_unique<Noted>([&] { note("background"); }));
        worker.post(std::make_unique<Noted>([&] { note("job 2"); }));
        first.set_value();
        while (seen().size() < 3)
            QThread::msleep(1);
        EXPECT_EQ(seen(), (std::vector<std::string>{"job 1", "job 2", "background"}));

        // The worker ends while a job runs: the job finishes, the background work never starts.
        worker.post(std::make_unique<Noted>([&, go = last.get_future().share()] {
            go.wait();
            note("job 3");
        }));
        worker.postIdle(std::make_unique<Noted>([&] { note("left over"); }));
        releaser = std::thread([&] {
            QThread::msleep(100);
            last.set_value();
        });
    }
    releaser.join();
    EXPECT_EQ(seen(), (std::vector<std::string>{"job 1", "job 2", "background", "job 3"}));
}

TEST_F(LocalWorkerTest, JobThatLeavesATransactionOpenIsRolledBackAndReported)
{
    auto db = open(QStringLiteral("grace"));
    // As a sync run would do if it held BEGIN across an await: later writes must not land
    // inside it and vanish with its rollback.
    EXPECT_THROW(runTask(db->run([](SQLite::Database& c) {
                     c.exec("BEGIN");
                     c.exec("INSERT INTO meta (key, value) VALUES ('half', 'done')");
                     return 1;
                 })),
                 local_worker::TransactionLeftOpen);
    runTask(db->setMeta(QStringLiteral("after"), QStringLiteral("kept")));

    EXPECT_EQ(runTask(db->run([](SQLite::Database& c) { return sqlite3_get_autocommit(c.getHandle()); })), 1);
    EXPECT_EQ(runTask(db->meta(QStringLiteral("half"))), std::nullopt);
    reopenLater();
    db.reset();
    EXPECT_EQ(runTask(open(QStringLiteral("grace"))->meta(QStringLiteral("after"))), QStringLiteral("kept"));
}

TEST_F(LocalWorkerTest, CallersOfAnOpeningInProgressShareIt)
{
    // Started together: one opening, one file, the same instance for all.
    auto first = registry().open(QStringLiteral("grace"));
    auto second = registry().open(QStringLiteral("GRACE"));
    auto third = registry().open(QStringLiteral("Grace"));
    const auto a = runTask(std::move(third));
    const auto b = runTask(std::move(first));
    const auto c = runTask(std::move(second));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.get(), c.get());
    EXPECT_EQ(count(a, "SELECT COUNT(*) FROM meta WHERE key = 'device_id'"), 1);

    // A refused opening is refused to every caller that waited for it.
    {
        SQLite::Database newer(pathFor(QStringLiteral("hope")).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        newer.exec("PRAGMA user_version = 3");
    }
    auto one = registry().open(QStringLiteral("hope"));
    auto two = registry().open(QStringLiteral("hope"));
    EXPECT_EQ(failureOf(std::move(two)).message(), LocalStoreText::newerVersion);
    EXPECT_EQ(failureOf(std::move(one)).message(), LocalStoreText::newerVersion);
}

TEST_F(LocalWorkerTest, FileLockedByAnotherProgramFailsPlainlyAndOpensOnceTheLockIsGone)
{
    const QString path = open(QStringLiteral("grace"))->path();
    reopenLater();
    registry().setBusyTimeoutMs(100);

    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    const ApiException locked = failureOf(registry().open(QStringLiteral("grace")));
    EXPECT_EQ(locked.message(), LocalStoreText::inUse);
    EXPECT_EQ(locked.statusCode(), std::nullopt);
    EXPECT_EQ(sqliteText(locked), QStringLiteral("database is locked"));

    other.exec("COMMIT");
    const auto db = open(QStringLiteral("grace"));
    EXPECT_EQ(runTask(db->meta(QStringLiteral("tenant"))), QStringLiteral("grace"));
}

TEST_F(LocalWorkerTest, SpeedIndexesAreBestEffortAndAddedByALaterOpening)
{
    const auto first = open(QStringLiteral("grace"));
    direct(first).exec("DROP INDEX ix_lines_pledge");
    reopenLater();
    registry().setBusyTimeoutMs(100);

    // Another program is writing: the file opens without the index.
    SQLite::Database other(first->path().toStdString(), SQLite::OPEN_READWRITE);
    // Its commit waits for the file's readers, the search index being built among them.
    other.setBusyTimeout(5000);
    other.exec("BEGIN IMMEDIATE");
    const auto opened = open(QStringLiteral("grace"));
    other.exec("COMMIT");
    const std::string hasIndex = "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_lines_pledge'";
    EXPECT_EQ(count(opened, hasIndex), 0);
    EXPECT_EQ(runTask(opened->meta(QStringLiteral("tenant"))), QStringLiteral("grace"));

    reopenLater();
    EXPECT_EQ(count(open(QStringLiteral("grace")), hasIndex), 1);
}

TEST_F(LocalWorkerTest, StorageFailuresKeepThePlainTextWithSQLitesOwnInTheDetails)
{
    auto db = open(QStringLiteral("grace"));
    direct(db).exec("DROP TABLE users; DROP TABLE meta");
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> call;
        QString message;
        QString sqlite;
    };
    const Case cases[] = {
        {"meta",
         [&]() -> QCoro::Task<void> {
             QCoro::Task<std::optional<QString>> read = db->meta(QStringLiteral("tenant"));
             co_await std::move(read);
         },
         LocalStoreText::notRead, QStringLiteral("no such table: meta")},
        {"setMeta", [&] { return db->setMeta(QStringLiteral("a"), QStringLiteral("b")); }, LocalStoreText::notSaved,
         QStringLiteral("no such table: meta")},
        {"saveUser", [&] { return db->saveUser({.userName = "a@b.c", .password = "x"}); }, LocalStoreText::notSaved,
         QStringLiteral("no such table: users")},
        {"setPassword", [&] { return db->setPassword("a@b.c", "x"); }, LocalStoreText::notSaved,
         QStringLiteral("no such table: users")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiException e = failureOf(c.call());
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.statusCode(), std::nullopt);
        EXPECT_TRUE(sqliteText(e).startsWith(c.sqlite)) << sqliteText(e).toStdString();
    }
}

// A newer search of a list stops the one the worker runs and drops the one still waiting;
// the searches of other lists and the jobs of no list run to their end.
TEST_F(LocalWorkerTest, ANewerSearchOfAListStopsItsOlderOnesAndNothingElse)
{
    auto db = open(QStringLiteral("grace"));
    const int members = 0, picker = 0;  // two lists: only their addresses count
    // Counts far enough that only a stop ends it within the test.
    const std::string endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000000) SELECT COUNT(*) FROM n";
    std::atomic<bool> started = false;
    std::atomic<int> stoppedWith = 0;
    std::atomic<bool> waitingRan = false;
    const auto searchOf = [&](const void* list, auto job) {
        const local_worker::Superseding searches(list);
        return db->run(std::move(job));
    };

    QCoro::Task<qint64> running = searchOf(&members, [&](SQLite::Database& c) -> qint64 {
        started = true;
        try {
            return c.execAndGet(endless).getInt64();
        } catch (const SQLite::Exception& e) {
            stoppedWith = e.getErrorCode();
            throw;
        }
    });
    while (!started)
        QThread::msleep(1);
    // A job of no list holds the worker until the test lets it go, so what is queued behind it
    // is still waiting when the newer searches come.
    std::atomic<bool> gateOpen = false;
    QCoro::Task<int> gate = db->run([&](SQLite::Database&) {
        while (!gateOpen)
            QThread::msleep(1);
        return 1;
    });
    QCoro::Task<int> otherList = searchOf(&picker, [](SQLite::Database& c) { return c.execAndGet("SELECT 7").getInt(); });
    QCoro::Task<int> noList = db->run([](SQLite::Database& c) { return c.execAndGet("SELECT 8").getInt(); });
    QCoro::Task<int> waiting = searchOf(&members, [&](SQLite::Database&) {  // stops the running one
        waitingRan = true;
        return 0;
    });
    QCoro::Task<int> newest = searchOf(&members, [](SQLite::Database& c) { return c.execAndGet("SELECT 42").getInt(); });  // drops the waiting one
    gateOpen = true;

    EXPECT_THROW(runTask(std::move(running)), local_worker::Superseded);
    EXPECT_EQ(stoppedWith.load(), SQLITE_INTERRUPT) << "the running search was not stopped";
    EXPECT_EQ(runTask(std::move(gate)), 1);
    EXPECT_EQ(runTask(std::move(otherList)), 7);
    EXPECT_EQ(runTask(std::move(noList)), 8);
    EXPECT_THROW(runTask(std::move(waiting)), local_worker::Superseded);
    EXPECT_FALSE(waitingRan) << "a superseded search still ran";
    EXPECT_EQ(runTask(std::move(newest)), 42);

    // The connection is as before: no transaction left, no check left on its statements.
    EXPECT_EQ(runTask(db->run([&](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM (SELECT 1 UNION ALL SELECT 2)").getInt(); })), 2);
    EXPECT_EQ(runTask(db->meta(QStringLiteral("no such key"))), std::nullopt);
}

}  // namespace
