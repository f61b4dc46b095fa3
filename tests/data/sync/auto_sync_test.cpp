// Automatic and manual sync runs of the signed-in church over its saved connection, and
// resuming and forgetting that connection.
#include "data/sync/auto_sync_controller.h"
#include "data/sync/core_connection_controller.h"

#include "data/auth/auth_fixture.h"
#include "data/repositories/local/local_church_repository.h"

#include "support/test_church_routes_sync.h"

namespace {

using namespace std::chrono_literals;

class AutoSyncTest : public AuthTest {
protected:
    // The base runs first, then the sync routes and the clerk's access are added. All of it
    // happens before a test signs in, so the sign-in already meets a server that can sync.
    void SetUp() override
    {
        AuthTest::SetUp();
        addSyncRoutes(server);
        clerk().me["access"] = testSyncAccess();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of building: the sync controller was given the
        // connection controller, and both were given auth(), so neither may outlive what it was
        // built over.
        autoSync.reset();
        connections.reset();
        AuthTest::TearDown();
    }

    // Returns the account itself and not a copy, so a test can change the clerk's password or
    // profile on the server in the middle of its story. A missing clerk throws, since there is no
    // account to refer to.
    TestAccount& clerk()
    {
        for (TestAccount& a : server.church().accounts) {
            if (a.email == kClerk)
                return a;
        }
        throw std::logic_error("no clerk");
    }

    // The clerk signed in from the church server: the church file, its saved connection read.
    void signedIn()
    {
        start();
        runTask(auth().signIn(kClerk, kClerkPassword));
        follow();
    }
    // New controllers over the sign-in state, once the saved connection has been read.
    void follow(bool expectConnection = true)
    {
        // The old sync controller goes before the connections it was built over are replaced by
        // the next line. The two counters are not reset, so they run on over a second call.
        autoSync.reset();
        connections = std::make_unique<CoreConnectionController>(auth(), secure);
        if (expectConnection) {
            // The saved connection is read after the constructor has returned, so this waits up to
            // five seconds for it. A failed assertion leaves only this function, with no sync
            // controller made.
            ASSERT_TRUE(QTest::qWaitFor([this] { return connections->state().has_value(); }, 5000));
        }
        autoSync = std::make_unique<AutoSyncController>(auth(), *connections, *settings,
                                                        AutoSyncOptions{.clock = clock, .onSynced = [this] { ++bumps; }});
        // Connected after construction, so only changes made from here on are counted.
        QObject::connect(autoSync.get(), &AutoSyncController::stateChanged, [this] { ++changes; });
    }

    // Counts runs by their request for the lists, which a run sends once. A run that fails on this
    // request is counted too, while one given up before any request is not.
    int runs() const { return server.received("GET", QStringLiteral("/api/v1/sync/lookups")); }
    std::shared_ptr<LocalDatabase> churchFile() { return open(QStringLiteral("church-12")); }
    TestSyncChurch& syncChurch() { return server.state<TestSyncChurch>(); }

    // Whether the church file's account of the clerk takes that password.
    bool localPasswordIs(const QString& password)
    {
        // The password is captured by value, so the function run on the database holds its own
        // copy. The stored salt and hash are checked with the verification function of
        // LocalDatabase, because the file holds no plain password to compare.
        return runTask(churchFile()->run([password](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT password_salt, password_hash FROM users WHERE user_name = 'clerk@grace.test'");
            q.executeStep();
            return LocalDatabase::verifyPassword(password, QString::fromStdString(q.getColumn(0).getString()),
                                                 QString::fromStdString(q.getColumn(1).getString()));
        }));
    }

    // Writes to the secure store only. Controllers that already exist keep the state they have
    // read, so tests call follow() afterwards to have the new value picked up.
    void saveConnection(CoreConnection connection)
    {
        runTask(CoreConnectionController::save(secure, QStringLiteral("church-12"), std::move(connection)));
    }

