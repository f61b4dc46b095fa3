/*
 * Checks the home screen's view model: quick actions by rights, the greeting, the dashboard's
 * sections and figures, birthdays, recent gifts, and how a read fails, is retried or is repeated.
 * A home is built either over the demo church or over a provider whose answers the test controls.
 * New values arrive through the event loop, so a test changes the provider and then waits for a
 * visible effect before it checks. Navigation and opened links are recorded by the fixture in
 * went, pushed and desktop.
 */
#include "ui/features/home/home_view_model.h"

#include "ui/features/shared/screen_fixture.h"
#include "support/variant_rows.h"

#include <QColor>
#include <QUrl>

namespace {

// A default Permissions can already view members, so that right has to be taken away by hand to
// have no rights at all.
Permissions none()
{
    Permissions p;
    p.canViewMembers = false;
    return p;
}

// Turns the giving sections on and sets the currency; each test fills in just the lists it is
// about.
MainDashboard givingDashboard()
{
    MainDashboard d;
    d.canViewGiving = true;
    d.currencyCode = QStringLiteral("KES");
    return d;
}

}  // namespace

class HomeTest : public ScreenFixture {
protected:
    // A home over the demo church.
    std::unique_ptr<HomeViewModel> demoHome()
    {
        auto home = std::make_unique<HomeViewModel>(context());
        // Reading begins here and not in the constructor. The home is returned while still
        // loading, so a test that needs figures has to wait for them itself.
        home->start();
        return home;
    }

    // A home over a dashboard the test holds.
    std::unique_ptr<HomeViewModel> homeOf(MainDashboard d)
    {
        // Replaces any provider made earlier in the same test, so a home built over the former one
        // must not be used after a second call.
        fixed = std::make_unique<FixtureProvider<MainDashboard>>(std::move(d));
        ScreenContext c = context();
        // Only the dashboard is swapped; the rest of the context is the fixture's usual one.
        c.mainDashboard = &fixed->provider();
        auto home = std::make_unique<HomeViewModel>(std::move(c));
        home->start();
        // Returns once the first read has ended, so callers can check figures straight away.
        waitFor([&] { return home->state() != ScreenViewModel::State::Loading; });
        return home;
    }

    // Kept in the fixture because the home has only a plain pointer to its provider: it must live
    // longer than the home, which is a local of the test.
    std::unique_ptr<FixtureProvider<MainDashboard>> fixed;
};

// Groups and Sermons need no right and close the list. The other three each depend on their own
// right and keep their order when one is missing.
TEST_F(HomeTest, QuickActionsFollowTheRights)
{
    Permissions all;
    all.canRecordGiving = all.canEditMembers = all.canViewMembers = true;
    Permissions viewer;  // the viewing right alone
    Permissions giver = none();
    giver.canRecordGiving = true;
    const struct {
        const char* name;
        Permissions rights;
        QStringList labels;
    } cases[] = {
        {"every right", all, {"Record gift", "Add member", "Find member", "Groups", "Sermons"}},
        {"viewing only", viewer, {"Find member", "Groups", "Sermons"}},
        {"no rights at all", none(), {"Groups", "Sermons"}},
        {"recording gifts only", giver, {"Record gift", "Groups", "Sermons"}},
    };
    for (const auto& c : cases) {
        signIn(c.rights);
        auto home = demoHome();
        EXPECT_EQ(valuesOf(home->quickActions(), "label"), c.labels) << c.name;
    }
}

TEST_F(HomeTest, QuickActionsPushPagesAndGoToBranches)
{
    Permissions viewer;
    signIn(viewer);
    auto home = demoHome();
    // Members and community are branches the app goes to, recorded in went; sermons is a page
    // pushed on top, recorded in pushed.
    home->runQuickAction(QStringLiteral("find"));
    home->runQuickAction(QStringLiteral("groups"));
    home->runQuickAction(QStringLiteral("sermons"));
    home->runQuickAction(QStringLiteral("gift"));  // not the user's: nothing
    EXPECT_EQ(went, (QStringList{"/members", "/community"}));
    EXPECT_EQ(pushed, QStringList{"/sermons"});

    Permissions all;
    all.canRecordGiving = all.canEditMembers = true;
    // The same home is kept across the new sign-in, so an action is checked against the rights of
    // the moment, not those the home was built with.
    signIn(all);
    home->runQuickAction(QStringLiteral("gift"));
    home->runQuickAction(QStringLiteral("member"));
    EXPECT_EQ(pushed, (QStringList{"/sermons", "/contribution/new", "/member/new"}));
}

