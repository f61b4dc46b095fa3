// Contributions, pledge campaigns and pledges.
#include "test_church_routes_kit.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace test_routes {

namespace {

// Adds to the summary what only the detail view shows. A row without a currency uses currency 1,
// and a currency that is not found counts with rate 1. baseAmount is the total times that rate:
// 200 at a rate of 1.5 gives 300. Refunded amount, campus, batch and recordedBy are fixed values.
Json contributionDetail(const TestChurchRecords& r, const Json& c)
{
    const Json* currency = r.lookup("currencies", id(c, "currencyId").value_or(1));
    const double rate = currency ? number(*currency, "exchangeRate") : 1.0;
    Json lines = Json::array();
    for (const Json& l : v(c, "lines"))
        lines.push_back(Json{{"fund", r.lookupName("funds", v(l, "fundId"))}, {"amount", v(l, "amount")}, {"pledge", nullptr}});
    // Any status but draft counts as recorded, so a voided or refunded contribution still names
    // who posted it.
    const bool recorded = v(c, "status") != "draft";
    return Json{{"summary", contributionSummary(r, c)},
                {"reference", v(c, "reference")},
                {"contributorPhone", nullptr},
                {"baseAmount", contributionTotal(c) * rate},
                {"refundedAmount", 0.0},
                {"campus", "Main campus"},
                {"batch", nullptr},
                {"postedOn", v(c, "postedOn")},
                {"postedBy", recorded ? Json("admin@grace.test") : Json(nullptr)},
                {"recordedBy", "admin@grace.test"},
                {"recordedOn", v(c, "recordedOn")},
                {"lines", lines}};
}

// "voided" also takes in refunded contributions, while "posted" and "draft" match exactly. Other
// words, such as the default "all", let every contribution through.
bool statusPasses(const QString& filter, const Json& c)
{
    const QString status = text(c, "status");
    if (filter == QLatin1String("posted") || filter == QLatin1String("draft"))
        return status == filter;
    if (filter == QLatin1String("voided"))
        return status == QLatin1String("voided") || status == QLatin1String("refunded");
    return true;
}

// Local time to the second, without an offset. Each call reads the clock again, so two stamps on
// one row can differ.
QString now() { return QDateTime::currentDateTime().toString(Qt::ISODate); }

// Checks a contribution body and writes its values into the row.
std::optional<TestResponse> applyContribution(const TestChurchRecords& r, Json& row, const Json& body)
{
    // This comes first because the value() calls further down need an object. All checks run
    // before the row is written, so a refusal leaves it untouched.
    if (!body.is_object())
        return refused(QStringLiteral("Please check the details and try again."));
    // The giver need not be a member; only an id that is sent has to be in the register.
    const auto memberId = id(body, "memberId");
    if (memberId && TestChurchRecords::find(r.members, *memberId) == nullptr)
        return refused(QStringLiteral("Choose a member who is in the register."));
    const Json* method = r.lookup("paymentMethods", id(body, "paymentMethodId").value_or(-1));
    if (method == nullptr)
        return refused(QStringLiteral("Choose a payment method."));
    // The payment method decides whether a reference is needed. A method without that setting does
    // not ask for one.
    if (method->value("requiresReference", false) && isBlank(body, "reference"))
        return refused(QStringLiteral("Enter the transaction reference."));
    const Json lines = v(body, "lines");
    if (!lines.is_array() || lines.empty())
        return refused(QStringLiteral("Add at least one fund with an amount."));
    // Lines are rebuilt with fund and amount alone, so other keys in the body are dropped. They
    // are collected apart from the row because one bad line refuses the whole contribution.
    Json kept = Json::array();
    for (const Json& l : lines) {
        if (!l.is_object() || r.lookup("funds", id(l, "fundId").value_or(-1)) == nullptr || number(l, "amount") <= 0)
            return refused(QStringLiteral("Every line needs a fund and an amount above zero."));
        // Amounts are rounded to two decimals: 12.346 becomes 1234.6, then 1235, then 12.35.
        kept.push_back(Json{{"fundId", v(l, "fundId")}, {"amount", std::round(number(l, "amount") * 100) / 100}});
    }
    if (!QDate::fromString(text(body, "date"), Qt::ISODate).isValid())
        return refused(QStringLiteral("Enter the date of the gift."));
    // These values are replaced on an edit too, not merged with the old ones.
    for (const char* key : {"memberId", "contributorName", "date", "paymentMethodId", "reference"})
        row[key] = v(body, key);
    row["isAnonymous"] = body.value("isAnonymous", false);
    // A body without a currency gets currency 1, the same default contributionDetail uses.
    const Json currency = v(body, "currencyId");
    row["currencyId"] = currency.is_null() ? Json(1) : currency;
    row["lines"] = kept;
    return std::nullopt;
}

// Nothing is stored on the campaign for its progress: pledged, received and pledgers are summed
// from the pledges each time, so a changed or deleted pledge shows in the next answer.
Json campaignAnswer(const TestChurchRecords& r, const Json& c)
{
    double pledged = 0.0;
    double received = 0.0;
    QList<qint64> pledgers;
    for (const Json& p : r.pledges) {
        if (v(p, "campaignId") != v(c, "id"))
            continue;
        pledged += number(p, "amount");
        received += number(p, "paid");
        // Members are counted once however many pledges they made: two pledges by member 5 and one
        // by member 8 give 2 pledgers. Pledges without a member share the id 0 and count as one.
        const qint64 memberId = id(p, "memberId").value_or(0);
        if (!pledgers.contains(memberId))
            pledgers.append(memberId);
    }
    // Received 250 of a goal of 1000 gives 25 percent. The value may pass 100, and a goal of zero
    // answers 0 instead of dividing by it.
    const double goal = number(c, "goal");
    return Json{{"id", v(c, "id")},
                {"description", v(c, "description")},
                {"name", v(c, "name")},
                {"fund", r.lookupName("funds", v(c, "fundId"))},
                {"goal", goal},
                {"pledged", pledged},
                {"received", received},
                {"percent", goal > 0 ? received * 100.0 / goal : 0.0},
                {"pledgers", qint64(pledgers.size())},
                {"startDate", v(c, "startDate")},
                {"endDate", v(c, "endDate")}};
}

// Serves both the creation and the edit of a campaign. The row is written only once every check
// has passed.
std::optional<TestResponse> applyCampaign(const TestChurchRecords& r, Json& row, const Json& body)
{
    if (!body.is_object() || isBlank(body, "name"))
        return refused(QStringLiteral("Enter the campaign name."));
    if (r.lookup("funds", id(body, "fundId").value_or(-1)) == nullptr)
        return refused(QStringLiteral("Choose a fund."));
    if (number(body, "goalAmount") <= 0)
        return refused(QStringLiteral("Enter a goal above zero."));
    if (!QDate::fromString(text(body, "startDate"), Qt::ISODate).isValid())
        return refused(QStringLiteral("Enter the start date."));
    // The name is stored trimmed and in capitals, so " Roof fund " becomes "ROOF FUND" and is
    // answered that way.
    row["name"] = q(text(body, "name").trimmed().toUpper());
    row["fundId"] = v(body, "fundId");
    // The body calls this goalAmount, but the row and the answers call it goal.
    row["goal"] = number(body, "goalAmount");
    row["startDate"] = v(body, "startDate");
    row["endDate"] = v(body, "endDate");
    row["description"] = v(body, "description");
    return std::nullopt;
}

// The values of a pledge that both its creation and its change set.
std::optional<TestResponse> applyPledgeTerms(const TestChurchRecords& r, Json& row, const Json& body)
{
    // Campaign, member, paid amount and status are not touched here; the two pledge routes look
    // after those themselves.
    if (number(body, "amount") <= 0)
        return refused(QStringLiteral("Enter an amount above zero."));
    // The frequency may be left out, but an id that is sent must exist.
    const auto frequency = id(body, "frequencyId");
    if (frequency && r.lookup("frequencies", *frequency) == nullptr)
        return refused(QStringLiteral("Choose how often the member gives."));
    row["amount"] = number(body, "amount");
    row["frequencyId"] = v(body, "frequencyId");
    row["endDate"] = v(body, "endDate");
    row["notes"] = v(body, "notes");
    return std::nullopt;
}

}  // namespace

