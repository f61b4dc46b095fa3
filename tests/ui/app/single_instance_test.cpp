/*
 * Checks how later starts over the same folder and socket name behave while a first one is
 * running, has ended, or holds the lock without answering. Each test makes its SingleInstance
 * objects in one process, calls claim() on them in turn and compares the results. A request to the
 * running start shows up as its showRequested signal, so the tests wait for it with qWaitFor,
 * which keeps events running. Folder snapshots taken around a later start show that it leaves the
 * files as they were.
 */
#include "ui/app/single_instance.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// What a folder holds: each file's name, size and last change.
QStringList instanceFolderState(const QString& folder)
{
    QStringList out;
    // Sorting by name lets two snapshots be compared as plain lists, and Hidden brings dot files
    // into them.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out << f.fileName() + u' ' + QString::number(f.size()) + u' ' + f.lastModified().toString(Qt::ISODateWithMs);
    return out;
}

class SingleInstanceTest : public TempDirTest {
protected:
    // A socket name no other test run uses.
    const QString name = QStringLiteral("solvendara-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstToShowItsWindowAndTouchesNothing)
{
    const QString folder = path(QStringLiteral("app-data"));
    SingleInstance first(folder, name);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    QFile(QDir(folder).filePath(QStringLiteral("settings.ini"))).open(QIODevice::WriteOnly);
    const QStringList before = instanceFolderState(folder);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        SingleInstance again(folder, name);
        EXPECT_EQ(again.claim(), SingleInstance::Claim::shown);
        // The spy keeps its count from pass to pass, so the first pass waits for 1 signal and the
        // second for 2.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() == start; }, 5000)) << "the first start was not asked";
    }
    EXPECT_EQ(instanceFolderState(folder), before);
}

TEST_F(SingleInstanceTest, OnceTheFirstHasEndedTheNextStartIsTheFirst)
{
    const QString folder = path(QStringLiteral("app-data"));
    {
        // The inner block destroys this object before the next one is made, which is how the first
        // start ends here.
        SingleInstance first(folder, name);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    }
    SingleInstance next(folder, name);
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::first);
    SingleInstance later(folder, name);
    EXPECT_EQ(later.claim(), SingleInstance::Claim::shown) << "the next start listens again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 5000));
}

// A first start that holds the lock but does not answer (still starting, or hanging): the
// second ends all the same and leaves the lock alone.
TEST_F(SingleInstanceTest, AFirstStartThatDoesNotAnswerStillKeepsTheSecondOut)
{
    const QString folder = path(QStringLiteral("app-data"));
    QDir().mkpath(folder);
    QLockFile held(QDir(folder).filePath(QStringLiteral("solvendara.lock")));
    ASSERT_TRUE(held.tryLock(0));
    // Taken with the lock file already in place, so a second start that removed or rewrote it
    // would change the list.
    const QStringList before = instanceFolderState(folder);
    SingleInstance second(folder, name);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::unanswered);
    EXPECT_EQ(instanceFolderState(folder), before);
    EXPECT_TRUE(held.isLocked());
}

}  // namespace
