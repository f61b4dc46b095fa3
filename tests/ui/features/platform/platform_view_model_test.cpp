/*
 * Runs the platform console's view models against a local test server and checks the texts they
 * show, the requests they send and how they take refusals. The fixture signs the operator in
 * through an app scope, and each tab is built from that scope's platform context. A tab loads by
 * itself once it is created, so a test shapes the server's answer first, by a route, a fault or
 * the hosted churches, then creates the tab, lets it settle and reads it. Writes end in a toast,
 * and a successful one is followed by a reload that brings the new values to the screen.
 */
#include "ui/features/platform/platform_view_model.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/platform_contexts.h"
#include "ui/widgets/toaster.h"

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_routes_accounts_api.h"
#include "support/test_church_server.h"
#include "support/test_scope.h"
#include "support/qt_printers.h"
#include "support/operator_account.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>


namespace {

const QString kPassword = QStringLiteral("Console#1");
const QString kStats = QStringLiteral("/api/v1/platform/stats");
const QString kChurches = QStringLiteral("/api/v1/platform/churches");
// Faults are registered under this route pattern with {id} left in, while recorded requests are
// looked up by the real path, such as /api/v1/platform/churches/12/suspend.
const QString kSuspend = QStringLiteral("/api/v1/platform/churches/{id}/suspend");
const QString kSettings = QStringLiteral("/api/v1/platform/settings");

// Gives each test its own server, data folder and signed-in operator, so no church, fault or
// request count carries over from one test to the next.
class ConsoleTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.isListening());
        // The account and its routes have to be in place before signIn below, which asks this
        // server.
        server.church().addAccount(kOperator, kPassword, testOperatorProfile());
        addAccountApiRoutes(server);
        // The databases go under the test's temporary folder with no preset churches, and the
        // clock stands still at 10:00 on 15 March 2026, so nothing depends on the machine or the
        // day.
        scope = openTestScope({.databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                               .clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0),
                               .serverUrl = server.baseUrl()});
        AuthController& auth = scope->authControllerProvider();
        runTask(auth.signIn(kOperator, kPassword));
        ASSERT_TRUE(std::holds_alternative<SignedIn>(auth.state()));
    }

    void TearDown() override { closeTestScope(scope); }

    // The statistics the server answers from now on.
    void answerStats(Json stats)
    {
        // The answer is captured by value, so the handler outlives the caller's Json. Calling
        // answerStats again replaces the answer for later requests, which the reload test uses to
        // go from 10 to 11 members.
        server.route("GET", kStats, [stats](const TestRequest&) { return TestResponse::ok(stats); });
    }

    // A reference into the server's own state: a change here is seen by the next load, and a
    // suspend that the server accepts shows up here too. Change it before creating the tab that
    // should read it.
    QList<Json>& hostedChurches() { return server.state<TestAccountFlows>().churches; }

    // Waits until a tab has neither a first load nor a reload running. Both are checked because a
    // reload keeps the old content up and reports itself through refreshing(). The ASSERT leaves
    // only this helper, so after a timeout the calling test still goes on.
    static void settle(PlatformTabViewModel& tab)
    {
        // Without this turn the check below could see the finished state from before the reload
        // and return too early.
        QTest::qWait(0);  // a reload starts on the next turn
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.state() != PlatformTabViewModel::State::Loading && !tab.refreshing(); }, 10000));
    }

    Toaster& toaster() { return scope->toasterProvider(); }
    PlatformContext context() { return platformContextOf(*scope); }
    // Waits for the next toast after `serial`.
    bool toastAfter(int serial) { return QTest::qWaitFor([&] { return toaster().serial() > serial; }, 10000); }

    // Declared before the scope so that it is destroyed after it: members go in reverse order, and
    // the scope holds this server's address.
    TestChurchServer server;
    std::unique_ptr<AppScope> scope;
};

// Finds the first tile with this label. With no match it returns an empty map, whose values read
// as empty strings, so a missing tile fails the caller's comparison instead of crashing.
QVariantMap tileNamed(const QVariantList& tiles, const QString& label)
{
    for (const QVariant& t : tiles) {
        if (t.toMap().value(QStringLiteral("label")) == label)
            return t.toMap();
    }
    return {};
}

