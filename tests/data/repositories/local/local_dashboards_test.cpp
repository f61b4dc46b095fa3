/*
 * Seeds a local database with gifts, members, follow-ups and services, then checks the figures,
 * texts and chart points that the main, giving and membership dashboards build from them. A test
 * writes its rows through the fixture's helpers, may move the shared clock, and only then loads a
 * dashboard, because a loaded dashboard is a snapshot and later rows need another load. Tiles and
 * chart points are flattened to strings so that a whole list, with its order, compares at once.
 * Where a test leaves the clock alone, the expected values take today to be 15 March 2026.
 */
#include "local_report_fixture.h"
#include "local_zone.h"

#include <QLocale>

#include <cmath>

namespace {

// A tile as one line, so a whole row of tiles compares at once:
// title | value | caption | change | tone.
QString line(const Kpi& k)
{
    // A missing caption and a missing change both print as "-", so a change of zero ("0") stays
    // distinct from no change at all. QString::number keeps six significant digits, so an
    // unrounded -66.6667 would not pass for -66.7.
    return QStringList{k.title, k.value, k.caption.value_or(QStringLiteral("-")),
                       k.changePercent ? QString::number(*k.changePercent) : QStringLiteral("-"), k.tone}
        .join(QStringLiteral(" | "));
}

QStringList lines(const QList<Kpi>& kpis)
{
    QStringList out;
    for (const Kpi& k : kpis)
        out << line(k);
    return out;
}

QStringList points(const QList<ChartPoint>& list)
{
    // Two fixed decimals make the charts easy to read but hide tiny errors: 0.9999999999999999
    // prints as 1.00. Checks for exact cents therefore compare the raw doubles instead.
    QStringList out;
    for (const ChartPoint& p : list)
        out << p.label + u'=' + QString::number(p.value, 'f', 2);
    return out;
}

QDateTime midnight(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime); }

}  // namespace

class LocalDashboardsTest : public LocalReportTest {
protected:
    // Month labels must stay English on a machine set to another language.
    void SetUp() override
    {
        // The default locale belongs to the whole process. German is chosen because its month
        // names differ visibly from the English ones, as with March in the month comparison below.
        LocalReportTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        // Without this the German default would leak into whichever tests run next in the same
        // process. It goes back to the C locale, not to whatever was set before.
        QLocale::setDefault(QLocale::c());
        LocalReportTest::TearDown();
    }

    // These three helpers load again on each call, so a test can change rows or the clock and call
    // once more to see the effect.
    MainDashboard main() { return runTask(fresh()->mainDashboard()); }
    GivingDashboard giving() { return runTask(fresh()->givingDashboard()); }
    MembershipDashboard membership() { return runTask(fresh()->membershipDashboard()); }
};

TEST_F(LocalDashboardsTest, EmptyChurchShowsZerosWithExactTexts)
{
    // With no rows there is nothing to divide by, yet the average and the mobile share must come
    // out as 0, while a change with no base is absent. The active members tile is positive even at
    // zero.
    const MainDashboard m = main();
    EXPECT_EQ(m.currencyCode, QStringLiteral("KES"));
    EXPECT_TRUE(m.canViewGiving);
    EXPECT_EQ(lines(m.kpis), (QStringList{
                                 "Giving this month | KES 0 | vs KES 0 same period last month | - | neutral",
                                 "Giving year to date | KES 0 | 2026 | - | neutral",
                                 "Givers this month | 0 | identified members who gave | - | neutral",
                                 "Active members | 0 | 0 joined this month | - | positive",
                                 "Open follow-ups | 0 | visitors and pastoral care | - | neutral",
                             }));
    // The chart covers twelve months ending with the current one, and months without gifts keep
    // their place at zero. From March 2026 that runs back to April 2025.
    EXPECT_EQ(points(m.monthlyGiving),
              (QStringList{"Apr 25=0.00", "May 25=0.00", "Jun 25=0.00", "Jul 25=0.00", "Aug 25=0.00", "Sep 25=0.00", "Oct 25=0.00", "Nov 25=0.00",
                           "Dec 25=0.00", "Jan 26=0.00", "Feb 26=0.00", "Mar 26=0.00"}));
    EXPECT_TRUE(m.givingByFund.isEmpty());
    EXPECT_TRUE(m.recentContributions.isEmpty());
    EXPECT_TRUE(m.upcomingBirthdays.isEmpty());

    const GivingDashboard g = giving();
    EXPECT_EQ(g.year, 2026);
    EXPECT_EQ(lines(g.kpis), (QStringList{
                                 "Year to date | KES 0 | vs KES 0 same period last year | - | neutral",
                                 "Gifts recorded | 0 | average KES 0 | - | neutral",
                                 "Mobile money share | 0% | KES 0 via M-Pesa | - | neutral",
                             }));
    // A fatal assertion, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(g.monthComparison.size(), 12);
    EXPECT_EQ(g.monthComparison.first().month, QStringLiteral("Jan"));
    EXPECT_EQ(g.monthComparison.at(2).month, QStringLiteral("Mar"));  // not "Mär"
    for (const MonthComparisonPoint& p : g.monthComparison) {
        EXPECT_EQ(p.thisYear, 0.0);
        EXPECT_EQ(p.lastYear, 0.0);
    }
    EXPECT_TRUE(g.byPaymentMethod.isEmpty());
    EXPECT_TRUE(g.openBatches.isEmpty());
    EXPECT_TRUE(g.topGivers.isEmpty());

    const MembershipDashboard ms = membership();
    EXPECT_EQ(lines(ms.kpis), (QStringList{
                                  "Active members | 0 | of 0 on record | - | neutral",
                                  "Visitors (active) | 0 | need follow-up into membership | - | neutral",
                                  "Baptised this year | 0 | - | - | neutral",
                                  "Avg. attendance | 0 | last 4 services (0 recorded) | - | neutral",
                              }));
    // Age bands are a fixed list that shows zeros, whereas the gender chart leaves out groups that
    // have no members.
    EXPECT_EQ(points(ms.byAgeBand), (QStringList{"0-12=0.00", "13-17=0.00", "18-25=0.00", "26-35=0.00", "36-50=0.00", "51-65=0.00", "66+=0.00"}));
    EXPECT_TRUE(ms.byGender.isEmpty());
    EXPECT_EQ(ms.newMembersByMonth.size(), 12);
    EXPECT_TRUE(ms.followUps.isEmpty());
}

