// The program's temporary folders: each is private and locked by its maker, and a start
// removes those whose maker is gone (a copy of the church file a killed run left) while the
// folders of a running copy stay.
#include "core/utils/own_temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

using namespace std::chrono_literals;

namespace {

void writeTempFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The id of a process that has ended: this test program run once more, listing nothing.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=-*")});
    process.waitForStarted();
    const qint64 id = process.processId();
    process.waitForFinished(60000);
    return id;
}

// A folder as a run that was killed leaves it: its copy inside, and its lock naming its
// process, which no longer runs.
QString leftByAKilledRun(const QString& root, qint64 deadId)
{
    OwnTempDir model(QStringLiteral("files"), root);
    const QString lockPath = model.filePath(OwnTempDir::lockName());
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    QByteArray content = lock.readAll();
    content = QByteArray::number(deadId) + content.mid(content.indexOf('\n'));
    const QString left = QDir(root).filePath(QStringLiteral("solvendara-files-killed"));
    QDir().mkpath(left);
    writeTempFile(QDir(left).filePath(OwnTempDir::lockName()), content);
    writeTempFile(QDir(left).filePath(QStringLiteral("tavrilon_grace.org_2026-03-01-0905.db")), QByteArray(4096, 'd'));
    return left;
}

}  // namespace

TEST(OwnTempDir, IsPrivateLockedAndGoneWithItsOwner)
{
    QTemporaryDir root;
    QString path;
    {
        OwnTempDir dir(QStringLiteral("xlsx"), root.path());
        ASSERT_TRUE(dir.isValid()) << dir.errorString().toStdString();
        path = dir.path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("solvendara-xlsx-")));
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(OwnTempDir::lockName())));
#if !defined(Q_OS_WIN)
        EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
#endif
        writeTempFile(dir.filePath(QStringLiteral("workbook.xlsx")), "PK");
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(OwnTempDir, AStartRemovesOnlyWhatEndedRunsLeft)
{
    QTemporaryDir root;
    const qint64 deadId = endedProcessId();
    ASSERT_GT(deadId, 0);
    const QString killed = leftByAKilledRun(root.path(), deadId);
    if (killed.isEmpty())
        GTEST_SKIP() << "a live owner's lock cannot be read on this system";
    OwnTempDir running(QStringLiteral("view"), root.path());
    ASSERT_TRUE(running.isValid());
    writeTempFile(running.filePath(QStringLiteral("a.pdf")), "%PDF");
    // An older build's folder, without a lock; another program's folder; a file of our name.
    const QString unlocked = QDir(root.path()).filePath(QStringLiteral("Solvendara-AbC123"));
    QDir().mkpath(unlocked);
    const QString foreign = QDir(root.path()).filePath(QStringLiteral("other-app-XYZ"));
    QDir().mkpath(foreign);
    const QString file = QDir(root.path()).filePath(QStringLiteral("solvendara-note.txt"));
    writeTempFile(file, "x");

    // A lock-free folder as new as this run's may be one being made: it stays a while.
    EXPECT_EQ(removeLeftTempDirs(root.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running.filePath(QStringLiteral("a.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(running.filePath(OwnTempDir::lockName())));
    EXPECT_TRUE(QFileInfo::exists(unlocked));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(file));

    // Once old enough, the lock-free one goes too; the running copy's folder still stays.
    EXPECT_EQ(removeLeftTempDirs(root.path(), 0s), 1);
    EXPECT_FALSE(QFileInfo::exists(unlocked));
    EXPECT_TRUE(QFileInfo::exists(running.filePath(QStringLiteral("a.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_EQ(removeLeftTempDirs(root.path(), 0s), 0);
}
