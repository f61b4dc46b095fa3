/*
 * Checks the way file bytes leave the program: cleaning the name, writing a private temporary
 * copy, saving where the user chose, and handing the copy to the system or the share sheet. A
 * recording desktop stands in for the dialogs; its fields set the answers beforehand and list what
 * was asked for. Failures reach the caller as an ApiException, while a cancelled dialog is an
 * ordinary result. Names that could run as a program are refused before anything is written.
 */
#include "core/network/api_exception.h"
#include "ui/features/shared/crud/file_actions.h"

#include "recording_desktop.h"
#include "run_task.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// A file that cannot be opened gives "<missing>", which keeps it apart from a file that exists but
// is empty.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Catches ApiException only; another exception passes through and fails the test. When nothing is
// thrown, the fixed text returned matches no expected message.
QString failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ApiException& e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

TEST(SafeFileName, ReplacesWhatWouldLeaveTheFolder)
{
    // Each character that is not allowed becomes one underscore, so the length stays the same. "."
    // and ".." name folders and are replaced whole, while "../.." without its slash is just the
    // odd but usable name ".._..".
    const std::pair<const char*, const char*> cases[] = {
        {"Minutes: 2024/03", "Minutes_ 2024_03"},
        {R"(a\b*c?d"e<f>g|h)", "a_b_c_d_e_f_g_h"},
        {"report.pdf", "report.pdf"},
        {"", "file"},
        {".", "file"},
        {"..", "file"},
        {"../..", ".._.."},
        {"...", "..."},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(name)), QString::fromUtf8(safe)) << name;
    // A name from outside ends at its first NUL, as the file system would end it.
    EXPECT_EQ(safeFileName(QStringLiteral("evil.sh") + QChar(u'\0') + QStringLiteral(".pdf")), QStringLiteral("evil.sh"));
    // Cut at the leading NUL, nothing remains, so the name is treated like an empty one.
    EXPECT_EQ(safeFileName(QChar(u'\0') + QStringLiteral("x.pdf")), QStringLiteral("file"));
}

TEST(TempFile, WritesIntoOnePrivateFolderAndReplaces)
{
    const QString first = tempFile(QStringLiteral("Giving: March/April.xlsx"), "one");
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Giving_ March_April.xlsx"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(privateTempDirectory()).absolutePath());
    EXPECT_EQ(contentOf(first), "one");

    // The same name gives the same path, and the new content replaces the old. A copy handed out
    // earlier therefore changes too.
    const QString again = tempFile(QStringLiteral("Giving: March/April.xlsx"), "two");
    EXPECT_EQ(again, first);
    EXPECT_EQ(contentOf(again), "two");

    // The three names share the path of "file" in the private folder, each write replacing the one
    // before.
    for (const char* odd : {"", ".", ".."}) {
        const QString path = tempFile(QString::fromLatin1(odd), "x");
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("file")) << odd;
        EXPECT_TRUE(QFileInfo(path).isFile()) << odd;
    }
    // Not the shared temporary folder itself.
    EXPECT_NE(QDir(privateTempDirectory()).absolutePath(), QDir(QDir::tempPath()).absolutePath());
}

