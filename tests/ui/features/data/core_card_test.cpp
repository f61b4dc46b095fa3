// The profile's connection card and the resume sheet.
#include "ui/features/shared/connection/core_card_view_model.h"
#include "ui/features/shared/connection/resume_sync_view_model.h"
#include "ui/features/data/sync_card_view_model.h"

#include "ui/widgets/sheets.h"
#include "support/sheet_answers.h"

#include "core/network/api_exception.h"
#include "core/utils/fmt.h"

#include "data_fixture.h"

namespace {

using namespace data_fixture;

// Checks the two texts as plain functions of a connection and a clock, with no card built. A
// missing connection and one about to end must give the same paused texts.
TEST(CoreCardText, TheConnectionsTexts)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    const QDateTime expiry(QDate(2026, 3, 8), QTime(7, 5), Qt::UTC);
    struct Case {
        const char* name;
        std::optional<CoreConnection> connection;
        QString status;
        QString detail;
    };
    const CoreConnection base{QStringLiteral("http://church"), QStringLiteral("clerk@grace.test"), QStringLiteral("t"), std::nullopt};
    CoreConnection expiring = base;
    expiring.expiresAt = expiry;
    // 59 seconds are left, which is inside the last minute, so the connection counts as ended
    // although its expiry is still ahead.
    CoreConnection nearlyGone = base;
    nearlyGone.expiresAt = clock.now().addSecs(59);
    const QString paused = QStringLiteral("Sync paused - enter your password to resume");
    const QString safe = QStringLiteral("Your work is safe on this phone. Syncing resumes once you sign in again.");
    const Case cases[] = {
        {"no expiry", base, QStringLiteral("Syncing as clerk@grace.test"), QStringLiteral("Connected to your church")},
        {"an expiry, in local time", expiring, QStringLiteral("Syncing as clerk@grace.test"),
         QStringLiteral("Connected \u00B7 session until ") + Fmt::dateTime(expiry.toLocalTime())},
        {"less than a minute left", nearlyGone, paused, safe},
        {"none", std::nullopt, paused, safe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoreCardViewModel::statusFor(c.connection, clock), c.status);
        EXPECT_EQ(CoreCardViewModel::detailFor(c.connection, clock), c.detail);
    }
    // The expected detail above is built with the same formatter, so it would agree with any
    // format. This pattern pins the form itself, as in "8 Mar 2026, 07:05", without depending on
    // the machine's time zone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2} [A-Z][a-z]{2} \\d{4}, \\d\\d:\\d\\d$"))
                    .match(Fmt::dateTime(expiry.toLocalTime()))
                    .hasMatch());
}

// The sync line is made from lastSynced and the summary, the problem line from lastError. The
// problem line gets a "Sync failed" time when lastRun is set and is not the time of the last sync;
// otherwise the error stands alone.
TEST(CoreCardText, TheLastSyncAndWhatWentWrong)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(14, 7));
    // Two hours after 14:07, so a failed run reads 16:07 while the sync line keeps 14:07. The
    // times carry no zone and count as local, so the expected texts hold on any machine.
    const QDateTime later = at.addSecs(2 * 3600);
    const QString summary = QStringLiteral("Sent 1 \u00B7 received 0 \u00B7 updated 0");
    const QString unreachable = QStringLiteral("The church server could not be reached.");
    struct Case {
        const char* name;
        AutoSyncState state;
        QString syncLine;
        QString problemLine;
    };
    // Fields left out of a case stay at their defaults. "A run that found a problem" has equal run
    // and sync times and shows the bare error, while "a failure before any sync" has a run time
    // alone and shows it.
    const Case cases[] = {
        {"nothing yet", AutoSyncState{}, QString(), QString()},
        {"a run without summary", {.lastRun = at, .lastSynced = at}, QStringLiteral("Last sync 1 Mar 2026, 14:07"), QString()},
        {"a run with summary", {.lastRun = at, .lastSynced = at, .summary = summary},
         QStringLiteral("Last sync 1 Mar 2026, 14:07: ") + summary, QString()},
        {"a run that found a problem", {.lastRun = at, .lastSynced = at, .summary = summary, .lastError = QStringLiteral("Members: no name")},
         QStringLiteral("Last sync 1 Mar 2026, 14:07: ") + summary, QStringLiteral("Members: no name")},
        {"an error alone", {.lastError = AutoSyncText::sessionEnded}, QString(), AutoSyncText::sessionEnded},
        {"a failure after a sync", {.lastRun = later, .lastSynced = at, .summary = summary, .lastError = unreachable},
         QStringLiteral("Last sync 1 Mar 2026, 14:07: ") + summary, QStringLiteral("Sync failed 1 Mar 2026, 16:07: ") + unreachable},
        {"a failure before any sync", {.lastRun = later, .lastError = unreachable}, QString(),
         QStringLiteral("Sync failed 1 Mar 2026, 16:07: ") + unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoreCardViewModel::syncLineOf(c.state), c.syncLine);
        EXPECT_EQ(CoreCardViewModel::problemLineOf(c.state), c.problemLine);
    }
}

