// Groups, their members and service attendance.
#include "test_church_routes_kit.h"

#include <QDate>

#include <algorithm>

namespace test_routes {

namespace {

// Turns the ids in the row into the names the list shows. Members are counted from the membership
// rows alone, so a leader counts only through a row of their own: a group just created with a
// leader answers 1, without one 0.
Json groupAnswer(const TestChurchRecords& r, const Json& g)
{
    const Json* leader = TestChurchRecords::find(r.members, id(g, "leaderId").value_or(-1));
    const auto count = std::count_if(r.memberships.begin(), r.memberships.end(), [&](const Json& ms) { return v(ms, "groupId") == v(g, "id"); });
    return Json{{"id", v(g, "id")},
                {"name", v(g, "name")},
                {"type", r.lookupName("groupTypes", v(g, "groupTypeId"))},
                {"leader", leader ? q(fullName(*leader)) : Json(nullptr)},
                {"meetingDay", v(g, "meetingDay")},
                {"meetingLocation", v(g, "meetingLocation")},
                {"memberCount", qint64(count)}};
}

// This check is what keeps a member from being in the same group twice, as the rows themselves
// have no key.
bool isMember(const TestChurchRecords& r, qint64 groupId, qint64 memberId)
{
    return std::any_of(r.memberships.begin(), r.memberships.end(),
                       [&](const Json& ms) { return id(ms, "groupId") == groupId && id(ms, "memberId") == memberId; });
}

// Appends without looking for an existing row, so call isMember first unless the group is new. The
// joining date is today in local time.
void addMembership(TestChurchRecords& r, qint64 groupId, qint64 memberId, const Json& roleId)
{
    r.memberships.append(Json{{"groupId", groupId}, {"memberId", memberId}, {"roleId", roleId}, {"joinedOn", q(QDate::currentDate().toString(Qt::ISODate))}});
}

// The lookups must hold a group role with the code LEADER, because the item found is used without
// a null check.
Json leaderRole(const TestChurchRecords& r) { return v(*r.lookupByCode("groupRoles", QStringLiteral("LEADER")), "id"); }

// Checks a group body and writes its values, except the leader, into the row.
std::optional<TestResponse> applyGroup(const TestChurchRecords& r, Json& row, const Json& body)
{
    // Has to come first, since the later checks read keys from the body.
    if (!body.is_object() || isBlank(body, "name"))
        return refused(QStringLiteral("Enter the group name."));
    if (r.lookup("groupTypes", id(body, "groupTypeId").value_or(-1)) == nullptr)
        return refused(QStringLiteral("Choose a group type."));
    // A group may have no leader, but a leader who is given must be in the register. The id is
    // only checked here; the caller decides whether to store it.
    const auto leader = id(body, "leaderId");
    if (leader && TestChurchRecords::find(r.members, *leader) == nullptr)
        return refused(QStringLiteral("Choose a leader who is in the register."));
    // Names are kept trimmed and in capitals, so " Youth Choir " is stored and answered as "YOUTH
    // CHOIR".
    row["name"] = q(text(body, "name").trimmed().toUpper());
    // Every listed key is overwritten, so an update must send the whole group; a description left
    // out does not keep its old text.
    for (const char* key : {"groupTypeId", "description", "meetingDay", "meetingTime", "meetingLocation"})
        row[key] = v(body, key);
    return std::nullopt;
}

// The total is worked out for each answer and not stored. With 40 men, 55 women, 20 youth, 30
// children and 5 visitors it is 150; newConverts is neither added nor answered.
Json serviceAnswer(const TestChurchRecords& r, const Json& s)
{
    qint64 total = 0;
    for (const char* key : {"men", "women", "youth", "children", "visitors"})
        total += id(s, key).value_or(0);
    return Json{{"id", v(s, "id")},
                {"date", v(s, "date")},
                {"serviceType", r.lookupName("serviceTypes", v(s, "serviceTypeId"))},
                {"theme", v(s, "theme")},
                {"preacher", v(s, "preacher")},
                {"men", v(s, "men")},
                {"women", v(s, "women")},
                {"youth", v(s, "youth")},
                {"children", v(s, "children")},
                {"visitors", v(s, "visitors")},
                {"total", total}};
}

// Checks a service body and writes its values into the row. Nothing is written until every check
// has passed, so a refusal leaves the row as it was.
std::optional<TestResponse> applyService(const TestChurchRecords& r, Json& row, const Json& body)
{
    if (!body.is_object() || r.lookup("serviceTypes", id(body, "serviceTypeId").value_or(-1)) == nullptr)
        return refused(QStringLiteral("Choose a service type."));
    // The date must be a real one, not just the right shape: "2024-02-30" is refused.
    if (!QDate::fromString(text(body, "date"), Qt::ISODate).isValid())
        return refused(QStringLiteral("Enter the date of the service."));
    for (const char* key : {"men", "women", "youth", "children", "visitors", "newConverts"}) {
        // A missing count reads as -1 and is refused like a negative one, so all six must be sent,
        // with 0 where nobody came.
        if (id(body, key).value_or(-1) < 0)
            return refused(QStringLiteral("Attendance counts cannot be negative."));
    }
    for (const char* key : {"serviceTypeId", "date", "theme", "preacher", "men", "women", "youth", "children", "visitors", "newConverts"})
        row[key] = v(body, key);
    return std::nullopt;
}

}  // namespace

// Reading groups and services needs no special right; changing them needs canManageGroups or
// canRecordAttendance.
void addCommunityRoutes(TestChurchServer& server)
{
    serve(server, "GET", QStringLiteral("community/groups"), nullptr, [](const TestRequest&, TestChurchRecords& r) {
        Json list = Json::array();
        for (const Json& g : r.groups)
            list.push_back(groupAnswer(r, g));
        return TestResponse::json(list);
    });

    serve(server, "GET", QStringLiteral("community/groups/{id}/members"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 groupId = idParam(request);
        if (TestChurchRecords::find(r.groups, groupId) == nullptr)
            return notFound(QStringLiteral("Group not found."));
        Json list = Json::array();
        for (const Json& ms : r.memberships) {
            if (id(ms, "groupId") != groupId)
                continue;
            // A membership whose member is no longer in the register is still listed, with an
            // empty name and no phone.
            const Json* m = TestChurchRecords::find(r.members, id(ms, "memberId").value_or(-1));
            list.push_back(Json{{"memberId", v(ms, "memberId")},
                                {"fullName", m ? q(fullName(*m)) : Json("")},
                                {"phone", m ? v(*m, "phone") : Json(nullptr)},
                                {"role", r.lookupName("groupRoles", v(ms, "roleId"))},
                                {"joinedOn", v(ms, "joinedOn")}});
        }
        return done(list);
    });

    // A chosen leader becomes a member with the leader's role.
    serve(server, "POST", QStringLiteral("community/groups"), "canManageGroups", [](const TestRequest& request, TestChurchRecords& r) {
        const Json body = request.json();
        // The id is only borrowed here. The counter moves on after the checks, so a refused
        // request uses up no id.
        Json row{{"id", r.nextId}};
        if (auto refusal = applyGroup(r, row, body))
            return *refusal;
        const qint64 groupId = r.nextId++;
        row["leaderId"] = v(body, "leaderId");
        r.groups.append(row);
        // No isMember check is needed, as a group with a fresh id cannot have memberships yet.
        if (const auto leader = id(body, "leaderId"))
            addMembership(r, groupId, *leader, leaderRole(r));
        return done(groupAnswer(r, row));
    });

    // With "keepLeader" true the stored leader stays, whatever "leaderId" says.
    serve(server, "PUT", QStringLiteral("community/groups/{id}"), "canManageGroups", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 groupId = idParam(request);
        // Stays valid until the row is written back, because the steps between add only to the
        // memberships and not to the groups.
        Json* g = TestChurchRecords::find(r.groups, groupId);
        if (g == nullptr)
            return notFound(QStringLiteral("Group not found."));
        const Json body = request.json();
        // Changes go into a copy that replaces the stored group at the end, so a refused body
        // leaves the group untouched.
        Json row = *g;
        if (auto refusal = applyGroup(r, row, body))
            return *refusal;
        // Read only after applyGroup, which has refused anything but an object; value() throws on
        // other JSON types. The leaderId is checked there even when the stored leader is kept.
        const bool keepLeader = body.value("keepLeader", false);
        if (!keepLeader) {
            // A null leaderId leaves the group without a leader. The former leader's membership
            // stays, and a new leader who is already a member keeps the role they have.
            row["leaderId"] = v(body, "leaderId");
            const auto leader = id(body, "leaderId");
            if (leader && !isMember(r, groupId, *leader))
                addMembership(r, groupId, *leader, leaderRole(r));
        }
        *g = row;
        return done(groupAnswer(r, row));
    });

