/*
 * Checks the figures that the demo church repository puts on its main, giving and membership
 * dashboards, plus the sums and pledges shown in a member's profile and in campaigns. A test fixes
 * the day through a clock, writes gifts, members or services straight into the in-memory church,
 * runs a dashboard task and compares tiles, charts and lists with values worked out by hand. Tests
 * about gifts mostly build their own store with the seeded gifts removed, while fixture tests use
 * the sample church on 12 March 2025. Edits must come before the dashboard call they are meant to
 * affect, because the result is a snapshot.
 */
#include "demo_test_kit.h"

#include "core/utils/money.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr int kCashPosition = 0;  // positions in the demo's payment methods
constexpr int kPaybillPosition = 1;

// The hour matters in tests that probe the edge of a day: 23:00 on the last counted day must be
// in, and 00:00 on the day after must be out.
QDateTime at(int y, int m, int d, int hour = 10)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

// The sample church as seeded on the kit's Wednesday.
class DemoDashboardsTest : public DemoStoreTest {};

// A demo store built on any day, its seeded gifts cleared so each test gives its own.
struct DayStore {
    // Gifts are removed, but the seeded members, follow-ups, open batch and unmatched M-Pesa
    // payments stay, so tests can still expect those figures from an otherwise empty store.
    explicit DayStore(QDate day) : clock(std::make_shared<FixedClock>(day.year(), day.month(), day.day())), repo(clock, 0ms)
    {
        church().gifts.clear();
    }

    // Gives a live reference into the repository's own data, so a change made through it shows in
    // the next dashboard that is run.
    DemoChurch& church() { return DemoStoreAccess::church(repo); }

    // Appends one gift with a single line on the first fund. By default it is a posted Paybill
    // gift of member 1, so a test names only what differs. Passing std::nullopt as the member
    // makes it a walk-in gift, which has a contributor name in place of a member id.
    void give(const QDateTime& when, double amount, const QString& status = ContributionStatusKind::posted, std::optional<qint64> member = 1,
              int method = kPaybillPosition)
    {
        DemoGift g;
        // Ids run 1, 2, 3 and stay unique because the list starts empty and these tests only
        // append to it.
        g.id = church().gifts.size() + 1;
        g.number = DemoChurch::numbered("PMT", when.date().year(), g.id);
        g.date = when;
        g.memberId = member;
        if (!member)
            g.contributorName = kDemoWalkInVisitor;
        // The method is a position in the lookup list, not an id, so reordering the demo's payment
        // methods would change what the two constants above select.
        g.method = DemoChurch::lookups().paymentMethods[method];
        g.lines = {DemoFundLine{DemoChurch::lookups().funds[0], amount}};
        g.status = status;
        church().gifts << g;
    }

    // Must stay declared before repo: members are initialised in declaration order, and repo's
    // constructor is handed this pointer.
    std::shared_ptr<FixedClock> clock;
    DemoChurchRepository repo;
};

// Finds a tile by its exact title and returns a reference into the list passed in. When the list
// is a temporary, read the field in the same expression or copy the Kpi, as the tests below do; a
// kept reference would dangle. A missing title throws, so the test fails with the name of the tile
// instead of reading past the end.
const Kpi& kpi(const QList<Kpi>& kpis, const char* title)
{
    const auto it = std::find_if(kpis.cbegin(), kpis.cend(), [&](const Kpi& k) { return k.title == QLatin1String(title); });
    if (it == kpis.cend())
        throw std::runtime_error(std::string("no tile ") + title);
    return *it;
}

// Keeps the tiles' order, so comparing the result checks both which tiles exist and how they are
// laid out.
QStringList kpiTitles(const QList<Kpi>& kpis)
{
    QStringList out;
    for (const Kpi& k : kpis)
        out << k.title;
    return out;
}

QStringList labels(const QList<ChartPoint>& points)
{
    QStringList out;
    for (const ChartPoint& p : points)
        out << p.label;
    return out;
}

}  // namespace

