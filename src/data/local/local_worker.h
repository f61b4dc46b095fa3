#pragma once
// The worker of one church file: a thread that owns the file's SQLite connection and runs
// the file's jobs one after another, in the order they were queued. The coroutine that
// queued a job is resumed on the thread that made the worker (the UI thread), through its
// event loop, with the job's result or exception.
#include <SQLiteCpp/Database.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

struct sqlite3;

namespace local_worker {

// One piece of work in a worker's queue; it runs on the worker thread, with the file's
// connection (none before the opening has made it).
class Work {
public:
    virtual ~Work() = default;
    virtual void run(std::optional<SQLite::Database>& connection) = 0;

    // The list whose search this is (see Superseding), or none.
    const void* list = nullptr;
    // Set when a newer search of the same list was queued: the work does not start, or its
    // statements stop at their next progress check.
    std::atomic<bool> superseded = false;
};

// What the caller of a search gets when a newer search of the same list took its place
// before it was answered. The list has moved on to the newer one: it drops this answer.
class Superseded : public std::runtime_error {
public:
    Superseded() : std::runtime_error("a newer search of the same list took this one's place") {}
};

// While one lives on a thread, every church-file job queued from that thread is a search of
// `list` (any stable address: the list's owner). A newer search of a list supersedes the one
// the worker runs and those still waiting, whatever file they are for; nothing else is ever
// stopped. Only an owner that drops the answers of its older searches may use it.
class Superseding {
public:
    explicit Superseding(const void* list);
    ~Superseding();
    Superseding(const Superseding&) = delete;
    Superseding& operator=(const Superseding&) = delete;
    // The list of the innermost one on this thread, or none.
    static const void* current();

private:
    const void* m_previous;
};

// What the caller of a job gets when the job left a transaction open: a programming error.
// The worker has rolled the transaction back, so nothing of the job is kept.
class TransactionLeftOpen : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace local_worker

class LocalWorkerHome;

class LocalWorker {
public:
    // Starts the thread. Callers are resumed on the thread that makes the worker.
    LocalWorker();
    // Runs what is still queued, closes the connection on the worker thread and ends it.
    ~LocalWorker();
    LocalWorker(const LocalWorker&) = delete;
    LocalWorker& operator=(const LocalWorker&) = delete;

    // Queues work; it runs after everything queued before it. Safe from any thread. Work of
    // a list supersedes the work of the same list queued or running before it.
    void post(std::unique_ptr<local_worker::Work> work);
    // Queues background work: it runs only while nothing else is queued, so a job waits at
    // most for one piece of it, and what is left when the worker stops is dropped.
    void postIdle(std::unique_ptr<local_worker::Work> work);
    // Whether queued work waits to run (background work aside). Safe from any thread: a long
    // piece of background work asks it to end early.
    bool hasQueued();
    // From the worker thread: the caller of a finished job goes on, after the callers of the
    // jobs that finished before it, from the event loop of the thread that made the worker.
    void resume(std::coroutine_handle<> caller);
    QObject* home() const;

private:
    friend class LocalWorkerHome;
    void loop();
    // On the home thread: resumes the callers whose jobs have finished, in order.
    void resumeFinished();

    LocalWorkerHome* m_home;
    std::mutex m_mutex;  // guards the queues and the stop flag: the hand-over between the threads
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<local_worker::Work>> m_queue;
    std::deque<std::unique_ptr<local_worker::Work>> m_idle;
    std::deque<std::coroutine_handle<>> m_finished;
    local_worker::Work* m_running = nullptr;  // the queued work being run, for a newer search to stop
    bool m_stopping = false;
    std::optional<SQLite::Database> m_connection;  // touched on the worker thread only
    std::thread m_thread;                          // last: it starts once the rest is built
};

namespace local_worker {

// For the length of a search's run, the connection's statements check every few thousand
// steps whether a newer search of its list has come.
class StopsWhenSuperseded {
public:
    StopsWhenSuperseded(Work& work, std::optional<SQLite::Database>& connection);
    ~StopsWhenSuperseded();
    StopsWhenSuperseded(const StopsWhenSuperseded&) = delete;
    StopsWhenSuperseded& operator=(const StopsWhenSuperseded&) = delete;

private:
    sqlite3* m_handle = nullptr;
};

// Rolls back a transaction the connection still holds; true when there was one.
bool rollBackLeftTransaction(SQLite::Database& connection);

// Written on the worker and read by the caller once it is resumed: the hand-over of the
// finished caller through the worker's lock orders the two.
template <typename R>
struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
    bool ready = false;
};

template <>
struct Outcome<void> {
    std::exception_ptr error;
    bool ready = false;
};

template <typename R, typename F>
class JobWork final : public Work {
public:
    JobWork(F job, Outcome<R>* outcome, std::coroutine_handle<> caller, LocalWorker* worker)
        : m_job(std::move(job)), m_outcome(outcome), m_caller(caller), m_worker(worker)
    {
    }