    serve(server, "DELETE", QStringLiteral("community/groups/{id}"), "canManageGroups", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 groupId = idParam(request);
        if (!TestChurchRecords::remove(r.groups, groupId))
            return notFound(QStringLiteral("Group not found."));
        // The memberships go with their group; otherwise rows would remain that point at a group
        // that no longer exists.
        r.memberships.removeIf([&](const Json& ms) { return id(ms, "groupId") == groupId; });
        return noContent();
    });

    serve(server, "POST", QStringLiteral("community/groups/{id}/members"), "canManageGroups", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 groupId = idParam(request);
        if (TestChurchRecords::find(r.groups, groupId) == nullptr)
            return notFound(QStringLiteral("Group not found."));
        const Json body = request.json();
        // A body that is not an object counts as having no memberId and gets the same 404 as an
        // unknown member.
        const auto memberId = body.is_object() ? id(body, "memberId") : std::nullopt;
        if (!memberId || TestChurchRecords::find(r.members, *memberId) == nullptr)
            return notFound(QStringLiteral("Member not found."));
        if (isMember(r, groupId, *memberId))
            return refused(QStringLiteral("This member is already in the group."));
        // Without a role the member joins with the one coded MEMBER, which the lookups must
        // therefore contain. A role that is given must be one of the known group roles.
        Json role = v(body, "roleId");
        if (role.is_null())
            role = v(*r.lookupByCode("groupRoles", QStringLiteral("MEMBER")), "id");
        else if (r.lookup("groupRoles", id(body, "roleId").value_or(-1)) == nullptr)
            return refused(QStringLiteral("Choose a group role."));
        addMembership(r, groupId, *memberId, role);
        return done();
    });

    // The latest services first, bare; "take" limits how many.
    serve(server, "GET", QStringLiteral("community/services"), nullptr, [](const TestRequest& request, TestChurchRecords& r) {
        // Without "take" 12 services are answered. Text that is not a number converts to 0 and,
        // like a negative number, gives an empty list.
        const qint64 take = request.queryValue(QStringLiteral("take")).value_or(QStringLiteral("12")).toLongLong();
        // Holds pointers so that the stored order is not disturbed by sorting; they stay valid
        // because this handler does not change the services.
        QList<const Json*> latest;
        for (const Json& s : r.services)
            latest.append(&s);
        // Dates written as yyyy-MM-dd sort correctly as text: "2024-03-10" comes before
        // "2024-03-03" here. Services on the same day keep their stored order.
        std::stable_sort(latest.begin(), latest.end(), [](const Json* a, const Json* b) { return text(*a, "date") > text(*b, "date"); });
        Json list = Json::array();
        for (qint64 i = 0; i < latest.size() && i < take; ++i)
            list.push_back(serviceAnswer(r, *latest[i]));
        return TestResponse::json(list);
    });

    serve(server, "POST", QStringLiteral("community/services"), "canRecordAttendance", [](const TestRequest& request, TestChurchRecords& r) {
        Json row{{"id", r.nextId}};
        if (auto refusal = applyService(r, row, request.json()))
            return *refusal;
        // The id is used up only once the body has passed, as with groups.
        ++r.nextId;
        r.services.append(row);
        return done(serviceAnswer(r, row));
    });

    serve(server, "PUT", QStringLiteral("community/services/{id}"), "canRecordAttendance", [](const TestRequest& request, TestChurchRecords& r) {
        Json* s = TestChurchRecords::find(r.services, idParam(request));
        if (s == nullptr)
            return notFound(QStringLiteral("Service not found."));
        // Starting from a copy keeps the id, which applyService does not write, and protects the
        // stored row if the body is refused.
        Json row = *s;
        if (auto refusal = applyService(r, row, request.json()))
            return *refusal;
        *s = row;
        return done(serviceAnswer(r, row));
    });

    serve(server, "DELETE", QStringLiteral("community/services/{id}"), "canRecordAttendance", [](const TestRequest& request, TestChurchRecords& r) {
        const qint64 sid = idParam(request);
        if (!TestChurchRecords::remove(r.services, sid))
            return notFound(QStringLiteral("Service not found."));
        return noContent();
    });
}

}  // namespace test_routes
