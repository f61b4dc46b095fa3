// The database card's figures: every one from the same state of the file.
#include "data/local/database_figures.h"

#include "local_db_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

class DatabaseFiguresTest : public LocalDbTest {};

TEST_F(DatabaseFiguresTest, CountsWhatIsThereAndWhatWaitsForTheSync)
{
    const std::shared_ptr<LocalDatabase> church = open(QStringLiteral("grace"));
    {
        // The rows go in through a connection of the test's own, which closes with this block,
        // before the figures are read.
        SQLite::Database db = direct(church);
        db.exec("INSERT INTO members (sync_id, first_name, last_name) VALUES ('m1', 'ANN', 'W'), ('m2', 'PETER', 'O')");
        // Neither member was inserted with a synced_at. Stamping m2 leaves m1 waiting, and m1 with
        // group g1 makes the 2 expected as unsynced.
        db.exec("UPDATE members SET synced_at = '2026-01-01T00:00:00.000Z' WHERE sync_id = 'm2'");
        db.exec("INSERT INTO groups (sync_id, name) VALUES ('g1', 'CHOIR')");
        db.exec("INSERT INTO sermons (sync_id, title, date) VALUES ('s1', 'Grace', '2026-01-04')");
        db.exec("INSERT INTO documents (sync_id, title) VALUES ('d1', 'Policy')");
        db.exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('last_sync_at', '2026-03-01T08:00:00.000Z')");
    }
    const DatabaseFigures f = runTask(readDatabaseFigures(church));
    EXPECT_EQ(f.members, 2);
    EXPECT_EQ(f.groups, 1);
    EXPECT_EQ(f.contributions, 0);
    EXPECT_EQ(f.unsynced, 2) << "one member and one group; the sermon and the document are not counted";
    EXPECT_EQ(f.lastSync, QStringLiteral("2026-03-01T08:00:00.000Z"));
    EXPECT_EQ(f.size, QFileInfo(church->path()).size());
}

TEST_F(DatabaseFiguresTest, AWriteAskedForMeanwhileIsNotHalfCounted)
{
    const std::shared_ptr<LocalDatabase> church = open(QStringLiteral("grace"));
    // Taken while no write is pending, as the state that the overlapping read must still report.
    const DatabaseFigures before = runTask(readDatabaseFigures(church));

    // The sync's write is queued on the file's worker right behind the figures. Read in
    // several jobs, some counts would come from before it and some from after.
    QCoro::Task<DatabaseFigures> reading = readDatabaseFigures(church);
    // One row for each of three counted tables, so a read that mixes two states differs from the
    // first figures in at least one count.
    auto write = [](SQLite::Database& db) {
        db.exec("INSERT INTO members (sync_id, first_name, last_name) VALUES ('m9', 'NEW', 'ONE')");
        db.exec("INSERT INTO groups (sync_id, name) VALUES ('g9', 'USHERS')");
        db.exec("INSERT INTO services (sync_id, date) VALUES ('s9', '2026-03-01')");
    };
    // A QCoro task starts when it is called, so the figures were asked for before this write
    // although neither has been waited for.
    QCoro::Task<void> writing = church->run(std::move(write));
    const DatabaseFigures during = runTask(std::move(reading));
    runTask(std::move(writing));
    EXPECT_EQ(during, before);

    // With the write finished, each of the three counts rises by one and the unsynced figure by
    // three, so a new service counts as waiting, unlike the sermon in the test above.
    const DatabaseFigures after = runTask(readDatabaseFigures(church));
    EXPECT_EQ(after.members, before.members + 1);
    EXPECT_EQ(after.groups, before.groups + 1);
    EXPECT_EQ(after.services, before.services + 1);
    EXPECT_EQ(after.unsynced, before.unsynced + 3);
}

}  // namespace