TEST_F(LocalDashboardsTest, MonthCountsPostedGiftsUpToTodayOnly)
{
    const qint64 giver = member("JANE", "WANJIRU");
    gift("2026-03-01", 1000);                                   // first day of the month
    gift("2026-03-15", 500, "posted", {{"member_id", giver}});  // today
    gift("2026-03-16", 300, "posted", {{"member_id", giver}});  // later this month: chart and givers only
    gift("2026-03-10", 7000, "draft");
    gift("2026-03-11", 9000, "voided");
    gift("2026-02-28", 2000);   // last month, after its first fifteen days
    gift("2026-02-15", 400);    // last month's fifteenth day: inside the same period
    gift("2026-02-16", 800);    // one day past it
    gift("2025-12-31", 5000);   // last year

    // 1 to 15 March holds 1,000 + 500 = 1,500, and 1 to 15 February holds only the 400. The change
    // is (1,500 - 400) / 400 = 275 %.
    const MainDashboard m = main();
    EXPECT_EQ(line(m.kpis.at(0)), QStringLiteral("Giving this month | KES 1,500 | vs KES 400 same period last month | 275 | positive"));
    EXPECT_EQ(m.kpis.at(1).value, QStringLiteral("KES 4,700"));  // the year to today: 1,500 + 2,000 + 400 + 800
    // The 1,000 gift names no member, and the member's gifts of the 15th and 16th belong to one
    // person, so one giver is counted.
    EXPECT_EQ(m.kpis.at(2).value, QStringLiteral("1"));
    // Skips April to November. The chart takes whole months, so February is 2,000 + 400 + 800 =
    // 3,200 and March includes the 300 dated tomorrow. The draft and the voided gift appear
    // nowhere.
    EXPECT_EQ(points(m.monthlyGiving).mid(8), (QStringList{"Dec 25=5000.00", "Jan 26=0.00", "Feb 26=3200.00", "Mar 26=1800.00"}));
}

