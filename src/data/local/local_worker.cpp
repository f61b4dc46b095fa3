#include "data/local/local_worker.h"

#include <QMetaObject>
#include <QtGlobal>

#include <sqlite3.h>

#include <vector>

// The object on the home thread through which the callers of finished jobs go on. The
// worker asks for it by name, so nothing built on the worker thread travels in the event.
class LocalWorkerHome : public QObject {
    Q_OBJECT
public:
    explicit LocalWorkerHome(LocalWorker* worker) : m_worker(worker) {}

public Q_SLOTS:
    void resumeFinished()
    {
        ++m_resuming;
        if (m_worker != nullptr)
            m_worker->resumeFinished();
        --m_resuming;
        // The last caller let go of the file meanwhile: the worker has gone.
        if (m_worker == nullptr && m_resuming == 0)
            deleteLater();
    }

private:
    friend class LocalWorker;
    LocalWorker* m_worker;
    int m_resuming = 0;  // calls under way, a caller's own event loop included
};

LocalWorker::LocalWorker() : m_home(new LocalWorkerHome(this)), m_thread([this] { loop(); }) {}

LocalWorker::~LocalWorker()
{
    // A job holding the last reference to its own file would wait here for itself.
    if (std::this_thread::get_id() == m_thread.get_id())
        qFatal("church file: the worker was ended from its own thread");
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // Ended by a caller it resumed: the home object is in the middle of its own call.
    m_home->m_worker = nullptr;
    if (m_home->m_resuming == 0)
        delete m_home;
}

QObject* LocalWorker::home() const { return m_home; }

void LocalWorker::post(std::unique_ptr<local_worker::Work> work)
{
    {
        const std::lock_guard lock(m_mutex);
        if (const void* list = work->list) {
            // The older searches of the list: those waiting never start, the running one stops.
            for (const std::unique_ptr<local_worker::Work>& waiting : m_queue) {
                if (waiting->list == list)
                    waiting->superseded = true;
            }
            if (m_running != nullptr && m_running->list == list)
                m_running->superseded = true;
        }
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void LocalWorker::postIdle(std::unique_ptr<local_worker::Work> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(work));
    }
    m_wake.notify_one();
}

bool LocalWorker::hasQueued()
{
    const std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

void LocalWorker::resume(std::coroutine_handle<> caller)
{
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        first = m_finished.empty();
        m_finished.push_back(caller);
    }
    // One request covers every caller that finishes before the home thread gets to it.
    if (first)
        QMetaObject::invokeMethod(m_home, "resumeFinished", Qt::QueuedConnection);
}

void LocalWorker::resumeFinished()
{
    std::deque<std::coroutine_handle<>> finished;
    {
        const std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    // A caller may end the worker; the others of this batch keep it until they have run,
    // so nothing of it is touched once the last one has gone on.
    for (const std::coroutine_handle<> caller : finished)
        caller.resume();
}

void LocalWorker::loop()
{
    for (;;) {
        std::unique_ptr<local_worker::Work> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty() || !m_idle.empty(); });
            // Stopping waits for the queue to run empty: queued work always runs.
            std::deque<std::unique_ptr<local_worker::Work>>& from = !m_queue.empty() || m_stopping ? m_queue : m_idle;
            if (from.empty())
                break;
            work = std::move(from.front());
            from.pop_front();
            m_running = work.get();
        }
        work->run(m_connection);
        {
            const std::lock_guard lock(m_mutex);
            m_running = nullptr;
        }
    }
    // Background work left over ends here, before the connection it was for.
    std::deque<std::unique_ptr<local_worker::Work>> dropped;
    {
        const std::lock_guard lock(m_mutex);
        dropped.swap(m_idle);
    }
    dropped.clear();
    m_connection.reset();
}

namespace local_worker {

namespace {

thread_local const void* t_supersedingList = nullptr;

int stopWhenSuperseded(void* work) { return static_cast<Work*>(work)->superseded ? 1 : 0; }

}  // namespace

Superseding::Superseding(const void* list) : m_previous(t_supersedingList) { t_supersedingList = list; }

Superseding::~Superseding() { t_supersedingList = m_previous; }

const void* Superseding::current() { return t_supersedingList; }

StopsWhenSuperseded::StopsWhenSuperseded(Work& work, std::optional<SQLite::Database>& connection)
{
    if (work.list == nullptr || !connection)
        return;
    m_handle = connection->getHandle();
    sqlite3_progress_handler(m_handle, 4000, &stopWhenSuperseded, &work);
}

StopsWhenSuperseded::~StopsWhenSuperseded()
{
    if (m_handle != nullptr)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

bool rollBackLeftTransaction(SQLite::Database& connection)
{
    sqlite3* handle = connection.getHandle();
    if (sqlite3_get_autocommit(handle) != 0)
        return false;
    qCritical("church file: a job left a transaction open; rolling it back");
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

}  // namespace local_worker

#include "local_worker.moc"
