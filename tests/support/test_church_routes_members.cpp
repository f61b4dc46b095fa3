// The member register.
#include "test_church_routes_kit.h"

#include <QDate>

#include <algorithm>

namespace test_routes {

namespace {

// Decides by the code of the membership type row, not by its id. A missing type id is looked up as
// -1, and a lookup that finds nothing gives false.
bool isVisitor(const TestChurchRecords& r, const Json& member)
{
    const Json* type = r.lookup("membershipTypes", id(member, "membershipTypeId").value_or(-1));
    return type != nullptr && v(*type, "code") == "VISITOR";
}

// Same scheme as isVisitor: a member whose status is missing or unknown does not count as active,
// so the default member list leaves it out.
bool isActive(const TestChurchRecords& r, const Json& member)
{
    const Json* status = r.lookup("memberStatuses", id(member, "memberStatusId").value_or(-1));
    return status != nullptr && v(*status, "code") == "ACTIVE";
}

// The search is one piece of text looked for anywhere in the full name, number or phone, so "wanj"
// finds JANE WANJIKU. An empty search passes everyone.
bool matches(const Json& member, const QString& search)
{
    if (search.isEmpty())
        return true;
    for (const QString& field : {fullName(member), text(member, "memberNumber"), text(member, "phone")}) {
        if (field.contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Gathers a member's groups, gifts and pledges by scanning the lists for its id. The row must
// already hold a numeric id: reading a null as a number throws.
Json memberDetail(const TestChurchRecords& r, const Json& m)
{
    const qint64 memberId = v(m, "id").get<qint64>();
    Json groups = Json::array();
    for (const Json& ms : r.memberships) {
        if (id(ms, "memberId") != memberId)
            continue;
        // A membership whose group is gone stays in the answer, with an empty group name.
        const Json* g = TestChurchRecords::find(r.groups, id(ms, "groupId").value_or(-1));
        groups.push_back(Json{{"groupId", v(ms, "groupId")}, {"group", g ? v(*g, "name") : Json("")}, {"role", r.lookupName("groupRoles", v(ms, "roleId"))}});
    }
    Json recent = Json::array();
    double lifetime = 0.0;
    double yearToDate = 0.0;
    Json lastGift = nullptr;
    // Holds pointers into r.contributions, which stay good because nothing changes that list while
    // the detail is built.
    QList<const Json*> gifts;
    for (const Json& c : r.contributions) {
        // Contributions of another status, such as drafts, count in neither the totals nor the
        // recent list.
        if (id(c, "memberId") == memberId && v(c, "status") == "posted")
            gifts.append(&c);
    }
    // Newest first. Comparing text works because ISO dates sort by time: "2024-03-10" comes before
    // "2024-03-03" here.
    std::sort(gifts.begin(), gifts.end(), [](const Json* a, const Json* b) { return text(*a, "date") > text(*b, "date"); });
    for (const Json* c : gifts) {
        const double total = contributionTotal(*c);
        lifetime += total;
        // The year is matched as the start of the date text, so a gift of "2024-03-03" counts only
        // while the current year is 2024.
        if (text(*c, "date").startsWith(QString::number(QDate::currentDate().year())))
            yearToDate += total;
        // The gifts run newest first, so the first one sets the date and later ones leave it. It
        // stays null when there are no posted gifts.
        if (lastGift.is_null())
            lastGift = v(*c, "date");
        recent.push_back(contributionSummary(r, *c));
    }
    Json pledges = Json::array();
    for (const Json& p : r.pledges) {
        if (id(p, "memberId") == memberId)
            pledges.push_back(pledgeAnswer(r, p));
    }
    // The alternate phone, ID number, household and baptism values are fixed answers; the stored
    // row is not asked for them.
    return Json{{"summary", memberSummary(r, m)},
                {"middleName", v(m, "middleName")},
                {"dateOfBirth", v(m, "dateOfBirth")},
                {"joinDate", v(m, "joinDate")},
                {"alternatePhone", nullptr},
                {"address", v(m, "address")},
                {"residence", v(m, "residence")},
                {"occupation", v(m, "occupation")},
                {"maritalStatus", r.lookupName("maritalStatuses", v(m, "maritalStatusId"))},
                {"idNumber", nullptr},
                {"household", nullptr},
                {"isBaptized", false},
                {"baptismDate", nullptr},
                {"groups", groups},
                {"giving", Json{{"yearToDate", yearToDate}, {"lifetimeTotal", lifetime}, {"lastGiftDate", lastGift}, {"recent", recent}}},
                {"pledges", pledges}};
}

// Checks a member body and writes its values into the row; names are kept in upper case.
std::optional<TestResponse> applyMember(const TestChurchRecords& r, Json& row, const Json& body)
{
    // All checks come before the first write, so a refused body leaves the row as it was.
    if (!body.is_object() || isBlank(body, "firstName") || isBlank(body, "lastName"))
        return refused(QStringLiteral("Enter the member's first and last name."));
    if (r.lookup("genders", id(body, "genderId").value_or(-1)) == nullptr)
        return refused(QStringLiteral("Choose a gender."));
    // An impossible date such as "2024-02-30" is refused just like a missing one.
    if (!QDate::fromString(text(body, "dateOfBirth"), Qt::ISODate).isValid())
        return refused(QStringLiteral("Enter the date of birth."));
    for (const char* key : {"firstName", "lastName"})
        row[key] = q(text(body, key).trimmed().toUpper());
    row["middleName"] = isBlank(body, "middleName") ? Json(nullptr) : q(text(body, "middleName").trimmed().toUpper());
    // Keys absent from the body are written as null. An update therefore replaces the whole set: a
    // PUT without "phone" clears the stored phone.
    for (const char* key : {"genderId", "dateOfBirth", "maritalStatusId", "membershipTypeId", "campusId", "phone", "email", "address", "residence",
                            "occupation"})
        row[key] = v(body, key);
    const Json status = v(body, "memberStatusId");
    // A body without a status gets status 1, on an update as well as on a new member.
    row["memberStatusId"] = status.is_null() ? Json(1) : status;
    return std::nullopt;
}

}  // namespace

void addMemberRoutes(TestChurchServer& server)
{
    serve(server, "GET", QStringLiteral("members"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const QString filter = request.queryValue(QStringLiteral("filter")).value_or(QString());
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
        const qint64 skip = request.queryValue(QStringLiteral("skip")).value_or(QStringLiteral("0")).toLongLong();
        const qint64 take = request.queryValue(QStringLiteral("take")).value_or(QStringLiteral("30")).toLongLong();
        QList<const Json*> passing;
        for (const Json& m : r.members) {
            // A missing or unknown filter falls through to active members.
            const bool kept = filter == QLatin1String("all") ? true : filter == QLatin1String("visitors") ? isVisitor(r, m) : isActive(r, m);
            if (kept && matches(m, search))
                passing.append(&m);
        }
        // Sorting comes before the cut into pages, so that successive pages continue one name
        // order.
        std::sort(passing.begin(), passing.end(), [](const Json* a, const Json* b) { return fullName(*a) < fullName(*b); });
        Json page = Json::array();
        // With 35 members passing, skip 30 and take 30 give the last five rows, while the total
        // below still says 35.
        for (qint64 i = skip; i < passing.size() && i < skip + take; ++i)
            page.push_back(memberSummary(r, *passing[i]));
        return done(Json{{"items", page}, {"total", qint64(passing.size())}});
    });

    // One member, bare.
    serve(server, "GET", QStringLiteral("members/{id}"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const Json* m = TestChurchRecords::find(r.members, idParam(request));
        return m ? TestResponse::json(memberDetail(r, *m)) : notFound(QStringLiteral("Member not found."));
    });

    serve(server, "POST", QStringLiteral("members"), "canEditMembers", [](const TestRequest& request, TestChurchRecords& r) {
        Json row{{"id", r.nextId}, {"memberNumber", q(nextNumber(r, QStringLiteral("MBR")))}, {"joinDate", q(QDate::currentDate().toString(Qt::ISODate))}};
        if (auto refusal = applyMember(r, row, request.json()))
            return *refusal;
        // The id counter moves on only once the body has passed, so a refused POST uses up no id.
        ++r.nextId;
        r.members.append(row);
        return TestResponse::json(memberDetail(r, row), 201);
    });

    serve(server, "PUT", QStringLiteral("members/{id}"), "canEditMembers", [](const TestRequest& request, TestChurchRecords& r) {
        Json* m = TestChurchRecords::find(r.members, idParam(request));
        if (m == nullptr)
            return notFound(QStringLiteral("Member not found."));
        // The changes go into a copy, which replaces the stored row only after the checks. Id,
        // member number and join date carry over because applyMember does not write them.
        Json row = *m;
        if (auto refusal = applyMember(r, row, request.json()))
            return *refusal;
        *m = row;
        return TestResponse::json(memberDetail(r, row));
    });

    serve(server, "DELETE", QStringLiteral("members/{id}"), "canEditMembers", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 memberId = idParam(request);
        if (TestChurchRecords::find(r.members, memberId) == nullptr)
            return notFound(QStringLiteral("Member not found."));
        // Shared by the two counts and by the removal of memberships below. Contributions count
        // here whatever their status, so even a draft blocks the deletion.
        const auto refersTo = [&](const Json& row) { return id(row, "memberId") == memberId; };
        const auto gifts = std::count_if(r.contributions.begin(), r.contributions.end(), refersTo);
        const auto pledges = std::count_if(r.pledges.begin(), r.pledges.end(), refersTo);
        // The stores' own text, so one story reads the same from every store.
        if (gifts + pledges > 0)
            return refused(QStringLiteral("%1 has %2 gift(s) and %3 pledge(s) on record, so they cannot be deleted. "
                                          "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead.")
                               .arg(fullName(*TestChurchRecords::find(r.members, memberId)), QString::number(gifts), QString::number(pledges)));
        TestChurchRecords::remove(r.members, memberId);
        // The memberships go with the member, so no group keeps a row for an id that no longer
        // exists.
        r.memberships.removeIf(refersTo);
        return noContent();
    });
}

}  // namespace test_routes