TEST_F(HomeTest, HeaderGreetsByTheFirstWordOfTheName)
{
    signIn(Permissions{}, QStringLiteral("ruth wanjiku"));
    auto home = demoHome();
    EXPECT_EQ(home->firstName(), "Ruth");
    EXPECT_EQ(home->avatarInitials(), "RW");
    EXPECT_EQ(home->churchName(), "Grace Chapel");
    EXPECT_EQ(home->greeting(), "Good morning");

    // An empty name and one of spaces alone have no first word, so the greeting falls back to a
    // fixed one.
    for (const QString& empty : {QString(), QStringLiteral("   ")})
        EXPECT_EQ(HomeViewModel::firstNameOf(empty), "Welcome");
    // Leading spaces are skipped, and the rest of the word is put in lower case.
    EXPECT_EQ(HomeViewModel::firstNameOf(QStringLiteral("  MARY ann")), "Mary");
}

TEST_F(HomeTest, ReadsTheDemoDashboardAndFollowsABump)
{
    Permissions all;
    all.canViewGiving = true;
    signIn(all);
    auto home = demoHome();
    // Nothing has run the event loop yet, so the read can't have been answered, and no section is
    // offered before there is data.
    EXPECT_EQ(home->state(), ScreenViewModel::State::Loading);
    EXPECT_TRUE(home->sections().isEmpty());
    waitFor([&] { return home->state() == ScreenViewModel::State::Data; });
    EXPECT_FALSE(home->kpis().isEmpty());
    EXPECT_EQ(home->sections().first(), HomeViewModel::QuickActions);
    EXPECT_EQ(home->sections().last(), HomeViewModel::Birthdays);

    int changes = 0;
    QObject::connect(home.get(), &HomeViewModel::dashboardChanged, [&] { ++changes; });
    version.bump();
    // Being idle is not enough as a condition, since it also holds before the second read begins;
    // counting the signals shows that the read took place.
    waitFor([&] { return changes >= 2 && !home->refreshing(); });
    EXPECT_EQ(home->state(), ScreenViewModel::State::Data);  // the figures stay while they are read again
}

TEST_F(HomeTest, WithoutTheGivingRightOnlyQuickActionsAndBirthdays)
{
    MainDashboard d;
    d.canViewGiving = false;
    // There is giving to draw, so a missing trend section can only be due to the right.
    d.monthlyGiving = {ChartPoint{QStringLiteral("Jan 2024"), 100}};
    auto home = homeOf(d);
    EXPECT_EQ(home->sections(), (QList<HomeViewModel::Section>{HomeViewModel::QuickActions, HomeViewModel::Birthdays}));

    d.canViewGiving = true;
    fixed->set(d);
    waitFor([&] { return home->sections().size() == 5; });
    // The funds and recent gifts are empty here and still have their sections: the right decides
    // which sections there are, not the content.
    EXPECT_EQ(home->sections(), (QList<HomeViewModel::Section>{HomeViewModel::QuickActions, HomeViewModel::GivingTrend, HomeViewModel::GivingByFund, HomeViewModel::RecentGifts, HomeViewModel::Birthdays}));
}

TEST_F(HomeTest, GivingTrendIsEmptyWhenEveryMonthIsZero)
{
    MainDashboard d = givingDashboard();
    for (int i = 0; i < 12; ++i)
        d.monthlyGiving.append(ChartPoint{QStringLiteral("M%1").arg(i), 0});
    auto home = homeOf(d);
    EXPECT_TRUE(home->givingTrendEmpty());

    d.monthlyGiving.clear();
    fixed->set(d);
    waitFor([&] { return !home->refreshing(); });
    EXPECT_TRUE(home->givingTrendEmpty());

    // One month above zero is enough, even with less than one unit of money, and the zero month
    // beside it stays in the chart.
    d.monthlyGiving = {ChartPoint{QStringLiteral("Jan"), 0}, ChartPoint{QStringLiteral("Feb"), 0.5}};
    fixed->set(d);
    waitFor([&] { return !home->givingTrendEmpty(); });
    EXPECT_EQ(home->monthlyGiving().size(), 2);
}

