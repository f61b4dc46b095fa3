#include "core/utils/guarded_task.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QObject>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Holds a task until the test opens it, so the test decides what happens meanwhile.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// Stands in for a repository: its coroutine reads a member after waiting, as a real one does,
// so AddressSanitizer reports it if the object was freed while the task ran.
class FakeRepository {
public:
    FakeRepository(Gate* gate, int* resumed, bool* destroyed) : m_gate(gate), m_resumed(resumed), m_destroyed(destroyed) {}
    ~FakeRepository() { *m_destroyed = true; }

    QCoro::Task<int> answer(int base)
    {
        co_await qCoro(m_gate, &Gate::opened);
        ++*m_resumed;
        co_return base + m_offset;
    }
    QCoro::Task<void> fail(std::exception_ptr error)
    {
        co_await qCoro(m_gate, &Gate::opened);
        std::rethrow_exception(error);
    }

private:
    Gate* m_gate;
    int* m_resumed;
    bool* m_destroyed;
    int m_offset = 2;
};

// What a view model would do with the callbacks, in the order they came.
struct Calls {
    std::vector<QString> log;
    bool busy = true;
};

class GuardedTaskTest : public ::testing::Test {
protected:
    Gate gate;
    int resumed = 0;
    bool destroyed = false;
    // Not make_shared: the object's memory must be freed with it, for AddressSanitizer to see.
    std::shared_ptr<FakeRepository> repository{new FakeRepository(&gate, &resumed, &destroyed)};

    // Lets the one waiting task end and waits until its frame has let go of the repository.
    void finish()
    {
        repository.reset();
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return resumed == 1 && destroyed; }, 5000));
    }
};

TEST_F(GuardedTaskTest, SuccessSettlesFirstThenHandsOverTheResult)
{
    QObject owner;
    Calls calls;
    bool followUpStarted = false;
    runGuarded(&owner, [repo = repository] { return repo->answer(40); },
               [&](int value) {
                   calls.log.push_back(QStringLiteral("done %1").arg(value));
                   // A follow-up action from here sees the view model idle again.
                   followUpStarted = !calls.busy;
               },
               [&](const QString& error) { calls.log.push_back(QStringLiteral("error ") + error); },
               [&] {
                   calls.log.push_back(QStringLiteral("settled"));
                   calls.busy = false;
               });
    EXPECT_TRUE(calls.log.empty());  // nothing before the task has ended
    finish();
    EXPECT_EQ(calls.log, (std::vector<QString>{QStringLiteral("settled"), QStringLiteral("done 42")}));
    EXPECT_TRUE(followUpStarted);
}

TEST_F(GuardedTaskTest, TaskThatFinishesAtOnceAndTaskWithoutResult)
{
    QObject owner;
    int got = 0;
    runGuarded(&owner, [] { return []() -> QCoro::Task<int> { co_return 7; }(); },
               [&](int value) { got = value; }, [](const QString&) { FAIL(); });
    EXPECT_EQ(got, 7);

    bool done = false;
    runGuarded(&owner, [] { return []() -> QCoro::Task<void> { co_return; }(); },
               [&] { done = true; }, [](const QString&) { FAIL(); });
    EXPECT_TRUE(done);
}

TEST_F(GuardedTaskTest, EveryKindOfFailureReachesTheErrorHandlerAsItsText)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString text;
    };
    const std::vector<Case> cases = {
        {"the project's error", std::make_exception_ptr(ApiException(QStringLiteral("Fund is closed."))), QStringLiteral("Fund is closed.")},
        {"an HTTP failure", std::make_exception_ptr(HttpFailure(HttpFailure::Kind::ConnectionError)), ErrorText::unreachable},
        {"another std::exception", std::make_exception_ptr(std::logic_error("internal detail")), ErrorText::generic},
        {"not a std::exception", std::make_exception_ptr(42), ErrorText::generic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject owner;
        std::vector<QString> log;
        runGuarded(&owner, [repo = repository, e = c.error] { return repo->fail(e); },
                   [&] { log.push_back(QStringLiteral("done")); },
                   [&](const QString& error) { log.push_back(error); },
                   [&] { log.push_back(QStringLiteral("settled")); });
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 2; }, 5000));
        EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("settled"), c.text}));
    }
}

TEST_F(GuardedTaskTest, FailuresOutsideTheTaskAreReportedToo)
{
    QObject owner;
    QString fromWork;
    // The call that makes the task throws before any task exists.
    runGuarded(&owner, []() -> QCoro::Task<int> { throw ApiException(QStringLiteral("Not signed in.")); },
               [](int) { FAIL(); }, [&](const QString& error) { fromWork = error; });
    EXPECT_EQ(fromWork, QStringLiteral("Not signed in."));

    QString fromDone;
    runGuarded(&owner, [repo = repository] { return repo->answer(1); },
               [](int) { throw std::runtime_error("rows could not be built"); },
               [&](const QString& error) { fromDone = error; });
    finish();
    EXPECT_EQ(fromDone, ErrorText::generic);
}