TEST_F(ConsoleTest, TheFrameNamesTheOperatorAndSignsOutAtOnce)
{
    PlatformViewModel frame(context());
    EXPECT_EQ(frame.subtitle(), QStringLiteral("Platform console · operator@solvendara.test"));
    EXPECT_EQ(frame.tabs(), (QStringList{QStringLiteral("Overview"), QStringLiteral("Churches"), QStringLiteral("Settings")}));
    EXPECT_EQ(frame.currentTab(), 0);
    frame.setCurrentTab(2);
    // With three tabs the valid indexes are 0 to 2; 7 is ignored, so the earlier choice of 2
    // stands.
    frame.setCurrentTab(7);
    EXPECT_EQ(frame.currentTab(), 2);

    // The spy has to listen before signOut(), or a signal sent straight away would be missed.
    QSignalSpy userChanged(&frame, &PlatformViewModel::userChanged);
    frame.signOut();
    // signOut() hands back no task to wait on, so the test polls the sign-in state until it has
    // changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<SignedOut>(scope->authControllerProvider().state()); }, 10000));
    EXPECT_GE(userChanged.count(), 1);
    // With no user the name part is empty, but the fixed text and its separator stay.
    EXPECT_EQ(frame.subtitle(), QStringLiteral("Platform console · "));
}

TEST_F(ConsoleTest, OverviewTilesReadTheStatisticsLeniently)
{
    // Every field the tiles read is present here; the next test takes them away one after the
    // other.
    answerStats(Json{{"churches", Json{{"total", 1234}, {"newThisMonth", 3}, {"top", Json::array({Json{{"name", "Grace Chapel"}, {"members", 1520}}, Json{{"name", "Hope"}, {"members", 45}}})}}},
                     {"users", Json{{"total", 58}}},
                     {"members", 2400},
                     {"giving", Json{{"total", 2540000}, {"thisMonth", 125000}}}});
    PlatformOverviewViewModel overview(context());
    settle(overview);
    ASSERT_EQ(overview.state(), PlatformTabViewModel::State::Data);

    struct Expected {
        const char* label;
        const char* value;
        const char* line;
        const char* color;
    };
    // The tiles come in this fixed order. Counts get thousands separators (1234 becomes 1,234),
    // while money is shortened: 2540000 becomes KES 2.54M and 125000 becomes KES 125K.
    const Expected table[] = {{"Churches", "1,234", "3 new this month", "#810262"},
                              {"Users", "58", "staff and members", "#2364AA"},
                              {"Members", "2,400", "across every church", "#05A173"},
                              {"Giving", "KES 2.54M", "KES 125K this month", "#D78521"}};
    const QVariantList tiles = overview.tiles();
    // A fatal check, because the loop below indexes four tiles.
    ASSERT_EQ(tiles.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        const QVariantMap t = tiles[i].toMap();
        EXPECT_EQ(t.value(QStringLiteral("label")).toString(), QString::fromUtf8(table[i].label));
        EXPECT_EQ(t.value(QStringLiteral("value")).toString(), QString::fromUtf8(table[i].value)) << table[i].label;
        EXPECT_EQ(t.value(QStringLiteral("line")).toString(), QString::fromUtf8(table[i].line)) << table[i].label;
        EXPECT_EQ(t.value(QStringLiteral("color")).toString(), QString::fromUtf8(table[i].color)) << table[i].label;
    }
    const QVariantList top = overview.topChurches();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Grace Chapel"));
    // Member counts of the top churches use the same grouping, so 1520 reads 1,520, and the rows
    // keep the server's order.
    EXPECT_EQ(top[0].toMap().value(QStringLiteral("members")).toString(), QStringLiteral("1,520 members"));
    EXPECT_EQ(top[1].toMap().value(QStringLiteral("members")).toString(), QStringLiteral("45 members"));
}