TEST(DemoMainDashboardTest, GivingThisMonthCountsPostedGiftsOnly)
{
    DayStore store(QDate(2025, 3, 12));
    // Taken before any gift is given. With nothing last month there is no base to divide by, so
    // the change is left unset and the tone is neutral.
    MainDashboard empty = runTask(store.repo.mainDashboard());
    EXPECT_EQ(kpiTitles(empty.kpis),
              QStringList({"Giving this month", "Giving year to date", "Givers this month", "Active members", "Open follow-ups"}));
    const Kpi& none = kpi(empty.kpis, "Giving this month");
    EXPECT_EQ(none.value, "KES 0");
    EXPECT_EQ(none.caption, "vs KES 0 same period last month");
    EXPECT_FALSE(none.changePercent.has_value());
    EXPECT_EQ(none.tone, KpiTone::neutral);
    EXPECT_TRUE(empty.canViewGiving);
    EXPECT_EQ(empty.currencyCode, "KES");

    // Each of the four gifts has its own status, amount and member, so a status wrongly let in
    // shows at once: the draft would give KES 60,000, the voided gift 55,000, the refunded one
    // 54,000, and the givers would rise above 1.
    store.give(at(2025, 3, 12, 11), 50000);
    store.give(at(2025, 3, 12, 9), 10000, ContributionStatusKind::draft, 2);
    store.give(at(2025, 3, 11), 5000, ContributionStatusKind::voided, 3);
    store.give(at(2025, 3, 10), 4000, ContributionStatusKind::refunded, 4);
    const MainDashboard d = runTask(store.repo.mainDashboard());
    EXPECT_EQ(kpi(d.kpis, "Giving this month").value, "KES 50,000");
    EXPECT_EQ(kpi(d.kpis, "Giving year to date").value, "KES 50,000");
    EXPECT_EQ(kpi(d.kpis, "Giving year to date").caption, "2025");
    EXPECT_EQ(kpi(d.kpis, "Givers this month").value, "1");
    EXPECT_EQ(kpi(d.kpis, "Givers this month").caption, "identified members who gave");
    EXPECT_EQ(d.monthlyGiving.last().value, 50000);
    ASSERT_EQ(d.recentContributions.size(), 1);
    EXPECT_EQ(d.recentContributions[0].amount, 50000);
    ASSERT_EQ(d.givingByFund.size(), 1);
    EXPECT_EQ(d.givingByFund[0].value, 50000);

    const Kpi& followUps = kpi(d.kpis, "Open follow-ups");
    // These four come from the seeded follow-ups, which do not depend on gifts.
    EXPECT_EQ(followUps.value, "4");
    EXPECT_EQ(followUps.caption, "visitors and pastoral care");
    EXPECT_EQ(followUps.tone, KpiTone::negative);
}

TEST(DemoMainDashboardTest, ComparesWithTheSameDaysOfLastMonth)
{
    struct Gift {
        QDateTime when;
        double amount;
    };
    // Last month is counted through the same day number, to the end of that day. On 12 March the
    // gift of 12 February 23:00 counts and the one of 13 February 00:00 does not: (30,000 -
    // 20,000) / 20,000 is 50%. On 31 March the window ends with 28 February; were it to spill
    // over, the gift of 2 March would make last month 30,000. A fall from 30,000 to 10,000 is
    // -66.67%, given as -66.7.
    struct Case {
        const char* name;
        QDate day;
        QList<Gift> gifts;
        const char* value;
        const char* caption;
        std::optional<double> change;
        const char* tone;
    } const cases[] = {
        {"up to the same day of February", QDate(2025, 3, 12),
         {{at(2025, 2, 12, 23), 20000}, {at(2025, 2, 13, 0), 7000}, {at(2025, 3, 1), 30000}},
         "KES 30,000", "vs KES 20,000 same period last month", 50.0, "positive"},
        {"January against December of the year before", QDate(2025, 1, 20),
         {{at(2024, 12, 20), 40000}, {at(2024, 12, 21), 9000}, {at(2025, 1, 5), 30000}},
         "KES 30,000", "vs KES 40,000 same period last month", -25.0, "negative"},
        {"the 31st never reaches into this month", QDate(2025, 3, 31),
         {{at(2025, 2, 28), 10000}, {at(2025, 3, 2), 20000}},
         "KES 20,000", "vs KES 10,000 same period last month", 100.0, "positive"},
        {"change rounded to one decimal", QDate(2025, 3, 12),
         {{at(2025, 2, 3), 30000}, {at(2025, 3, 3), 10000}},
         "KES 10,000", "vs KES 30,000 same period last month", -66.7, "negative"},
        {"nothing last month", QDate(2025, 3, 12), {{at(2025, 3, 3), 10000}}, "KES 10,000", "vs KES 0 same period last month",
         std::nullopt, "neutral"},
    };
    for (const Case& c : cases) {
        // A new store for each case, so that neither the day nor the gifts carry over to the next
        // one.
        DayStore store(c.day);
        for (const Gift& g : c.gifts)
            store.give(g.when, g.amount);
        // Copied, not bound by reference, because the dashboard it comes from is gone at the end
        // of this statement.
        const Kpi month = kpi(runTask(store.repo.mainDashboard()).kpis, "Giving this month");
        EXPECT_EQ(month.value, c.value) << c.name;
        EXPECT_EQ(month.caption, c.caption) << c.name;
        EXPECT_EQ(month.changePercent, c.change) << c.name;
        EXPECT_EQ(month.tone, c.tone) << c.name;
    }
}

TEST(DemoMainDashboardTest, MoneyIsWholeBelowOneHundredThousandAndCompactFromThere)
{
    // Amounts below 100,000 are rounded to whole shillings with thousands separators, so 1,500.5
    // reads 1,501. From exactly 100,000 the text is shortened, and 1,234,567 keeps two decimals as
    // 1.23M.
    struct Case {
        double amount;
        const char* text;
    } const cases[] = {
        {0, "KES 0"}, {1500.5, "KES 1,501"}, {99999, "KES 99,999"}, {100000, "KES 100K"}, {1234567, "KES 1.23M"},
    };
    for (const Case& c : cases) {
        DayStore store(QDate(2025, 3, 12));
        // The zero case gives no gift, so its "KES 0" is the text for an empty year.
        if (c.amount > 0)
            store.give(at(2025, 2, 1), c.amount);
        EXPECT_EQ(kpi(runTask(store.repo.mainDashboard()).kpis, "Giving year to date").value, c.text) << c.amount;
    }
}