    std::unique_ptr<CoreConnectionController> connections;
    std::unique_ptr<AutoSyncController> autoSync;
    int bumps = 0;
    int changes = 0;
};

TEST_F(AutoSyncTest, ARunSyncsTheOpenChurchBumpsTheDataAndKeepsItsSummary)
{
    signedIn();
    // The only record waiting on the server, which is why the outcome and the summary below both
    // say one received.
    syncChurch().add(QStringLiteral("members"), Json{{"memberNumber", "MBR/2023/000050"}, {"firstName", "PETER"}, {"lastName", "OTIENO"}});
    QStringList progress;
    const std::optional<SyncOutcome> outcome = runTask(autoSync->run([&](const QString& text) { progress << text; }));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->received, 1);
    EXPECT_EQ(progress.value(0), QStringLiteral("Updating lists (funds, payment methods \u2026)"));
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(changes, 2);  // running, then done
    const AutoSyncState& s = autoSync->state();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.lastRun, clock->now());
    EXPECT_EQ(s.lastSynced, clock->now());
    EXPECT_EQ(s.summary, QStringLiteral("Sent 0 \u00B7 received 1 \u00B7 updated 0 \u00B7 at par"));
    EXPECT_EQ(s.lastError, std::nullopt);
    // The run's requests carry the saved connection's token.
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/v1/sync/lookups")).value(0).header("Authorization"),
              "Bearer " + connections->state()->token.toUtf8());

    // A problem of a record is the last error of a run that succeeded.
    syncChurch().add(QStringLiteral("followUps"), Json{{"memberSyncId", "nobody"}, {"dueDate", "2024-03-20"}}, QStringLiteral("f"));
    // The follow-up names a member that does not exist, so it becomes a problem while the run
    // itself still succeeds: the data is bumped a second time.
    runTask(autoSync->run());
    EXPECT_EQ(autoSync->state().lastError, QStringLiteral("Follow-ups: 2024-03-20 \u2014 its member is not on this phone"));
    // Received is 0 because the member of the first run is not counted again and the follow-up
    // could not be stored. With that record left out, the summary no longer says at par.
    EXPECT_EQ(autoSync->state().summary, QStringLiteral("Sent 0 \u00B7 received 0 \u00B7 updated 0 \u00B7 1 problems"));
    EXPECT_EQ(bumps, 2);
}

TEST_F(AutoSyncTest, TwoRunsAtOnceGiveOne)
{
    signedIn();
    // The task starts at the call and goes on to its first wait, so the run is already under way
    // before anything awaits it.
    QCoro::Task<std::optional<SyncOutcome>> first = autoSync->run();
    EXPECT_TRUE(autoSync->state().running);  // before its first wait
    // The second call gives up with no outcome instead of queueing behind the first; the single
    // request counted below confirms it.
    EXPECT_EQ(runTask(autoSync->run()), std::nullopt);
    // Only now is the first run finished. A QCoro task cannot be copied, so it is moved in.
    EXPECT_TRUE(runTask(std::move(first)).has_value());
    EXPECT_EQ(runs(), 1);
    EXPECT_FALSE(autoSync->state().running);
}

