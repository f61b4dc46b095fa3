#pragma once
// For tests of the giving list's search index: whether a search asked the index, and waiting
// for the index to be built.
#include "data/local/local_database.h"
#include "run_task.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>

// Whether the file's connection ran a full-text query while it was watched.
class IndexWatch {
public:
    explicit IndexWatch(std::shared_ptr<LocalDatabase> db) : m_db(std::move(db))
    {
        runTask(m_db->run([this](SQLite::Database& c) { sqlite3_trace_v2(c.getHandle(), SQLITE_TRACE_STMT, &IndexWatch::seen, this); }));
    }
    ~IndexWatch()
    {
        runTask(m_db->run([](SQLite::Database& c) { sqlite3_trace_v2(c.getHandle(), 0, nullptr, nullptr); }));
    }
    IndexWatch(const IndexWatch&) = delete;
    IndexWatch& operator=(const IndexWatch&) = delete;

    // True when a query asked the index since the last call.
    bool used() { return m_used.exchange(false); }
    // True when a query read the index's copy of the searched texts since the last call.
    bool usedTexts() { return m_usedTexts.exchange(false); }

private:
    static int seen(unsigned, void* self, void* statement, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql == nullptr)
            return 0;
        const std::string text(sql);
        if (text.find("giving_search MATCH") != std::string::npos)
            static_cast<IndexWatch*>(self)->m_used = true;
        if (text.find("FROM search.giving_search_content") != std::string::npos)
            static_cast<IndexWatch*>(self)->m_usedTexts = true;
        return 0;
    }

    std::shared_ptr<LocalDatabase> m_db;
    std::atomic<bool> m_used = false;
    std::atomic<bool> m_usedTexts = false;
};

// Waits while the file's index is being built; fails the test unless it ends ready.
inline void waitForGivingSearch(const std::shared_ptr<LocalDatabase>& db)
{
    QElapsedTimer waited;
    waited.start();
    while (runTask(db->givingSearchStatus()) == GivingSearchIndex::Status::building) {
        ASSERT_LT(waited.elapsed(), 20000) << "the index was not built in 20 s";
        QThread::msleep(2);
    }
    ASSERT_EQ(runTask(db->givingSearchStatus()), GivingSearchIndex::Status::ready);
}