TEST_F(GuardedTaskTest, OwnerDeletedDuringTheTaskIsNotTouchedAndTheRepositoryOutlivesTheTask)
{
    bool called = false;
    auto* owner = new QObject;
    runGuarded(owner, [repo = repository] { return repo->answer(1); },
               [&](int) { called = true; }, [&](const QString&) { called = true; },
               [&] { called = true; });
    delete owner;
    // The test drops its own reference first: the running task alone keeps the repository,
    // and reads it after the wait.
    finish();
    EXPECT_FALSE(called);
}

TEST_F(GuardedTaskTest, OwnerDeletedWhileSettlingGetsNoResultAndNoError)
{
    std::vector<QString> log;
    for (bool failing : {false, true}) {
        const size_t before = log.size();
        auto* owner = new QObject;
        auto work = [repo = repository, failing]() -> QCoro::Task<int> {
            if (failing)
                throw std::runtime_error("x");
            return repo->answer(1);
        };
        runGuarded(owner, work, [&](int) { log.push_back(QStringLiteral("done")); },
                   [&](const QString&) { log.push_back(QStringLiteral("error")); },
                   [&] {
                       log.push_back(QStringLiteral("settled"));
                       delete owner;  // e.g. the page closes itself once the work is saved
                   });
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() > before; }, 5000));
    }
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("settled"), QStringLiteral("settled")}));
}

// A view model's run* coroutine awaits the run: it must end only after the callbacks, and end
// all the same (touching nothing) when the owner went meanwhile.
TEST_F(GuardedTaskTest, AnAwaitedRunEndsAfterItsCallbacksOrWithoutThemOnceTheOwnerIsGone)
{
    for (bool ownerGoes : {false, true}) {
        SCOPED_TRACE(ownerGoes ? "owner deleted mid-wait" : "owner kept");
        auto* owner = new QObject;
        std::vector<QString> log;
        bool ended = false;
        QCoro::Task<void> run = runGuarded(owner, [repo = repository] { return repo->answer(1); },
                                           [&](int value) { log.push_back(QStringLiteral("done %1").arg(value)); },
                                           [&](const QString&) { log.push_back(QStringLiteral("error")); },
                                           [&] { log.push_back(QStringLiteral("settled")); });
        QCoro::Task<void> awaiting = [](QCoro::Task<void> task, bool* ended) -> QCoro::Task<void> {
            co_await std::move(task);
            *ended = true;
        }(std::move(run), &ended);
        EXPECT_FALSE(ended);
        if (ownerGoes)
            delete owner;
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        EXPECT_EQ(log, ownerGoes ? std::vector<QString>{} : (std::vector<QString>{QStringLiteral("settled"), QStringLiteral("done 3")}));
        if (!ownerGoes)
            delete owner;
    }
    EXPECT_EQ(resumed, 2);
}

// A flow of two waits: the second step starts only while the owner exists, and the awaited run
// ends after it, touching nothing once the owner has gone in either wait.
TEST_F(GuardedTaskTest, AHandedBackStepRunsOnlyWhileTheOwnerExistsAndEndsTheRun)
{
    const struct {
        const char* what;
        int ownerGoesInWait;  // 0: kept
        std::vector<QString> log;
        int resumed;
    } cases[] = {
        {"owner kept", 0, {QStringLiteral("first 3"), QStringLiteral("second 12")}, 2},
        {"owner gone in the first wait", 1, {}, 1},
        {"owner gone in the second wait", 2, {QStringLiteral("first 3")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resumed = 0;
        auto* owner = new QObject;
        std::vector<QString> log;
        bool ended = false;
        auto error = [&](const QString& text) { log.push_back(QStringLiteral("error ") + text); };
        QCoro::Task<void> run = runGuarded(
            owner, [repo = repository] { return repo->answer(1); },
            [&, owner, repo = repository](int value) {
                log.push_back(QStringLiteral("first %1").arg(value));
                return runGuarded(owner, [repo, value] { return repo->answer(value + 7); },
                                  [&](int second) { log.push_back(QStringLiteral("second %1").arg(second)); }, error);
            },
            error);
        QCoro::Task<void> awaiting = [](QCoro::Task<void> task, bool* ended) -> QCoro::Task<void> {
            co_await std::move(task);
            *ended = true;
        }(std::move(run), &ended);
        for (int wait = 1; wait <= 2 && !ended; ++wait) {
            if (c.ownerGoesInWait == wait)
                delete owner;
            const int before = resumed;
            gate.open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return resumed > before; }, 5000));
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(resumed, c.resumed);
        if (c.ownerGoesInWait == 0)
            delete owner;
    }
}

// A step that fails reports through the run's error handler, not into the dropped task.
TEST_F(GuardedTaskTest, AFailingHandedBackStepReachesTheErrorHandler)
{
    QObject owner;
    std::vector<QString> log;
    QCoro::Task<void> run = runGuarded(
        &owner, [] { return []() -> QCoro::Task<int> { co_return 1; }(); },
        [](int) -> QCoro::Task<void> { throw ApiException(QStringLiteral("Second step refused.")); },
        [&](const QString& text) { log.push_back(text); });
    testing_support::runTask(std::move(run));
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("Second step refused.")}));
}

TEST_F(GuardedTaskTest, NoOwnerStartsNothing)
{
    bool started = false;
    runGuarded(nullptr, [&] { started = true; return repository->answer(1); }, [](int) {}, [](const QString&) {});
    EXPECT_FALSE(started);
}

}  // namespace

#include "guarded_task_test.moc"