TEST(DemoMainDashboardTest, YearToDateStopsAtTodayWhileTheGivingInsightsDoNot)
{
    // One gift is from today, one is dated five days ahead and one is from the last day of the
    // year before. The main dashboard takes just the first, 3,000. The giving dashboard takes the
    // whole calendar year, 3,000 + 7,000 = 10,000. Neither takes the 9,000 of 2024.
    DayStore store(QDate(2025, 3, 12));
    store.give(at(2025, 3, 12, 12), 3000);
    store.give(at(2025, 3, 17), 7000, ContributionStatusKind::posted, 2);
    store.give(at(2024, 12, 31), 9000);
    const MainDashboard main = runTask(store.repo.mainDashboard());
    EXPECT_EQ(kpi(main.kpis, "Giving year to date").value, "KES 3,000");
    EXPECT_EQ(kpi(main.kpis, "Giving this month").value, "KES 3,000");
    // Members who gave this month are counted with no upper bound.
    EXPECT_EQ(kpi(main.kpis, "Givers this month").value, "2");
    EXPECT_EQ(kpi(runTask(store.repo.givingDashboard()).kpis, "Year to date").value, "KES 10,000");
}

TEST(DemoMainDashboardTest, GiversAreDistinctIdentifiedMembers)
{
    // Member 1 gives twice and counts once, member 2 counts once, the walk-in has no member to
    // count, and member 3 gave on the last day of February. That leaves 2.
    DayStore store(QDate(2025, 3, 12));
    store.give(at(2025, 3, 1), 1000, ContributionStatusKind::posted, 1);
    store.give(at(2025, 3, 2), 1000, ContributionStatusKind::posted, 1);
    store.give(at(2025, 3, 3), 1000, ContributionStatusKind::posted, 2);
    store.give(at(2025, 3, 4), 1000, ContributionStatusKind::posted, std::nullopt);
    store.give(at(2025, 2, 28), 1000, ContributionStatusKind::posted, 3);
    EXPECT_EQ(kpi(runTask(store.repo.mainDashboard()).kpis, "Givers this month").value, "2");
}

TEST_F(DemoDashboardsTest, ActiveMembersCountThoseWhoJoinedThisMonth)
{
    // The seeded members joined at least 20 days ago: none of them in March.
    const Kpi before = kpi(runTask(repo.mainDashboard()).kpis, "Active members");
    EXPECT_EQ(before.value, "45");
    EXPECT_EQ(before.caption, "0 joined this month");
    EXPECT_EQ(before.tone, KpiTone::positive);

    // No join date or status is passed here, yet the new member raises both the active count and
    // the number who joined this month.
    runTask(repo.createMember(NewMember{.firstName = "New", .lastName = "Comer", .genderId = 1, .maritalStatusId = 1}));
    const Kpi after = kpi(runTask(repo.mainDashboard()).kpis, "Active members");
    EXPECT_EQ(after.value, "46");
    EXPECT_EQ(after.caption, "1 joined this month");
}

TEST(DemoMainDashboardTest, MonthlyGivingEndsWithTheCurrentMonth)
{
    // On 20 January 2025 the twelve months run from February 2024 to January 2025. The first gift
    // falls on the opening midnight and is in; the second is an hour before it and is out. The
    // gift of 25 January lies after today but still counts in its month.
    DayStore store(QDate(2025, 1, 20));
    store.give(at(2024, 2, 1, 0), 1000);
    store.give(at(2024, 1, 31, 23), 5000);
    store.give(at(2025, 1, 25), 2000);
    const MainDashboard d = runTask(store.repo.mainDashboard());
    ASSERT_EQ(d.monthlyGiving.size(), 12);
    EXPECT_EQ(d.monthlyGiving.first().label, "Feb 24");
    EXPECT_EQ(d.monthlyGiving.first().value, 1000);
    EXPECT_EQ(d.monthlyGiving[10].label, "Dec 24");
    EXPECT_EQ(d.monthlyGiving.last().label, "Jan 25");
    EXPECT_EQ(d.monthlyGiving.last().value, 2000);
}

TEST(DemoMainDashboardTest, GivingByFundAndRecentGiftsTakePostedGiftsOnly)
{
    DayStore store(QDate(2025, 3, 12));
    const Lookups& l = DemoChurch::lookups();
    store.give(at(2025, 1, 10), 1000);
    // Splits the gift just given over two funds. The fund chart must therefore add up gift lines,
    // not assign a gift's whole amount to one fund.
    store.church().gifts.last().lines << DemoFundLine{l.funds[1], 5000};
    store.give(at(2025, 2, 10), 1500);
    // The gift of last December is outside the fund chart's year, and the draft below is left out
    // for its status even though it is the newest gift of the store.
    store.give(at(2024, 12, 30), 80000);
    store.give(at(2025, 3, 12, 11), 90000, ContributionStatusKind::draft);
    for (int k = 0; k < 8; ++k)
        store.give(at(2025, 3, 1 + k), 100 + k, ContributionStatusKind::posted, std::nullopt);

    const MainDashboard d = runTask(store.repo.mainDashboard());
    // Funds come largest first: OFFERINGS with 5,000, then TITHE with 1,000 + 1,500 + 828 = 3,328.
    // In the lookups the order is the other way round, so the sort is really exercised.
    ASSERT_EQ(d.givingByFund.size(), 2);
    EXPECT_EQ(d.givingByFund[0].label, "OFFERINGS");
    EXPECT_EQ(d.givingByFund[0].value, 5000);
    EXPECT_EQ(d.givingByFund[1].label, "TITHE");
    EXPECT_EQ(d.givingByFund[1].value, 1000 + 1500 + (100 + 101 + 102 + 103 + 104 + 105 + 106 + 107));

    // Eleven posted gifts exist and the list stops at eight. It runs from the newest back: k = 0
    // is 8 March with 107, k = 7 is 1 March with 100.
    ASSERT_EQ(d.recentContributions.size(), 8);
    for (int k = 0; k < 8; ++k) {
        const RecentGift& g = d.recentContributions[k];
        EXPECT_EQ(g.date, at(2025, 3, 8 - k));
        EXPECT_EQ(g.amount, 107 - k);
        EXPECT_EQ(g.giver, kDemoWalkInVisitor);
        EXPECT_EQ(g.funds, "TITHE");
        EXPECT_EQ(g.currency, "KES");
    }
}

