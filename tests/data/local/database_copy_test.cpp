// The copy of the church file handed to the web app and the core: its bytes, its name, what
// it holds, and where the caller's target puts it.
#include "data/local/local_db_fixture.h"

#include "data/local/database_copy.h"

#include "support/fixed_clock.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// Returns the whole file, so that two files can be compared byte for byte. The file closes when
// the function returns.
QByteArray copiedBytesOf(const QString& path)
{
    QFile file(path);
    // An ASSERT can't be used in a function that returns a value, so a file that won't open is
    // noted as a failure and the test goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class DatabaseCopyTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        church = open(QStringLiteral("grace"));
        // QFile::copy doesn't create missing folders, so this one must be there before a copy is
        // made.
        ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("copies")));
    }

    void TearDown() override
    {
        church.reset();
        LocalDbTest::TearDown();
    }

    // Copies into the test's "copies" folder, replacing a file of the same name.
    DatabaseCopyTarget target()
    {
        // The folder is captured by value, but copy captures this, so a target must not be used
        // after the fixture is gone.
        return {.pathFor = [folder = path(QStringLiteral("copies"))](const QString& name) { return QDir(folder).filePath(name); },
                .copy =
                    [this](const QString& source, const QString& target) {
                        ++copies;
                        // QFile::copy refuses to overwrite, so without this the second copy within
                        // one minute would fail.
                        QFile::remove(target);
                        EXPECT_TRUE(QFile::copy(source, target)) << target.toStdString();
                    }};
    }

    void note(const char* value)
    {
        // The text is copied into the job, which then doesn't depend on the caller's pointer.
        // Waiting here means the row is written before the test goes on.
        runTask(church->run([value = std::string(value)](SQLite::Database& db) {
            SQLite::Statement q(db, "INSERT OR REPLACE INTO meta (key, value) VALUES ('note', ?)");
            q.bind(1, value);
            q.exec();
        }));
    }

    static std::string storedNote(const QString& copy)
    {
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT value FROM meta WHERE key = 'note'").getString();
    }

    std::shared_ptr<LocalDatabase> church;
    // These numbers return in the copy's name as 2025-03-03-0905.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2025, 3, 3, 9, 5);
    std::atomic<int> copies = 0;
};

TEST_F(DatabaseCopyTest, IsTheFileByteForByteWithTheExportTimeAndTheLatestCommit)
{
    note("just before");
    const QString copy = runTask(writeDatabaseCopy(church, clock, target()));

    EXPECT_EQ(copy, QDir(path(QStringLiteral("copies"))).filePath(QStringLiteral("tavrilon_grace_2025-03-03-0905.db")));
    EXPECT_EQ(copies, 1);
    // Since exported_at is read from the copy below, equal bytes mean that the church's own file
    // holds the export time too.
    EXPECT_EQ(copiedBytesOf(copy), copiedBytesOf(church->path()));

    SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 2);
    EXPECT_EQ(QString::fromStdString(db.execAndGet("SELECT value FROM meta WHERE key = 'exported_at'").getString()), isoTimestamp(clock->now()));
    EXPECT_EQ(storedNote(copy), "just before");
}

TEST_F(DatabaseCopyTest, NamesTheCopyByLocalTimeAndReplacesOneOfTheSameMinute)
{
    EXPECT_EQ(databaseCopyName(QStringLiteral("church-12"), QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
              QStringLiteral("tavrilon_church-12_2026-12-31-2359.db"));

    note("first");
    const QString first = runTask(writeDatabaseCopy(church, clock, target()));
    note("second");
    clock->advanceMs(30'000);  // 09:05:30, the same minute
    const QString second = runTask(writeDatabaseCopy(church, clock, target()));
    EXPECT_EQ(second, first);
    EXPECT_EQ(storedNote(second), "second");
    // A single entry shows that the second copy took the first one's place.
    EXPECT_EQ(QDir(path(QStringLiteral("copies"))).entryList(QDir::Files), QStringList{"tavrilon_grace_2025-03-03-0905.db"});
}

}  // namespace