TEST_F(ConsoleTest, MissingGivingAndTopShowZeroMoneyAndNoSection)
{
    // Four ways for the figures to be absent: no giving at all, a null giving with an empty top
    // list, wrong types (a number for churches, a text for giving), and an empty object. Each has
    // to read as zero rather than fail the load.
    const Json answers[] = {Json{{"churches", Json{{"total", 2}}}, {"users", Json{{"total", 6}}}, {"members", 165}},
                            Json{{"churches", Json{{"total", 2}, {"top", Json::array()}}}, {"giving", nullptr}},
                            Json{{"churches", 2}, {"giving", "lots"}},
                            Json::object()};
    for (const Json& answer : answers) {
        answerStats(answer);
        // A new view model for each answer, so nothing shown for the previous one can satisfy the
        // checks.
        PlatformOverviewViewModel overview(context());
        settle(overview);
        const QVariantMap giving = tileNamed(overview.tiles(), QStringLiteral("Giving"));
        // The dumped answer tells which of the four shapes failed.
        EXPECT_EQ(giving.value(QStringLiteral("value")).toString(), QStringLiteral("KES 0")) << answer.dump();
        EXPECT_EQ(giving.value(QStringLiteral("line")).toString(), QStringLiteral("KES 0 this month")) << answer.dump();
        EXPECT_EQ(tileNamed(overview.tiles(), QStringLiteral("Churches")).value(QStringLiteral("line")).toString(), QStringLiteral("0 new this month"));
        EXPECT_TRUE(overview.topChurches().isEmpty()) << answer.dump();
    }
}

// A plain TEST, since columnsFor is static and needs neither server nor scope. The limit belongs
// to the narrow layout: 600 still gives two columns, 601 gives four.
TEST(ConsoleColumns, FourColumnsOnlyAboveSixHundred)
{
    EXPECT_EQ(PlatformOverviewViewModel::columnsFor(600), 2);
    EXPECT_EQ(PlatformOverviewViewModel::columnsFor(601), 4);
    EXPECT_EQ(PlatformOverviewViewModel::columnsFor(360), 2);
    EXPECT_EQ(PlatformOverviewViewModel::columnsFor(1280), 4);
}

TEST_F(ConsoleTest, PullingDownReloadsAndADroppedTabLoadsAfresh)
{
    answerStats(Json{{"members", 10}});
    {
        PlatformOverviewViewModel overview(context());
        settle(overview);
        answerStats(Json{{"members", 11}});
        // The reload's answer waits, so a loaded machine cannot finish it before the check.
        server.fault("GET", kStats, TestFault{.delay = std::chrono::milliseconds(300), .times = 1});
        overview.refresh();
        // One turn of the event loop lets the reload begin; before that, refreshing() need not be
        // true yet.
        QTest::qWait(0);
        EXPECT_TRUE(overview.refreshing()) << "the tiles stay while they reload";
        EXPECT_EQ(overview.tiles().size(), 4);
        settle(overview);
        EXPECT_EQ(tileNamed(overview.tiles(), QStringLiteral("Members")).value(QStringLiteral("value")).toString(), QStringLiteral("11"));
    }
    // One request for the first load and one for the refresh. The block above has ended, so its
    // view model is gone and the next one can't lean on it.
    EXPECT_EQ(server.received("GET", kStats), 2);
    PlatformOverviewViewModel again(context());
    settle(again);
    EXPECT_EQ(server.received("GET", kStats), 3) << "a tab shown again asks again";
}

TEST_F(ConsoleTest, ChurchCardsAndATextTrueCountsAsSuspended)
{
    // The flag arrives as text in capitals instead of a boolean and still has to count as true.
    hostedChurches()[0]["isSuspended"] = "TRUE";
    // This church carries no isSuspended at all. It is appended to the two the server already
    // hosts, so it becomes row 2 of three.
    hostedChurches().append(Json{{"id", 14}, {"name", "New Life"}, {"members", 1200}, {"users", 1}});
    PlatformChurchesViewModel churches(context());
    settle(churches);
    EXPECT_EQ(churches.state(), PlatformTabViewModel::State::Data);
    const QVariantList rows = churches.churches();
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap grace = rows[0].toMap();
    EXPECT_EQ(grace.value(QStringLiteral("name")).toString(), QStringLiteral("Grace Chapel"));
    EXPECT_EQ(grace.value(QStringLiteral("line")).toString(), QStringLiteral("120 members · 4 users"));
    EXPECT_TRUE(grace.value(QStringLiteral("suspended")).toBool());
    // The button names what a tap would do, so it is the opposite of the church's present state.
    EXPECT_EQ(grace.value(QStringLiteral("action")).toString(), QStringLiteral("Re-activate"));
    const QVariantMap newLife = rows[2].toMap();
    EXPECT_EQ(newLife.value(QStringLiteral("line")).toString(), QStringLiteral("1,200 members · 1 users"));
    EXPECT_FALSE(newLife.value(QStringLiteral("suspended")).toBool()) << "a missing flag is false";
    EXPECT_EQ(newLife.value(QStringLiteral("action")).toString(), QStringLiteral("Suspend"));
}