// Only a connection that still has an end ahead leaves something to wait for.
TEST(ConnectionLapse, WaitsOnlyForAConnectionWithAnEndAhead)
{
    // The clock stands still, so the seconds given to endingIn are still exactly what is left when
    // each case is followed.
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 18), QTime(0, 0), Qt::UTC));
    const CoreConnection base{QStringLiteral("http://church"), QStringLiteral("clerk@grace.test"), QStringLiteral("t"), std::nullopt};
    const auto endingIn = [&](int seconds) {
        CoreConnection c = base;
        c.expiresAt = clock->now().addSecs(seconds);
        return c;
    };
    // The negative offset is an end already past, and 59 seconds fall within the minute that
    // counts as ended; neither leaves a moment to wait for. With 7200 seconds that moment is still
    // ahead.
    const struct {
        const char* name;
        std::optional<CoreConnection> connection;
        bool waits;
    } cases[] = {
        {"none", std::nullopt, false},
        {"no expiry", base, false},
        {"expired", endingIn(-5), false},
        {"within the last minute", endingIn(59), false},
        {"two hours left", endingIn(7200), true},
    };
    // One instance follows the connections in turn, so each call to follow() has to replace what
    // it held and decide anew.
    ConnectionLapse lapse(clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lapse.follow(c.connection);
        EXPECT_EQ(lapse.waiting(), c.waits);
    }
}

// Gives each test a profile card on a signed-in scope. The card is built after the sign-in, since
// it starts from that connection, and is destroyed before the base class takes its scope down.
class CoreCardTest : public DataScopeTest {
protected:
    void SetUp() override
    {
        DataScopeTest::SetUp();
        signInLocal();
        card = std::make_unique<CoreCardViewModel>(coreCardContext());
    }
    void TearDown() override
    {
        card.reset();
        DataScopeTest::TearDown();
    }

    std::unique_ptr<CoreCardViewModel> card;
};

TEST_F(CoreCardTest, SyncNowRunsAndTheCardFollowsTheRun)
{
    EXPECT_TRUE(card->valid());
    EXPECT_EQ(card->statusText(), QStringLiteral("Syncing as clerk@grace.test"));
    EXPECT_EQ(card->statusColor(), QColor::fromRgba(0xFF05A173));
    EXPECT_EQ(card->syncButtonText(), QStringLiteral("Sync now"));
    EXPECT_EQ(card->syncLine(), QString());
    EXPECT_EQ(card->problemLine(), QString());

    // Taken before the run so that the check below measures this run's effect alone: one
    // successful sync raises the data version by exactly one.
    const int bumps = scope->dataVersionProvider().state();
    card->syncNow();
    // No event loop has run since the click, so the running state must be set within syncNow()
    // itself. That is what lets the second click below be turned away.
    EXPECT_TRUE(card->running());
    EXPECT_EQ(card->syncButtonText(), QStringLiteral("Syncing\u2026"));
    card->syncNow();  // disabled meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->running(); }, 10000));
    // Two clicks gave one run: the second was dropped, not queued for later.
    EXPECT_EQ(syncRuns(), 1);
    EXPECT_EQ(scope->dataVersionProvider().state(), bumps + 1);
    EXPECT_TRUE(card->syncLine().startsWith(QStringLiteral("Last sync 10 Mar 2026, 14:07: Sent 0")));
    EXPECT_EQ(card->problemLine(), QString());
}

