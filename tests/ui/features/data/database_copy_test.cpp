// The copy of the church file handed to the web app and the core: its bytes, its name, what
// it holds, and what a copy that cannot be written leaves behind.
#include "data/local/local_db_fixture.h"

#include "core/network/api_exception.h"
#include "ui/features/data/database_copy.h"
#include "ui/features/shared/crud/file_actions.h"

#include "support/fixed_clock.h"
#include "support/recording_desktop.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Checks the copy of a church file by itself and then through the share sheet. A test writes a
// note into the church file, makes the copy and opens that copy as a separate read-only database
// to see which commit it holds. The clock is fixed, so copies made within one minute share a name
// in the private folder, and that folder is emptied of earlier copies before each test.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class DatabaseCopyTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        church = open(QStringLiteral("grace"));
        // The private folder lives as long as the process: start without earlier copies.
        QDir temp(privateTempDirectory());
        // A folder left under a copy's name would make later copies of that minute fail, so
        // folders go too, with their contents.
        for (const QString& name : temp.entryList({QStringLiteral("tavrilon_*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            QFileInfo(temp.filePath(name)).isDir() ? QDir(temp.filePath(name)).removeRecursively() : temp.remove(name);
    }

    void TearDown() override
    {
        church.reset();
        LocalDbTest::TearDown();
    }

    // Commits a value under one fixed key of the church file. A second call replaces the first, so
    // the copy shows which of the two commits it was made after.
    void note(const char* value)
    {
        runTask(church->run([value = std::string(value)](SQLite::Database& db) {
            SQLite::Statement q(db, "INSERT OR REPLACE INTO meta (key, value) VALUES ('note', ?)");
            q.bind(1, value);
            q.exec();
        }));
    }

    // Reads the note from the copy itself, through its own connection, so nothing still held by
    // the open church file can hide a missing commit.
    static std::string storedNote(const QString& copy)
    {
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT value FROM meta WHERE key = 'note'").getString();
    }

    std::shared_ptr<LocalDatabase> church;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2025, 3, 3, 9, 5);
};

TEST_F(DatabaseCopyTest, IsTheFileByteForByteWithTheExportTimeAndTheLatestCommit)
{
    // Written right before the copy is made, so a copy that misses recent commits would fail the
    // last check.
    note("just before");
    const QString copy = runTask(writeDatabaseCopy(church, clock));

    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("tavrilon_grace_2025-03-03-0905.db"));
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(privateTempDirectory()).absolutePath());
    // Equal bytes, together with the exported_at value found below, mean the export time is in the
    // church file as well and not only in the copy.
    EXPECT_EQ(bytesOf(copy), bytesOf(church->path()));

    SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 2);
    EXPECT_EQ(QString::fromStdString(db.execAndGet("SELECT value FROM meta WHERE key = 'exported_at'").getString()), isoTimestamp(clock->now()));
    EXPECT_EQ(storedNote(copy), "just before");
}

TEST_F(DatabaseCopyTest, NamesTheCopyByLocalTimeAndReplacesOneOfTheSameMinute)
{
    // The year's last minute shows that date and time go into the name as given, with hours and
    // minutes but no seconds: 23:59 becomes 2359.
    EXPECT_EQ(databaseCopyName(QStringLiteral("church-12"), QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
              QStringLiteral("tavrilon_church-12_2026-12-31-2359.db"));

    note("first");
    const QString first = runTask(writeDatabaseCopy(church, clock));
    note("second");
    clock->advanceMs(30'000);  // 09:05:30, the same minute
    const QString second = runTask(writeDatabaseCopy(church, clock));
    // 09:05:00 and 09:05:30 both give 0905, so the second copy takes the first one's path and its
    // content must be the newer note.
    EXPECT_EQ(second, first);
    EXPECT_EQ(storedNote(second), "second");
    EXPECT_EQ(QDir(privateTempDirectory()).entryList({QStringLiteral("tavrilon_grace_*")}, QDir::Files).size(), 1);
}

TEST_F(DatabaseCopyTest, ACopyThatCannotBeWrittenLeavesNoFileAndIsNotShared)
{
    // A folder in the copy's place: nothing can be written under that name.
    const QDir temp(privateTempDirectory());
    const QString name = databaseCopyName(QStringLiteral("grace"), clock->now());
    ASSERT_TRUE(temp.mkpath(name));
    // Starts with nothing recorded, so an empty list of titles later means the share sheet was
    // never reached.
    auto desktop = std::make_shared<RecordingDesktop>();
    try {
        runTask(exportDatabaseCopy(church, clock, desktop));
        ADD_FAILURE() << "the copy was made";
    } catch (const ApiException& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(desktop->shareTitles.isEmpty());
    // The folder made above is left out by the file filter; anything listed here would be a
    // half-written copy.
    EXPECT_EQ(temp.entryList({QStringLiteral("tavrilon_grace_*")}, QDir::Files | QDir::Hidden), QStringList()) << "no partial copy";
}

TEST_F(DatabaseCopyTest, TheShareSheetGetsTheCopy)
{
    auto desktop = std::make_shared<RecordingDesktop>();
    desktop->shareChoice = ShareChoice::saveCopy;
    desktop->savePath = path(QStringLiteral("kept.db"));
    runTask(exportDatabaseCopy(church, clock, desktop));
    EXPECT_EQ(desktop->shareTitles, QStringList{"tavrilon_grace_2025-03-03-0905.db"});
    EXPECT_EQ(desktop->suggestedNames, QStringList{"tavrilon_grace_2025-03-03-0905.db"});
    // The file the user keeps must match the one in the private folder.
    EXPECT_EQ(bytesOf(*desktop->savePath), bytesOf(QDir(privateTempDirectory()).filePath(QStringLiteral("tavrilon_grace_2025-03-03-0905.db"))));

    // Opening elsewhere hands the desktop a local file address, which must point at the copy and
    // not at the church file.
    desktop->shareChoice = ShareChoice::openElsewhere;
    runTask(exportDatabaseCopy(church, clock, desktop));
    ASSERT_EQ(desktop->opened.size(), 1);
    EXPECT_TRUE(desktop->opened.first().toLocalFile().endsWith(QStringLiteral("/tavrilon_grace_2025-03-03-0905.db")));
}

}  // namespace
