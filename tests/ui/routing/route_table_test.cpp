/*
 * Checks both directions between locations and screens: matchRoute() reads a location into a
 * route, screen, page kind and arguments, and the Routes builders write locations. The table's
 * order is part of what is checked, because the shell route and the branches are referred to by
 * their index. The last two tests join the halves by handing built paths to matchRoute(), so a
 * change to a path or to the escaping has to be made on both sides.
 */
#include "ui/routing/route_table.h"
#include "ui/routing/routes.h"

#include <gtest/gtest.h>

namespace {

// A row that leaves out the last two fields expects a plain page and no arguments. The arguments
// are compared as a whole map, so an unexpected key fails the row just as a missing one does.
struct MatchCase {
    const char* location;
    const char* screen;  // nullptr: no route
    const char* page = "plain";
    QVariantMap arguments = {};
};

}  // namespace

TEST(RouteTable, TwentyRoutesAndFiveBranchesInOrder)
{
    const QList<RouteDef>& routes = RouteTable::routes();
    // The lines below index the list, so a wrong size has to stop the test here.
    ASSERT_EQ(routes.size(), 20);
    EXPECT_EQ(routes[0].path, "/splash");
    EXPECT_EQ(routes[RouteTable::shellRoute()].screen, "AppShell");
    // Each fixed "new" path comes before the ":id" path beside it.
    for (const char* base : {"/member/", "/contribution/", "/sermons/"}) {
        qsizetype fixed = -1, byId = -1;
        for (qsizetype i = 0; i < routes.size(); ++i) {
            if (routes[i].path == QString::fromLatin1(base) + "new")
                fixed = i;
            if (routes[i].path == QString::fromLatin1(base) + ":id")
                byId = i;
        }
        // An index of -1 means the path was not found. Without this check a missing "new" path
        // would pass the next line, since -1 is below every real index; a missing ":id" path fails
        // there by itself.
        EXPECT_GE(fixed, 0) << base;
        EXPECT_LT(fixed, byId) << base;
    }
    QStringList branchPaths;
    for (const BranchDef& b : RouteTable::branches())
        branchPaths << b.path;
    EXPECT_EQ(branchPaths, QStringList({"/home", "/members", "/giving", "/community", "/profile"}));
}

TEST(MatchRoute, PathsArgumentsAndPages)
{
    // A bad id in the path means no route, but a bad "member" in the query only drops the
    // argument: "/contribution/new?member=x" still opens the form. Eighteen digits always fit a
    // qint64, whose largest value, 9223372036854775807, has nineteen. A group without a name in
    // its query is called "Group", while "?name=" gives an empty name. An import kind other than
    // the exact "members" is read as "contributions", as "Members" shows.
    const MatchCase cases[] = {
        {"/splash", "SplashScreen", "none"},
        {"/login", "LoginScreen", "fade"},
        {"/platform", "PlatformScreen", "fade"},
        {"/member/new", "MemberFormScreen", "modal"},
        {"/member/12", "MemberDetailScreen", "plain", {{"id", qint64(12)}}},
        {"/member/12/edit", "MemberFormScreen", "modal", {{"id", qint64(12)}}},
        {"/member/123456789012345678", "MemberDetailScreen", "plain", {{"id", qint64(123456789012345678)}}},
        {"/contribution/new", "ContributionFormScreen", "modal"},
        {"/contribution/new?member=42", "ContributionFormScreen", "modal", {{"member", qint64(42)}}},
        {"/contribution/new?member=x", "ContributionFormScreen", "modal"},
        {"/contribution/new?member=", "ContributionFormScreen", "modal"},
        {"/contribution/new?member=-1", "ContributionFormScreen", "modal"},
        {"/contribution/new?other=1&member=7", "ContributionFormScreen", "modal", {{"member", qint64(7)}}},
        {"/contribution/9/edit", "ContributionFormScreen", "modal", {{"id", qint64(9)}}},
        {"/sermons", "SermonsScreen"},
        {"/sermons/new", "SermonFormScreen", "modal"},
        {"/sermons/3", "SermonDetailScreen", "plain", {{"id", qint64(3)}}},
        {"/documents", "DocumentsScreen"},
        {"/exports", "ExportsScreen"},
        {"/users", "UsersScreen"},
        {"/data", "DataScreen"},
        {"/data/import/members", "ImportScreen", "plain", {{"kind", "members"}}},
        {"/data/import/Members", "ImportScreen", "plain", {{"kind", "contributions"}}},
        {"/data/import/contributions", "ImportScreen", "plain", {{"kind", "contributions"}}},
        {"/group/5", "GroupDetailScreen", "plain", {{"id", qint64(5)}, {"name", "Group"}}},
        {"/group/5?name=Youth+Choir", "GroupDetailScreen", "plain", {{"id", qint64(5)}, {"name", "Youth Choir"}}},
        {"/group/5?name=A%2BB%26C", "GroupDetailScreen", "plain", {{"id", qint64(5)}, {"name", "A+B&C"}}},
        {"/group/5?name=", "GroupDetailScreen", "plain", {{"id", qint64(5)}, {"name", ""}}},
        // Not found: ids that are not 1 to 18 ASCII digits, unknown or inexact paths.
        {"/member/12a", nullptr},
        {"/member/-1", nullptr},
        {"/member/", nullptr},
        {"/member/1234567890123456789", nullptr},
        {"/member/\xd9\xa3", nullptr},  // ARABIC-INDIC DIGIT THREE is no ASCII digit
        {"/member/new/edit", nullptr},
        {"/members/", nullptr},
        {"/Members", nullptr},
        {"//member/1", nullptr},
        {"/data/import/", nullptr},
        {"", nullptr},
        {"home", nullptr},
        {"/nowhere", nullptr},
    };
    for (const MatchCase& c : cases) {
        // Read as UTF-8 because one row holds a digit written as the two bytes d9 a3; as Latin-1
        // they would be two other characters and the row would no longer test a digit.
        const QString location = QString::fromUtf8(c.location);
        SCOPED_TRACE(location.toStdString());
        const std::optional<RouteMatch> match = matchRoute(location);
        if (!c.screen) {
            EXPECT_FALSE(match.has_value());
            continue;
        }
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->screen, QString::fromLatin1(c.screen));
        EXPECT_EQ(pageKindName(match->page), QString::fromLatin1(c.page));
        EXPECT_EQ(match->arguments, c.arguments);
        // The location is kept as it was asked for, query included.
        EXPECT_EQ(match->location, location);
        EXPECT_FALSE(match->branch.has_value());
    }
}

