// "Export database": the copy in the private folder of handed-over files, the share sheet
// for it, and what a copy that cannot be written leaves behind.
#include "data/local/local_db_fixture.h"

#include "core/network/api_exception.h"
#include "data/local/database_copy.h"
#include "ui/features/data/database_copy_share.h"
#include "ui/features/shared/crud/file_actions.h"

#include "support/fixed_clock.h"
#include "support/recording_desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Runs the whole database export against a recording desktop and checks the file in the private
// folder, what the share sheet was given and what a failed copy leaves. The fixture opens a church
// file and fixes the clock, which makes the copy's name predictable. The private folder is shared
// by the tests of one process, so it is cleared of earlier copies before each of them.
QByteArray sharedBytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class DatabaseCopyShareTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        church = open(QStringLiteral("grace"));
        // The private folder lives as long as the process: start without earlier copies.
        QDir temp(privateTempDirectory());
        // Folders are removed as well as files, because the failure test puts a folder under a
        // copy's name and that would block the next export.
        for (const QString& name : temp.entryList({QStringLiteral("tavrilon_*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            QFileInfo(temp.filePath(name)).isDir() ? QDir(temp.filePath(name)).removeRecursively() : temp.remove(name);
    }

    void TearDown() override
    {
        // The test's hold on the church file is let go before the base fixture tears down.
        church.reset();
        LocalDbTest::TearDown();
    }

    std::shared_ptr<LocalDatabase> church;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2025, 3, 3, 9, 5);
};

TEST_F(DatabaseCopyShareTest, ACopyThatCannotBeWrittenLeavesNoFileAndIsNotShared)
{
    // A folder in the copy's place: nothing can be written under that name.
    const QDir temp(privateTempDirectory());
    // The name is built from the same church and the same fixed clock as the export, so the folder
    // sits exactly where the copy would go.
    const QString name = databaseCopyName(QStringLiteral("grace"), clock->now());
    ASSERT_TRUE(temp.mkpath(name));
    auto desktop = std::make_shared<RecordingDesktop>();
    try {
        runTask(exportDatabaseCopy(church, clock, desktop));
        ADD_FAILURE() << "the copy was made";
    } catch (const ApiException& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(desktop->shareTitles.isEmpty());
    // Only files are listed, so the blocking folder itself does not count as a leftover.
    EXPECT_EQ(temp.entryList({QStringLiteral("tavrilon_grace_*")}, QDir::Files | QDir::Hidden), QStringList()) << "no partial copy";
}

TEST_F(DatabaseCopyShareTest, TheShareSheetGetsTheCopy)
{
    auto desktop = std::make_shared<RecordingDesktop>();
    desktop->shareChoice = ShareChoice::saveCopy;
    desktop->savePath = path(QStringLiteral("kept.db"));
    runTask(exportDatabaseCopy(church, clock, desktop));
    EXPECT_EQ(desktop->shareTitles, QStringList{"tavrilon_grace_2025-03-03-0905.db"});
    EXPECT_EQ(desktop->suggestedNames, QStringList{"tavrilon_grace_2025-03-03-0905.db"});
    const QString copy = QDir(privateTempDirectory()).filePath(QStringLiteral("tavrilon_grace_2025-03-03-0905.db"));
    EXPECT_EQ(sharedBytesOf(copy), sharedBytesOf(church->path())) << "the church file byte for byte";
    EXPECT_EQ(sharedBytesOf(*desktop->savePath), sharedBytesOf(copy));

    // The clock has not moved, so the second export has the same name as the first and must
    // replace it.
    desktop->shareChoice = ShareChoice::openElsewhere;
    runTask(exportDatabaseCopy(church, clock, desktop));
    ASSERT_EQ(desktop->opened.size(), 1);
    EXPECT_TRUE(desktop->opened.first().toLocalFile().endsWith(QStringLiteral("/tavrilon_grace_2025-03-03-0905.db")));
}

}  // namespace