TEST(DemoMainDashboardTest, BirthdaysOfTheNextThirteenDays)
{
    // The window is today and the 13 days after it. From 12 March, the 25th is in and the 26th is
    // out, while the 11th has just passed. From 25 December it runs into the new year, so 3
    // January is listed with the age reached in 2026. Someone born on 29 February is listed on 1
    // March in a common year, turning 2025 - 2004 = 21.
    struct Case {
        QDate day;
        QDate born;
        std::optional<QDate> next;  // none: not listed
        qint64 turning;
    } const cases[] = {
        {QDate(2025, 3, 12), QDate(1990, 3, 12), QDate(2025, 3, 12), 35},
        {QDate(2025, 3, 12), QDate(1985, 3, 25), QDate(2025, 3, 25), 40},
        {QDate(2025, 3, 12), QDate(1985, 3, 26), std::nullopt, 0},
        {QDate(2025, 3, 12), QDate(1985, 3, 11), std::nullopt, 0},
        {QDate(2025, 12, 25), QDate(2000, 1, 3), QDate(2026, 1, 3), 26},
        {QDate(2025, 2, 20), QDate(2004, 2, 29), QDate(2025, 3, 1), 21},
    };
    for (const Case& c : cases) {
        DayStore store(c.day);
        // Everybody far from a birthday but the first member.
        for (DemoMember& m : store.church().members)
            m.dateOfBirth = QDateTime(c.day.addMonths(6).addYears(-30), QTime(0, 0));
        store.church().members[0].dateOfBirth = QDateTime(c.born, QTime(0, 0));
        const QList<Birthday> found = runTask(store.repo.mainDashboard()).upcomingBirthdays;
        if (!c.next) {
            EXPECT_TRUE(found.isEmpty()) << c.born.toString(Qt::ISODate).toStdString();
            continue;
        }
        // Must stop the test on failure, since the lines after it index the first entry.
        ASSERT_EQ(found.size(), 1) << c.born.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(found[0].name, store.church().members[0].fullName());
        EXPECT_EQ(found[0].date, QDateTime(*c.next, QTime(0, 0)));
        EXPECT_EQ(found[0].turningAge, c.turning);
        EXPECT_EQ(found[0].phone, store.church().members[0].phone);
    }
}

TEST_F(DemoDashboardsTest, BirthdaysAreSoonestFirstAndOfActiveMembersOnly)
{
    // Moves everybody to September, out of the window, so the four birthdays set next are the only
    // ones that can appear.
    for (DemoMember& m : church().members)
        m.dateOfBirth = QDateTime(QDate(1980, 9, 1), QTime(0, 0));
    church().members[0].dateOfBirth = QDateTime(QDate(1990, 3, 20), QTime(0, 0));
    church().members[1].dateOfBirth = QDateTime(QDate(1991, 3, 14), QTime(0, 0));
    church().members[2].dateOfBirth = QDateTime(QDate(1992, 3, 20), QTime(0, 0));
    church().members[5].dateOfBirth = QDateTime(QDate(1993, 3, 12), QTime(0, 0));  // member 6 is inactive
    QStringList names;
    for (const Birthday& b : runTask(repo.mainDashboard()).upcomingBirthdays)
        names << b.name;
    // The 14th comes before the 20th, and of the two on the 20th the earlier member in the list is
    // expected first. Member 6 has a birthday today and would lead the list if inactive members
    // were let in.
    EXPECT_EQ(names, QStringList({church().members[1].fullName(), church().members[0].fullName(), church().members[2].fullName()}));
}

