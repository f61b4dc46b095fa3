/*
 * Checks how the giving screens get their context and what their view models do before and after
 * it arrives. The scope hands out a GivingContextHolder by screen name, and the tests pass it to
 * view models built without arguments, as QML builds them. Loading runs on the event loop, so the
 * tests wait for a state instead of reading it at once. The last test builds the form directly
 * from a context and checks how it takes a number for an enum.
 */
#include "ui/app/screen_contexts.h"
#include "ui/features/giving/campaigns_view_model.h"
#include "ui/features/giving/contribution_detail_view_model.h"
#include "ui/features/giving/contribution_form_view_model.h"
#include "ui/features/giving/contributions_view_model.h"
#include "ui/features/giving/giving_insights_view_model.h"
#include "ui/features/giving/giving_view_model.h"

#include "giving_fixture.h"

namespace {

class GivingContextTest : public GivingTest {
protected:
    // Looks the holder up by screen name. The cast yields null when the object found is of another
    // type, so a test asserts on the result before using it.
    GivingContextHolder* routed(const char* screen) { return qobject_cast<GivingContextHolder*>(scope->screenContexts().forScreen(QLatin1String(screen))); }
};

TEST_F(GivingContextTest, TheGivingRoutesShareOneCompleteContext)
{
    GivingContextHolder* giving = routed("GivingScreen");
    ASSERT_NE(giving, nullptr);
    EXPECT_TRUE(giving->context().isComplete());
    // The pointers themselves are compared: the routes must get the same holder, not holders with
    // equal contents.
    EXPECT_EQ(routed("ContributionFormScreen"), giving);
    EXPECT_EQ(routed("ContributionDetailScreen"), giving);
    EXPECT_FALSE(GivingContext{}.isComplete());
}

// Made as QML makes them, the view models show nothing and read nothing until the page hands
// them its context; then they load, and a second context does not replace the first.
TEST_F(GivingContextTest, ViewModelsMadeByQmlStartWhenTheirContextArrives)
{
    GivingContextHolder* holder = routed("GivingScreen");
    ASSERT_NE(holder, nullptr);
    // A second holder with a context of its own, offered at the end to show that it is refused. It
    // is declared before the view models and so is destroyed after them.
    GivingContextHolder other(giving());

    GivingViewModel frame;
    CampaignsViewModel campaigns;
    GivingInsightsViewModel insights;
    ContributionsViewModel contributions;
    EXPECT_FALSE(frame.canRecordGiving());
    EXPECT_EQ(campaigns.state(), CampaignsViewModel::State::Loading);
    EXPECT_EQ(insights.state(), GivingInsightsViewModel::State::Loading);
    EXPECT_EQ(contributions.state(), ContributionsViewModel::State::Loading);
    // Long enough for a read started too early to move the state on from Loading.
    spin(50);
    EXPECT_EQ(campaigns.state(), CampaignsViewModel::State::Loading) << "nothing is read without a context";

    frame.setContextHolder(holder);
    campaigns.setContextHolder(holder);
    insights.setContextHolder(holder);
    contributions.setContextHolder(holder);
    // Holds as soon as the holder is set, without a wait, while the other three view models have
    // to load first.
    EXPECT_TRUE(frame.canRecordGiving());
    // All three loads run side by side and share one limit of ten seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return campaigns.state() == CampaignsViewModel::State::List && insights.state() == GivingInsightsViewModel::State::Data &&
                   contributions.state() == ContributionsViewModel::State::List;
        },
        10000));
    EXPECT_FALSE(campaigns.cards().isEmpty());

    // The call is accepted but has no effect: the holder set first stays in place.
    campaigns.setContextHolder(&other);
    EXPECT_EQ(campaigns.contextHolder(), holder);
}

// The page binds the id and the context in either order.
TEST_F(GivingContextTest, TheDetailLoadsWhetherItsIdOrItsContextComesFirst)
{
    // The gift has to be a draft, because the loop below expects the bar for posting it to show.
    // Asking for one item is enough.
    const Paged<ContributionSummary> drafts = runTask(repository()->contributions(std::nullopt, 0, ContributionStatusFilter::draft, 1));
    ASSERT_FALSE(drafts.items.isEmpty());
    const qint64 id = drafts.items.first().id;
    // A fresh view model is made for each order, so the second pass cannot profit from what the
    // first one loaded into its own.
    for (const bool idFirst : {true, false}) {
        ContributionDetailViewModel detail;
        if (idFirst)
            detail.setContributionId(id);
        detail.setContextHolder(routed("ContributionDetailScreen"));
        if (!idFirst)
            detail.setContributionId(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return detail.state() == ContributionDetailViewModel::State::Data; }, 10000)) << idFirst;
        // The pointer is checked first, since the lines below read through it.
        ASSERT_NE(detail.detail(), nullptr);
        EXPECT_EQ(detail.detail()->summary.id, id);
        EXPECT_TRUE(detail.showPostBar()) << idFirst;
    }
}

TEST_F(GivingContextTest, TheFormOpensOnlyOnItsContextAndTakesItsDayFromTheContextsClock)
{
    ContributionFormViewModel form;
    // This early call is dropped, not kept for later, so open(0) is called again once the context
    // is set.
    form.open(0);  // before the context: nothing to open on
    EXPECT_FALSE(form.date().isValid());
    form.setContextHolder(routed("ContributionFormScreen"));
    // Setting the context alone fills in the day, before any open. The fixture's clock stands
    // still, so the times can be compared exactly.
    EXPECT_EQ(form.date(), clock->now());
    EXPECT_EQ(form.lastDate(), clock->now());
    form.open(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.state() == ContributionFormViewModel::State::Form; }, 10000));
    // Id 0 opens the form for a new gift, and the title says so.
    EXPECT_EQ(form.title(), QStringLiteral("Record a gift"));
}

// QML hands the giver's kind as a number: one that names no kind changes nothing.
TEST_F(GivingContextTest, AGiverKindOutsideTheEnumIsIgnored)
{
    ContributionFormViewModel form(giving());
    form.open(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.state() == ContributionFormViewModel::State::Form; }, 10000));
    // Goes through the property system with a plain int, as a QML binding does, instead of through
    // the typed setter.
    EXPECT_TRUE(form.setProperty("giverKind", int(ContributionFormViewModel::GiverKind::Anonymous)));
    EXPECT_EQ(form.giverKind(), ContributionFormViewModel::GiverKind::Anonymous);
    // 7 names no kind. The valid value is set first so that the check can tell an ignored write
    // from a fall back to some default.
    form.setProperty("giverKind", 7);
    EXPECT_EQ(form.giverKind(), ContributionFormViewModel::GiverKind::Anonymous);
    // The gift built from the form must agree with the kind that was kept.
    EXPECT_TRUE(form.contribution().isAnonymous);
}

}  // namespace
