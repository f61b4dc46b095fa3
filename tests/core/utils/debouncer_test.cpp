/*
 * Checks that a burst of calls ends in one run of the last action, that a cancelled action is
 * dropped, and that an action may itself call the debouncer. The delays only pass while events are
 * processed, so each test waits through waitFor.
 */
#include "core/utils/debouncer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` or two seconds have passed.
template <class Done>
bool waitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met in the last pass before the two seconds
    // ran out still counts.
    return done();
}

}  // namespace

TEST(Debouncer, OnlyTheLastCallWithinTheDelayRuns)
{
    Debouncer debouncer(30ms);
    QStringList searched;
    debouncer.call([&] { searched << QStringLiteral("a"); });
    debouncer.call([&] { searched << QStringLiteral("ab"); });
    EXPECT_TRUE(debouncer.isPending());
    ASSERT_TRUE(waitFor([&] { return !debouncer.isPending(); }));
    EXPECT_EQ(searched, QStringList{QStringLiteral("ab")});

    // A cancelled call never runs, and the debouncer can be used again.
    debouncer.call([&] { searched << QStringLiteral("abc"); });
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());
    debouncer.call([&] { searched << QStringLiteral("abcd"); });
    ASSERT_TRUE(waitFor([&] { return searched.size() == 2; }));
    EXPECT_EQ(searched.last(), QStringLiteral("abcd"));
}

TEST(Debouncer, AnActionMayStartTheNextWait)
{
    Debouncer debouncer(5ms);
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3)
            debouncer.call(again);
    };
    debouncer.call(again);
    // Both conditions matter: the third run must happen, and it must leave no further wait behind.
    ASSERT_TRUE(waitFor([&] { return runs == 3 && !debouncer.isPending(); }));
}
