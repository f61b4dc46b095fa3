#include "data/local/local_worker.h"

#include <QMetaObject>
#include <QtGlobal>

#include <sqlite3.h>

LocalWorker::LocalWorker() : m_home(std::make_unique<QObject>()), m_thread([this] { loop(); }) {}

LocalWorker::~LocalWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LocalWorker::post(std::unique_ptr<local_worker::Work> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void LocalWorker::loop()
{
    for (;;) {
        std::unique_ptr<local_worker::Work> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping waits for the queue to run empty: queued work always runs.
            if (m_queue.empty())
                break;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work->run(m_connection);
    }
    m_connection.reset();
}

namespace local_worker {

void resumeOn(QObject* home, std::coroutine_handle<> caller)
{
    QMetaObject::invokeMethod(home, [caller] { caller.resume(); }, Qt::QueuedConnection);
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