TEST_F(LocalDashboardsTest, SamePeriodLastMonthNeverReachesIntoThisMonth)
{
    // Counted gifts are 100 each and the others 10,000 each, so a single date on the wrong side of
    // the boundary shows clearly in the sum.
    struct Case {
        QDate today;
        QList<const char*> counted;
        QList<const char*> notCounted;
    };
    // The period starts on the first of last month and runs as many days as this month has so far,
    // but must stop at that month's end. For 30 March, 29 days on from 1 February would be 2
    // March, so it is cut at 28 February. The January case crosses into the previous year.
    const QList<Case> cases = {
        {{2026, 5, 31}, {"2026-04-01", "2026-04-30"}, {"2026-05-01", "2026-03-31"}},
        {{2026, 3, 31}, {"2026-02-01", "2026-02-28"}, {"2026-03-01", "2026-03-03"}},
        {{2026, 3, 30}, {"2026-02-28"}, {"2026-03-01", "2026-03-02"}},
        {{2026, 3, 1}, {"2026-02-01"}, {"2026-02-02"}},
        {{2026, 1, 15}, {"2025-12-15"}, {"2025-12-16", "2026-01-01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The cases share one database, so gifts left by the previous case would add to this one's
        // sum.
        sql().exec("DELETE FROM contributions");
        clock->set(QDateTime(c.today, QTime(9, 0), Qt::LocalTime));
        for (const char* d : c.counted)
            gift(d, 100);
        for (const char* d : c.notCounted)
            gift(d, 10000);
        EXPECT_EQ(main().kpis.at(0).caption, QStringLiteral("vs KES %1 same period last month").arg(c.counted.size() * 100));
    }
}

TEST_F(LocalDashboardsTest, SamePeriodLastYearEndsWithinLastYearsMonth)
{
    // 2027 has no 29 February, so last year's period ends on the 28th and holds 100 + 100 = 200.
    // This year's 250 is then 25 % more.
    clock->set(QDateTime(QDate(2028, 2, 29), QTime(12, 0), Qt::LocalTime));
    gift("2027-01-01", 100);
    gift("2027-02-28", 100);
    gift("2027-03-01", 10000);  // the day 29 February would roll over into
    gift("2028-02-29", 250);
    EXPECT_EQ(line(giving().kpis.at(0)), QStringLiteral("Year to date | KES 250 | vs KES 200 same period last year | 25 | positive"));

    // An ordinary date, which exists in both years: the same day last year counts and the day
    // after it does not.
    clock->set(QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::LocalTime));
    sql().exec("DELETE FROM contributions");
    gift("2025-03-15", 100);
    gift("2025-03-16", 10000);
    EXPECT_EQ(giving().kpis.at(0).caption, QStringLiteral("vs KES 100 same period last year"));
}

TEST_F(LocalDashboardsTest, ChangeAndToneFollowTheComparison)
{
    // The expected change is kept as text, with "-" for no value, so that absent and zero can
    // share one column.
    struct Case {
        double thisMonth;
        double lastMonth;
        const char* change;
        const char* tone;
    };
    // The change is relative to last month and rounded to one decimal: (1,000 - 3,000) / 3,000
    // gives -66.7. The tone follows the rounded figure, so 399.9 against 400 is a change of 0 and
    // counts as positive, not negative.
    const QList<Case> cases = {
        {500, 0, "-", "neutral"},  // nothing to compare with
        {0, 0, "-", "neutral"},
        {400, 400, "0", "positive"},
        {300, 400, "-25", "negative"},
        {1000, 3000, "-66.7", "negative"},
        {400.1, 400, "0", "positive"},  // 0.025 % rounds to 0.0, never -0.0
        {399.9, 400, "0", "positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thisMonth);
        sql().exec("DELETE FROM contributions");
        // A zero in the table means no gift is written, so that side of the comparison sums no
        // rows at all.
        if (c.thisMonth > 0)
            gift("2026-03-02", c.thisMonth);
        if (c.lastMonth > 0)
            gift("2026-02-02", c.lastMonth);
        const Kpi k = main().kpis.at(0);
        EXPECT_EQ(k.changePercent ? QString::number(*k.changePercent) : QStringLiteral("-"), QString::fromLatin1(c.change));
        // Minus zero equals zero in a comparison, so only the sign bit shows whether -0.025 % was
        // rounded to a negative zero.
        if (k.changePercent && *k.changePercent == 0) {
            EXPECT_FALSE(std::signbit(*k.changePercent));
        }
        EXPECT_EQ(k.tone, QString::fromLatin1(c.tone));
    }
}

TEST_F(LocalDashboardsTest, AmountsTurnCompactFromOneHundredThousand)
{
    // One gift is reused and its total overwritten for each case, so the tile shows that amount
    // alone and nothing adds up between cases.
    const qint64 id = gift("2026-03-02", 1);
    // The threshold is tested on the raw amount, before rounding: 99,999.6 is below it and prints
    // in full as 100,000, while 100,000 itself becomes 100K. Compact figures keep three
    // significant digits, so 999,999 would be 1000K and moves up to 1M. The test is on the signed
    // amount, so -150,000 stays in full.
    const QList<std::pair<double, const char*>> cases = {
        {99999.6, "KES 100,000"},  // below the threshold, rounded whole
        {99999.4, "KES 99,999"},
        {100000, "KES 100K"},
        {150000, "KES 150K"},
        {1234567, "KES 1.23M"},
        {999999, "KES 1M"},  // carries to the next unit
        {999499, "KES 999K"},
        {0.4, "KES 0"},
        {-0.4, "KES 0"},  // never "-0"
        {-150000, "KES -150,000"},
    };
    for (const auto& [amount, text] : cases) {
        SCOPED_TRACE(amount);
        set("contributions", id, {{"total", amount}});
        EXPECT_EQ(main().kpis.at(0).value, QString::fromUtf8(text));
    }
}

TEST_F(LocalDashboardsTest, BaseCurrencyAndExchangeRateApply)
{
    sql().exec("UPDATE meta SET value = 'UGX' WHERE key = 'base_currency'");
    // Ten dollars at a rate of 129 are 1,290 in the base currency. The tile and the fund chart
    // must both show the converted amount, and the tile must carry the code from the meta table.
    gift("2026-03-02", 10, "posted", {{"exchange_rate", 129.0}, {"currency_id", lookupId("currency", "USD")}});
    const MainDashboard m = main();
    EXPECT_EQ(m.currencyCode, QStringLiteral("UGX"));
    EXPECT_EQ(m.kpis.at(0).value, QStringLiteral("UGX 1,290"));
    EXPECT_EQ(points(m.givingByFund), QStringList{"TITHE=1290.00"});
}

TEST_F(LocalDashboardsTest, GivingByFundAndRecentGifts)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"middle_name", "A"}});
    gift("2026-01-05", {{"001", 100}, {"003", 50}}, "posted", {{"member_id", jane}});
    gift("2026-02-05", {{"003", 300}});
    gift("2026-02-06", {{"006", 999}}, "draft");
    gift("2025-12-31", {{"006", 5000}});  // before the year started
    // Removing the fund from the line after the gift is written gives the chart an amount with no
    // fund, which it must show under OTHER and not drop.
    const qint64 noFund = gift("2026-03-01", 25);
    sql().exec("UPDATE contribution_lines SET fund_id = NULL WHERE contribution_id = " + std::to_string(noFund));
    // Together with the four other posted gifts these make twelve, more than the eight that the
    // recent list holds.
    for (int i = 0; i < 8; ++i)
        gift("2026-03-03", 1, "posted", {{"is_anonymous", 1}});

    const MainDashboard m = main();
    // Posted gifts of this year only, largest fund first: 50 + 300 for OFFERINGS and 100 + 8 × 1
    // for TITHE. The fund of the draft and of last year's gift is absent.
    EXPECT_EQ(points(m.givingByFund), (QStringList{"OFFERINGS=350.00", "TITHE=108.00", "OTHER=25.00"}));
    ASSERT_EQ(m.recentContributions.size(), 8);
    // Newest first; on one day the later receipt first.
    EXPECT_EQ(m.recentContributions.first().giver, QStringLiteral("ANONYMOUS"));
    EXPECT_EQ(m.recentContributions.first().date, midnight(2026, 3, 3));

    // With the anonymous gifts gone, the older ones move into the list: 1 March, 5 February, 5
    // January and 31 December. Unlike the fund chart, this list reaches back past the start of the
    // year, but the draft is still left out.
    sql().exec("DELETE FROM contributions WHERE is_anonymous = 1");
    const QList<RecentGift> recent = main().recentContributions;
    ASSERT_EQ(recent.size(), 4);
    // A gift with neither a member nor the anonymous mark is shown as from a visitor.
    EXPECT_EQ(recent.at(1).giver, QStringLiteral("VISITOR"));
    EXPECT_EQ(recent.at(2).giver, QStringLiteral("JANE A WANJIRU"));
    EXPECT_EQ(recent.at(2).funds, QStringLiteral("TITHE, OFFERINGS"));
    EXPECT_EQ(recent.at(2).amount, 150.0);
    EXPECT_EQ(recent.at(2).currency, QStringLiteral("KES"));
    EXPECT_EQ(recent.at(3).date, midnight(2025, 12, 31));
}

