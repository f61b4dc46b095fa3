// Where the file dialogs open, and the name Qt Quick's own save dialog is given to save.
#include "ui/widgets/file_folders.h"
#include "ui/widgets/file_name_keeper.h"

#include "support/memory_settings_store.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Every test starts with the same three existing folders under its temporary directory. Anything
// else a test names below that directory is absent unless the test creates it.
class FileFoldersTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already build on dir(). mkpath also
        // creates missing parents, so exports/2026 brings exports with it.
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("Documents")));
        ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("exports/2026")));
        ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("sheets")));
    }
    QString documents() const { return path(QStringLiteral("Documents")); }
};

TEST_F(FileFoldersTest, OpensInAFolderThatIsThere)
{
    // Never created, so it serves as a proposed folder that does not exist.
    const QString gone = path(QStringLiteral("gone"));
    struct Case {
        const char* name;
        QString proposed;
        QString left;  // chosen in an earlier dialog of the kind, "" for none
        QString start;
    };
    // giving.xlsx is never written to disk: only its folder has to exist, so
    // exports/2026/giving.xlsx gives exports/2026. The path sheets is itself a folder, so it comes
    // back whole and is not cut to its parent.
    const Case cases[] = {
        {"the documents folder at first", documents(), QString(), documents()},
        {"no documents folder: the home folder", gone, QString(), QDir::homePath()},
        {"no documents folder known: the home folder", QString(), QString(), QDir::homePath()},
        {"where a file was chosen last", documents(), path(QStringLiteral("exports/2026/giving.xlsx")), path(QStringLiteral("exports/2026"))},
        {"a folder chosen itself", documents(), path(QStringLiteral("sheets")), path(QStringLiteral("sheets"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, with no store behind it, keeps one row's remembered folder
        // from reaching the next.
        FileFolders folders(nullptr, c.proposed);
        if (!c.left.isEmpty())
            folders.remember(QStringLiteral("save"), c.left);
        EXPECT_EQ(folders.startFolder(QStringLiteral("save")), c.start);
    }
}

TEST_F(FileFoldersTest, AFolderRemovedSinceFallsBack)
{
    FileFolders folders(nullptr, documents());
    folders.remember(QStringLiteral("save"), path(QStringLiteral("exports/2026/giving.xlsx")));
    // The folder goes after it was remembered, so startFolder has to check the disk when it is
    // asked, not rely on the check made by remember.
    ASSERT_TRUE(QDir(path(QStringLiteral("exports/2026"))).removeRecursively());
    EXPECT_EQ(folders.startFolder(QStringLiteral("save")), documents());
    // A place in a folder that is not there is not kept.
    folders.remember(QStringLiteral("save"), path(QStringLiteral("nowhere/x.xlsx")));
    EXPECT_EQ(folders.startFolder(QStringLiteral("save")), documents());
}

TEST_F(FileFoldersTest, EachKindKeepsItsOwnFolderForTheNextRun)
{
    // Shared ownership lets the store outlive the first FileFolders, as saved settings outlive a
    // run.
    auto store = std::make_shared<MemorySettingsStore>();
    {
        FileFolders folders(store, documents());
        folders.remember(QStringLiteral("save"), path(QStringLiteral("exports/2026/giving.xlsx")));
        folders.remember(QStringLiteral("open"), path(QStringLiteral("sheets/members.xlsx")));
        EXPECT_EQ(folders.startFolder(QStringLiteral("save")), path(QStringLiteral("exports/2026")));
        EXPECT_EQ(folders.startFolder(QStringLiteral("open")), path(QStringLiteral("sheets")));
    }
    // Lets the event loop turn once, so that writes still pending are done before the store is
    // read directly.
    QTest::qWait(0);
    EXPECT_EQ(store->text(FileFolders::key(QStringLiteral("save"))), path(QStringLiteral("exports/2026")));
    // Nothing is remembered on this object before the two checks, so its answers can only come
    // from the store.
    FileFolders nextRun(store, documents());
    EXPECT_EQ(nextRun.startFolder(QStringLiteral("save")), path(QStringLiteral("exports/2026")));
    EXPECT_EQ(nextRun.startFolder(QStringLiteral("open")), path(QStringLiteral("sheets")));

    // A folder that cannot be stored is still kept for this run.
    store->failWrites.insert(FileFolders::key(QStringLiteral("save")));
    nextRun.remember(QStringLiteral("save"), path(QStringLiteral("sheets/x.csv")));
    QTest::qWait(0);
    // exports/2026 was stored earlier and still exists, so getting sheets shows that the folder
    // remembered in this run wins over the stored one.
    EXPECT_EQ(nextRun.startFolder(QStringLiteral("save")), path(QStringLiteral("sheets")));
}

TEST(FileNameKeeper, TheFileANameMakesInAFolder)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/office/exports"));
    struct Case {
        QString name;
        QUrl file;
    };
    // An empty QUrl means the name is refused. Spaces inside a name are kept, but a name of spaces
    // alone is refused, and so is one holding a slash or a backslash, which could lead out of the
    // folder.
    const Case cases[] = {
        {QStringLiteral("giving.xlsx"), QUrl::fromLocalFile(QStringLiteral("/home/office/exports/giving.xlsx"))},
        {QStringLiteral("March report.csv"), QUrl::fromLocalFile(QStringLiteral("/home/office/exports/March report.csv"))},
        {QString(), QUrl()},
        {QStringLiteral("   "), QUrl()},
        {QStringLiteral("2026/giving.xlsx"), QUrl()},
        {QStringLiteral("..\\giving.xlsx"), QUrl()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameKeeper::fileIn(folder, c.name), c.file) << c.name.toStdString();
    // The name is fine here; the folder is refused because it is not a local one.
    EXPECT_EQ(FileNameKeeper::fileIn(QUrl(QStringLiteral("https://church.example/files")), QStringLiteral("a.xlsx")), QUrl());
}

}  // namespace
