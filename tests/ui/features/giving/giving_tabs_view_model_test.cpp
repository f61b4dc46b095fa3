/*
 * Checks the view models behind the giving screen: the campaign cards, the tabs and add menu, and
 * the insights. Card texts and ratios are tested on plain Campaign values through a static
 * function, while the fixture tests build view models over the providers of one shared scope.
 * There a test settles a provider first, replaces its value with setValue and then reads the view
 * model again. Rights come in through the Me a view model is built with, and toasts, sheets and
 * the router show what an action did.
 */
#include "ui/features/giving/campaigns_view_model.h"
#include "ui/features/giving/giving_insights_view_model.h"
#include "ui/features/giving/giving_view_model.h"

#include "giving_fixture.h"
#include "sheet_answers.h"

namespace {

// Each track is its amount divided by the goal, and the ring is percent divided by 100, all held
// within 0 to 1, while the text keeps the real percent. With goal 1000, pledged 2000, received 100
// and percent 10.6 the pledged track is cut from 2 to 1, the received track is 0.1, the text
// rounds to 11% and 900 is still needed. A goal of zero or less gives empty tracks and nothing
// needed.
TEST(CampaignCard, ProgressIsClampedAndNothingIsStillNeededPastTheGoal)
{
    const struct {
        double goal, pledged, received, percent;
        double ring, pledgedTrack, receivedTrack;
        const char* percentText;
        const char* footer;
    } cases[] = {
        {0, 500, 200, 0, 0, 0, 0, "0%", "3 pledgers · KES 0 still needed"},
        {0, 500, 200, 40, 0.4, 0, 0, "40%", "3 pledgers · KES 0 still needed"},  // the ring follows percent
        {1000, 600, 250, 25, 0.25, 0.6, 0.25, "25%", "3 pledgers · KES 750 still needed"},
        {1000, 800, 1500, 150, 1, 0.8, 1, "150%", "3 pledgers · KES 0 still needed"},
        {1000, 2000, 100, 10.6, 0.106, 1, 0.1, "11%", "3 pledgers · KES 900 still needed"},
        {-5, 10, 10, -3, 0, 0, 0, "-3%", "3 pledgers · KES 0 still needed"},
    };
    for (const auto& c : cases) {
        Campaign campaign;
        campaign.name = QStringLiteral("BUILDING HARAMBEE");
        campaign.goal = c.goal;
        campaign.pledged = c.pledged;
        campaign.received = c.received;
        campaign.percent = c.percent;
        campaign.pledgers = 3;
        const QVariantMap card = CampaignsViewModel::card(campaign, QStringLiteral("KES"));
        // The rows have no names, so the streamed amounts tell which one failed.
        EXPECT_DOUBLE_EQ(card.value("ring").toDouble(), c.ring) << c.goal << " " << c.received;
        EXPECT_DOUBLE_EQ(card.value("pledgedTrack").toDouble(), c.pledgedTrack) << c.goal << " " << c.pledged;
        EXPECT_DOUBLE_EQ(card.value("receivedTrack").toDouble(), c.receivedTrack) << c.goal << " " << c.received;
        EXPECT_EQ(card.value("percentText").toString(), QLatin1String(c.percentText));
        // The separator dot is more than one byte in UTF-8, so the footer can't be read as Latin-1
        // the way the plain percent text is.
        EXPECT_EQ(card.value("footer").toString(), QString::fromUtf8(c.footer));
    }
}

// Upper-case names come out in title case, and thousands are shortened to K. The fund and the end
// date are both optional parts of the subtitle; with neither there is an empty string and no stray
// separator.
TEST(CampaignCard, TitleFundAndEndDate)
{
    Campaign campaign;
    campaign.name = QStringLiteral("NEW ROOF");
    campaign.fund = QStringLiteral("BUILDING FUND");
    campaign.endDate = QDateTime(QDate(2027, 3, 31), QTime(0, 0));
    campaign.goal = 250000;
    campaign.received = 120000;
    QVariantMap card = CampaignsViewModel::card(campaign, QStringLiteral("UGX"));
    EXPECT_EQ(card.value("title").toString(), QStringLiteral("New Roof"));
    EXPECT_EQ(card.value("subtitle").toString(), QStringLiteral("Building Fund · ends 31 Mar 2027"));
    EXPECT_EQ(card.value("goal").toString(), QStringLiteral("UGX 250K"));
    EXPECT_EQ(card.value("received").toString(), QStringLiteral("UGX 120K"));
    campaign.fund.reset();
    campaign.endDate.reset();
    EXPECT_EQ(CampaignsViewModel::card(campaign, QStringLiteral("KES")).value("subtitle").toString(), QString());
}

// Adds nothing to the shared fixture but a suite name of its own.
class GivingTabsTest : public GivingTest {};

TEST_F(GivingTabsTest, WithoutTheGivingRightThereIsNoAddMenuAndNoRecordGift)
{
    GivingViewModel staff(giving());
    EXPECT_TRUE(staff.canRecordGiving());
    EXPECT_EQ(staff.tabs(), (QStringList{"Contributions", "Pledges", "Insights"}));
    staff.recordGift();
    EXPECT_EQ(scope->routerProvider().location(), QStringLiteral("/contribution/new"));

    // The tabs don't depend on the right: the viewer still has all three, and only canRecordGiving
    // changes.
    Me me = demoMe();
    me.permissions.canRecordGiving = false;
    GivingViewModel viewer(givingAs(me));
    EXPECT_FALSE(viewer.canRecordGiving());
    EXPECT_EQ(viewer.tabs().size(), 3);
}

TEST_F(GivingTabsTest, NewPledgeOpensTheSheetWithTheCampaignsAndWithoutOneSaysSo)
{
    GivingViewModel giving(this->giving());
    // The sheet opens over the window; dismissed here.
    SheetAnswers sheets(scope->sheetsProvider());
    // Queued before the task runs, because the sheet asks for its answer while runAdd is under
    // way. An empty QVariant is a sheet closed without a choice.
    sheets.queue(QVariant());
    runTask(giving.runAdd(QStringLiteral("pledge")));
    EXPECT_NE(toaster().message(), QStringLiteral("Create a campaign first.")) << "the demo church has campaigns";
    EXPECT_EQ(sheets.asked.size(), 1);

    // Held to the end of the test, so the provider has a watcher while its value is replaced. It
    // is settled first so that no read still under way can overwrite the empty list.
    Subscription keep = scope->campaignsProvider().watch([](const auto&) {});
    settle(scope->campaignsProvider());
    scope->campaignsProvider().setValue({});
    runTask(giving.runAdd(QStringLiteral("pledge")));
    EXPECT_EQ(toaster().message(), QStringLiteral("Create a campaign first."));
    EXPECT_TRUE(toaster().error());
}

// A task may outlive its view model. This one is suspended on the campaigns read when the view
// model is destroyed, and must end without touching it or showing a toast.
TEST_F(GivingTabsTest, NewPledgeDoesNothingOnceTheScreenIsGone)
{
    auto giving = std::make_unique<GivingViewModel>(this->giving());
    scope->campaignsProvider().setValue({});
    scope->campaignsProvider().invalidate();  // the read now waits for the store
    // A QCoro task starts at once and runs to its first wait, so the view model is still alive for
    // this part.
    QCoro::Task<void> task = giving->runAdd(QStringLiteral("pledge"));
    giving.reset();
    // A marker: if the resumed task raised the "Create a campaign first." toast, this text would
    // be gone.
    toaster().show(QStringLiteral("before"));
    runTask(std::move(task));
    EXPECT_EQ(toaster().message(), QStringLiteral("before"));
}

TEST_F(GivingTabsTest, TheCampaignCardsFollowTheCampaignRights)
{
    auto tab = std::make_unique<CampaignsViewModel>(giving());
    settle(scope->campaignsProvider());
    ASSERT_EQ(tab->state(), CampaignsViewModel::State::List);
    // The lines below index the first card, so an empty list has to stop the test here.
    ASSERT_FALSE(tab->cards().isEmpty());
    EXPECT_TRUE(tab->cards()[0].toMap().value("canEdit").toBool());
    EXPECT_TRUE(tab->cards()[0].toMap().value("canDelete").toBool());

    Me me = demoMe();
    // The reader has neither the administrator flag nor the campaign right. The test doesn't tell
    // what either one would allow alone.
    me.isAdministrator = false;
    me.permissions.canManageCampaigns = false;
    // No settling is needed here: the campaigns are already loaded, and the first tab is still
    // alive.
    CampaignsViewModel reader(givingAs(me));
    EXPECT_FALSE(reader.cards()[0].toMap().value("canEdit").toBool());
    EXPECT_FALSE(reader.cards()[0].toMap().value("canDelete").toBool());
}

TEST_F(GivingTabsTest, TheInsightsAreReadAgainWhenTheTabComesBack)
{
    auto insights = std::make_unique<GivingInsightsViewModel>(giving());
    settle(scope->givingDashboardProvider());
    ASSERT_EQ(insights->state(), GivingInsightsViewModel::State::Data);
    EXPECT_EQ(insights->comparisonTitle(), QStringLiteral("2026 vs 2025"));
    // Destroys the only view model watching the dashboard, which is what lets the provider drop
    // its value.
    insights.reset();
    spin(20);  // the dashboard is let go once nobody watches it
    EXPECT_FALSE(scope->givingDashboardProvider().state().hasValue());

    insights = std::make_unique<GivingInsightsViewModel>(giving());
    // With the old value gone, the new view model starts from Loading instead of showing earlier
    // figures.
    EXPECT_EQ(insights->state(), GivingInsightsViewModel::State::Loading);
    settle(scope->givingDashboardProvider());
    EXPECT_EQ(insights->state(), GivingInsightsViewModel::State::Data);
}

TEST_F(GivingTabsTest, InsightsDecorateTheFiguresAndShowOnlyTheSectionsThereAre)
{
    GivingInsightsViewModel insights(giving());
    settle(scope->givingDashboardProvider());
    // A copy: edits to it reach the view model only through setValue.
    GivingDashboard d = scope->givingDashboardProvider().state().value();
    d.currencyCode = QStringLiteral("KES");
    d.kpis.clear();
    // The made-up titles differ only in their number, so the icons and colours checked below
    // follow the position in the list. Eleven entries are enough to pass the end of the
    // nine-colour palette: index 9 has the colour of index 0.
    for (int i = 0; i < 11; ++i)
        d.kpis.append(Kpi{.title = QStringLiteral("K%1").arg(i), .value = QStringLiteral("1"), .caption = std::nullopt, .changePercent = std::nullopt, .tone = KpiTone::neutral});
    d.topGivers.clear();
    // Totals fall from 10,000 to 1,000, and the rank is the place in this order, counted from 1.
    for (int i = 0; i < 10; ++i)
        d.topGivers.append(TopGiver{.name = QStringLiteral("GIVER %1").arg(i), .gifts = i, .total = 1000.0 * (10 - i)});
    // Both amounts are compared after rounding to cents: 5000.004 becomes 5000.00 and balances,
    // and 0.1 + 0.2, which is not exactly 0.3 in a double, still balances with 0.3.
    d.openBatches = {BatchSummary{.number = "B-1", .date = QDateTime(QDate(2026, 12, 6), QTime(8, 0)), .status = "OPEN", .expected = 5000, .actual = 5000.004},
                     BatchSummary{.number = "B-2", .date = QDateTime(QDate(2026, 12, 13), QTime(8, 0)), .status = "OPEN", .expected = 5000, .actual = 4750},
                     // To the cent, by the money rule: 100.006 shows as 100.01, a cent over.
                     BatchSummary{.number = "B-3", .date = QDateTime(QDate(2026, 12, 13), QTime(8, 0)), .status = "OPEN", .expected = 100, .actual = 100.006},
                     BatchSummary{.number = "B-4", .date = QDateTime(QDate(2026, 12, 13), QTime(8, 0)), .status = "OPEN", .expected = 0.3, .actual = 0.1 + 0.2}};
    scope->givingDashboardProvider().setValue(d);

    const QVariantList kpis = insights.kpis();
    ASSERT_EQ(kpis.size(), 11);
    EXPECT_EQ(kpis[9].toMap().value("color").value<QColor>().rgba(), 0xFFC2449Au) << "the palette starts again at the tenth";
    EXPECT_EQ(kpis[5].toMap().value("icon").toString(), QStringLiteral("savings"));
    EXPECT_EQ(kpis[3].toMap().value("icon").toString(), QStringLiteral("link_off"));

    const QVariantList givers = insights.topGivers();
    ASSERT_EQ(givers.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(givers[i].toMap().value("gold").toBool(), i < 3) << i;
        EXPECT_EQ(givers[i].toMap().value("rank").toInt(), i + 1);
    }
    EXPECT_EQ(givers[1].toMap().value("subtitle").toString(), QStringLiteral("1 gifts"));

    const QVariantList batches = insights.batches();
    ASSERT_EQ(batches.size(), 4);
    EXPECT_FALSE(batches[2].toMap().value("balanced").toBool());
    EXPECT_TRUE(batches[3].toMap().value("balanced").toBool());
    EXPECT_EQ(batches[0].toMap().value("balance").toString(), QStringLiteral("Balanced"));
    EXPECT_EQ(batches[0].toMap().value("subtitle").toString(), QStringLiteral("6 Dec 2026 · Open"));
    // The variance is actual minus expected, so 4750 against 5000 gives -250; a minus sign means
    // money is short.
    EXPECT_EQ(batches[1].toMap().value("balance").toString(), QStringLiteral("Variance KES -250"));
    EXPECT_FALSE(batches[1].toMap().value("balanced").toBool());

    d.byPaymentMethod.clear();
    d.topGivers.clear();
    d.openBatches.clear();
    // The same view model follows the second value, and its lists become empty while the
    // comparison title stays.
    scope->givingDashboardProvider().setValue(d);
    EXPECT_TRUE(insights.byPaymentMethod().isEmpty());
    EXPECT_TRUE(insights.topGivers().isEmpty());
    EXPECT_TRUE(insights.batches().isEmpty());
    EXPECT_FALSE(insights.comparisonTitle().isEmpty());

    // A width of exactly 700 still has two columns; the four-column layout starts just above it.
    EXPECT_EQ(GivingInsightsViewModel::kpiColumns(700), 2);
    EXPECT_EQ(GivingInsightsViewModel::kpiColumns(701), 4);
}

}  // namespace
