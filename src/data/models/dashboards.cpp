/*
 * Builds the three dashboards from JSON, each a record of lists whose items are read by the small
 * `fromJson` functions that come first. Those item readers are handed to `r.list` as function
 * pointers, so a changed signature breaks the calls. Amounts, ages and flags are taken as sent;
 * the one value worked out here is the fallback year, which needs the clock.
 */
#include "data/models/dashboards.h"

#include "core/utils/clock.h"

Kpi Kpi::fromJson(const Json& json)
{
    const JsonRead r(json);
    // `value` is kept as text, not as a number to calculate with. `changePercent` stays optional
    // so that no comparison can be told from a change of zero.
    return Kpi{.title = r.str("title"),
               .value = r.str("value"),
               .caption = r.strOrNull("caption"),
               .changePercent = r.numberOrNull("changePercent"),
               .tone = r.str("tone", KpiTone::neutral)};
}

ChartPoint ChartPoint::fromJson(const Json& json)
{
    const JsonRead r(json);
    return ChartPoint{.label = r.str("label"), .value = r.number("value")};
}

MonthComparisonPoint MonthComparisonPoint::fromJson(const Json& json)
{
    const JsonRead r(json);
    return MonthComparisonPoint{.month = r.str("month"), .thisYear = r.number("thisYear"), .lastYear = r.number("lastYear")};
}

RecentGift RecentGift::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Each gift carries its own currency, apart from the dashboard's `currencyCode`; both fall
    // back to KES.
    return RecentGift{.date = r.date("date"),
                      .giver = r.str("giver", QStringLiteral("Anonymous")),
                      .funds = r.str("funds"),
                      .amount = r.number("amount"),
                      .currency = r.str("currency", QStringLiteral("KES"))};
}

Birthday Birthday::fromJson(const Json& json)
{
    const JsonRead r(json);
    return Birthday{.name = r.str("name"), .date = r.date("date"), .turningAge = r.integer("turningAge"), .phone = r.strOrNull("phone")};
}

TopGiver TopGiver::fromJson(const Json& json)
{
    const JsonRead r(json);
    return TopGiver{.name = r.str("name"), .gifts = r.integer("gifts"), .total = r.number("total")};
}

BatchSummary BatchSummary::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Both sums are passed on as they are; a difference between `expected` and `actual` is not
    // worked out here.
    return BatchSummary{.number = r.str("number"),
                        .date = r.date("date"),
                        .status = r.str("status"),
                        .expected = r.number("expected"),
                        .actual = r.number("actual")};
}

FollowUpItem FollowUpItem::fromJson(const Json& json)
{
    const JsonRead r(json);
    // `isOverdue` comes from the JSON and is not compared with `due`, so it does not change as
    // days pass.
    return FollowUpItem{.member = r.str("member"),
                        .type = r.str("type"),
                        .due = r.date("due"),
                        .assignedTo = r.strOrNull("assignedTo"),
                        .isOverdue = r.flag("isOverdue")};
}

MainDashboard MainDashboard::fromJson(const Json& json)
{
    const JsonRead r(json);
    // The lists are read whatever `canViewGiving` says; the flag is only carried along and hides
    // nothing by itself.
    return MainDashboard{.currencyCode = r.str("currencyCode", QStringLiteral("KES")),
                         .canViewGiving = r.flag("canViewGiving"),
                         .kpis = r.list("kpis", &Kpi::fromJson),
                         .monthlyGiving = r.list("monthlyGiving", &ChartPoint::fromJson),
                         .givingByFund = r.list("givingByFund", &ChartPoint::fromJson),
                         .recentContributions = r.list("recentContributions", &RecentGift::fromJson),
                         .upcomingBirthdays = r.list("upcomingBirthdays", &Birthday::fromJson)};
}

// The clock is passed in because `year` falls back to the current year. That fallback is an
// ordinary argument, so `today()` is called even when the JSON has a year.
GivingDashboard GivingDashboard::fromJson(const Json& json, const Clock& clock)
{
    const JsonRead r(json);
    return GivingDashboard{.currencyCode = r.str("currencyCode", QStringLiteral("KES")),
                           .year = r.integer("year", clock.today().year()),
                           .kpis = r.list("kpis", &Kpi::fromJson),
                           .monthComparison = r.list("monthComparison", &MonthComparisonPoint::fromJson),
                           .byPaymentMethod = r.list("byPaymentMethod", &ChartPoint::fromJson),
                           .openBatches = r.list("openBatches", &BatchSummary::fromJson),
                           .topGivers = r.list("topGivers", &TopGiver::fromJson)};
}

MembershipDashboard MembershipDashboard::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Three charts share `ChartPoint`, a label with a number; unlike the other two dashboards,
    // this one sets no currency code.
    return MembershipDashboard{.kpis = r.list("kpis", &Kpi::fromJson),
                               .byGender = r.list("byGender", &ChartPoint::fromJson),
                               .byAgeBand = r.list("byAgeBand", &ChartPoint::fromJson),
                               .newMembersByMonth = r.list("newMembersByMonth", &ChartPoint::fromJson),
                               .followUps = r.list("followUps", &FollowUpItem::fromJson)};
}
