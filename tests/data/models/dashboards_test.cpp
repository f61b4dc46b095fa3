/*
 * Checks that dashboard records can be built from incomplete or oddly typed JSON without failing.
 * Each test passes a small body through a fromJson function and looks at what was kept, converted
 * or replaced by a default. Lists drop items that are not objects, and a value that is not a list
 * gives an empty one. The giving dashboard also takes a clock, from which it gets its year when
 * the JSON has none.
 */
#include "data/models/dashboards.h"
#include "support/fixed_clock.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

namespace {
}  // namespace

TEST(DashboardRecords, KpiToneAndChange)
{
    struct Case {
        const char* json;
        std::optional<double> change;
        const char* tone;
    };
    // A change that is not a number is absent, not zero, so a figure with no comparison is not
    // shown as unchanged. A missing or null tone is neutral.
    const Case cases[] = {
        {R"({"title": "Members"})", std::nullopt, "neutral"},
        {R"({"changePercent": "12.5", "tone": "positive"})", 12.5, "positive"},
        {R"({"changePercent": -3, "Tone": "negative"})", -3.0, "negative"},
        {R"({"changePercent": null, "tone": null})", std::nullopt, "neutral"},
        {R"({"changePercent": "a lot"})", std::nullopt, "neutral"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Kpi k = Kpi::fromJson(j(c.json));
        EXPECT_EQ(k.changePercent, c.change);
        EXPECT_EQ(k.tone, QString::fromLatin1(c.tone));
    }
}

TEST(DashboardRecords, MainDashboard)
{
    // The 4 among the kpis is dropped, leaving one. monthlyGiving is a lone object rather than an
    // array, so it is not taken as a list of one.
    const MainDashboard d = MainDashboard::fromJson(j(R"({
        "kpis": [{"title": "Giving", "value": "KES 12,000"}, 4],
        "monthlyGiving": {"label": "Jan"},
        "recentContributions": [{"amount": 500, "date": "2024-03-01"}],
        "upcomingBirthdays": [{"name": "JANE", "turningAge": "30", "date": "2024-03-07"}]
    })"));
    // Giving stays hidden unless the JSON grants it.
    EXPECT_FALSE(d.canViewGiving);
    EXPECT_EQ(d.currencyCode, "KES");
    ASSERT_EQ(d.kpis.size(), 1);
    EXPECT_EQ(d.kpis[0].value, "KES 12,000");
    EXPECT_TRUE(d.monthlyGiving.isEmpty());
    EXPECT_TRUE(d.givingByFund.isEmpty());
    ASSERT_EQ(d.recentContributions.size(), 1);
    EXPECT_EQ(d.recentContributions[0].giver, "Anonymous");
    EXPECT_EQ(d.recentContributions[0].currency, "KES");
    ASSERT_EQ(d.upcomingBirthdays.size(), 1);
    EXPECT_EQ(d.upcomingBirthdays[0].turningAge, 30);
    EXPECT_TRUE(MainDashboard::fromJson(j(R"({"canViewGiving": true})")).canViewGiving);
}

TEST(DashboardRecords, GivingDashboardYear)
{
    // A fixed date in 2031 keeps the expected year independent of the day the test runs.
    const FixedClock clock(2031, 6, 1);
    EXPECT_EQ(GivingDashboard::fromJson(j("{}"), clock).year, 2031) << "the clock's year";
    EXPECT_EQ(GivingDashboard::fromJson(j(R"({"year": null})"), clock).year, 2031);
    const GivingDashboard d = GivingDashboard::fromJson(j(R"({
        "year": 2023, "currencyCode": "USD",
        "monthComparison": [{"month": "Jan", "thisYear": 10, "lastYear": "7.5"}],
        "openBatches": [{"number": "B-1", "expected": 100, "actual": 90}],
        "topGivers": [{"name": "JOHN", "gifts": 3, "total": 4500}, null]
    })"), clock);
    EXPECT_EQ(d.year, 2023);
    EXPECT_EQ(d.currencyCode, "USD");
    ASSERT_EQ(d.monthComparison.size(), 1);
    EXPECT_DOUBLE_EQ(d.monthComparison[0].lastYear, 7.5);
    ASSERT_EQ(d.openBatches.size(), 1);
    EXPECT_EQ(d.openBatches[0].date, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime));
    // The null after JOHN is dropped and leaves no blank giver.
    ASSERT_EQ(d.topGivers.size(), 1);
    EXPECT_EQ(d.topGivers[0].gifts, 3);
}

TEST(DashboardRecords, MembershipDashboard)
{
    // byAgeBand is text where a list belongs and so comes out empty, without harming the lists
    // beside it.
    const MembershipDashboard d = MembershipDashboard::fromJson(j(R"({
        "byGender": [{"label": "Female", "value": 60}, {"label": "Male", "value": 40}],
        "followUps": [{"member": "JANE", "type": "Visit", "due": "2024-03-01", "isOverdue": "true"}],
        "byAgeBand": "none"
    })"));
    ASSERT_EQ(d.byGender.size(), 2);
    EXPECT_EQ(d.byGender[1].label, "Male");  // order of the array
    EXPECT_TRUE(d.byAgeBand.isEmpty());
    ASSERT_EQ(d.followUps.size(), 1);
    EXPECT_TRUE(d.followUps[0].isOverdue);
    EXPECT_EQ(d.followUps[0].assignedTo, std::nullopt);
}