TEST_F(LocalDashboardsTest, BirthdaysOfTheNextTwoWeeks)
{
    // The window is fourteen days counting today, so from 15 March it ends on the 28th. A birth
    // date with a time part is still read, while one without two-digit months is skipped without
    // failing the load.
    member("TODAY", "ONE", {{"date_of_birth", "1990-03-15"}, {"phone", "254700000001"}});
    member("LAST", "DAY", {{"date_of_birth", "2000-03-28"}});     // 13 days ahead
    member("TOO", "LATE", {{"date_of_birth", "2000-03-29"}});     // 14 days ahead
    member("JUST", "PAST", {{"date_of_birth", "1980-03-14"}});    // next year's
    member("SOON", "TWO", {{"date_of_birth", "1985-03-20T00:00:00"}});
    member("NOT", "ACTIVE", {{"date_of_birth", "1990-03-16"}}, "INACTIVE");
    member("BAD", "DATE", {{"date_of_birth", "1990-3-16"}});
    member("NO", "DATE");

    const QList<Birthday> list = main().upcomingBirthdays;
    // Sorted by the coming birthday, not by insertion: SOON TWO was added after LAST DAY but is
    // listed before it.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).name, QStringLiteral("TODAY ONE"));
    EXPECT_EQ(list.at(0).date, midnight(2026, 3, 15));
    EXPECT_EQ(list.at(0).turningAge, 36);
    EXPECT_EQ(list.at(0).phone, QStringLiteral("254700000001"));
    EXPECT_EQ(list.at(1).name, QStringLiteral("SOON TWO"));
    EXPECT_EQ(list.at(2).name, QStringLiteral("LAST DAY"));
    EXPECT_EQ(list.at(2).date, midnight(2026, 3, 28));
    // A member without a phone number yields an empty optional, not an empty string.
    EXPECT_FALSE(list.at(2).phone.has_value());
}