TEST(DemoGivingDashboardTest, FiguresOfTheYear)
{
    // The year's posted gifts are 6,000 + 3,000 + 1,000 + 2,000 = 12,000 over 4 gifts, an average
    // of 3,000. Last year counts through 12 March, so the 20:00 gift of 5,000 is in and the April
    // one is out: (12,000 - 5,000) / 5,000 is 140%. Paybill gifts are 7,000 of 12,000, or 58.3%,
    // shown as 58%.
    DayStore store(QDate(2025, 3, 12));
    store.give(at(2025, 1, 6), 6000, ContributionStatusKind::posted, 1, kPaybillPosition);
    store.give(at(2025, 2, 6), 3000, ContributionStatusKind::posted, 2, kCashPosition);
    store.give(at(2025, 3, 12), 1000, ContributionStatusKind::posted, 1, kPaybillPosition);
    store.give(at(2025, 4, 2), 2000, ContributionStatusKind::posted, 3, kCashPosition);  // dated ahead, still this year
    store.give(at(2025, 3, 3), 50000, ContributionStatusKind::draft, 4, kPaybillPosition);
    store.give(at(2024, 3, 12, 20), 5000, ContributionStatusKind::posted, 5, kCashPosition);
    store.give(at(2024, 4, 10), 4000, ContributionStatusKind::posted, 5, kCashPosition);
    const GivingDashboard d = runTask(store.repo.givingDashboard());

    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.currencyCode, "KES");
    EXPECT_EQ(kpiTitles(d.kpis), QStringList({"Year to date", "Gifts recorded", "Mobile money share", "Unmatched M-Pesa"}));
    const Kpi& ytd = kpi(d.kpis, "Year to date");
    EXPECT_EQ(ytd.value, "KES 12,000");
    EXPECT_EQ(ytd.caption, "vs KES 5,000 same period last year");
    EXPECT_EQ(ytd.changePercent, 140.0);
    EXPECT_EQ(ytd.tone, KpiTone::positive);
    EXPECT_EQ(kpi(d.kpis, "Gifts recorded").value, "4");
    EXPECT_EQ(kpi(d.kpis, "Gifts recorded").caption, "average KES 3,000");
    EXPECT_EQ(kpi(d.kpis, "Mobile money share").value, "58%");
    EXPECT_EQ(kpi(d.kpis, "Mobile money share").caption, "KES 7,000 via M-Pesa");
    const Kpi& unmatched = kpi(d.kpis, "Unmatched M-Pesa");
    EXPECT_EQ(unmatched.value, "2");
    EXPECT_EQ(unmatched.caption, "KES 3,500 awaiting a member");
    EXPECT_EQ(unmatched.tone, KpiTone::negative);

    ASSERT_EQ(d.byPaymentMethod.size(), 2);
    EXPECT_EQ(d.byPaymentMethod[0].label, "PAYBILL");
    EXPECT_EQ(d.byPaymentMethod[0].value, 7000);
    EXPECT_EQ(d.byPaymentMethod[1].label, "CASH");
    EXPECT_EQ(d.byPaymentMethod[1].value, 5000);

    // Member 4 has just a draft and member 5 gave only last year, so neither ranks.
    ASSERT_EQ(d.topGivers.size(), 3);
    const QList<DemoMember>& members = store.church().members;
    EXPECT_EQ(d.topGivers[0].name, members[0].fullName());
    EXPECT_EQ(d.topGivers[0].gifts, 2);
    EXPECT_EQ(d.topGivers[0].total, 7000);
    EXPECT_EQ(d.topGivers[1].name, members[1].fullName());
    EXPECT_EQ(d.topGivers[2].name, members[2].fullName());

    ASSERT_EQ(d.monthComparison.size(), 12);
    EXPECT_EQ(d.monthComparison[0].month, "Jan");
    EXPECT_EQ(d.monthComparison[11].month, "Dec");
    // The April gift counts in the year-to-date tile above, but this chart keeps April of the
    // current year at 0. Last year's bars are not cut at today's date, so its April shows 4,000.
    const double thisYear[] = {6000, 3000, 1000, 0};
    const double lastYear[] = {0, 0, 5000, 4000};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d.monthComparison[k].thisYear, thisYear[k]) << k;
        EXPECT_EQ(d.monthComparison[k].lastYear, lastYear[k]) << k;
    }

    // The batch is seeded, and its actual amount holds its own figure: the store's gifts were
    // cleared, so it is not summed from them.
    ASSERT_EQ(d.openBatches.size(), 1);
    EXPECT_EQ(d.openBatches[0].number, "BAT/2025/000052");
    EXPECT_EQ(d.openBatches[0].date, at(2025, 3, 11, 0));
    EXPECT_EQ(d.openBatches[0].status, "OPEN");
    EXPECT_EQ(d.openBatches[0].expected, 186500);
    EXPECT_EQ(d.openBatches[0].actual, 184000);
}

TEST(DemoGivingDashboardTest, MobileShareIsAWholePercent)
{
    // The share is mobile money over all gifts, rounded to a whole percent: 1,000 of 8,000 is 12.5
    // and becomes 13, 1,000 of 3,000 is 33.3 and becomes 33. With no gifts at all, both the share
    // and the average must be 0 rather than a division by zero.
    struct Case {
        double mobile;
        double other;
        const char* share;
        const char* average;
    } const cases[] = {
        {0, 0, "0%", "average KES 0"},
        {1000, 7000, "13%", "average KES 4,000"},  // 12.5 rounds up
        {1000, 2000, "33%", "average KES 1,500"},
        {0, 3000, "0%", "average KES 3,000"},
    };
    for (const Case& c : cases) {
        DayStore store(QDate(2025, 3, 12));
        // A zero amount gives no gift at all. A gift of 0 would raise the gift count, and the
        // average in the last case would drop from 3,000 to 1,500.
        if (c.mobile > 0)
            store.give(at(2025, 2, 1), c.mobile, ContributionStatusKind::posted, 1, kPaybillPosition);
        if (c.other > 0)
            store.give(at(2025, 2, 2), c.other, ContributionStatusKind::posted, 1, kCashPosition);
        const GivingDashboard d = runTask(store.repo.givingDashboard());
        EXPECT_EQ(kpi(d.kpis, "Mobile money share").value, c.share) << c.share;
        EXPECT_EQ(kpi(d.kpis, "Gifts recorded").caption, c.average) << c.share;
        // No case has gifts from last year, so there is nothing to compare with.
        EXPECT_FALSE(kpi(d.kpis, "Year to date").changePercent.has_value());
        EXPECT_EQ(kpi(d.kpis, "Year to date").tone, KpiTone::neutral);
    }
}