    void run(std::optional<SQLite::Database>& connection) override
    {
        {
            const StopsWhenSuperseded watch(*this, connection);
            try {
                if (superseded)
                    throw Superseded();
                if constexpr (std::is_void_v<R>)
                    (*m_job)(connection);
                else
                    m_outcome->value.emplace((*m_job)(connection));
            } catch (...) {
                m_outcome->error = std::current_exception();
            }
        }

        // The job's captures end here, on the worker, before the caller runs on.
        m_job.reset();
        if (connection && rollBackLeftTransaction(*connection)) {
            if constexpr (!std::is_void_v<R>)
                m_outcome->value.reset();
            m_outcome->error = std::make_exception_ptr(
                TransactionLeftOpen("A job on the church file left a transaction open; it was rolled back."));
        }
        // Whatever a stopped search ended with, its caller learns only that it was superseded.
        if (superseded) {
            if constexpr (!std::is_void_v<R>)
                m_outcome->value.reset();
            m_outcome->error = std::make_exception_ptr(Superseded());
        }
        m_outcome->ready = true;
        // Last: once the caller runs, the outcome may be gone.
        m_worker->resume(m_caller);
    }

private:
    std::optional<F> m_job;
    Outcome<R>* m_outcome;
    std::coroutine_handle<> m_caller;
    LocalWorker* m_worker;
};

// `co_await JobAwaiter<R, F>(worker, job)`: queues the job and yields its result. It holds
// the outcome while the caller waits.
template <typename R, typename F>
class JobAwaiter {
public:
    JobAwaiter(LocalWorker& worker, F job) : m_worker(worker), m_job(std::move(job)) {}
    // The compiler may move the awaiter into the frame; that happens before the job is
    // queued, while the outcome is still empty.
    JobAwaiter(JobAwaiter&& other) : m_worker(other.m_worker), m_job(std::move(other.m_job)) {}
    JobAwaiter(const JobAwaiter&) = delete;
    JobAwaiter& operator=(const JobAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        // The caller goes on where the file was opened; awaiting from another thread would
        // move it there.
        Q_ASSERT(QThread::currentThread() == m_worker.home()->thread());
        auto work = std::make_unique<JobWork<R, F>>(std::move(*m_job), &m_outcome, caller, &m_worker);
        work->list = Superseding::current();
        m_worker.post(std::move(work));
        m_job.reset();
    }
    // Takes the outcome out, so the awaiter holds nothing once the caller goes on.
    R await_resume()
    {
        if (!m_outcome.ready)
            throw std::logic_error("a church file job resumed before it ran");
        if (const std::exception_ptr error = std::exchange(m_outcome.error, nullptr))
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<R>) {
            R value = std::move(*m_outcome.value);
            m_outcome.value.reset();
            return value;
        }
    }

private:
    LocalWorker& m_worker;
    std::optional<F> m_job;
    Outcome<R> m_outcome;
};

// Work that only lets go of a value on the worker thread, e.g. statements of its connection.
template <typename T>
class Release final : public Work {
public:
    explicit Release(T value) : m_value(std::move(value)) {}
    void run(std::optional<SQLite::Database>&) override { m_value.reset(); }

private:
    std::optional<T> m_value;
};

}  // namespace local_worker
