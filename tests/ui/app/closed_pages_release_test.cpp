#include "ui/app/closed_pages_release.h"

#include "ui/routing/router.h"
#include "ui/routing/route_rights.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kReleaseDelayMs = 40;

class ClosedPagesReleaseTest : public ::testing::Test {
protected:
    void SetUp() override { router.setAuth(RouteAuth::signedIn(allRouteRights())); }

    // Long enough for a due release to have run.
    static void pastTheDelay() { QTest::qWait(kReleaseDelayMs * 4); }

    Router router;
    int releases = 0;
    ClosedPagesRelease release{router, [this] { ++releases; }, kReleaseDelayMs};
};

// A gift's form, then its detail in the form's place, then Back: what they left goes once,
// after the shell has stood alone for the delay, never while a page is open.
TEST_F(ClosedPagesReleaseTest, RunsOnceAfterTheLastPageAboveTheShellCloses)
{
    router.go(QStringLiteral("/giving"));
    router.push(QStringLiteral("/contribution/new"));
    pastTheDelay();
    router.replace(QStringLiteral("/contribution/7"));
    pastTheDelay();
    EXPECT_EQ(releases, 0) << "released while a page was open";

    ASSERT_TRUE(router.pop());
    EXPECT_EQ(releases, 0) << "released before the delay";
    pastTheDelay();
    EXPECT_EQ(releases, 1);
    pastTheDelay();
    EXPECT_EQ(releases, 1) << "released again with nothing more closed";

    // The rail's Home with a page open closes it too.
    router.push(QStringLiteral("/member/5"));
    router.go(QStringLiteral("/home"));
    pastTheDelay();
    EXPECT_EQ(releases, 2);
}

// The next gift's form opened within the delay: nothing goes until it is closed as well.
TEST_F(ClosedPagesReleaseTest, APageOpenedWithinTheDelayPutsItOff)
{
    router.go(QStringLiteral("/giving"));
    router.push(QStringLiteral("/contribution/7"));
    ASSERT_TRUE(router.pop());
    router.push(QStringLiteral("/contribution/new"));
    pastTheDelay();
    EXPECT_EQ(releases, 0);
    ASSERT_TRUE(router.pop());
    pastTheDelay();
    EXPECT_EQ(releases, 1);
}

// Another branch hides the one left: released once the choice has stood for the delay, the
// last of several quick choices only. The sign-in page is no page above the shell.
TEST_F(ClosedPagesReleaseTest, ABranchLeftIsReleasedTheSignInPageIsNot)
{
    router.go(QStringLiteral("/home"));
    pastTheDelay();
    EXPECT_EQ(releases, 0);
    router.goBranch(2);
    router.goBranch(1);
    router.goBranch(0);
    EXPECT_EQ(releases, 0);
    pastTheDelay();
    EXPECT_EQ(releases, 1);

    router.setAuth(RouteAuth::signedOut());
    router.setAuth(RouteAuth::signedIn(allRouteRights()));
    pastTheDelay();
    EXPECT_EQ(releases, 1) << "the sign-in page counted as a closed page";
}

}  // namespace