TEST(DemoGivingDashboardTest, TopGiversAreMembersNotNames)
{
    DayStore store(QDate(2025, 3, 12));
    // Gives two members the same full name. Grouping by name would merge them into one giver of
    // 3,000; grouping by member keeps 2,000 and 1,000 apart.
    DemoMember& twin = store.church().members[1];
    const DemoMember& first = store.church().members[0];
    twin.firstName = first.firstName;
    twin.middleName = first.middleName;
    twin.lastName = first.lastName;
    store.give(at(2025, 1, 5), 1000, ContributionStatusKind::posted, 1);
    store.give(at(2025, 1, 6), 2000, ContributionStatusKind::posted, 2);
    // A walk-in gift of 500 would rank third if gifts without a member were listed. The third
    // place is expected to be 120 instead.
    store.give(at(2025, 1, 7), 500, ContributionStatusKind::posted, std::nullopt);
    // Members 3 to 12 give 30 to 120, which makes twelve givers for eight places. After 2,000 and
    // 1,000 come 120, 110, 100, 90, 80 and 70.
    for (qint64 member = 3; member <= 12; ++member)
        store.give(at(2025, 2, 1), double(10 * member), ContributionStatusKind::posted, member);

    const QList<TopGiver> top = runTask(store.repo.givingDashboard()).topGivers;
    ASSERT_EQ(top.size(), 8);
    EXPECT_EQ(top[0].name, first.fullName());
    EXPECT_EQ(top[0].total, 2000);
    EXPECT_EQ(top[0].gifts, 1);
    EXPECT_EQ(top[1].name, first.fullName());
    EXPECT_EQ(top[1].total, 1000);
    EXPECT_EQ(top[2].total, 120);
    EXPECT_EQ(top[7].total, 70);
}

TEST(DemoGivingDashboardTest, LastYearStopsAtTheEndOfItsMonth)
{
    // 29 February has no counterpart in 2023, so last year's period ends with 28 February, that
    // day's evening included. The 500 of 1 March stays out, and the change is (2,000 - 1,000) /
    // 1,000 = 100%.
    DayStore store(QDate(2024, 2, 29));
    store.give(at(2023, 2, 28, 22), 1000);
    store.give(at(2023, 3, 1), 500);
    store.give(at(2024, 2, 29), 2000);
    const Kpi ytd = kpi(runTask(store.repo.givingDashboard()).kpis, "Year to date");
    EXPECT_EQ(ytd.caption, "vs KES 1,000 same period last year");
    EXPECT_EQ(ytd.changePercent, 100.0);
}

TEST_F(DemoDashboardsTest, MembershipFiguresOfTheSampleChurch)
{
    // Seeded: members 6, 23 and 40 are inactive; 4, 15, 26, 37 and 48 are visitors.
    for (DemoMember& m : church().members)
        m.baptismDate.reset();
    // Both ends of the calendar year count, even 31 December, which is still ahead of the store's
    // day. With the inactive member that makes 3; the baptism of 31 December 2024 falls outside.
    church().members[0].baptismDate = at(2025, 1, 1, 0);
    church().members[6].baptismDate = at(2025, 12, 31, 0);
    church().members[5].baptismDate = at(2025, 3, 1, 0);  // inactive, counted too
    church().members[7].baptismDate = at(2024, 12, 31, 0);

    const MembershipDashboard d = runTask(repo.membershipDashboard());
    EXPECT_EQ(kpiTitles(d.kpis), QStringList({"Active members", "Households", "Visitors (active)", "Baptised this year", "Avg. attendance"}));
    EXPECT_EQ(kpi(d.kpis, "Active members").value, "45");
    EXPECT_EQ(kpi(d.kpis, "Active members").caption, "of 48 on record");
    EXPECT_EQ(kpi(d.kpis, "Households").value, "19");
    EXPECT_FALSE(kpi(d.kpis, "Households").caption.has_value());
    EXPECT_EQ(kpi(d.kpis, "Visitors (active)").value, "5");
    EXPECT_EQ(kpi(d.kpis, "Visitors (active)").caption, "need follow-up into membership");
    EXPECT_EQ(kpi(d.kpis, "Baptised this year").value, "3");
    EXPECT_FALSE(kpi(d.kpis, "Baptised this year").caption.has_value());
    for (const Kpi& k : d.kpis) {
        EXPECT_EQ(k.tone, KpiTone::neutral) << k.title.toStdString();
        EXPECT_FALSE(k.changePercent.has_value());
    }
}