TEST_F(ConsoleTest, NoChurchesShowTheEmptyState)
{
    // Cleared before the tab exists, so its first load succeeds with an empty list; that is told
    // apart from both Data and Error.
    hostedChurches().clear();
    PlatformChurchesViewModel churches(context());
    settle(churches);
    EXPECT_EQ(churches.state(), PlatformTabViewModel::State::Empty);
}

TEST_F(ConsoleTest, SuspendingSendsTheOppositeReloadsAndToasts)
{
    PlatformChurchesViewModel churches(context());
    settle(churches);
    // The rest of the test assumes that the first church starts active, because the value sent is
    // the opposite of the one shown.
    ASSERT_FALSE(churches.churches()[0].toMap().value(QStringLiteral("suspended")).toBool());

    int serial = toaster().serial();
    // The argument is a row index, not a church id: row 0 is church 12 and row 1 is church 13.
    churches.toggleSuspended(0);
    ASSERT_TRUE(toastAfter(serial));
    EXPECT_EQ(toaster().message(), QStringLiteral("Church suspended."));
    EXPECT_FALSE(toaster().error());
    const QList<TestRequest> sent = server.requestsTo("POST", QStringLiteral("/api/v1/platform/churches/12/suspend"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json(), (Json{{"suspended", true}}));
    // The toast doesn't prove that the reload is over, so the rows are read only after settling.
    settle(churches);
    EXPECT_EQ(server.received("GET", kChurches), 2);
    EXPECT_TRUE(churches.churches()[0].toMap().value(QStringLiteral("suspended")).toBool()) << "the pill shows after the reload";

    // Taken anew, since with the old serial the first toast would already satisfy the wait.
    serial = toaster().serial();
    churches.toggleSuspended(1);  // Hope Fellowship, suspended
    ASSERT_TRUE(toastAfter(serial));
    EXPECT_EQ(toaster().message(), QStringLiteral("Church re-activated."));
    // This row was suspended, so the same call now sends false.
    EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/v1/platform/churches/13/suspend")).at(0).json(), (Json{{"suspended", false}}));
}

TEST_F(ConsoleTest, ARefusedSuspendToastsAndChangesNothing)
{
    PlatformChurchesViewModel churches(context());
    settle(churches);
    const QVariantList before = churches.churches();
    // The message in the refusal's body is what the toast has to show, word for word.
    server.fault("POST", kSuspend, TestFault{.status = 400, .body = R"({"success":false,"message":"Only the owner may do that."})"});

    const int serial = toaster().serial();
    churches.toggleSuspended(0);
    ASSERT_TRUE(toastAfter(serial));
    EXPECT_EQ(toaster().message(), QStringLiteral("Only the owner may do that."));
    EXPECT_TRUE(toaster().error());
    settle(churches);  // a reload would start on the next turn and end here
    EXPECT_EQ(server.received("GET", kChurches), 1) << "no reload";
    EXPECT_EQ(churches.churches(), before);
    // Looks at the server's own record, not the screen. The default of true makes a missing flag
    // fail the check as well.
    EXPECT_FALSE(hostedChurches()[0].value("isSuspended", true));
}

TEST_F(ConsoleTest, ASettingsTurnSendsOneKeyAndTheSwitchFollowsTheReload)
{
    PlatformSettingsViewModel settings(context());
    settle(settings);
    const QVariantList rows = settings.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Churches can register themselves"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("Shows \"Register your church\" on the sign-in screens."));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Email codes"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("New accounts confirm their email; \"Forgot password\" works. Needs the API mail settings."));
    EXPECT_TRUE(settings.value(QStringLiteral("allowSignup")));

    // Attached before change(), because the signal is expected during that call and is counted
    // right after it with no wait between.
    QSignalSpy reasserted(&settings, &PlatformSettingsViewModel::storedValueShown);
    const int serial = toaster().serial();
    settings.change(QStringLiteral("allowSignup"), false);
    EXPECT_EQ(reasserted.count(), 1) << "the switch shows the stored value at once";
    // The stored value is still true here: change() doesn't adopt the new one itself, and only the
    // reload after a successful save does.
    EXPECT_TRUE(settings.value(QStringLiteral("allowSignup")));
    ASSERT_TRUE(toastAfter(serial));
    EXPECT_EQ(toaster().message(), QStringLiteral("Platform settings saved."));
    const QList<TestRequest> sent = server.requestsTo("PUT", kSettings);
    ASSERT_EQ(sent.size(), 1);
    // Only the turned key travels. The other setting is neither sent nor altered, which the last
    // check of this test confirms.
    EXPECT_EQ(sent[0].json(), (Json{{"allowSignup", false}}));
    settle(settings);
    EXPECT_EQ(server.received("GET", kSettings), 2);
    EXPECT_FALSE(settings.value(QStringLiteral("allowSignup")));
    EXPECT_TRUE(settings.value(QStringLiteral("requireEmailVerification")));
}