TEST_F(LocalDashboardsTest, BirthdaysAcrossTheYearEndAndOnLeapDay)
{
    member("NEW", "YEAR", {{"date_of_birth", "1990-01-02"}});
    member("LEAP", "DAY", {{"date_of_birth", "2000-02-29"}});
    clock->set(QDateTime(QDate(2026, 12, 25), QTime(8, 0), Qt::LocalTime));
    // 2 January is eight days ahead but belongs to the next year, so both the date and the age use
    // 2027: 2027 - 1990 = 37.
    QList<Birthday> list = main().upcomingBirthdays;
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).date, midnight(2027, 1, 2));
    EXPECT_EQ(list.at(0).turningAge, 37);

    // Without a 29 February the birthday falls on 1 March.
    clock->set(QDateTime(QDate(2026, 2, 20), QTime(8, 0), Qt::LocalTime));
    list = main().upcomingBirthdays;
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).date, midnight(2026, 3, 1));
    EXPECT_EQ(list.at(0).turningAge, 26);
}

TEST_F(LocalDashboardsTest, MembersAndFollowUpsOfTheHomeTiles)
{
    member("A", "ONE", {{"join_date", "2026-03-01"}});
    member("B", "TWO", {{"join_date", "2026-03-30"}}, "INACTIVE");  // joined counts whatever the status
    member("C", "THREE", {{"join_date", "2026-02-28"}});
    insert("follow_ups", {{"status", "open"}});
    insert("follow_ups", {{"status", "in progress"}});
    insert("follow_ups", {{"status", "done"}});

    // The two 2s count different people: A and C are active, while A and B joined in March. B's
    // date of 30 March is still ahead, so joining goes by the whole month and not up to today.
    const MainDashboard m = main();
    EXPECT_EQ(line(m.kpis.at(3)), QStringLiteral("Active members | 2 | 2 joined this month | - | positive"));
    // Both "open" and "in progress" count and only the done one is left out. The tone turns
    // negative once something is open; at zero it is neutral.
    EXPECT_EQ(line(m.kpis.at(4)), QStringLiteral("Open follow-ups | 2 | visitors and pastoral care | - | negative"));
}

TEST_F(LocalDashboardsTest, NoStatusCountingAsActiveMeansNoActiveMembers)
{
    // Whether a status counts as active comes from this flag in the lookup row, not from the
    // status name. With the flag off everywhere, a member who would otherwise fill the birthday,
    // gender and age figures must appear in none of them.
    sql().exec("UPDATE lookups SET extra = '{\"countsAsActive\":false}' WHERE kind = 'member_status'");
    member("A", "ONE", {{"date_of_birth", "1990-03-15"}, {"gender_id", lookupId("gender", "M")}});
    const MainDashboard m = main();
    EXPECT_EQ(m.kpis.at(3).value, QStringLiteral("0"));
    EXPECT_TRUE(m.upcomingBirthdays.isEmpty());
    const MembershipDashboard ms = membership();
    // The count on record ignores status, so the member is still there.
    EXPECT_EQ(ms.kpis.at(0).caption, QStringLiteral("of 1 on record"));
    EXPECT_TRUE(ms.byGender.isEmpty());
    EXPECT_EQ(points(ms.byAgeBand).first(), QStringLiteral("0-12=0.00"));
}