TEST_F(DemoDashboardsTest, AverageAttendanceOfTheLastFourServices)
{
    // Just the last four services are averaged: 100 + 101 + 102 + 102 is 405, and 405 / 4 = 101.25
    // gives 101. Taking in the oldest, 500, would give 181. An empty list must give 0 without
    // dividing by the number of services.
    struct Case {
        QList<qint64> totals;  // oldest first
        const char* value;
        const char* caption;
    } const cases[] = {
        {{}, "0", "last 4 weeks (0 services)"},
        {{100, 101}, "101", "last 4 weeks (2 services)"},  // 100.5 rounds up
        {{500, 100, 101, 102, 102}, "101", "last 4 weeks (4 services)"},
    };
    for (const Case& c : cases) {
        // The fixture's store is shared by the cases, so the services of the previous one have to
        // go first.
        church().services.clear();
        for (qint64 total : c.totals)
            church().services << ChurchService{.id = church().services.size() + 1, .total = total};
        const Kpi k = kpi(runTask(repo.membershipDashboard()).kpis, "Avg. attendance");
        EXPECT_EQ(k.value, c.value) << c.caption;
        EXPECT_EQ(k.caption, c.caption);
    }
}

TEST_F(DemoDashboardsTest, AgeBandsIncludeTheirEndsAndGendersGoLargestFirst)
{
    // Both ends of the bands are covered where they have them: 12 closes the first, 13 and 17
    // bound the second, and so on, with 66 opening the last. Hence the counts 1, 2, 2, 2, 2, 2, 2,
    // which add up to the 13 ages.
    const int ages[] = {12, 13, 17, 18, 25, 26, 35, 36, 50, 51, 65, 66, 99};
    const LookupItem male = DemoChurch::lookups().genders[0];
    const LookupItem female = DemoChurch::lookups().genders[1];
    const LookupItem inactive = DemoChurch::lookups().memberStatuses[1];
    QList<DemoMember>& members = church().members;
    for (qsizetype k = 0; k < members.size(); ++k) {
        DemoMember& m = members[k];
        if (k >= qsizetype(std::size(ages))) {
            // Members beyond the 13 ages are made inactive, so they must drop out of both charts;
            // their own birth dates and genders then do not matter.
            m.memberStatus = inactive;
            continue;
        }
        // Set explicitly because one of these members, number 6, is seeded as inactive and would
        // otherwise be missing from the counts.
        m.memberStatus = DemoChurch::lookups().memberStatuses[0];
        // Born on this day: the age turns this morning.
        m.dateOfBirth = QDateTime(QDate(2025 - ages[k], 3, 12), QTime(0, 0));
        m.gender = k == 0 || k == 2 ? male : female;
    }
    const MembershipDashboard d = runTask(repo.membershipDashboard());
    EXPECT_EQ(labels(d.byAgeBand), QStringList({"0-12", "13-17", "18-25", "26-35", "36-50", "51-65", "66+"}));
    QList<double> counts;
    for (const ChartPoint& p : d.byAgeBand)
        counts << p.value;
    EXPECT_EQ(counts, QList<double>({1, 2, 2, 2, 2, 2, 2}));

    // MALE is met first, FEMALE is the larger group.
    ASSERT_EQ(d.byGender.size(), 2);
    EXPECT_EQ(d.byGender[0].label, "FEMALE");
    EXPECT_EQ(d.byGender[0].value, 11);
    EXPECT_EQ(d.byGender[1].label, "MALE");
    EXPECT_EQ(d.byGender[1].value, 2);
}

TEST(DemoMembershipDashboardTest, NewMembersByMonthEndWithTheCurrentMonth)
{
    DayStore store(QDate(2025, 1, 20));
    QList<DemoMember>& members = store.church().members;
    // Puts every join date far before the twelve months, so a month can only count the members
    // changed below.
    for (DemoMember& m : members)
        m.joinDate = at(2020, 6, 1, 0);
    members[0].joinDate = at(2024, 2, 1, 0);
    // One day before the window opens in February 2024, so this member must not be counted.
    members[1].joinDate = at(2024, 1, 31, 0);
    members[2].joinDate = at(2025, 1, 20, 0);
    members[3].joinDate = at(2025, 1, 2, 0);
    members[5].joinDate = at(2024, 7, 9, 0);  // inactive, counted too
    const QList<ChartPoint> months = runTask(store.repo.membershipDashboard()).newMembersByMonth;
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first().label, "Feb 24");
    EXPECT_EQ(months.first().value, 1);
    EXPECT_EQ(months[5].label, "Jul 24");
    EXPECT_EQ(months[5].value, 1);
    EXPECT_EQ(months.last().label, "Jan 25");
    EXPECT_EQ(months.last().value, 2);
    double all = 0;
    for (const ChartPoint& p : months)
        all += p.value;
    // The total, 1 + 1 + 2, shows that the months not checked above are 0 and that no earlier
    // joiner was added to the first month.
    EXPECT_EQ(all, 4);
}

