#pragma once
#include "data/local/local_database.h"
#include "run_task.h"
#include "temp_dir.h"
#include "support/qt_printers.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Readable failure messages for texts and lists of texts.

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
    // A connection of the test's own to an open church's file, to arrange and read the file
    // between tasks: the file's own connection belongs to its worker.
    static SQLite::Database direct(const std::shared_ptr<LocalDatabase>& db)
    {
        SQLite::Database connection(db->path().toStdString(), SQLite::OPEN_READWRITE);
        connection.setBusyTimeout(5000);
        connection.exec("PRAGMA foreign_keys = ON");
        return connection;
    }

    static QStringList strings(SQLite::Database& db, const std::string& sql)
    {
        QStringList out;
        SQLite::Statement q(db, sql);
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
        return out;
    }
    static QStringList strings(const std::shared_ptr<LocalDatabase>& db, const std::string& sql)
    {
        SQLite::Database connection = direct(db);
        return strings(connection, sql);
    }
    static int count(SQLite::Database& db, const std::string& sql) { return db.execAndGet(sql).getInt(); }
    static int count(const std::shared_ptr<LocalDatabase>& db, const std::string& sql) { return direct(db).execAndGet(sql).getInt(); }
};
