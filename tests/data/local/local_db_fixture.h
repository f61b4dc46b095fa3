#pragma once
#include "data/local/local_database.h"
#include "run_task.h"
#include "temp_dir.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Church files in a fresh directory per test, in a registry of open files of the test's
// own, with no preset churches unless a test sets them.
class LocalDbTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_registry = std::make_shared<LocalDatabaseRegistry>(dir(), PresetChurches{});
    }
    void TearDown() override { m_registry.reset(); }

    LocalDatabaseRegistry& registry() { return *m_registry; }
    const std::shared_ptr<LocalDatabaseRegistry>& sharedRegistry() { return m_registry; }
    std::shared_ptr<LocalDatabase> open(const QString& tenant) { return runTask(m_registry->open(tenant)); }
    bool exists(const QString& tenant) { return runTask(m_registry->exists(tenant)); }
    QString pathFor(const QString& tenant) { return m_registry->pathFor(tenant); }

    // Forgets the open files so the next open reads the file from disk again.
    void reopenLater() { m_registry = std::make_shared<LocalDatabaseRegistry>(dir(), m_registry->presets()); }
    // Later files of new churches get these presets.
    void setPresets(PresetChurches presets) { m_registry = std::make_shared<LocalDatabaseRegistry>(dir(), std::move(presets)); }

private:
    std::shared_ptr<LocalDatabaseRegistry> m_registry;

protected:
    static QStringList strings(SQLite::Database& db, const std::string& sql)
    {
        QStringList out;
        SQLite::Statement q(db, sql);
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
        return out;
    }
    static int count(SQLite::Database& db, const std::string& sql) { return db.execAndGet(sql).getInt(); }
};