TEST_F(CoreCardTest, AFailedRunShowsAsAFailureAndKeepsTheLastSync)
{
    // The controller is passed as a parameter, so the coroutine's frame holds its own shared
    // pointer until the run has ended. The run bypasses the card, which still shows it because
    // both follow the same state.
    runTask([](std::shared_ptr<AutoSyncController> c) -> QCoro::Task<void> { co_await c->run(); }(autoSync()));
    const QString synced = QStringLiteral("Last sync 10 Mar 2026, 14:07: Sent 0");
    ASSERT_TRUE(card->syncLine().startsWith(synced));
    // Keeps the whole line, summary included, to compare it unchanged after the failure.
    const QString syncLine = card->syncLine();

    // Twenty minutes move the clock from 14:07 to 14:27, so the failed run's time can be told from
    // that of the last sync.
    clock->advanceMs(20 * 60 * 1000);
    // The fault is used up after one request, so the later run meets a working server without
    // anything being reset.
    server.fault("GET", QStringLiteral("/api/v1/sync/lookups"), TestFault{.status = 500, .times = 1});
    card->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->running(); }, 10000));
    EXPECT_EQ(card->syncLine(), syncLine) << "the time and summary of the run that synced";
    EXPECT_EQ(card->problemLine(), QStringLiteral("Sync failed 10 Mar 2026, 14:27: ") + ErrorText::serverProblem(500));

    // The next run that syncs clears it.
    clock->advanceMs(60 * 1000);
    card->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->running(); }, 10000));
    EXPECT_TRUE(card->syncLine().startsWith(QStringLiteral("Last sync 10 Mar 2026, 14:28: ")));
    EXPECT_EQ(card->problemLine(), QString());
}

