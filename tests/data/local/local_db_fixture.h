#pragma once
#include "data/local/local_database.h"
#include "run_task.h"
#include "temp_dir.h"

#include <QStringList>

#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Church files in a fresh directory per test, no preset churches unless a test sets them,
// and an empty table of open files before and after.
class LocalDbTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        LocalDatabase::setDirectoryForTests(dir());
        LocalDatabase::setPresets({});
    }
    void TearDown() override
    {
        LocalDatabase::setDirectoryForTests({});
        LocalDatabase::setPresets(PresetChurches::fromBuild());
    }

    static std::shared_ptr<LocalDatabase> open(const QString& tenant) { return runTask(LocalDatabase::open(tenant)); }
    static bool exists(const QString& tenant) { return runTask(LocalDatabase::exists(tenant)); }

    // Forgets the open files so the next open reads the file from disk again.
    void reopenLater() { LocalDatabase::setDirectoryForTests(dir()); }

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