TEST_F(DemoDashboardsTest, FollowUpsNameTheVisitorAndThreeMembers)
{
    const QList<FollowUpItem> items = runTask(repo.membershipDashboard()).followUps;
    // Has to hold before the loop below indexes four items.
    ASSERT_EQ(items.size(), 4);
    // The items are expected by due date, soonest first. On 12 March only the one due on the 10th
    // is overdue. An item nobody is assigned to has an empty optional, not an empty text.
    struct Expected {
        QString member;
        const char* type;
        QDateTime due;
        std::optional<QString> assignedTo;
        bool overdue;
    } const expected[] = {
        {kDemoWalkInVisitor, "FIRST-TIME VISITOR", at(2025, 3, 10, 0), inDemoDomain("pastor"), true},
        {church().members[5].fullName(), "HOSPITAL VISIT", at(2025, 3, 13, 0), std::nullopt, false},
        {church().members[12].fullName(), "NEW CONVERT", at(2025, 3, 16, 0), inDemoDomain("clerk"), false},
        {church().members[20].fullName(), "ABSENTEE", at(2025, 3, 18, 0), std::nullopt, false},
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(items[k].member, expected[k].member) << k;
        EXPECT_EQ(items[k].type, expected[k].type) << k;
        EXPECT_EQ(items[k].due, expected[k].due) << k;
        EXPECT_EQ(items[k].assignedTo, expected[k].assignedTo) << k;
        EXPECT_EQ(items[k].isOverdue, expected[k].overdue) << k;
    }

    // A short member list names only the members it has.
    church().members.resize(12);
    // With 12 members left, positions 12 and 20 no longer exist and their items are dropped. The
    // visitor, who is not taken from the member list, and the member at position 5 remain.
    const QList<FollowUpItem> fewer = runTask(repo.membershipDashboard()).followUps;
    ASSERT_EQ(fewer.size(), 2);
    EXPECT_EQ(fewer[1].type, "HOSPITAL VISIT");
}

// Sums of the gifts are kept to the cent: ten gifts of 0.10 are 1.00 on every tile and chart
// and in the giver's profile, and 0.10 and 0.20 are 0.30.
TEST(DemoMoneyFiguresTest, EverySumOfGiftsIsWholeCents)
{
    // The comparisons below are exact on purpose. Added as plain doubles, ten times 0.1 gives
    // 0.9999999999999999 and 0.1 + 0.2 gives 0.30000000000000004, so a sum that is not rounded to
    // the cent fails.
    const struct {
        const char* what;
        QList<double> gifts;
        double sum;
    } cases[] = {
        {"ten gifts of 0.10", QList<double>(10, 0.1), 1.0},
        {"0.10 and 0.20", {0.1, 0.2}, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DayStore store(QDate(2025, 3, 12));
        for (const double amount : c.gifts)
            store.give(at(2025, 3, 3), amount);
        const MainDashboard m = runTask(store.repo.mainDashboard());
        EXPECT_EQ(m.monthlyGiving.last().value, c.sum);
        ASSERT_EQ(m.givingByFund.size(), 1);
        EXPECT_EQ(m.givingByFund.first().value, c.sum);
        const GivingDashboard g = runTask(store.repo.givingDashboard());
        // Position 2 is March, the month of the gifts.
        EXPECT_EQ(g.monthComparison.at(2).thisYear, c.sum);
        ASSERT_EQ(g.byPaymentMethod.size(), 1);
        EXPECT_EQ(g.byPaymentMethod.first().value, c.sum);
        ASSERT_EQ(g.topGivers.size(), 1);
        EXPECT_EQ(g.topGivers.first().total, c.sum);
        const MemberDetail member = runTask(store.repo.member(1));
        // The giving part of a profile is optional and must be present before it is read.
        ASSERT_TRUE(member.giving);
        EXPECT_EQ(member.giving->lifetimeTotal, c.sum);
        EXPECT_EQ(member.giving->yearToDate, c.sum);
    }
}

// A sample pledge paid a seventh of its amount is paid to the cent, and owes the rest.
TEST_F(DemoDashboardsTest, SamplePledgesArePaidToTheCent)
{
    // Counts the pledges compared, so that the test cannot pass by finding none. The loop ends
    // after the first member who brings the count to six or more.
    int checked = 0;
    for (const DemoMember& m : church().members) {
        // The remainder is 0 for these members, so the formula below would give nothing paid and
        // leave no rounding to check.
        if (m.id % 7 == 0)
            continue;
        for (const Pledge& p : runTask(repo.member(m.id)).pledges) {
            SCOPED_TRACE(p.number.toStdString());
            // The paid part is the member id's remainder by 7, in sevenths. For member 3, a pledge
            // of 10,000 is paid 4,285.714..., kept as 4,285.71, and the balance is 5,714.29.
            // Taking the balance from the rounded figure makes the two add up to the pledge.
            EXPECT_EQ(p.paid, Money::round(p.pledged * double(m.id % 7) / 7));
            EXPECT_EQ(p.balance, Money::round(p.pledged - p.paid));
            ++checked;
        }
        if (checked >= 6)
            break;
    }
    EXPECT_GE(checked, 6);
    for (const Campaign& c : runTask(repo.campaigns())) {
        // A value equal to its own rounding has no fraction of a cent, so this checks the campaign
        // totals without knowing the amounts.
        EXPECT_EQ(c.pledged, Money::round(c.pledged));
        EXPECT_EQ(c.received, Money::round(c.received));
    }
}