// All five branches share the shell's route, so the branch index is what tells them apart. It
// counts in the order of RouteTable::branches(), and the screens here must be listed in that same
// order.
TEST(MatchRoute, BranchPathsMatchTheShell)
{
    const char* screens[] = {"HomeScreen", "MembersScreen", "GivingScreen", "CommunityScreen", "ProfileScreen"};
    for (int i = 0; i < 5; ++i) {
        // The query shows that path drops what location keeps: "/home?tab=1" has the path "/home".
        const std::optional<RouteMatch> match = matchRoute(RouteTable::branches()[i].path + "?tab=1");
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->route, RouteTable::shellRoute());
        EXPECT_EQ(match->branch, i);
        EXPECT_EQ(match->screen, QString::fromLatin1(screens[i]));
        EXPECT_EQ(match->path, RouteTable::branches()[i].path);
    }
}

TEST(Routes, Builders)
{
    EXPECT_EQ(Routes::member(7), "/member/7");
    EXPECT_EQ(Routes::editMember(7), "/member/7/edit");
    // This id is above 2147483647, so it would not survive a 32-bit parameter.
    EXPECT_EQ(Routes::contribution(123456789012), "/contribution/123456789012");
    EXPECT_EQ(Routes::editContribution(8), "/contribution/8/edit");
    EXPECT_EQ(Routes::sermon(3), "/sermons/3");
    EXPECT_EQ(Routes::editSermon(3), "/sermons/3/edit");
    EXPECT_EQ(Routes::group(5, "Youth Choir"), "/group/5?name=Youth+Choir");
    EXPECT_EQ(Routes::group(5, "a-b._~"), "/group/5?name=a-b._~");
    // A plus has to become %2B, because a bare one reads back as a space. Escaping works on UTF-8
    // bytes, so é turns into two escapes, %C3%A9.
    EXPECT_EQ(Routes::group(5, QString::fromUtf8("+&#%é")), "/group/5?name=%2B%26%23%25%C3%A9");
}

// Only the screen is compared here; the arguments a built path carries are checked for groups in
// the next test.
TEST(Routes, EveryBuiltPathMatchesItsRoute)
{
    const struct {
        QString path;
        const char* screen;
    } built[] = {
        {Routes::member(1), "MemberDetailScreen"},         {Routes::editMember(1), "MemberFormScreen"},
        {Routes::contribution(1), "ContributionDetailScreen"}, {Routes::editContribution(1), "ContributionFormScreen"},
        {Routes::sermon(1), "SermonDetailScreen"},         {Routes::editSermon(1), "SermonFormScreen"},
        {Routes::group(1, "x"), "GroupDetailScreen"},
    };
    for (const auto& b : built) {
        const std::optional<RouteMatch> match = matchRoute(b.path);
        ASSERT_TRUE(match.has_value()) << b.path.toStdString();
        EXPECT_EQ(match->screen, QString::fromLatin1(b.screen));
    }
}

TEST(Routes, GroupNamesRoundTrip)
{
    // The names hold characters that mean something in a query or a path. "%41 not decoded twice"
    // is sent with its percent sign as %25, so decoding once gives back "%41" and a second time
    // would give "A". The empty name must come back empty, not as the default "Group".
    const QString names[] = {
        "Youth Choir", "  two  spaces ", "A+B", "Tom & Jerry", "100% sure", "#1 fans", "a=b?c/d",
        QString::fromUtf8("Chorale é Mañana"), QString::fromUtf8("Kwaya ya Vijana \u2014 2024"), QString::fromUtf8("\U0001F64F praise"),
        "%41 not decoded twice", "",
    };
    for (const QString& name : names) {
        const std::optional<RouteMatch> match = matchRoute(Routes::group(42, name));
        ASSERT_TRUE(match.has_value()) << name.toStdString();
        EXPECT_EQ(match->arguments.value("name").toString(), name);
        // The id is checked as well, so a name such as "a=b?c/d" cannot spill into the path
        // unnoticed.
        EXPECT_EQ(match->arguments.value("id").toLongLong(), 42);
    }
}
