// The church file, its search file, its journal and their folder are the user's alone on
// Linux and macOS: made so, and tightened when an older build left them open to others.
#include "data/local/giving_search_index.h"
#include "data/local/local_db_fixture.h"
#include "data/local/private_files.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#if !defined(Q_OS_WIN)

namespace {

// Owner bits are left out, so a mode of 0600 on a file and 0700 on the folder both come out as
// zero under this mask.
constexpr QFileDevice::Permissions kOthersBits = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// "owner only", or the bits others have.
std::string accessOf(const QString& path)
{
    // A path that does not exist has no bits either and would read as "owner only", so the journal
    // and the -wal file are looked for before they are judged.
    const QFileDevice::Permissions others = QFile::permissions(path) & kOthersBits;
    return others ? "others may: " + std::to_string(int(others)) : "owner only";
}

class PrivateChurchFilesTest : public LocalDbTest {};

}  // namespace

TEST_F(PrivateChurchFilesTest, ANewChurchFileItsSearchFileJournalAndFolderAreTheUsersAlone)
{
    const std::shared_ptr<LocalDatabase> db = open(QStringLiteral("grace.org"));
    const QString path = db->path();
    EXPECT_EQ(accessOf(QFileInfo(path).absolutePath()), "owner only");
    EXPECT_EQ(accessOf(path), "owner only");
    EXPECT_EQ(accessOf(GivingSearchIndex::pathFor(path)), "owner only");
    // The journal of a write in progress takes the file's mode.
    const std::string journal = runTask(db->run([path](SQLite::Database& c) {
        // The journal is on disk only while a write is open, so the INSERT must come before the
        // look at its mode and the ROLLBACK after it. The rollback also keeps the mode_test row
        // out of the church file.
        c.exec("BEGIN IMMEDIATE");
        c.exec("INSERT INTO meta (key, value) VALUES ('mode_test', 'x')");
        const QString journalPath = path + QStringLiteral("-journal");
        // A missing journal gets its own text, which fails the expectation below instead of
        // passing as "owner only".
        const std::string access = QFileInfo::exists(journalPath) ? accessOf(journalPath) : "no journal";
        c.exec("ROLLBACK");
        return access;
    }));
    EXPECT_EQ(journal, "owner only");
}

TEST_F(PrivateChurchFilesTest, FilesAnOlderBuildLeftOpenToOthersAreTightenedOnOpening)
{
    QString path;
    {
        const std::shared_ptr<LocalDatabase> db = open(QStringLiteral("grace.org"));
        path = db->path();
    }
    reopenLater();
    const QFileDevice::Permissions loose = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString folder = QFileInfo(path).absolutePath();
    const QString search = GivingSearchIndex::pathFor(path);
    const QString wal = path + QStringLiteral("-wal");
    // A folder needs its execute bits to be entered. Without ExeOwner the test itself could not
    // reach the files inside.
    ASSERT_TRUE(QFile::setPermissions(folder, loose | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path, loose));
    ASSERT_TRUE(QFile::setPermissions(search, loose));
    {
        QFile stray(wal);
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly, loose));
    }
    // The mode given to open() is narrowed by the process's umask, so it is set again outright.
    ASSERT_TRUE(QFile::setPermissions(wal, loose));
    // Proves the loosening took hold. Otherwise the checks after reopening could pass with nothing
    // tightened. ReadGroup and ReadOther together print as 68.
    ASSERT_EQ(accessOf(path), "others may: " + std::to_string(int(QFileDevice::ReadGroup | QFileDevice::ReadOther)));

    const std::shared_ptr<LocalDatabase> db = open(QStringLiteral("grace.org"));
    EXPECT_EQ(accessOf(folder), "owner only");
    EXPECT_EQ(accessOf(path), "owner only");
    EXPECT_EQ(accessOf(search), "owner only");
    // SQLite may remove a leftover -wal file when it opens the database, so its mode matters only
    // if it is still there.
    if (QFileInfo::exists(wal))
        EXPECT_EQ(accessOf(wal), "owner only");
    // Still the church it was: opened, not made again.
    EXPECT_FALSE(strings(db, "SELECT key FROM meta").isEmpty());
}

#endif
