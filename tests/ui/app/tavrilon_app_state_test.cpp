/*
 * Checks what makes TavrilonAppState call maybeRun, and what it passes on when the sign-in or the
 * theme changes. The object reaches the outside through the functions in its Dependencies, so the
 * tests hand it functions that only record, feed it changes by hand and read the record. A run can
 * come from the interval timer, a return to the foreground or a connection that appears. The
 * recorder's interval of 900 s keeps the timer out of the tests that count runs.
 */
#include "ui/app/tavrilon_app_state.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The functions from deps() capture this, so a Recorder must stay where it is and outlive the
// state built on it. The tests declare it first, so it is destroyed last.
struct Recorder {
    int runs = 0;
    QString serverUrl = QStringLiteral("https://church.example");
    QStringList reportedUrls;
    QList<std::optional<QString>> reportedTokens;

    TavrilonAppState::Dependencies deps(std::chrono::milliseconds interval = 900s)
    {
        TavrilonAppState::Dependencies d;
        d.maybeRun = [this] { ++runs; };
        // Reads the member at the time of the call, so a test can change the address between two
        // sign-in changes.
        d.serverUrl = [this] { return serverUrl; };
        d.setReporterServerUrl = [this](const QString& url) { reportedUrls << url; };
        d.setReporterToken = [this](const std::optional<QString>& token) { reportedTokens << token; };
        d.interval = interval;
        return d;
    }
};

}  // namespace

TEST(TavrilonAppState, TimerTicksEachIntervalNotAtOnce)
{
    Recorder r;
    QElapsedTimer clock;
    QList<qint64> ticks;
    TavrilonAppState::Dependencies d = r.deps(200ms);
    // Storing the time of each tick in place of the run count lets the test measure the gaps.
    d.maybeRun = [&] { ticks << clock.elapsed(); };
    clock.start();
    TavrilonAppState state(d);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Two ticks take about 400 ms. The 10 s limit ends the loop if they never come, and the
        // size check below then fails instead of hanging.
        if (ticks.size() >= 2 || clock.elapsed() > 10000)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    ASSERT_EQ(ticks.size(), 2);
    // The first tick one interval after start: coarse timers may fire 5% early, and both
    // clocks round to whole milliseconds.
    EXPECT_GE(ticks[0], 180);
    // The bound is looser here because a late first tick shortens the gap: ticks at 230 and 400
    // leave 170, which still passes.
    EXPECT_GE(ticks[1] - ticks[0], 150);

    EXPECT_EQ(TavrilonAppState::Dependencies{}.interval, 900s);
}

TEST(TavrilonAppState, EachReturnToTheForegroundOnce)
{
    Recorder r;
    TavrilonAppState state(r.deps());
    state.applicationStateChanged(Qt::ApplicationActive);  // the window's first activation
    // Becoming active counts as a return only after the application has left the foreground, and
    // it has not yet.
    EXPECT_EQ(r.runs, 0);
    state.applicationStateChanged(Qt::ApplicationInactive);
    // Inactive and then hidden are two steps of one leave, so the return that follows adds one
    // run, not two.
    state.applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(r.runs, 0);
    state.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(r.runs, 1);
    state.applicationStateChanged(Qt::ApplicationActive);  // no return without leaving
    EXPECT_EQ(r.runs, 1);
    state.applicationStateChanged(Qt::ApplicationSuspended);
    state.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(r.runs, 2);

    // Set up while already active: the first leave and return counts.
    Recorder active;
    TavrilonAppState::Dependencies d = active.deps();
    d.applicationState = Qt::ApplicationActive;
    TavrilonAppState late(d);
    late.applicationStateChanged(Qt::ApplicationInactive);
    late.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(active.runs, 1);
}

TEST(TavrilonAppState, OnlyAFirstConnectionStartsASync)
{
    Recorder r;
    TavrilonAppState state(r.deps());
    state.connectionChanged(true);  // none -> A
    EXPECT_EQ(r.runs, 1);
    state.connectionChanged(true);  // A -> B
    // A run needs the change from no connection to one. The calls true, true, false, true
    // therefore give 1, 1, 1 and 2 runs.
    EXPECT_EQ(r.runs, 1);
    state.connectionChanged(false);  // A -> none
    EXPECT_EQ(r.runs, 1);
    state.connectionChanged(true);  // none -> A again
    EXPECT_EQ(r.runs, 2);

    Recorder saved;
    TavrilonAppState::Dependencies d = saved.deps();
    d.hasConnection = true;  // a connection was there when listening began
    TavrilonAppState withConnection(d);
    withConnection.connectionChanged(true);
    // With hasConnection set, the first report of a connection is no change, so it starts nothing.
    EXPECT_EQ(saved.runs, 0);
}

TEST(TavrilonAppState, ReporterFollowsEachSignInChange)
{
    Recorder r;
    TavrilonAppState state(r.deps());
    EXPECT_TRUE(r.reportedUrls.isEmpty());  // nothing until the first change
    EXPECT_TRUE(r.reportedTokens.isEmpty());

    state.signInChanged(QStringLiteral("tok-1"));
    state.signInChanged(QStringLiteral(""));  // local and demo sessions: none
    r.serverUrl = QStringLiteral("https://other.example");
    state.signInChanged(std::nullopt);  // signed out: no token, the address stays set
    // The address is asked for again at each change, so the third entry is the one set just before
    // signing out.
    EXPECT_EQ(r.reportedUrls, QStringList({"https://church.example", "https://church.example", "https://other.example"}));
    EXPECT_EQ(r.reportedTokens, (QList<std::optional<QString>>{QStringLiteral("tok-1"), std::nullopt, std::nullopt}));
}

TEST(TavrilonAppState, ThemeModeChangesOnlyWithTheSetting)
{
    Recorder r;
    TavrilonAppState::Dependencies d = r.deps();
    d.themeMode = ThemeMode::dark;
    TavrilonAppState state(d);
    EXPECT_EQ(state.themeModeName(), "dark");
    QSignalSpy changed(&state, &TavrilonAppState::themeModeChanged);
    state.setThemeMode(ThemeMode::dark);
    // Setting the mode it already has emits nothing, so listeners hear only of real changes.
    EXPECT_EQ(changed.size(), 0);
    state.setThemeMode(ThemeMode::light);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(state.themeModeName(), "light");
}
