// The three dashboards and the export tables.
#include "test_church_routes_kit.h"

#include <algorithm>

namespace test_routes {

namespace {

// The value is text that the caller has already formatted. Without a change the percentage is
// null, and the caption is null for every tile.
Json kpi(const char* title, const QString& value, const Json& change = nullptr, const char* tone = "neutral")
{
    return Json{{"title", title}, {"value", q(value)}, {"caption", nullptr}, {"changePercent", change}, {"tone", tone}};
}

// Adds up the posted contributions of the whole church, whatever their dates; the dashboards below
// use this one sum for several figures.
double postedTotal(const TestChurchRecords& r)
{
    double total = 0.0;
    for (const Json& c : r.contributions) {
        if (v(c, "status") == "posted")
            total += contributionTotal(c);
    }
    return total;
}

// Both bounds are optional and inclusive. Dates are compared as text, which needs ISO form: from
// "2024-03-01" to "2024-03-31" keeps both of those days. An empty date fails any non-empty "from"
// bound.
bool inRange(const QString& date, const TestRequest& request)
{
    const auto from = request.queryValue(QStringLiteral("from"));
    const auto to = request.queryValue(QStringLiteral("to"));
    return (!from || date >= *from) && (!to || date <= *to);
}

Json column(const char* title, const char* type) { return Json{{"title", title}, {"type", type}}; }

// Builds the body shared by the export answers. The cells of a row carry no names, so their order
// has to follow that of the columns.
Json table(const QString& kind, const char* title, Json columns, Json rows, const char* rowsKey = "rows")
{
    Json t{{"kind", q(kind)}, {"title", title}, {"columns", std::move(columns)}};
    t[rowsKey] = std::move(rows);
    return t;
}

// Kind, label and date label of each export; a null date label marks a kind without one. The list
// route answers in this order, and the single export route accepts just the kinds named here.
const char* const kKinds[][3] = {
    {"members", "Members", "Join date"},
    {"contributions", "Contributions", "Date of giving"},
    {"giving-by-fund", "Giving by fund", "Date of giving"},
    {"pledges", "Pledges", "Pledge date"},
    {"campaigns", "Pledge campaigns", "Start date"},
    {"groups", "Groups", nullptr},
    {"group-members", "Group members", nullptr},
    {"attendance", "Attendance (services)", "Service date"},
    {"follow-ups", "Follow-ups", "Due date"},
    {"documents", "Documents", "Document date"},
    {"sermons", "Sermons & devotionals", "Date"},
};

}  // namespace

void addReportRoutes(TestChurchServer& server)
{
    serve(server, "GET", QStringLiteral("dashboard/main"), nullptr, [](const TestRequest&, TestChurchRecords& r) {
        // The member count and the posted total follow the records. The fund split, recent
        // contributions and birthdays are fixed, so a contribution added by a test moves the
        // giving figures but not those lists. A total of 750.5 is shown as "750.50".
        return done(Json{{"currencyCode", "KES"},
                         {"canViewGiving", true},
                         {"kpis", Json::array({kpi("Members", QString::number(r.members.size())),
                                               kpi("Giving this month", QString::number(postedTotal(r), 'f', 2), 12.5, "positive")})},
                         {"monthlyGiving", Json::array({Json{{"label", "Feb"}, {"value", 0.0}}, Json{{"label", "Mar"}, {"value", postedTotal(r)}}})},
                         {"givingByFund", Json::array({Json{{"label", "General Fund"}, {"value", 500.0}}, Json{{"label", "Building Fund"}, {"value", 250.5}}})},
                         {"recentContributions", Json::array({Json{{"date", "2024-03-03"}, {"giver", "JANE WANJIKU"}, {"funds", "General Fund, Building Fund"},
                                                                   {"amount", 750.5}, {"currency", "KES"}}})},
                         {"upcomingBirthdays", Json::array({Json{{"name", "JANE WANJIKU"}, {"date", "2024-06-15"}, {"turningAge", 39}, {"phone", "254712345678"}}})}});
    });

    // The giving insights answer bare.
    serve(server, "GET", QStringLiteral("dashboard/giving"), "canViewGiving", [](const TestRequest&, TestChurchRecords& r) {
        // The year to date, the March bar, the M-Pesa share and the top giver use the same posted
        // total, so they agree with each other. The year, last year's figure and the open batch
        // are fixed.
        return TestResponse::json(Json{
            {"currencyCode", "KES"},
            {"year", 2024},
            {"kpis", Json::array({kpi("Year to date", QString::number(postedTotal(r), 'f', 2))})},
            {"monthComparison", Json::array({Json{{"month", "Mar"}, {"thisYear", postedTotal(r)}, {"lastYear", 400.0}}})},
            {"byPaymentMethod", Json::array({Json{{"label", "M-Pesa"}, {"value", postedTotal(r)}}})},
            {"openBatches", Json::array({Json{{"number", "BCH/2024/000001"}, {"date", "2024-03-03"}, {"status", "Open"}, {"expected", 800.0}, {"actual", 750.5}}})},
            {"topGivers", Json::array({Json{{"name", "JANE WANJIKU"}, {"gifts", 1}, {"total", postedTotal(r)}}})}});
    });

    serve(server, "GET", QStringLiteral("dashboard/membership"), nullptr, [](const TestRequest&, TestChurchRecords& r) {
        // Only the member tile follows the records. The gender and age counts are fixed and add up
        // to three people, whatever the register holds.
        return done(Json{{"kpis", Json::array({kpi("Members", QString::number(r.members.size()))})},
                         {"byGender", Json::array({Json{{"label", "Female"}, {"value", 2}}, Json{{"label", "Male"}, {"value", 1}}})},
                         {"byAgeBand", Json::array({Json{{"label", "18-35"}, {"value", 2}}, Json{{"label", "36-60"}, {"value", 1}}})},
                         {"newMembersByMonth", Json::array({Json{{"label", "Mar"}, {"value", 1}}})},
                         {"followUps", Json::array({Json{{"member", "MARY ACHIENG"}, {"type", "Visit"}, {"due", "2024-03-12"}, {"assignedTo", nullptr},
                                                         {"isOverdue", true}}})}});
    });

    // Follow-ups are not the caller's to export.
    serve(server, "GET", QStringLiteral("exports"), nullptr, [](const TestRequest&, TestChurchRecords&) {
        Json list = Json::array();
        // The kind is wrapped in a std::string because comparing two char pointers would compare
        // addresses, not text.
        for (const auto& k : kKinds)
            list.push_back(Json{{"kind", k[0]}, {"label", k[1]}, {"dateLabel", k[2] ? Json(k[2]) : Json(nullptr)}, {"allowed", std::string(k[0]) != "follow-ups"}});
        return TestResponse::json(list);
    });

    // Attendance is written with "Rows", the rest with "rows".
    serve(server, "GET", QStringLiteral("exports/{kind}"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const QString kind = request.param(QStringLiteral("kind"));
        // The kind is checked first, so an unknown one answers 404 and the 403 below is kept for a
        // kind that exists.
        const bool known = std::any_of(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return kind == QLatin1String(k[0]); });
        if (!known)
            return notFound(QStringLiteral("There is no export of that kind."));
        // Must agree with the "allowed" flag of the list route, which is false for this same kind.
        if (kind == QLatin1String("follow-ups"))
            return TestResponse::error(403, QStringLiteral("You may not export follow-ups."));
        // Starts as an array so that an export without matching rows answers an empty list and not
        // null.
        Json rows = Json::array();
        if (kind == QLatin1String("members")) {
            for (const Json& m : r.members) {
                // The range applies to the join date, the date this kind is labelled with in
                // kKinds.
                if (inRange(text(m, "joinDate"), request))
                    rows.push_back(Json::array({v(m, "memberNumber"), q(fullName(m)), v(m, "joinDate")}));
            }
            return done(table(kind, "Members", Json::array({column("Member number", "text"), column("Name", "text"), column("Join date", "date")}), rows));
        }
        if (kind == QLatin1String("contributions")) {
            const auto status = request.queryValue(QStringLiteral("status"));
            for (const Json& c : r.contributions) {
                // The status is compared exactly, letter case included. Without one in the query,
                // contributions of every status are exported.
                if (!inRange(text(c, "date"), request) || (status && text(c, "status") != *status))
                    continue;
                // The giver's name is taken from the summary, not from the contribution row.
                const Json summary = contributionSummary(r, c);
                rows.push_back(Json::array({v(c, "number"), v(c, "date"), v(summary, "giver"), contributionTotal(c), v(c, "status")}));
            }
            return done(table(kind, "Contributions",
                              Json::array({column("Number", "text"), column("Date", "date"), column("Giver", "text"), column("Amount", "money"),
                                           column("Status", "text")}),
                              rows));
        }
        if (kind == QLatin1String("attendance")) {
            // The loop variable hides the helper s() inside this loop, so text has to be read with
            // text() here.
            for (const Json& s : r.services) {
                if (!inRange(text(s, "date"), request))
                    continue;
                qint64 total = 0;
                // Visitors count among the people, and a missing count adds nothing: 40 men, 55
                // women and 5 visitors give 100.
                for (const char* key : {"men", "women", "youth", "children", "visitors"})
                    total += id(s, key).value_or(0);
                rows.push_back(Json::array({v(s, "date"), r.lookupName("serviceTypes", v(s, "serviceTypeId")), total}));
            }
            return done(table(kind, "Attendance (services)", Json::array({column("Date", "date"), column("Service", "text"), column("People", "number")}),
                              rows, "Rows"));
        }
        // The other known kinds, such as pledges or groups, end here with a table that has neither
        // columns nor rows, whatever the records hold.
        return done(table(kind, "Export", Json::array(), rows));
    });
}

}  // namespace test_routes