#ifdef Q_OS_UNIX
TEST(TempFile, FolderAndFilesAreTheUsersAlone)
{
    const QString path = tempFile(QStringLiteral("notes.txt"), "private");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The folder needs the owner's execute bit to be entered; the file below must not have it, so
    // the owner can read and write it but not run it.
    const QFileDevice::Permissions folder = QFileInfo(privateTempDirectory()).permissions();
    EXPECT_EQ(folder & others, QFileDevice::Permissions());
    EXPECT_EQ(folder & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QFileDevice::Permissions file = QFileInfo(path).permissions();
    EXPECT_EQ(file & others, QFileDevice::Permissions());
    EXPECT_EQ(file & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The folder goes with the process. The child of this death test writes a file under a
// temporary folder the parent chose, then exits; nothing may be left behind.
TEST(TempFileDeathTest, FolderIsRemovedAtExit)
{
    // In this style the child starts the test program afresh instead of continuing a copy of this
    // process. Otherwise it would inherit a private folder that earlier tests had already made
    // elsewhere.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const char* kBase = "SOLVENDARA_TEMP_EXIT_BASE";
    // Filled in the parent only, so the parent alone owns the base folder and removes it when the
    // test ends.
    std::optional<QTemporaryDir> base;
    QString dir = qEnvironmentVariable(kBase);  // set in the child, which re-runs this test
    if (dir.isEmpty()) {
        base.emplace();
        ASSERT_TRUE(base->isValid());
        dir = base->path();
        // The child inherits the environment, which is how it learns the path the parent chose.
        qputenv(kBase, dir.toLocal8Bit());
    }
    // The block runs in the child, where TMPDIR must be set before the first tempFile() call picks
    // its folder. Code 3 reports a file written outside the base, since the emptiness check below
    // would then prove nothing. std::exit() runs the handlers and static destructors that the
    // clean-up can hang on; _exit() would skip them.
    EXPECT_EXIT(
        {
            qputenv("TMPDIR", dir.toLocal8Bit());
            const QString path = tempFile(QStringLiteral("report.pdf"), "%PDF");
            std::exit(QFileInfo(path).absolutePath().startsWith(dir) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // Left set, it would make a repeated run in this process take itself for the child.
    qunsetenv(kBase);
    // Hidden and system entries are counted as well, so a leftover folder whose name starts with a
    // dot is noticed.
    EXPECT_TRUE(QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
}
#endif

class SaveFileAs : public TempDirTest {
protected:
    // Shared with the task under test; the fixture keeps its own reference so that the records can
    // be read after the task ends.
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
};

TEST_F(SaveFileAs, WritesTheBytesWhereTheUserChose)
{
    // Differs from the suggested name, which shows that the user's choice decides where the bytes
    // go.
    desktop->savePath = path(QStringLiteral("chosen.csv"));
    EXPECT_EQ(runTask(saveFileAs(desktop, QStringLiteral("members-2024-03-05.csv"), "a,b\n")), path(QStringLiteral("chosen.csv")));
    EXPECT_EQ(contentOf(path(QStringLiteral("chosen.csv"))), "a,b\n");
    EXPECT_EQ(desktop->saveTitles, QStringList{QStringLiteral("Save members-2024-03-05.csv")});
    EXPECT_EQ(desktop->suggestedNames, QStringList{QStringLiteral("members-2024-03-05.csv")});
}

TEST_F(SaveFileAs, TheSuggestedNameCannotPointElsewhere)
{
    desktop->savePath = std::nullopt;
    EXPECT_EQ(runTask(saveFileAs(desktop, QStringLiteral("../../.bashrc"), "x")), std::nullopt);
    // The title shows the name as it was given; only the suggestion is cleaned, with both slashes
    // turned into underscores.
    EXPECT_EQ(desktop->saveTitles, QStringList{QStringLiteral("Save ../../.bashrc")});
    EXPECT_EQ(desktop->suggestedNames, QStringList{QStringLiteral(".._.._.bashrc")});
}

TEST_F(SaveFileAs, CancelWritesNothing)
{
    desktop->savePath = std::nullopt;
    EXPECT_EQ(runTask(saveFileAs(desktop, QStringLiteral("a.csv"), "x")), std::nullopt);
    EXPECT_TRUE(QDir(dir()).isEmpty());
}

TEST_F(SaveFileAs, AFolderThatIsNotThereReachesTheCaller)
{
    // The folder "missing" does not exist and is not created on the way; opening the file fails
    // instead.
    desktop->savePath = path(QStringLiteral("missing/a.csv"));
    const QString message = failureOf([this] { runTask(saveFileAs(desktop, QStringLiteral("a.csv"), "x")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("The file could not be saved: "))) << message.toStdString();
    // The system's own reason must follow the prefix. Its wording differs between platforms, so
    // only its presence is checked.
    EXPECT_GT(message.size(), QStringLiteral("The file could not be saved: ").size());
}

// A save file whose write stops half-way, as a full disk does.
class HalfWrittenSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

protected:
    // Half the bytes really reach the file before -1 reports the failure, so there is partial
    // content that must not end up under the target's name.
    qint64 writeData(const char* data, qint64 length) override
    {
        QSaveFile::writeData(data, length / 2);
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

TEST_F(SaveFileAs, AFailingWriteLeavesTheOldFileAsItWas)
{
    const QString target = path(QStringLiteral("giving.xlsx"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("last year's workbook");
    }
    // QSaveFile collects the new content in a temporary file and replaces the target on commit.
    // Here 2048 of 4096 bytes are written, and the commit must not happen.
    HalfWrittenSaveFile file(target);
    const QString message = failureOf([&] { saveBytes(file, QByteArray(4096, 'n')); });
    EXPECT_EQ(message, QStringLiteral("The file could not be saved: No space left on device"));
    EXPECT_EQ(contentOf(target), "last year's workbook");
    // The save file is still in scope, so its destructor has not yet run; no partial file may be
    // listed even now.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{QStringLiteral("giving.xlsx")});
}

TEST(RunsAsProgram, KnowsTheKindsTheSystemWouldRun)
{
    // Case is ignored, and so are trailing dots and blanks: "run.bat. . " counts as "run.bat".
    // Only the last extension matters, and a bare "exe" without a dot has none.
    const std::pair<const char*, bool> cases[] = {
        {"setup.EXE", true}, {"run.bat.", true}, {"run.bat. . ", true}, {"Tool.AppImage", true}, {"install.sh", true},
        {"open-me.desktop", true}, {"macro.vbs", true}, {"link.url", true}, {"notes.zip", false}, {"README", false},
        {"minutes.final.docx", false}, {"exe", false}, {"photo.jpg", false}, {"", false}, {".", false}, {"report.pdf", false},
    };
    for (const auto& [name, runs] : cases)
        EXPECT_EQ(runsAsProgram(QString::fromLatin1(name)), runs) << name;
    // What follows a NUL is no part of the name the file gets.
    const QChar nul(u'\0');
    // The name is judged up to the NUL, the same cut that safeFileName() makes, so the check and
    // the written file agree: "evil.sh" is refused here, while "report.pdf" below is not.
    EXPECT_TRUE(runsAsProgram(QStringLiteral("evil.sh") + nul + QStringLiteral(".pdf")));
    EXPECT_TRUE(runsAsProgram(QStringLiteral("run.bat") + nul));
    EXPECT_FALSE(runsAsProgram(QStringLiteral("report.pdf") + nul + QStringLiteral(".sh")));
}

// A program named as a PDF behind a NUL is refused, and no file is written for it.
TEST(HandOverOfANameWithANul, IsRefusedAsTheProgramItWouldBe)
{
    auto desktop = std::make_shared<RecordingDesktop>();
    const QString name = QStringLiteral("evil.sh") + QChar(u'\0') + QStringLiteral(".pdf");
    const QString written = QDir(privateTempDirectory()).filePath(QStringLiteral("evil.sh"));
    // Clears a file left by an earlier run, which would make the last check fail for the wrong
    // reason.
    QFile::remove(written);
    EXPECT_EQ(failureOf([&] { runTask(openFile(desktop, name, "#!/bin/sh", QStringLiteral("application/pdf"))); }),
              FileActionText::refusedProgram(name));
    EXPECT_TRUE(desktop->opened.isEmpty());
    EXPECT_FALSE(QFile::exists(written));
}

class HandOver : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
};

TEST_F(HandOver, OpenFileHandsTheSystemAPrivateCopy)
{
    // The system gets the cleaned name and a file in the private folder, not the caller's bytes or
    // the raw name.
    runTask(openFile(desktop, QStringLiteral("Minutes: May.docx"), "doc", QStringLiteral("application/msword")));
    ASSERT_EQ(desktop->opened.size(), 1);
    const QString path = desktop->opened.first().toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Minutes_ May.docx"));
    EXPECT_EQ(contentOf(path), "doc");
    EXPECT_TRUE(desktop->shareTitles.isEmpty());
}

TEST_F(HandOver, OpenFileOffersTheShareSheetWhenTheSystemCannot)
{
    // A failed open is not an error here: it leads on to the share sheet, and cancelling that ends
    // the task without an exception.
    desktop->openSucceeds = false;
    desktop->shareChoice = ShareChoice::cancelled;
    runTask(openFile(desktop, QStringLiteral("data.bin"), "b", QStringLiteral("application/octet-stream")));
    EXPECT_EQ(desktop->opened.size(), 1);
    EXPECT_EQ(desktop->shareTitles, QStringList{QStringLiteral("data.bin")});
}

TEST_F(HandOver, AProgramIsNeitherWrittenNorOpened)
{
    // An uncommon name, as the private folder is shared by the tests of this process and another
    // test's file would upset the exists check.
    const QString name = QStringLiteral("setup-unique-7f3.EXE");
    const QString message = failureOf([&] { runTask(openFile(desktop, name, "MZ", QStringLiteral("application/octet-stream"))); });
    EXPECT_EQ(message, QStringLiteral("setup-unique-7f3.EXE could run a program, so it is not opened here. Save a copy instead."));
    EXPECT_TRUE(desktop->opened.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(privateTempDirectory()).filePath(name)));

    // Opening by way of the share sheet meets the same refusal with the same words, so it is no
    // way round openFile().
    desktop->shareChoice = ShareChoice::openElsewhere;
    EXPECT_EQ(failureOf([&] { runTask(shareFile(desktop, name, "MZ", QStringLiteral("application/octet-stream"))); }), message);
    EXPECT_TRUE(desktop->opened.isEmpty());
}

TEST_F(HandOver, TheShareSheetSavesOrOpensOrNothing)
{
    QTemporaryDir folder;
    desktop->savePath = folder.filePath(QStringLiteral("copy.pdf"));

    desktop->shareChoice = ShareChoice::saveCopy;
    runTask(shareFile(desktop, QStringLiteral("report.pdf"), "%PDF", QStringLiteral("application/pdf")));
    EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("copy.pdf"))), "%PDF");
    EXPECT_EQ(desktop->saveTitles, QStringList{QStringLiteral("Save report.pdf")});
    EXPECT_TRUE(desktop->opened.isEmpty());

    desktop->shareChoice = ShareChoice::openElsewhere;
    runTask(shareFile(desktop, QStringLiteral("report.pdf"), "%PDF", QStringLiteral("application/pdf")));
    ASSERT_EQ(desktop->opened.size(), 1);
    EXPECT_EQ(contentOf(desktop->opened.first().toLocalFile()), "%PDF");

    // Unlike openFile(), a failed open from the share sheet does not show the sheet again but
    // throws, as the user has already been there.
    desktop->openSucceeds = false;
    EXPECT_EQ(failureOf([&] { runTask(shareFile(desktop, QStringLiteral("report.pdf"), "%PDF", QStringLiteral("application/pdf"))); }),
              QStringLiteral("No program on this computer could open report.pdf. Save a copy instead."));

    desktop->shareChoice = ShareChoice::cancelled;
    runTask(shareFile(desktop, QStringLiteral("report.pdf"), "%PDF", QStringLiteral("application/pdf")));
    // Totals over the four calls: the failed open is counted beside the one that worked, only
    // saveCopy asked for a place, and the sheet came up each time, the cancelled call included.
    EXPECT_EQ(desktop->opened.size(), 2);
    EXPECT_EQ(desktop->saveTitles.size(), 1);
    EXPECT_EQ(desktop->shareTitles.size(), 4);
}

}  // namespace