// The funds run from 9,000 down to 1,000 and add up to 45,000. The six slices drawn cover 39,000,
// so the total in the middle must be taken from all nine funds and not from the slices.
TEST_F(HomeTest, NineFundsDrawSixSlicesAroundTheYearsWholeGiving)
{
    MainDashboard d = givingDashboard();
    double sum = 0;
    for (int i = 1; i <= 9; ++i) {
        d.givingByFund.append(ChartPoint{QStringLiteral("fund %1").arg(i), 1000.0 * (10 - i)});
        sum += 1000.0 * (10 - i);
    }
    auto home = homeOf(d);
    EXPECT_FALSE(home->fundsEmpty());
    EXPECT_EQ(valuesOf(home->fundPoints(), "label"), (QStringList{"fund 1", "fund 2", "fund 3", "fund 4", "fund 5", "fund 6"}));
    EXPECT_DOUBLE_EQ(home->fundTotal(), sum);
    EXPECT_EQ(home->fundSubtitle(), "2024 so far");
    EXPECT_EQ(home->moneyCompactLabel(sum), "KES 45,000");

    d.givingByFund.clear();
    fixed->set(d);
    waitFor([&] { return home->fundsEmpty(); });
    EXPECT_TRUE(home->fundPoints().isEmpty());
}

TEST_F(HomeTest, KeyFiguresAreDecoratedByTheirExactTitle)
{
    const struct {
        const char* title;
        const char* icon;
        QRgb color;
    } cases[] = {
        {"Giving this month", "payments", 0xFF810262}, {"Giving year to date", "savings", 0xFFD78521},
        {"Givers this month", "favorite", 0xFF810262}, {"Active members", "groups", 0xFF2364AA},
        {"Open follow-ups", "support_agent", 0xFFEF5B5B},
    };
    MainDashboard d;
    for (const auto& c : cases)
        d.kpis.append(Kpi{.title = QString::fromLatin1(c.title), .value = QStringLiteral("1")});
    // The same words as a known title but in lower case, to show that the match is case-sensitive.
    d.kpis.append(Kpi{.title = QStringLiteral("active members"), .value = QStringLiteral("2")});
    auto home = homeOf(d);
    const QVariantList kpis = home->kpis();
    ASSERT_EQ(kpis.size(), 6);
    for (int i = 0; i < 5; ++i) {
        const QVariantMap k = kpis.at(i).toMap();
        EXPECT_EQ(k.value("icon").toString(), cases[i].icon) << cases[i].title;
        EXPECT_EQ(k.value("color").value<QColor>(), QColor::fromRgba(cases[i].color)) << cases[i].title;
        // The figure itself is nested under "kpi", with its icon and colour beside it.
        EXPECT_EQ(k.value("kpi").toMap().value("title").toString(), cases[i].title);
    }
    // Not an exact title: the card's own look.
    EXPECT_EQ(kpis.at(5).toMap().value("icon").toString(), "");
    EXPECT_FALSE(kpis.at(5).toMap().value("color").isValid());
}

