// The sync card: recon and sync from the card, runs started elsewhere, and the connection
// the church server ended.
#include "ui/features/data/sync_card_view_model.h"

#include "data_fixture.h"

namespace {

using namespace data_fixture;

// Drives a real sync card view model against the test church server and a local database, and
// checks what the card shows next to what the run leaves behind. Each test gets a card built after
// the local sign-in, starts a recon or a sync as a coroutine and usually lets runTask carry it to
// its end. Where a test keeps the task instead, it can look at the card in mid-run or delete it.
// The card's own report, outcome and error are checked beside shared state: the data version, the
// stored connection and the count of sync runs.
class SyncCardTest : public DataScopeTest {
protected:
    void SetUp() override
    {
        DataScopeTest::SetUp();
        signInLocal();
        // Made after the sign-in, so each test begins with a connected card that knows its user.
        card = std::make_unique<SyncCardViewModel>(context());
    }
    void TearDown() override
    {
        // The card was built from the fixture's context, so it goes while the base class still has
        // everything up.
        card.reset();
        DataScopeTest::TearDown();
    }

    std::unique_ptr<SyncCardViewModel> card;
};

TEST_F(SyncCardTest, ARunOfReconKeepsItsReportAndChangesNothing)
{
    EXPECT_TRUE(card->connected());
    EXPECT_EQ(card->userName(), data_fixture::kClerk);
    EXPECT_TRUE(card->actionsEnabled());
    // One record on each side only: this member exists at the church, the sermon below only in the
    // local database. That gives 1 and 1 in the report, with nothing to compare as different.
    syncChurch().add(QStringLiteral("members"), Json{{"memberNumber", "MBR/2023/000050"}, {"firstName", "PETER"}, {"lastName", "OTIENO"}});
    exec(QStringLiteral("INSERT INTO sermons (sync_id, title) VALUES ('s1', 'Grace')"));
    // Read after the insert, so the later check measures the recon alone.
    const int bumps = scope->dataVersionProvider().state();

    // A QCoro task starts running when it is called and stops at its first wait, so the busy state
    // can be checked before the event loop turns.
    QCoro::Task<void> recon = card->runRecon();
    EXPECT_TRUE(card->busy());
    EXPECT_FALSE(card->actionsEnabled());
    EXPECT_EQ(card->progressText(), QStringLiteral("Comparing with the church database"));
    runTask(std::move(recon));

    EXPECT_FALSE(card->busy());
    EXPECT_EQ(card->error(), QString());
    ASSERT_TRUE(card->report().has_value());
    EXPECT_FALSE(card->report()->atPar());
    EXPECT_EQ(card->report()->missingInApp(), 1);
    EXPECT_EQ(card->report()->missingOnServer(), 1) << "the never-synced sermon is in the report";
    EXPECT_EQ(card->outcomeLine(), QString());
    const QVariantMap view = card->reportView();
    EXPECT_EQ(view.value(QStringLiteral("banner")).toMap().value(QStringLiteral("text")).toString(),
              QStringLiteral("1 only on this phone \u00B7 1 only in the church database \u00B7 0 different"));
    // The view lists sections without differences too: ten here, although only members and sermons
    // are off.
    EXPECT_EQ(view.value(QStringLiteral("sections")).toList().size(), 10);
    EXPECT_EQ(scope->dataVersionProvider().state(), bumps) << "a recon bumps nothing";
    EXPECT_EQ(syncRuns(), 0);
}

TEST_F(SyncCardTest, ARunOfSyncShowsItsProgressOutcomeAndReport)
{
    syncChurch().add(QStringLiteral("members"), Json{{"memberNumber", "MBR/2023/000051"}, {"firstName", "ANN"}, {"lastName", "WANJIKU"}});
    // Leaves a report that is not at par, since the member is still missing here. The report at
    // par further down can therefore only come from the sync.
    runTask(card->runRecon());
    ASSERT_TRUE(card->report().has_value());

    QStringList progress;
    QObject::connect(card.get(), &SyncCardViewModel::stateChanged, [&] {
        // Keeps a text only when it differs from the last one, so repeated signals for the same
        // step do not inflate the list.
        if (card->busy() && (progress.isEmpty() || progress.last() != card->progressText()))
            progress << card->progressText();
    });
    const int bumps = scope->dataVersionProvider().state();
    runTask(card->runSync());
    EXPECT_EQ(progress.value(0), QStringLiteral("Connecting to the server"));
    EXPECT_GT(progress.size(), 1) << "the run's own steps replace it";
    EXPECT_FALSE(card->busy());
    ASSERT_TRUE(card->outcome().has_value());
    EXPECT_EQ(card->outcomeLine(), QStringLiteral("Sent 0 \u00B7 received 1 \u00B7 updated 0"));
    EXPECT_TRUE(card->problems().isEmpty());
    ASSERT_TRUE(card->report().has_value());
    EXPECT_TRUE(card->report()->atPar()) << "the outcome's report replaces the recon's";
    EXPECT_EQ(card->error(), QString());
    // The whole run moves the data version by exactly one, however many steps it shows.
    EXPECT_EQ(scope->dataVersionProvider().state(), bumps + 1);

    // A recon afterwards clears the outcome.
    runTask(card->runRecon());
    EXPECT_EQ(card->outcomeLine(), QString());
}

TEST_F(SyncCardTest, ASyncWithoutOutcomeKeepsTheReportAndShowsTheLastError)
{
    runTask(card->runRecon());
    // A copy, so the check after the failed sync compares against the recon's report and not
    // against whatever the card holds by then.
    const SyncReport before = *card->report();
    // Set after the recon has finished, so only the sync meets the 500.
    server.fault("GET", QStringLiteral("/api/v1/sync/lookups"), TestFault{.status = 500, .body = QByteArray(R"({"message":"Database offline"})")});
    runTask(card->runSync());
    EXPECT_FALSE(card->outcome().has_value());
    EXPECT_EQ(card->outcomeLine(), QString());
    ASSERT_TRUE(card->report().has_value());
    EXPECT_EQ(card->report()->sections.size(), before.sections.size());
    EXPECT_EQ(card->error(), autoSync()->state().lastError.value_or(QString()));
    // Needed beside the line above: with no last error, value_or gives an empty text and two empty
    // texts would compare equal.
    EXPECT_FALSE(card->error().isEmpty());

    // Without a controller to ask, the card's own words.
    runTask(auth().signOut());
    runTask(card->runSync());
    EXPECT_EQ(card->error(), QStringLiteral("The sync could not run."));
}

TEST_F(SyncCardTest, AReconAnswered401ForgetsTheConnectionAndOffersTheResume)
{
    server.fault("GET", QStringLiteral("/api/v1/sync/manifest"), TestFault{.status = 401, .body = QByteArray(R"({"message":"Token expired"})")});
    QSignalSpy connection(card.get(), &SyncCardViewModel::connectionChanged);
    runTask(card->runRecon());
    EXPECT_FALSE(scope->coreConnectionProvider().state().has_value());
    EXPECT_FALSE(card->connected()) << "the card shows \"Resume syncing\"";
    // At least one signal; the exact number is not part of the rule.
    EXPECT_GE(connection.size(), 1);
    EXPECT_FALSE(card->error().isEmpty());
    EXPECT_FALSE(card->busy());
    EXPECT_FALSE(card->report().has_value());
    // The connection is gone from the secure store as well as from memory.
    EXPECT_FALSE(runTask(secure->read(CoreConnectionController::key(kChurch))).has_value());
}

TEST_F(SyncCardTest, ARunStartedElsewhereDisablesTheButtonsAndShowsTheBar)
{
    // Started on the controller, not through the card, and held unfinished, so the card has to
    // learn of the run from shared state.
    QCoro::Task<std::optional<SyncOutcome>> elsewhere = autoSync()->run();
    EXPECT_TRUE(card->running());
    EXPECT_FALSE(card->actionsEnabled());
    EXPECT_TRUE(card->showProgress());
    EXPECT_EQ(card->progressText(), QStringLiteral("Syncing in the background\u2026"));
    runTask(card->runRecon());
    runTask(card->runSync());
    EXPECT_FALSE(card->report().has_value()) << "neither starts while the run is under way";
    EXPECT_TRUE(runTask(std::move(elsewhere)).has_value());
    EXPECT_TRUE(card->actionsEnabled());
    EXPECT_FALSE(card->showProgress());
    // Had the card's runSync started its own run, this would count 2.
    EXPECT_EQ(syncRuns(), 1);
}

TEST_F(SyncCardTest, ACardThatGoesDuringARunIsNotTouched)
{
    const int bumps = scope->dataVersionProvider().state();
    QCoro::Task<void> recon = card->runRecon();
    // Frees the card while its recon is suspended; the task is held by the test and resumes below
    // without it.
    card.reset();
    runTask(std::move(recon));
    // The recon ran to its answer (AddressSanitizer reports a use of the freed card) and
    // changed nothing: the connection stays, nothing was bumped, no run started.
    EXPECT_EQ(server.received("GET", QStringLiteral("/api/v1/sync/manifest")), 1);
    EXPECT_TRUE(scope->coreConnectionProvider().state().has_value());
    EXPECT_EQ(scope->dataVersionProvider().state(), bumps);
    EXPECT_EQ(syncRuns(), 0);
}

}  // namespace
