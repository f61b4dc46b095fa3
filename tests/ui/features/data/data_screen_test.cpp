// The data screen's rows by right and mode, and the church file's card: its figures and
// the export.
#include "ui/features/data/data_screen_view_model.h"
#include "ui/features/data/database_card_view_model.h"

#include "data_fixture.h"

#include "ui/routing/router.h"

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {

using namespace data_fixture;

// Checks what the data screen offers for the kind of sign-in and the account's rights, and how the
// church file's card gets its figures and runs its export. Each test signs in through the shared
// scope first and then builds a view model from a context taken from that scope, so both look at
// the same session, router and church file. The card tests may swap the export step in that
// context to count, hold or fail an export. Figures and exports finish on the event loop, so a
// test has to wait for the state or flag before it checks the outcome.
class DataScreenTest : public DataScopeTest {};

TEST_F(DataScreenTest, TheDemoAndTheServerModeExplainWhyThereIsNothingToSync)
{
    runTask(auth().signInDemo());
    DataScreenViewModel demo(context());
    EXPECT_FALSE(demo.hasLocalDatabase());
    EXPECT_EQ(demo.notice(), QStringLiteral("The demo church lives in memory only; sign in on this phone (offline) to keep data and sync it."));

    runTask(auth().signOut());
    // The operator goes through the same signIn call as the clerk; the account's profile is what
    // leads to a session without a church file.
    runTask(auth().signIn(data_fixture::kOperator, data_fixture::kOperatorPassword));
    DataScreenViewModel online(context());
    EXPECT_FALSE(online.hasLocalDatabase());
    EXPECT_EQ(online.notice(), QStringLiteral("You're signed in to the church's server, so everything you record is already in the church "
                                              "database. Sign in \"On this phone\" to work offline; then export or sync from here."));
}

TEST_F(DataScreenTest, TheLocalModeShowsTheCardsAndFollowsTheSignIn)
{
    signInLocal();
    DataScreenViewModel vm(context());
    // The spy is attached after the view model is built, so it records only what the sign-out
    // below sets off.
    QSignalSpy changed(&vm, &DataScreenViewModel::changed);
    EXPECT_TRUE(vm.hasLocalDatabase());
    EXPECT_EQ(vm.notice(), QString());
    runTask(auth().signOut());
    // At least one signal is asked for, not exactly one, because a sign-out may pass through more
    // than one state.
    EXPECT_GE(changed.size(), 1);
    EXPECT_FALSE(vm.hasLocalDatabase());
}

TEST_F(DataScreenTest, TheImportRowsFollowTheRights)
{
    // The two flags are the expected state of the members row and the contributions row for the
    // given permissions.
    struct Case {
        const char* name;
        Json permissions;
        bool members;
        bool contributions;
    };
    const Case cases[] = {
        {"both", Json{{"canEditMembers", true}, {"canRecordGiving", true}}, true, true},
        {"members only", Json{{"canEditMembers", true}}, true, false},
        {"giving only", Json{{"canRecordGiving", true}}, false, true},
        {"neither", Json{{"canViewMembers", true}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile has to be replaced before the sign-in, since the rights under test come from
        // the profile the server hands out then.
        server.church().accounts.first().me = clerkProfile(c.permissions);
        runTask(auth().signIn(data_fixture::kClerk, data_fixture::kClerkPassword));
        DataScreenViewModel vm(context());
        EXPECT_EQ(vm.importMembersEnabled(), c.members);
        EXPECT_EQ(vm.importContributionsEnabled(), c.contributions);
        EXPECT_TRUE(vm.hasLocalDatabase()) << "the rest of the screen is the same";

        Router& router = scope->routerProvider();
        // Without the right, openImport must leave the route alone, so the place before the call
        // is what a refused import is compared with.
        const QString before = router.location();
        vm.openImport(DataScreenViewModel::Import::Members);
        EXPECT_EQ(router.location(), c.members ? QStringLiteral("/data/import/members") : before);
        // Going home gives the second check a known start. In the "members only" case the router
        // would otherwise still stand on /data/import/members.
        router.go(QStringLiteral("/home"));
        vm.openImport(DataScreenViewModel::Import::Contributions);
        EXPECT_EQ(router.location(), c.contributions ? QStringLiteral("/data/import/contributions") : QStringLiteral("/home"));
        // The next case needs a new sign-in to pick up its own permissions.
        runTask(auth().signOut());
    }
}

// Builds cards whose export step is replaced, so a test can watch exports without writing or
// sharing a file.
class DatabaseCardTest : public DataScopeTest {
protected:
    std::unique_ptr<DatabaseCardViewModel> card(DatabaseCopyExport exporter = {})
    {
        if (!exporter)
            exporter = [this](std::shared_ptr<LocalDatabase>) -> QCoro::Task<void> {
                ++exports;
                co_return;
            };
        DataContext c = context();
        c.exportCopy = std::move(exporter);
        return std::make_unique<DatabaseCardViewModel>(std::move(c));
    }
    // Turns the event loop until the figures are in, for at most five seconds, and returns false
    // if they never come.
    static bool loaded(DatabaseCardViewModel& vm) { return QTest::qWaitFor([&] { return vm.state() == DatabaseCardViewModel::State::Data; }, 5000); }

    int exports = 0;
};

TEST_F(DatabaseCardTest, ANeverSyncedFileCountsItsRowsButNotItsDocumentsAndSermons)
{
    signInLocal();
    exec(QStringLiteral("INSERT INTO members (sync_id, first_name, last_name, member_number) VALUES ('m1', 'ANN', 'WANJIKU', 'APP-1'), "
                        "('m2', 'PETER', 'OTIENO', 'APP-2')"));
    exec(QStringLiteral("INSERT INTO groups (sync_id, name) VALUES ('g1', 'CHOIR')"));
    // This marks PETER as synced, which leaves ANN and the choir as the two unsynced records
    // expected below.
    exec(QStringLiteral("UPDATE members SET synced_at = '2026-01-01T00:00:00.000Z' WHERE sync_id = 'm2'"));
    exec(QStringLiteral("INSERT INTO sermons (sync_id, title, date) VALUES ('s1', 'Grace', '2026-01-04')"));
    exec(QStringLiteral("INSERT INTO documents (sync_id, title) VALUES ('d1', 'Policy')"));

    // The figures are read directly first, so the card's text can be compared with numbers already
    // checked here.
    const DatabaseFigures f = runTask(DatabaseCardViewModel::load(church()));
    EXPECT_EQ(f.members, 2);
    EXPECT_EQ(f.groups, 1);
    EXPECT_EQ(f.unsynced, 2) << "one member and one group; the sermon and the document are not counted";
    EXPECT_EQ(f.lastSync, std::nullopt);
    EXPECT_EQ(f.size, QFileInfo(church()->path()).size());

    const auto vm = card();
    EXPECT_EQ(vm->title(), QStringLiteral("Church church-12"));
    EXPECT_EQ(vm->state(), DatabaseCardViewModel::State::Loading) << "the bar shows until the figures come";
    ASSERT_TRUE(loaded(*vm));
    // The counts the test did not set up itself are taken from the figures, so the line does not
    // depend on what a new church file contains.
    EXPECT_EQ(vm->countsLine(), QStringLiteral("2 members \u00B7 %1 contributions \u00B7 %2 pledges \u00B7 1 groups \u00B7 %3 services")
                                    .arg(f.contributions)
                                    .arg(f.pledges)
                                    .arg(f.services));
    EXPECT_TRUE(vm->detailLine().startsWith(QStringLiteral("2 records not yet synced \u00B7 last sync never \u00B7 ")));
}

TEST_F(DatabaseCardTest, TheDetailLine)
{
    struct Case {
        const char* name;
        std::optional<QString> lastSync;
        qint64 size;
        QString line;
    };
    // The sizes pin both the unit and the rounding: 5000 / 1024 is about 4.9 and gives 5, 1536 /
    // 1024 is 1.5 and gives 2, and 511 / 1024 is just under a half and gives 0. Dividing by 1000
    // would turn the last one into 1.
    const Case cases[] = {
        {"never, 5,000 bytes", std::nullopt, 5000, QStringLiteral("4 records not yet synced \u00B7 last sync never \u00B7 5 KB")},
        // The stored UTC day, whatever the local zone makes of it.
        {"late UTC evening", QStringLiteral("2025-03-03T23:30:00.000Z"), 1536, QStringLiteral("4 records not yet synced \u00B7 last sync 3 Mar 2025 \u00B7 2 KB")},
        {"under half a kilobyte", QStringLiteral("2025-12-31T00:10:00.000Z"), 511, QStringLiteral("4 records not yet synced \u00B7 last sync 31 Dec 2025 \u00B7 0 KB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // detailLine works from the figures alone, so no sign-in or file is needed.
        DatabaseFigures f;
        f.unsynced = 4;
        f.lastSync = c.lastSync;
        f.size = c.size;
        EXPECT_EQ(DatabaseCardViewModel::detailLine(f), c.line);
    }
}

TEST_F(DatabaseCardTest, FiguresAreReadOnceAndNeitherAnExportNorASyncReadsThemAgain)
{
    signInLocal();
    const auto vm = card();
    ASSERT_TRUE(loaded(*vm));
    const DatabaseFigures first = *vm->figures();
    // This row makes a second read visible: the group count would no longer match the first
    // figures.
    exec(QStringLiteral("INSERT INTO groups (sync_id, name) VALUES ('g9', 'USHERS')"));
    vm->exportDatabase();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->exporting(); }, 5000));
    ASSERT_TRUE(runTask(autoSync()->run()).has_value());
    // Leaves time for a late reload to arrive before the figures are compared.
    QTest::qWait(50);
    EXPECT_EQ(*vm->figures(), first);
    EXPECT_EQ(exports, 1);
}

TEST_F(DatabaseCardTest, AnExportRunsOnceAtATimeAndAFailureIsToasted)
{
    signInLocal();
    // The export loops until this is set, which keeps it running while the second call is made.
    bool release = false;
    const auto slow = card([&](std::shared_ptr<LocalDatabase> database) -> QCoro::Task<void> {
        EXPECT_EQ(database->tenant(), kChurch);
        ++exports;
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        throw ApiException(QStringLiteral("The disk is full."));
    });
    // The toaster is watched from this call on, so it has to come before the export. The reference
    // keeps following later toasts.
    QStringList& shown = toasts();
    slow->exportDatabase();
    EXPECT_TRUE(slow->exporting());
    // The first export is still waiting for release, so this call must start nothing; the count of
    // one below proves it.
    slow->exportDatabase();
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slow->exporting(); }, 5000));
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("!Export failed: The disk is full.")});

    // A card that goes while its export runs is not touched afterwards.
    release = false;
    bool failing = false;
    auto gone = card([&](std::shared_ptr<LocalDatabase>) -> QCoro::Task<void> {
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        failing = true;  // the failure reaches the card's guard in this same turn
        throw std::runtime_error("late");
    });
    gone->exportDatabase();
    // The card is destroyed while its export is still waiting, so the failure arrives with no card
    // to report to.
    gone.reset();
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing; }, 5000));
    // The one toast is still that of the first card; "late" must not add another.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(DatabaseCardTest, TheApplicationsExportSharesACopyOfTheChurchFile)
{
    signInLocal();
    // The recording desktop answers the share sheet with these values, so the export runs to its
    // end without a dialog.
    desktop->shareChoice = ShareChoice::saveCopy;
    desktop->savePath = path(QStringLiteral("kept.db"));
    DatabaseCardViewModel vm(context());  // the application's own export
    ASSERT_TRUE(loaded(vm));
    vm.exportDatabase();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.exporting(); }, 5000));
    ASSERT_EQ(desktop->shareTitles.size(), 1);
    EXPECT_TRUE(desktop->shareTitles.first().startsWith(QStringLiteral("tavrilon_%1_").arg(kChurch)));
    EXPECT_TRUE(QFileInfo(*desktop->savePath).size() > 0);
    EXPECT_TRUE(toasts().isEmpty());
}

}  // namespace