TEST_F(LocalDashboardsTest, PaymentMethodsMobileShareAndTopGivers)
{
    const qint64 jane = member("JANE", "WANJIRU");
    const qint64 paul = member("PAUL", "OTIENO");
    const qint64 paybill = lookupId("payment_method", "002");
    const qint64 mobile = lookupId("payment_method", "003");
    gift("2026-01-10", 1000, "posted", {{"member_id", jane}, {"payment_method_id", paybill}});
    gift("2026-02-10", 500, "posted", {{"member_id", jane}, {"payment_method_id", mobile}});
    gift("2026-03-01", 700, "posted", {{"member_id", paul}});
    gift("2026-03-02", 800);
    gift("2026-03-03", 5000, "draft", {{"member_id", paul}});
    gift("2025-12-31", 9000, "posted", {{"member_id", paul}});

    // Four posted gifts of this year make 1,000 + 500 + 700 + 800 = 3,000, or 750 on average.
    // Paybill and mobile number both count as mobile money: 1,500 of 3,000 is 50 %. Last year's
    // 9,000 came on 31 December, after the matching period had ended, so the comparison is KES 0.
    const GivingDashboard g = giving();
    EXPECT_EQ(lines(g.kpis), (QStringList{
                                 "Year to date | KES 3,000 | vs KES 0 same period last year | - | neutral",
                                 "Gifts recorded | 4 | average KES 750 | - | neutral",
                                 "Mobile money share | 50% | KES 1,500 via M-Pesa | - | neutral",
                             }));
    // The two gifts written without a payment method count as cash: 700 + 800 = 1,500.
    EXPECT_EQ(points(g.byPaymentMethod), (QStringList{"CASH=1500.00", "PAYBILL=1000.00", "MOBILE NUMBER=500.00"}));
    // The 800 gift has no member, so it adds to the totals but gives no top giver. Paul ranks on
    // his 700 alone, without the draft or last year's gift.
    ASSERT_EQ(g.topGivers.size(), 2);
    EXPECT_EQ(g.topGivers.at(0).name, QStringLiteral("JANE WANJIRU"));
    EXPECT_EQ(g.topGivers.at(0).gifts, 2);
    EXPECT_EQ(g.topGivers.at(0).total, 1500.0);
    EXPECT_EQ(g.topGivers.at(1).name, QStringLiteral("PAUL OTIENO"));

    // This year's months after the current one stay at zero, last year's are all filled.
    gift("2026-04-01", 300);
    gift("2025-04-01", 200);
    const GivingDashboard later = giving();
    EXPECT_EQ(later.monthComparison.at(2).thisYear, 1500.0);
    EXPECT_EQ(later.monthComparison.at(3).month, QStringLiteral("Apr"));
    EXPECT_EQ(later.monthComparison.at(3).thisYear, 0.0);
    EXPECT_EQ(later.monthComparison.at(3).lastYear, 200.0);
    EXPECT_EQ(later.monthComparison.at(11).lastYear, 9000.0);
}

TEST_F(LocalDashboardsTest, MobileShareRoundsHalvesUp)
{
    gift("2026-01-10", 1, "posted", {{"payment_method_id", lookupId("payment_method", "002")}});
    gift("2026-01-11", 7);
    // One of eight is exactly 12.5 %. Rounding halves to the even number would give 12, so this
    // pins the direction.
    EXPECT_EQ(giving().kpis.at(2).value, QStringLiteral("13%"));  // 12.5 %
}

TEST_F(LocalDashboardsTest, MembershipFiguresOverActiveMembers)
{
    const qint64 male = lookupId("gender", "M");
    const qint64 female = lookupId("gender", "F");
    const qint64 visitor = lookupId("membership_type", "VISITOR");
    member("A", "A", {{"gender_id", female}, {"date_of_birth", "2014-03-15"}});  // 12 today
    member("B", "B", {{"gender_id", female}, {"date_of_birth", "2013-03-16"}});  // 12 until tomorrow
    member("C", "C", {{"gender_id", male}, {"date_of_birth", "2013-03-15"}, {"membership_type_id", visitor}});  // 13
    member("D", "D", {{"date_of_birth", "1960-01-01"}});                        // 66
    member("E", "E", {{"date_of_birth", "1825-01-01"}, {"gender_id", female}});  // 201: no band
    member("F", "F", {{"baptism_date", "2026-01-04"}});                         // no birth date: 0-12
    member("G", "G", {{"baptism_date", "2026-02-01"}, {"membership_type_id", visitor}, {"join_date", "2025-04-30"}}, "INACTIVE");
    member("H", "H", {{"baptism_date", "2025-12-31"}, {"join_date", "2026-03-31"}});
    member("I", "I", {{"join_date", "2025-03-31"}});  // outside the twelve months

    // G is the only inactive member, which leaves 8 of 9 active and C as the one active visitor.
    // Baptisms count whatever the status, so F and G make 2.
    const MembershipDashboard ms = membership();
    EXPECT_EQ(lines(ms.kpis).mid(0, 3), (QStringList{
                                            "Active members | 8 | of 9 on record | - | neutral",
                                            "Visitors (active) | 1 | need follow-up into membership | - | neutral",
                                            "Baptised this year | 2 | - | - | neutral",
                                        }));
    EXPECT_EQ(points(ms.byGender), (QStringList{"NOT SET=4.00", "FEMALE=3.00", "MALE=1.00"}));
    EXPECT_EQ(points(ms.byAgeBand), (QStringList{"0-12=5.00", "13-17=1.00", "18-25=0.00", "26-35=0.00", "36-50=0.00", "51-65=0.00", "66+=1.00"}));
    // New members are counted by join month whatever their status: G is inactive but fills April
    // 2025, and H counts in March although the 31st is still ahead.
    EXPECT_EQ(ms.newMembersByMonth.first().label, QStringLiteral("Apr 25"));
    EXPECT_EQ(ms.newMembersByMonth.first().value, 1.0);
    EXPECT_EQ(ms.newMembersByMonth.last().label, QStringLiteral("Mar 26"));
    EXPECT_EQ(ms.newMembersByMonth.last().value, 1.0);
}