TEST_F(HomeTest, BirthdayTodayIsMarkedAndOnlyANumberMakesItTappable)
{
    MainDashboard d;
    // Taken from the fixture's clock, so "Today" and "In 3 days" don't depend on the day the test
    // is run.
    const QDateTime today = clock->now();
    d.upcomingBirthdays = {
        Birthday{.name = QStringLiteral("JANE achieng"), .date = today, .turningAge = 40, .phone = QStringLiteral("+254 712-345 678")},
        Birthday{.name = QStringLiteral("peter otieno"), .date = today.addDays(3), .turningAge = 7, .phone = std::nullopt},
        Birthday{.name = QStringLiteral("mary"), .date = today.addDays(1), .turningAge = 30, .phone = QStringLiteral("n/a")},
    };
    auto home = homeOf(d);
    const QVariantList rows = home->birthdays();
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap first = rows.at(0).toMap();
    EXPECT_EQ(first.value("name").toString(), "Jane Achieng");
    EXPECT_EQ(first.value("detail").toString(), "Today · turns 40");
    EXPECT_TRUE(first.value("today").toBool());
    EXPECT_TRUE(first.value("tappable").toBool());
    EXPECT_EQ(rows.at(1).toMap().value("detail").toString(), "In 3 days · turns 7");
    EXPECT_FALSE(rows.at(1).toMap().value("today").toBool());
    EXPECT_FALSE(rows.at(1).toMap().value("tappable").toBool());
    EXPECT_FALSE(rows.at(2).toMap().value("tappable").toBool());  // no digit, no link

    // Row 1 has no phone, row 2 has one without digits, and row 7 is past the end of three rows.
    // Each must do nothing.
    home->openBirthday(1);
    home->openBirthday(2);
    home->openBirthday(7);
    EXPECT_TRUE(desktop.opened.isEmpty());
    home->openBirthday(0);
    ASSERT_EQ(desktop.opened.size(), 1);
    // Spaces and dashes are removed from the number, while the leading plus is kept.
    EXPECT_EQ(desktop.opened.first(), QUrl(QStringLiteral("sms:+254712345678")));
}

TEST_F(HomeTest, RecentGiftsNameFundsDayAndTheirOwnCurrency)
{
    MainDashboard d = givingDashboard();
    d.recentContributions = {RecentGift{.date = clock->now().addDays(-1),
                                        .giver = QStringLiteral("JOHN kamau"),
                                        .funds = QStringLiteral("TITHE, building fund"),
                                        .amount = 1500.5,
                                        .currency = QStringLiteral("USD")}};
    auto home = homeOf(d);
    // value(0) gives an empty QVariant when the list is empty, so a missing row fails the checks
    // below instead of ending the run.
    const QVariantMap gift = home->recentGifts().value(0).toMap();
    EXPECT_EQ(gift.value("giver").toString(), "John Kamau");
    EXPECT_EQ(gift.value("detail").toString(), "Tithe, Building Fund · Yesterday");
    // The gift's own currency wins over the dashboard's KES. Cents are written when there are any,
    // as 1,500.50, and left out for a whole amount such as 2,000.
    EXPECT_EQ(gift.value("amount").toString(), "USD 1,500.50");
    EXPECT_EQ(home->moneyLabel(2000), "KES 2,000");  // the charts speak the dashboard's currency
}

TEST_F(HomeTest, AFailedReadShowsItsTextUntilRetried)
{
    auto home = homeOf(givingDashboard());
    fixed->fail(QStringLiteral("The church server is down."));
    waitFor([&] { return home->state() == ScreenViewModel::State::Error; });
    EXPECT_EQ(home->errorText(), "The church server is down.");
    // A failed read also takes away the figures shown before it.
    EXPECT_TRUE(home->kpis().isEmpty());
    EXPECT_TRUE(home->sections().isEmpty());

    // Only prepares the next answer. The short wait that follows gives the home time to read on
    // its own, which it must not do.
    fixed->answerNext(givingDashboard());
    QTest::qWait(5);
    EXPECT_EQ(home->state(), ScreenViewModel::State::Error);  // stays until retried
    // Counted just before the retry, to show that one press makes exactly one read.
    const int reads = fixed->reads();
    home->retry();
    waitFor([&] { return home->state() == ScreenViewModel::State::Data; });
    EXPECT_EQ(fixed->reads(), reads + 1);
}

TEST_F(HomeTest, PullingReadsAgainWhileKeepingTheFigures)
{
    auto home = homeOf(givingDashboard());
    const int reads = fixed->reads();
    QList<ScreenViewModel::State> seen;
    QObject::connect(home.get(), &HomeViewModel::dashboardChanged, [&] { seen << home->state(); });
    home->refresh();
    // The read count shows that the refresh has begun and refreshing() that it has ended; neither
    // is enough alone.
    waitFor([&] { return fixed->reads() == reads + 1 && !home->refreshing(); });
    // Without any recorded state the next check would pass without proving anything.
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains(ScreenViewModel::State::Loading));  // never back to the placeholders
}