TEST_F(CoreCardTest, SwitchingAutomaticSyncOn)
{
    // Starts from off, so that the first switch to on below is a real change.
    runTask(card->runSetAutoSync(false));
    EXPECT_FALSE(card->autoSync());
    EXPECT_EQ(settings->values.value(QStringLiteral("auto_sync")), QVariant(false));
    EXPECT_EQ(syncRuns(), 0) << "off starts none";

    // No run yet in this process: on starts one once the value is stored.
    runTask(card->runSetAutoSync(true));
    EXPECT_TRUE(card->autoSync());
    EXPECT_EQ(syncRuns(), 1);

    // Within five minutes of that run: none.
    runTask(card->runSetAutoSync(false));
    // 299 seconds after the run is one short of the five minutes, so switching on starts nothing.
    // The next second makes it 300, which already counts as five minutes.
    clock->advanceMs(299'000);
    runTask(card->runSetAutoSync(true));
    EXPECT_EQ(syncRuns(), 1);
    clock->advanceMs(1'000);
    // The switch is on from the step before, so it is turned off first to make the next call a
    // change from off to on.
    runTask(card->runSetAutoSync(false));
    runTask(card->runSetAutoSync(true));
    EXPECT_EQ(syncRuns(), 2) << "five minutes after the last run";
}

TEST_F(CoreCardTest, AFailedSettingsWriteIsToastedAndTheSwitchShowsTheStoredValue)
{
    // Stores the value on before writes begin to fail. The number of runs is read after this,
    // because switching on may itself have started one.
    runTask(card->runSetAutoSync(true));
    const int runs = syncRuns();
    settings->failWrites.insert(QStringLiteral("auto_sync"));
    // Watches for the signal even though the stored value does not change: a switch on screen has
    // already moved with the click and needs to be told to go back.
    QSignalSpy reasserted(card.get(), &CoreCardViewModel::autoSyncChanged);
    QStringList& shown = toasts();
    runTask(card->runSetAutoSync(false));
    EXPECT_EQ(shown, QStringList{QStringLiteral("!The settings could not be saved.")});
    EXPECT_TRUE(card->autoSync());
    EXPECT_GE(reasserted.size(), 1) << "the switch is told the stored value again";
    // A switch whose value was not stored must not start a run.
    EXPECT_EQ(syncRuns(), runs);
}

TEST_F(CoreCardTest, AnEndedConnectionPausesTheCardAndItsSyncRecordsTheError)
{
    // The clock moves without any event being delivered, so the card has to judge the connection
    // against the clock each time it is asked.
    clock->advanceMs(2 * 3600 * 1000);  // past the token's hour
    EXPECT_FALSE(card->valid());
    EXPECT_EQ(card->statusText(), QStringLiteral("Sync paused - enter your password to resume"));
    EXPECT_EQ(card->statusColor(), QColor::fromRgba(0xFFD78521));
    runTask([](std::shared_ptr<AutoSyncController> c) -> QCoro::Task<void> { co_await c->run(); }(autoSync()));
    EXPECT_EQ(card->syncLine(), QString());
    // The error carries no "Sync failed" time, like the case of an error alone in the table above,
    // and the sync line stays empty because nothing has synced yet.
    EXPECT_EQ(card->problemLine(), QStringLiteral("Your sync session has ended. Enter your password to resume syncing."));
}

// The saved connection counts as ended from 60 seconds before its expiry: both cards that
// show it turn to their paused face at that moment, without a click, and not before.
TEST_F(CoreCardTest, BothCardsPauseTheMomentTheConnectionEnds)
{
    const std::optional<CoreConnection> connection = scope->coreConnectionProvider().state();
    ASSERT_TRUE(connection && connection->validUntil());
    // Sets the clock 300 ms before the moment the connection counts as ended, not before its
    // expiry. The two cards are made after this so that they begin with that short wait.
    clock->set(connection->validUntil()->addMSecs(-300));
    CoreCardViewModel profileCard(coreCardContext());
    SyncCardViewModel syncCard(context());
    QSignalSpy profileChanged(&profileCard, &CoreCardViewModel::changed);
    QSignalSpy syncChanged(&syncCard, &SyncCardViewModel::connectionChanged);
    ASSERT_TRUE(profileCard.valid());
    ASSERT_TRUE(syncCard.connected());

    // The machine's time goes on while the cards' clock stands: the moment has not come.
    QTest::qWait(700);
    EXPECT_EQ(profileChanged.size(), 0);
    EXPECT_EQ(syncChanged.size(), 0);
    EXPECT_TRUE(profileCard.valid());

    clock->advanceMs(300);
    // The clock has now reached the moment, but the cards learn of it through the event loop.
    // Waiting for both signals keeps the checks below from running after just one card has turned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return profileChanged.size() > 0 && syncChanged.size() > 0; }, 3000));
    EXPECT_FALSE(profileCard.valid());
    EXPECT_EQ(profileCard.statusText(), QStringLiteral("Sync paused - enter your password to resume"));
    EXPECT_EQ(profileCard.detailText(), QStringLiteral("Your work is safe on this phone. Syncing resumes once you sign in again."));
    EXPECT_EQ(profileCard.statusColor(), QColor::fromRgba(0xFFD78521));
    EXPECT_FALSE(syncCard.connected());
}

// Adds a resume sheet over a connection that has been ended. The disconnect comes before the sheet
// is made, and the sheet is destroyed before the card and the scope.
class ResumeSheetTest : public CoreCardTest {
protected:
    void SetUp() override
    {
        CoreCardTest::SetUp();
        runTask(scope->coreConnectionProvider().disconnect());
        // If this fails, SetUp stops here and the test body is skipped, but TearDown still runs;
        // resetting the empty sheet pointer then does nothing.
        ASSERT_FALSE(card->valid());
        sheet = std::make_unique<ResumeSyncViewModel>(resumeContext());
    }
    void TearDown() override
    {
        sheet.reset();
        CoreCardTest::TearDown();
    }

    std::unique_ptr<ResumeSyncViewModel> sheet;
};

TEST_F(ResumeSheetTest, BothCardsOpenTheSheetWithItsModelAndReleaseIt)
{
    SheetAnswers answers(scope->sheetsProvider());
    SyncCardViewModel syncCard(context());
    EXPECT_FALSE(syncCard.connected());
    card->resume();
    syncCard.resume();
    ASSERT_EQ(answers.asked, (QList<QUrl>{resumeSyncSheetUrl, resumeSyncSheetUrl}));
    // A QPointer turns null when its object is destroyed, so the release can be observed without
    // keeping the model alive.
    QPointer<QObject> model = answers.properties[0].value(QStringLiteral("model")).value<QObject*>();
    auto* vm = qobject_cast<ResumeSyncViewModel*>(model.data());
    ASSERT_NE(vm, nullptr);
    EXPECT_TRUE(vm->message().endsWith(QStringLiteral("Enter the password of clerk@grace.test to continue.")));
    // Answers the request made first, the profile card's, which is why the model taken from entry
    // 0 is the one that goes away.
    EXPECT_TRUE(answers.answer(QVariant()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.isNull(); }, 2000)) << "released once the sheet has gone";
    // The sync card's sheet is still waiting and is answered too, so no request stays open when
    // the test ends.
    EXPECT_TRUE(answers.answer(QVariant()));
}

TEST_F(ResumeSheetTest, AWrongPasswordKeepsTheSheetWithTheError)
{
    EXPECT_EQ(sheet->message(),
              QStringLiteral("Your sync session with the church server has ended. Enter the password of clerk@grace.test to continue."));
    QSignalSpy finished(sheet.get(), &ResumeSyncViewModel::finished);
    sheet->setPassword(QStringLiteral(" Hymn#42"));  // as typed: the space counts
    // The task runs to its first suspension before the call returns, so busy is already set on the
    // next line. The task is kept so that a second attempt can be made while the first is under
    // way.
    QCoro::Task<void> first = sheet->runResume();
    EXPECT_TRUE(sheet->busy());
    runTask(sheet->runResume());  // a second one while busy does nothing
    runTask(std::move(first));
    // The count includes the login from the fixture's sign-in. A third would mean that the attempt
    // made while busy had reached the server.
    EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/v1/auth/login")).size(), 2) << "the sign-in and one resume";
    EXPECT_EQ(sheet->error(), QStringLiteral("Incorrect user name or password."));
    EXPECT_FALSE(sheet->busy()) << "the button is enabled again";
    // The typed password stays in the field after the error, leading space included, so it can be
    // corrected instead of typed again.
    EXPECT_EQ(sheet->password(), QStringLiteral(" Hymn#42"));
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(card->valid());
}

TEST_F(ResumeSheetTest, AResumeClosesToastsAndStartsASync)
{
    QSignalSpy finished(sheet.get(), &ResumeSyncViewModel::finished);
    QStringList& shown = toasts();
    sheet->setPassword(data_fixture::kClerkPassword);
    // The sync may start and end between two checks of the test, so its texts are caught from the
    // card's signal. They are compared when the card is both connected and running, the moment the
    // resumed state is on show.
    bool sawSyncing = false;
    QObject::connect(card.get(), &CoreCardViewModel::changed, [&] {
        if (card->valid() && card->running())
            sawSyncing = card->syncButtonText() == QStringLiteral("Syncing\u2026") && card->statusText() == QStringLiteral("Syncing as clerk@grace.test");
    });
    // Read before the resume, because the sync it starts may already be counted when runResume()
    // is done.
    const int runs = syncRuns();
    runTask(sheet->runResume());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Syncing resumed")});
    EXPECT_TRUE(card->valid());
    // Both conditions are needed: before the sync starts the card is not running either, so
    // waiting for that alone could end too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncRuns() > runs && !card->running(); }, 10000));
    EXPECT_TRUE(sawSyncing);
}

TEST_F(ResumeSheetTest, ASheetDismissedDuringTheResumeIsLeftAlone)
{
    QSignalSpy finished(sheet.get(), &ResumeSyncViewModel::finished);
    QStringList& shown = toasts();
    sheet->setPassword(data_fixture::kClerkPassword);
    QCoro::Task<void> resume = sheet->runResume();
    // Comes while the login is still under way, so the resume finds the sheet dismissed when it
    // continues. The model itself is held by the fixture and can still be examined afterwards.
    sheet->dismissed();
    runTask(std::move(resume));
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(shown.isEmpty());
    // Busy was set when the resume began and is not cleared, which shows that the continuation
    // left the dismissed sheet's state as it was.
    EXPECT_TRUE(sheet->busy()) << "not touched once gone";
    EXPECT_TRUE(card->valid()) << "the connection itself is renewed";
}

}  // namespace