// A contribution starts as a draft or posted, and only a draft can be changed, posted or deleted.
// The create routes read nextId for the row and raise it after the checks, so a refused body uses
// up no id. Edits fill a copy of the row and write it back once it is accepted.
void addGivingRoutes(TestChurchServer& server)
{
    // The list answers bare.
    serve(server, "GET", QStringLiteral("giving/contributions"), "canViewGiving", [](const TestRequest& request, TestChurchRecords& r) {
        const QString status = request.queryValue(QStringLiteral("status")).value_or(QStringLiteral("all"));
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
        // Missing values give the first 30 rows. Text that is no number converts to 0, so such a
        // take answers an empty page with the total still set.
        const qint64 skip = request.queryValue(QStringLiteral("skip")).value_or(QStringLiteral("0")).toLongLong();
        const qint64 take = request.queryValue(QStringLiteral("take")).value_or(QStringLiteral("30")).toLongLong();
        QList<Json> passing;
        for (const Json& c : r.contributions) {
            if (!statusPasses(status, c))
                continue;
            const Json summary = contributionSummary(r, c);
            // Number and giver come from the summary, but the reference is read from the row
            // itself.
            const bool found = search.isEmpty() || text(summary, "number").contains(search, Qt::CaseInsensitive) ||
                               text(summary, "giver").contains(search, Qt::CaseInsensitive) || text(c, "reference").contains(search, Qt::CaseInsensitive);
            if (found)
                passing.append(summary);
        }
        // Newest date first, and within a date the higher id first. Ties are settled this way so
        // that the order stays the same from one page request to the next.
        std::stable_sort(passing.begin(), passing.end(), [](const Json& a, const Json& b) {
            return text(a, "date") != text(b, "date") ? text(a, "date") > text(b, "date") : id(a, "id") > id(b, "id");
        });
        // The total counts all passing rows, not just the page: with 45 passing, skip 30 and take
        // 30 answer 15 items and a total of 45.
        Json page = Json::array();
        for (qint64 i = skip; i < passing.size() && i < skip + take; ++i)
            page.push_back(passing[i]);
        return TestResponse::json(Json{{"items", page}, {"total", qint64(passing.size())}});
    });

    serve(server, "GET", QStringLiteral("giving/contributions/{id}"), "canViewGiving", [](const TestRequest& request, TestChurchRecords& r) {
        const Json* c = TestChurchRecords::find(r.contributions, idParam(request));
        return c ? done(contributionDetail(r, *c)) : notFound(QStringLiteral("Contribution not found."));
    });

    serve(server, "POST", QStringLiteral("giving/contributions"), "canRecordGiving", [](const TestRequest& request, TestChurchRecords& r) {
        const Json body = request.json();
        // recordedOn is set only here, and later edits keep it. postedOn stays null until the
        // contribution is posted.
        Json row{{"id", r.nextId}, {"recordedOn", q(now())}, {"postedOn", nullptr}};
        if (auto refusal = applyContribution(r, row, body))
            return *refusal;
        ++r.nextId;
        // The number is drawn only after the body has been accepted.
        row["number"] = q(nextNumber(r, QStringLiteral("PMT")));
        // applyContribution has already refused a body that is no object, which value() relies on.
        // Without "post" the contribution stays a draft.
        const bool post = body.value("post", false);
        row["status"] = post ? "posted" : "draft";
        if (post)
            row["postedOn"] = q(now());
        r.contributions.append(row);
        return done(contributionDetail(r, row));
    });

    serve(server, "PUT", QStringLiteral("giving/contributions/{id}"), "canRecordGiving", [](const TestRequest& request, TestChurchRecords& r) {
        Json* c = TestChurchRecords::find(r.contributions, idParam(request));
        if (c == nullptr)
            return notFound(QStringLiteral("Contribution not found."));
        if (v(*c, "status") != "draft")
            return refused(QStringLiteral("Only draft contributions can be changed."));
        // The copy carries over the id, number, status and recording time, none of which
        // applyContribution writes.
        Json row = *c;
        if (auto refusal = applyContribution(r, row, request.json()))
            return *refusal;
        *c = row;
        return done(contributionDetail(r, row));
    });

    // The row is changed in place, since nothing can be refused once the draft check has passed. A
    // second post is refused and so cannot move postedOn.
    serve(server, "POST", QStringLiteral("giving/contributions/{id}/post"), "canRecordGiving", [](const TestRequest& request, TestChurchRecords& r) {
        Json* c = TestChurchRecords::find(r.contributions, idParam(request));
        if (c == nullptr)
            return notFound(QStringLiteral("Contribution not found."));
        // The stores' own text, so one story reads the same from every store.
        if (v(*c, "status") != "draft")
            return refused(QStringLiteral("Contribution %1 is already %2.").arg(text(*c, "number"), text(*c, "status")));
        (*c)["status"] = "posted";
        (*c)["postedOn"] = q(now());
        return done(contributionDetail(r, *c));
    });

    serve(server, "DELETE", QStringLiteral("giving/contributions/{id}"), "canRecordGiving", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 cid = idParam(request);
        // The row is looked up before it is removed because its status decides whether it may go.
        // The pointer must not be used after the removal.
        const Json* c = TestChurchRecords::find(r.contributions, cid);
        if (c == nullptr)
            return notFound(QStringLiteral("Contribution not found."));
        if (v(*c, "status") != "draft")
            return refused(QStringLiteral("Only draft contributions can be deleted."));
        TestChurchRecords::remove(r.contributions, cid);
        return done();
    });

    serve(server, "GET", QStringLiteral("giving/campaigns"), nullptr, [](const TestRequest&, TestChurchRecords& r) {
        Json list = Json::array();
        for (const Json& c : r.campaigns)
            list.push_back(campaignAnswer(r, c));
        return done(list);
    });

    serve(server, "POST", QStringLiteral("giving/campaigns"), "canManageCampaigns", [](const TestRequest& request, TestChurchRecords& r) {
        Json row{{"id", r.nextId}};
        if (auto refusal = applyCampaign(r, row, request.json()))
            return *refusal;
        ++r.nextId;
        r.campaigns.append(row);
        // Creation answers only the new id, while the edit route answers the whole campaign.
        return done(Json{{"id", v(row, "id")}});
    });

    serve(server, "PUT", QStringLiteral("giving/campaigns/{id}"), "canManageCampaigns", [](const TestRequest& request, TestChurchRecords& r) {
        Json* c = TestChurchRecords::find(r.campaigns, idParam(request));
        if (c == nullptr)
            return notFound(QStringLiteral("Campaign not found."));
        // The id stays with the copy, so pledges that point to this campaign still find it after
        // the edit.
        Json row = *c;
        if (auto refusal = applyCampaign(r, row, request.json()))
            return *refusal;
        *c = row;
        return done(campaignAnswer(r, row));
    });

    serve(server, "DELETE", QStringLiteral("giving/campaigns/{id}"), "canManageCampaigns", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 cid = idParam(request);
        if (TestChurchRecords::find(r.campaigns, cid) == nullptr)
            return notFound(QStringLiteral("Campaign not found."));
        // Pledges refer to their campaign by id, so deleting it would leave them pointing at
        // nothing. A single pledge is enough to refuse.
        if (std::any_of(r.pledges.begin(), r.pledges.end(), [&](const Json& p) { return id(p, "campaignId") == cid; }))
            return refused(QStringLiteral("This campaign has pledges and cannot be deleted."));
        TestChurchRecords::remove(r.campaigns, cid);
        return noContent();
    });

    serve(server, "POST", QStringLiteral("giving/pledges"), "canManagePledges", [](const TestRequest& request, TestChurchRecords& r) {
        const Json body = request.json();
        // The object test stands first so that the id is read only from an object. A missing
        // campaignId is looked up as -1.
        if (!body.is_object() || TestChurchRecords::find(r.campaigns, id(body, "campaignId").value_or(-1)) == nullptr)
            return refused(QStringLiteral("Choose a campaign."));
        if (TestChurchRecords::find(r.members, id(body, "memberId").value_or(-1)) == nullptr)
            return refused(QStringLiteral("Choose a member."));
        // Campaign and member are fixed at creation, and paid starts at zero; the pledge edit
        // route changes none of the three.
        Json row{{"id", r.nextId}, {"campaignId", v(body, "campaignId")}, {"memberId", v(body, "memberId")}, {"paid", 0.0}};
        if (auto refusal = applyPledgeTerms(r, row, body))
            return *refusal;
        ++r.nextId;
        row["number"] = q(nextNumber(r, QStringLiteral("PLG")));
        row["pledgeDate"] = v(body, "pledgeDate");
        // A new pledge starts as active, whatever status the body names. pledgeStatuses must hold
        // the code ACTIVE, because the result is dereferenced at once.
        row["statusId"] = v(*r.lookupByCode("pledgeStatuses", QStringLiteral("ACTIVE")), "id");
        r.pledges.append(row);
        return done(pledgeAnswer(r, row));
    });

    // A change keeps the pledge's campaign and member, whatever the body says of them.
    serve(server, "PUT", QStringLiteral("giving/pledges/{id}"), "canManagePledges", [](const TestRequest& request, TestChurchRecords& r) {
        Json* p = TestChurchRecords::find(r.pledges, idParam(request));
        if (p == nullptr)
            return notFound(QStringLiteral("Pledge not found."));
        const Json body = request.json();
        if (!body.is_object())
            return refused(QStringLiteral("Please check the details and try again."));
        // The status is optional on an edit: without one the pledge keeps its current status, and
        // an unknown one is refused before anything is written.
        const auto status = id(body, "statusId");
        if (status && r.lookup("pledgeStatuses", *status) == nullptr)
            return refused(QStringLiteral("Choose a pledge status."));
        // The copy also keeps the number, pledge date and paid amount, since applyPledgeTerms
        // leaves them alone.
        Json row = *p;
        if (auto refusal = applyPledgeTerms(r, row, body))
            return *refusal;
        if (status)
            row["statusId"] = *status;
        *p = row;
        return done(pledgeAnswer(r, row));
    });

    serve(server, "DELETE", QStringLiteral("giving/pledges/{id}"), "canManagePledges", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 pid = idParam(request);
        // No campaign needs updating here, because campaignAnswer sums the remaining pledges anew.
        if (!TestChurchRecords::remove(r.pledges, pid))
            return notFound(QStringLiteral("Pledge not found."));
        return noContent();
    });
}

}  // namespace test_routes