TEST_F(ConsoleTest, ARefusedSettingsSaveKeepsTheStoredValue)
{
    PlatformSettingsViewModel settings(context());
    settle(settings);
    server.fault("PUT", kSettings, TestFault{.status = 500});
    const int serial = toaster().serial();
    settings.change(QStringLiteral("requireEmailVerification"), false);
    ASSERT_TRUE(toastAfter(serial));
    EXPECT_TRUE(toaster().error());
    // This fault carries no message, so the test pins only that an error is shown and that it
    // isn't the success text.
    EXPECT_NE(toaster().message(), QStringLiteral("Platform settings saved."));
    settle(settings);  // a reload would start on the next turn and end here
    EXPECT_EQ(server.received("GET", kSettings), 1);
    EXPECT_TRUE(settings.value(QStringLiteral("requireEmailVerification")));
}

TEST_F(ConsoleTest, AnEndedSessionSignsOutAndTheTabsFailPlainly)
{
    // The first load meets a 401, which has to end the whole session and not just fail this tab.
    server.fault("GET", kStats, TestFault{.status = 401, .body = R"({"success":false,"message":"Unauthorized"})"});
    PlatformOverviewViewModel overview(context());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<SignedOut>(scope->authControllerProvider().state()); }, 10000));
    // The signed-out state carries the reason, so the sign-in screen can tell the user why they
    // are there.
    EXPECT_EQ(std::get<SignedOut>(scope->authControllerProvider().state()).message, ErrorText::sessionExpired);
    settle(overview);
    EXPECT_EQ(overview.errorText(), ErrorText::generic) << "without the operator calls nothing is asked";

    // Forgets the sign-in and the refused load, so the final check counts only what the two new
    // tabs ask.
    server.clearRequests();
    // context() is called after the sign-out, so both tabs are built without an operator and have
    // to fail without sending a request.
    PlatformChurchesViewModel churches(context());
    PlatformSettingsViewModel settings(context());
    settle(churches);
    settle(settings);
    EXPECT_EQ(churches.errorText(), ErrorText::generic);
    EXPECT_EQ(settings.errorText(), ErrorText::generic);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ConsoleTest, AFailedLoadOffersARetry)
{
    // Only the first request fails; the retry reaches the normal route and gets the two hosted
    // churches.
    server.fault("GET", kChurches, TestFault{.status = 500, .times = 1});
    PlatformChurchesViewModel churches(context());
    settle(churches);
    EXPECT_FALSE(churches.errorText().isEmpty());
    EXPECT_EQ(churches.state(), PlatformTabViewModel::State::Error);
    churches.retry();
    // A retry also starts on a later turn, so the old error could still be showing without this
    // wait.
    settle(churches);
    EXPECT_TRUE(churches.errorText().isEmpty());
    EXPECT_EQ(churches.churches().size(), 2);
}

}  // namespace