TEST_F(LocalDashboardsTest, OpenFollowUpsOfTheMembershipTab)
{
    const qint64 jane = member("JANE", "WANJIRU");
    const qint64 visit = lookupId("follow_up_type", "FIRST_VISIT");
    insert("follow_ups", {{"member_id", jane}, {"type_id", visit}, {"due_date", "2026-03-14"}, {"assigned_to", "PASTOR"}});
    insert("follow_ups", {{"member_id", jane}, {"due_date", "2026-03-15"}});
    insert("follow_ups", {{"status", "done"}, {"due_date", "2026-01-01"}});
    insert("follow_ups", {{"due_date", QVariant()}});
    // The row points at a member that does not exist, which the foreign key would refuse, so the
    // check is lifted for this one insert.
    withoutForeignKeys([&] { insert("follow_ups", {{"member_id", 999}, {"due_date", "2026-03-20"}}); });

    const QList<FollowUpItem> f = membership().followUps;
    // The done item is left out and the rest are in order of due date. A follow-up that names no
    // member reads UNKNOWN, while one whose member row is gone has an empty name.
    ASSERT_EQ(f.size(), 4);
    // No due date sorts first, shows today and is not overdue.
    EXPECT_EQ(f.at(0).member, QStringLiteral("UNKNOWN"));
    EXPECT_EQ(f.at(0).type, QStringLiteral("FOLLOW-UP"));
    EXPECT_EQ(f.at(0).due, midnight(2026, 3, 15));
    EXPECT_FALSE(f.at(0).isOverdue);
    EXPECT_EQ(f.at(1).member, QStringLiteral("JANE WANJIRU"));
    EXPECT_EQ(f.at(1).type, QStringLiteral("FIRST-TIME VISITOR"));
    EXPECT_EQ(f.at(1).assignedTo, QStringLiteral("PASTOR"));
    EXPECT_TRUE(f.at(1).isOverdue);
    EXPECT_FALSE(f.at(2).isOverdue);  // due today
    EXPECT_EQ(f.at(3).member, QString());  // member row gone
}

TEST_F(LocalDashboardsTest, AverageAttendanceOfTheLatestFourServices)
{
    const qint64 sunday = lookupId("service_type", "SUNDAY_1");
    // Women are fixed at zero so that a service's total is simply the number of men, and any
    // visitors added in would show at once.
    const auto service = [&](const char* date, qint64 men, qint64 visitors) {
        insert("services", {{"date", date}, {"service_type_id", sunday}, {"men", men}, {"women", 0}, {"visitors", visitors}});
    };
    service("2026-01-04", 1000, 0);  // the oldest: not among the latest four
    service("2026-02-01", 10, 50);   // visitors are not part of a total
    service("2026-02-08", 11, 0);
    // With fewer than four services the sum is divided by how many there are: 1,021 / 3 = 340.33,
    // shown as 340.
    EXPECT_EQ(membership().kpis.at(3).value, QStringLiteral("340"));  // (1000 + 10 + 11) / 3
    service("2026-02-15", 10, 0);
    service("2026-02-22", 11, 0);
    // The latest four are now 10, 11, 10 and 11, which average 42 / 4 = 10.5. Had the January
    // service stayed in, its 1,000 would swamp the figure.
    const Kpi k = membership().kpis.at(3);
    EXPECT_EQ(k.value, QStringLiteral("11"));  // 10.5 rounds up
    EXPECT_EQ(k.caption, QStringLiteral("last 4 services (4 recorded)"));
}

// Days are calendar days: where the clocks went back in October, 27 days on from 1 October
// is still 28 October, so the gifts of the 27th stay in last month's same period.
TEST_F(LocalDashboardsTest, PeriodsCountCalendarDaysAcrossClockChanges)
{
    // The zone is set before the clock because Qt::LocalTime is read in the zone in force. Counted
    // as 27 times 24 hours, the step from midnight on 1 October would stop at 23:00 on the 27th.
    const LocalZone zone("Europe/Berlin");
    clock->set(QDateTime(QDate(2026, 11, 27), QTime(9, 0), Qt::LocalTime));
    gift("2026-10-27", 100);
    gift("2026-10-28", 10000);
    gift("2026-11-27", 50);
    EXPECT_EQ(line(main().kpis.at(0)), QStringLiteral("Giving this month | KES 50 | vs KES 100 same period last month | -50 | negative"));
}

