/*
 * Checks how the shell's view model turns viewing rights and the router's location into navigation
 * destinations. Rights enter through the router's auth state; the model then offers the visible
 * branches, and a position counts only those while a branch number stays fixed. Most cases
 * therefore set the router first, sign in next, and only then read or choose positions. Choosing
 * goes the other way, from a position to a branch and on to the router, with a haptic click for
 * each valid choice.
 */
#include "ui/features/shell/shell_view_model.h"

#include "core/platform/haptics.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

Permissions rights(bool members, bool giving)
{
    Permissions p;
    p.canViewMembers = members;
    p.canViewGiving = giving;
    return p;
}

QStringList labelsOf(const ShellViewModel& model)
{
    QStringList out;
    for (const QVariant& d : model.destinations())
        out << d.toMap().value("label").toString();
    return out;
}

}  // namespace

TEST(ShellViewModel, DestinationsFollowTheViewingRights)
{
    // Branch 1 needs the members right and branch 2 the giving right; 0, 3 and 4 are there in
    // every combination.
    const struct {
        bool members, giving;
        QList<int> branches;
    } cases[] = {
        {true, true, {0, 1, 2, 3, 4}},
        {true, false, {0, 1, 3, 4}},
        {false, true, {0, 2, 3, 4}},
        {false, false, {0, 3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellViewModel::visibleBranches(rights(c.members, c.giving)), c.branches);

    Router router;
    ShellViewModel model;
    model.setRouter(&router);
    // The spy starts after setRouter(), so the count below covers the sign-in alone.
    QSignalSpy changed(&model, &ShellViewModel::destinationsChanged);
    router.setAuth(RouteAuth::signedIn(rights(false, false)));
    EXPECT_EQ(labelsOf(model), QStringList({"Home", "Community", "Profile"}));
    EXPECT_EQ(changed.size(), 1);
    router.setAuth(RouteAuth::signedIn(rights(true, true)));
    EXPECT_EQ(labelsOf(model), QStringList({"Home", "Members", "Giving", "Community", "Profile"}));

    const QVariantMap home = model.destinations().first().toMap();
    EXPECT_EQ(home.value("tourText").toString(),
              QString::fromUtf8("Your church at a glance: this month\u2019s giving, members and what is coming up."));
    // With both rights, index 1 is Members; without the members right another destination would
    // stand there.
    const QVariantMap members = model.destinations()[1].toMap();
    EXPECT_EQ(members.value("icon"), "people_outline");
    EXPECT_EQ(members.value("selectedIcon"), "people");
}

TEST(ShellViewModel, SelectedPositionAndHiddenBranches)
{
    // The branches left without either right: branch 3 is at position 1 and branch 4 at position
    // 2.
    const QList<int> three = {0, 3, 4};
    EXPECT_EQ(ShellViewModel::positionOf(three, 3), 1);
    EXPECT_EQ(ShellViewModel::positionOf(three, 4), 2);
    EXPECT_EQ(ShellViewModel::positionOf(three, 1), 0);  // hidden: the first destination
    EXPECT_EQ(ShellViewModel::positionOf(three, 2), 0);

    Router router;
    ShellViewModel model;
    model.setRouter(&router);
    router.setAuth(RouteAuth::signedIn(rights(false, false)));
    router.go("/profile");
    // Profile is branch 4 but the third visible destination, hence position 2.
    EXPECT_EQ(model.selectedPosition(), 2);
    router.go("/community");
    EXPECT_EQ(model.selectedPosition(), 1);
}

TEST(ShellViewModel, ChoosingClicksAndSwitchesOrResets)
{
    Router router;
    ShellViewModel model;
    model.setRouter(&router);
    router.setAuth(RouteAuth::signedIn(rights(false, true)));  // Home, Giving, Community, Profile
    QSignalSpy resets(&router, &Router::branchReset);
    // The haptic counts are shared by the whole process, so earlier tests must not leak into the
    // totals below.
    Haptics::resetCounts();

    // Position 1 is Giving here, since Members is hidden; with both rights it would be Members.
    model.choose(1);
    EXPECT_EQ(router.location(), "/giving");
    EXPECT_EQ(model.selectedPosition(), 1);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(Haptics::count(Haptics::Kind::selectionClick), 1);

    model.choose(1);  // the current one goes back to its first screen
    ASSERT_EQ(resets.size(), 1);
    // The signal carries the branch number 2, not the position 1 that was chosen.
    EXPECT_EQ(resets.first().first().toInt(), 2);
    EXPECT_EQ(Haptics::count(Haptics::Kind::selectionClick), 2);

    model.choose(3);
    EXPECT_EQ(router.location(), "/profile");

    model.choose(9);  // no such position
    EXPECT_EQ(router.location(), "/profile");
    // Three valid choices gave three clicks (positions 1, 1 and 3); position 9 added none.
    EXPECT_EQ(Haptics::count(Haptics::Kind::selectionClick), 3);
    EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 0);
}

TEST(ShellViewModel, TourStepsOnePerVisibleDestination)
{
    Router router;
    ShellViewModel model;
    model.setRouter(&router);
    router.setAuth(RouteAuth::signedIn(rights(false, false)));
    // A bare QObject will do as the bar, because the steps only carry the pointer along as their
    // target.
    QObject bar;
    const QVariantList steps = model.tourSteps(&bar);
    ASSERT_EQ(steps.size(), 3);
    const QVariantMap second = steps[1].toMap();
    EXPECT_EQ(second.value("title"), "Community");
    EXPECT_EQ(second.value("body"), "Groups, ministries, events and sermons.");
    EXPECT_EQ(second.value("icon"), "groups");
    // The index counts from zero, so the second of three steps has index 1 and count 3.
    EXPECT_EQ(second.value("index").toInt(), 1);
    EXPECT_EQ(second.value("count").toInt(), 3);
    EXPECT_EQ(second.value("target").value<QObject*>(), &bar);
    EXPECT_EQ(steps[2].toMap().value("icon"), "person");
}