TEST_F(AutoSyncTest, MaybeRunWaitsFiveMinutesAfterAnyRunAndOnlyWhileSwitchedOn)
{
    signedIn();
    struct Step {
        const char* name;
        std::function<void()> before;
        // The total since the start and not the runs of this step: an unchanged number means that
        // the step did not run.
        int runs;
    } steps[] = {
        {"no run yet: at once", [] {}, 1},
        {"299 s later", [&] { clock->advanceMs(299'000); }, 1},
        {"300 s later", [&] { clock->advanceMs(1'000); }, 2},
        {"switched off", [&] {
             runTask(settings->setAutoSync(false));
             // Twice the needed wait, so only the switch can be what holds this run back.
             clock->advanceMs(600'000);
         }, 2},
        {"on again, the run fails", [&] {
             runTask(settings->setAutoSync(true));
             // The fault answers one request only, so the run of the last step succeeds again.
             server.fault("GET", QStringLiteral("/api/v1/sync/lookups"), TestFault{.status = 500, .times = 1});
         }, 3},
        {"299 s after the failure", [&] { clock->advanceMs(299'000); }, 3},
        {"300 s after the failure", [&] { clock->advanceMs(1'000); }, 4},
    };
    // Holds the summary as it was after the step before, for comparison when a run fails.
    std::optional<QString> summary;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        runTask(autoSync->maybeRun());
        EXPECT_EQ(runs(), step.runs);
        if (std::string_view(step.name) == "on again, the run fails") {
            // A failure keeps the last summary and says what went wrong.
            EXPECT_EQ(autoSync->state().summary, summary);
            EXPECT_EQ(autoSync->state().lastError, ErrorText::serverProblem(500));
            EXPECT_EQ(autoSync->state().lastRun, clock->now());
            // The last good run came at 300 seconds. The switched-off step then moved the clock by
            // 600 without a run, and the failing run came at that same moment.
            EXPECT_EQ(autoSync->state().lastSynced, clock->now().addSecs(-600)) << "the run 600 s before";
        }
        // Taken after the checks, so the failing step still compares with the summary of the step
        // before it.
        summary = autoSync->state().summary;
    }
    // The successful run of the last step has cleared the error of the failed one.
    EXPECT_EQ(autoSync->state().lastError, std::nullopt);
}

TEST_F(AutoSyncTest, AFaultOfTheProgramGoesOnToTheCallerAndOtherFailuresAreDescribed)
{
    signedIn();
    // A good run first, so there is a summary and a sync time that the failures below must leave
    // alone.
    runTask(autoSync->run());
    const std::optional<QString> summary = autoSync->state().summary;
    const std::optional<QDateTime> synced = autoSync->state().lastSynced;
    ASSERT_TRUE(summary.has_value());
    // Three kinds of throw. A runtime error ends as a described failure with no outcome, while a
    // logic error, or something that is no exception class, must reach the caller.
    struct Case {
        const char* name;
        std::function<void()> fail;  // thrown from the run's first progress report
        bool goesOn;
    } cases[] = {
        {"a failure of the data or the disk", [] { throw std::runtime_error("disk I/O error"); }, false},
        {"a fault of the program", [] { throw std::logic_error("broken rule"); }, true},
        {"a throw of no exception type", [] { throw 7; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves on one second per case, so a lastRun equal to the clock can only come from this
        // case's run.
        clock->advanceMs(1000);
        const SyncProgress onProgress = [fail = c.fail](const QString&) { fail(); };
        bool wentOn = false;
        try {
            EXPECT_EQ(runTask(autoSync->run(onProgress)), std::nullopt);
        } catch (...) {
            wentOn = true;
        }
        EXPECT_EQ(wentOn, c.goesOn);
        const AutoSyncState& s = autoSync->state();
        // Holds for the throws that go on as well. If the flag stayed set, later calls would be
        // turned away as a second run at once.
        EXPECT_FALSE(s.running);
        EXPECT_EQ(s.lastRun, clock->now());
        EXPECT_EQ(s.lastSynced, synced) << "a failure is no sync";
        EXPECT_EQ(s.summary, summary);
        // A throw that goes on leaves no error text in the state, since the caller gets it. The
        // other failure is shown as the generic text and not as the message it was thrown with.
        EXPECT_EQ(s.lastError, c.goesOn ? std::nullopt : std::optional(ErrorText::generic));
    }
    // Nothing was left running.
    EXPECT_TRUE(runTask(autoSync->run()).has_value());
}

TEST_F(AutoSyncTest, AConnectionEndingWithinAMinuteIsNotTried)
{
    signedIn();
    CoreConnection ending = *connections->state();
    // Thirty seconds ahead of the test clock: not yet expired, but inside the minute in which a
    // run is no longer begun.
    ending.expiresAt = clock->now().addSecs(30);
    saveConnection(ending);
    follow();
    EXPECT_EQ(runTask(autoSync->run()), std::nullopt);
    // Compares the whole state: lastRun stays empty too, so an attempt that was not begun does not
    // count as a run.
    EXPECT_EQ(autoSync->state(), AutoSyncState{.lastError = AutoSyncText::sessionEnded});
    EXPECT_EQ(runs(), 0);
    // Unlike after a 401, the connection stays in the store. Only an answer from the server makes
    // a run forget it.
    EXPECT_EQ(savedConnection(QStringLiteral("church-12")), ending);
    EXPECT_EQ(bumps, 0);
}

TEST_F(AutoSyncTest, A401ForgetsTheConnectionAndKeepsTheLocalSignIn)
{
    signedIn();
    CoreConnection refused = *connections->state();
    // The expiry is left as it was, so the run is begun and the refusal comes from the server.
    refused.token = QStringLiteral("no-longer-accepted");
    saveConnection(refused);
    follow();
    EXPECT_EQ(runTask(autoSync->run()), std::nullopt);
    // The request did go out, in contrast to a connection that is about to end.
    EXPECT_EQ(runs(), 1);
    // Forgotten in both places, the store and the controller's state, so a new controller would
    // not pick the refused token up again.
    EXPECT_EQ(savedConnection(QStringLiteral("church-12")), std::nullopt);
    EXPECT_EQ(connections->state(), std::nullopt);
    EXPECT_EQ(autoSync->state().lastError, AutoSyncText::sessionEnded);
    EXPECT_EQ(autoSync->state().lastRun, clock->now());
    // Losing the server connection does not sign the user out of the church file.
    EXPECT_TRUE(std::holds_alternative<SignedIn>(state()));
    // Without a connection nothing runs.
    EXPECT_EQ(runTask(autoSync->run()), std::nullopt);
    EXPECT_EQ(runs(), 1);
}

TEST_F(AutoSyncTest, ResumeNeedsTheRightPasswordAndChangesNothingWithoutIt)
{
    signedIn();
    const CoreConnection before = *connections->state();
    // The store's list of changes is compared as well as its value, so writing the same connection
    // again would also be noticed.
    const QStringList storeBefore = secure->changes();
    const ApiException wrong = failureOf(connections->resume(QStringLiteral("Psalm#1")));
    EXPECT_EQ(wrong.message(), AuthText::incorrect);
    EXPECT_EQ(connections->state(), before);
    EXPECT_EQ(savedConnection(QStringLiteral("church-12")), before);
    EXPECT_EQ(secure->changes(), storeBefore);
    // The wrong password must not have replaced the one the church file knows.
    EXPECT_TRUE(localPasswordIs(kClerkPassword));
    EXPECT_EQ(runs(), 0);

    runTask(auth().signOut());
    // With nobody signed in even the right password is refused, and with another text than a wrong
    // one.
    EXPECT_EQ(failureOf(connections->resume(kClerkPassword)).message(), QStringLiteral("Sign in first."));
}

TEST_F(AutoSyncTest, DisconnectForgetsAndResumeSavesANewConnectionWithoutARun)
{
    signedIn();
    runTask(connections->disconnect());
    EXPECT_EQ(connections->state(), std::nullopt);
    EXPECT_EQ(savedConnection(QStringLiteral("church-12")), std::nullopt);
    // After disconnecting, a run ends without an outcome until resume has saved a new connection.
    EXPECT_EQ(runTask(autoSync->run()), std::nullopt);

    // The password changed on the church server since this phone last knew it.
    clerk().password = QStringLiteral("Hymn#43");
    // A changed name makes it visible below that resume has also stored a fresh profile in the
    // church file.
    clerk().me["displayName"] = "Jane C. Clerk";
    // A copy, since resume could change the state and the comparison needs the values from before.
    const SignedIn signedInBefore = std::get<SignedIn>(state());
    runTask(connections->resume(QStringLiteral("Hymn#43")));
    ASSERT_TRUE(connections->state().has_value());
    EXPECT_EQ(savedConnection(QStringLiteral("church-12")), connections->state());
    EXPECT_EQ(connections->state()->userName, kClerk);
    EXPECT_EQ(connections->state()->serverUrl, server.baseUrl());
    // The clerk's account in the church file has taken the new password along with the connection.
    EXPECT_TRUE(localPasswordIs(QStringLiteral("Hymn#43")));
    const std::optional<QString> profile = runTask(churchFile()->meta(LocalChurchRepository::profileKey(kClerk)));
    ASSERT_TRUE(profile.has_value());
    EXPECT_TRUE(profile->contains(QStringLiteral("Jane C. Clerk")));
    // No run, and the sign-in as it was.
    EXPECT_EQ(runs(), 0);
    const SignedIn& after = std::get<SignedIn>(state());
    EXPECT_EQ(after.session, signedInBefore.session);
    EXPECT_EQ(after.localDatabase, signedInBefore.localDatabase);

    // Shows that the new connection works, now that the check for no run by resume itself is done.
    EXPECT_TRUE(runTask(autoSync->run()).has_value());
}

TEST(AutoSyncSummary, CountsInTheirOrderWithMiddleDots)
{
    // One record missing in the app is enough for the report not to be at par. The cases without
    // this report use an empty one, which counts as at par.
    SyncReport notAtPar;
    notAtPar.sections.append(SyncSection{.label = QStringLiteral("Members"), .missingInApp = 1});
    // Sent, received and updated are shown even at 0, but deleted, documents and problems only
    // when there are some. At par follows the report alone, so it can stand next to problems, as
    // in the last case.
    struct Case {
        SyncOutcome outcome;
        const char* summary;
    } cases[] = {
        {SyncOutcome{.sent = 3, .updated = 2, .report = notAtPar}, "Sent 3 \u00B7 received 0 \u00B7 updated 2"},
        {SyncOutcome{.sent = 3, .updated = 2, .problems = {QStringLiteral("x")}, .report = notAtPar},
         "Sent 3 \u00B7 received 0 \u00B7 updated 2 \u00B7 1 problems"},
        {SyncOutcome{.sent = 3, .updated = 2, .report = notAtPar, .documents = 2}, "Sent 3 \u00B7 received 0 \u00B7 updated 2 \u00B7 2 document file(s) downloaded"},
        {SyncOutcome{.deleted = 4}, "Sent 0 \u00B7 received 0 \u00B7 updated 0 \u00B7 deleted 4 \u00B7 at par"},
        {SyncOutcome{.sent = 1, .received = 2, .updated = 3, .deleted = 4, .problems = {QStringLiteral("x"), QStringLiteral("y")}, .documents = 5},
         "Sent 1 \u00B7 received 2 \u00B7 updated 3 \u00B7 deleted 4 \u00B7 5 document file(s) downloaded \u00B7 2 problems \u00B7 at par"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoSyncController::summaryOf(c.outcome), QString::fromUtf8(c.summary));
}

TEST(AutoSyncState, CopyWithKeepsRunningAndLastRunSetsTheErrorAndAlwaysKeepsTheSummary)
{
    // Two different times, so a kept lastRun can be told from a replaced one.
    const QDateTime then(QDate(2024, 3, 14), QTime(9, 0));
    const QDateTime now(QDate(2024, 3, 14), QTime(10, 0));
    const AutoSyncState s{.running = true, .lastRun = then, .lastSynced = then, .summary = QStringLiteral("Sent 1"), .lastError = QStringLiteral("old")};
    // The error is the exception among the fields: leaving it out clears it, while leaving out
    // running or lastRun keeps them. Whoever copies the state and wants the old error must pass it
    // again. In the last case a new text is given together with the clear flag, and the flag
    // decides.
    struct Case {
        const char* name;
        AutoSyncState got;
        AutoSyncState expected;
    } cases[] = {
        {"nothing given: the error goes", s.copyWith(), {.running = true, .lastRun = then, .lastSynced = then, .summary = QStringLiteral("Sent 1")}},
        {"all given", s.copyWith(false, now, QStringLiteral("new")),
         {.lastRun = now, .lastSynced = then, .summary = QStringLiteral("Sent 1"), .lastError = QStringLiteral("new")}},
        {"clearError wins", s.copyWith(std::nullopt, std::nullopt, QStringLiteral("new"), true),
         {.running = true, .lastRun = then, .lastSynced = then, .summary = QStringLiteral("Sent 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

}  // namespace