// Where the clocks skip midnight, today's birthdays and undated follow-ups still carry a date.
TEST_F(LocalDashboardsTest, DatesOnADayWithoutMidnight)
{
    const LocalZone zone(LocalZone::midnightGapZone);
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "this system has no zone whose clocks skip midnight";
    // The dates written out below must match this day, 8 September 2024; if it changes, the birth
    // date and the gift date have to change with it.
    const QDate day = LocalZone::midnightGapDay();
    clock->set(QDateTime(day, QTime(12, 0), Qt::LocalTime));
    member("GAP", "DAY", {{"date_of_birth", "2000-09-08"}});
    insert("follow_ups", {{"status", "open"}});
    gift("2024-09-08", 75);

    const MainDashboard m = main();
    EXPECT_EQ(m.kpis.at(0).value, QStringLiteral("KES 75"));
    ASSERT_EQ(m.upcomingBirthdays.size(), 1);
    EXPECT_TRUE(m.upcomingBirthdays.at(0).date.isValid());
    // Compares the date only, since the midnight() helper would ask for a time that does not exist
    // on this day.
    EXPECT_EQ(m.upcomingBirthdays.at(0).date.date(), day);
    const FollowUpItem f = membership().followUps.at(0);
    EXPECT_TRUE(f.due.isValid());
    EXPECT_EQ(f.due.date(), day);
    EXPECT_FALSE(f.isOverdue);
}

// Sums of stored reals are kept to the cent wherever they are shown: ten gifts of 0.10 are
// 1.00, not 0.9999999999999999, and a converted figure is rounded as the rule rounds.
TEST_F(LocalDashboardsTest, EverySumOfMoneyIsWholeCents)
{
    const qint64 usd = lookupId("currency", "USD");
    // Each case is a list of gifts, each with its fund lines and exchange rate, and the sum that
    // every figure must show. Rounding has to come after adding: three lines of 0.333 make 0.999
    // and so 1.00, not 3 × 0.33. Three gifts of 0.10 at 129.37 make 38.811 and so 38.81, while
    // rounding each to 12.94 first would give 38.82.
    const struct {
        const char* what;
        QList<std::pair<QList<std::pair<const char*, double>>, double>> gifts;  // lines, exchange rate
        double sum;
    } cases[] = {
        {"ten gifts of 0.10", QList<std::pair<QList<std::pair<const char*, double>>, double>>(10, {{{"001", 0.1}}, 1.0}), 1.0},
        {"a gift of three lines of 0.333 from the church server", {{{{"001", 0.333}, {"001", 0.333}, {"001", 0.333}}, 1.0}}, 1.0},
        {"0.10 and 0.20", {{{{"001", 0.1}}, 1.0}, {{{"001", 0.2}}, 1.0}}, 0.3},
        {"three dollar gifts of 0.10 at 129.37", QList<std::pair<QList<std::pair<const char*, double>>, double>>(3, {{{"001", 0.1}}, 129.37}), 38.81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gifts are deleted before members because they refer to them.
        exec("DELETE FROM contributions");
        exec("DELETE FROM members");
        const qint64 jane = member("JANE", "WANJIRU");
        for (const auto& [lines, rate] : c.gifts) {
            if (rate == 1.0)
                gift("2026-03-02", lines, "posted", {{"member_id", jane}});
            else
                gift("2026-03-02", lines, "posted", {{"member_id", jane}, {"currency_id", usd}, {"exchange_rate", rate}});
        }

        const MainDashboard m = main();
        // EXPECT_EQ compares doubles exactly, so a plain 0.1 + 0.2, which is 0.30000000000000004,
        // would fail here against 0.3.
        EXPECT_EQ(m.monthlyGiving.last().value, c.sum);
        ASSERT_EQ(m.givingByFund.size(), 1);
        EXPECT_EQ(m.givingByFund.first().value, c.sum);
        const GivingDashboard g = giving();
        EXPECT_EQ(g.monthComparison.at(2).thisYear, c.sum);
        ASSERT_EQ(g.byPaymentMethod.size(), 1);
        EXPECT_EQ(g.byPaymentMethod.first().value, c.sum);
        ASSERT_EQ(g.topGivers.size(), 1);
        EXPECT_EQ(g.topGivers.first().total, c.sum);
        // The member's own giving record must agree with the dashboards to the cent. All the gifts
        // fall in this year, so the lifetime and year-to-date sums are the same.
        const std::optional<MemberGiving> given = runTask(fresh()->member(jane)).giving;
        ASSERT_TRUE(given);
        EXPECT_EQ(given->lifetimeTotal, c.sum);
        EXPECT_EQ(given->yearToDate, c.sum);
    }
}
