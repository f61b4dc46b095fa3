// Lookups, the signed-in user, and the church's users and roles.
#include "test_church_routes_kit.h"

#include <algorithm>

namespace test_routes {

namespace {

// Works on a copy, so the stored row keeps its password. The member's name is looked up for each
// answer instead of being stored, so it follows changes in the register.
Json userAnswer(const TestChurchRecords& records, const Json& user)
{
    Json out = user;
    // The password must go before the row is answered; the users list and both writes rely on this
    // one place for it.
    out.erase("password");
    // A user without a member falls back to id -1, which no row carries, so memberName becomes
    // null.
    const Json* m = TestChurchRecords::find(records.members, id(user, "memberId").value_or(-1));
    out["memberName"] = m ? q(fullName(*m)) : Json(nullptr);
    return out;
}

// Every role named must exist; the first unknown one is refused.
std::optional<TestResponse> checkRoles(const TestChurchRecords& records, const Json& roles)
{
    // Anything but a filled array is refused here, which also covers a body that leaves the roles
    // out.
    if (!roles.is_array() || roles.empty())
        return refused(QStringLiteral("Choose at least one role."));
    for (const Json& role : roles) {
        // JSON values are compared whole, so a role name must match in letter case and an entry
        // that is not a string matches no name.
        const bool known = std::any_of(records.roles.begin(), records.roles.end(), [&](const Json& r) { return v(r, "name") == role; });
        if (!known)
            return refused(QStringLiteral("Unknown role %1.").arg(s(role)));
    }
    return std::nullopt;
}

// Shared by create and update. It copies the roles unchecked, so checkRoles has to pass first.
void applyUser(Json& user, const Json& body)
{
    user["roles"] = v(body, "roles");
    // A body without isActive makes the user active, on an update too.
    user["isActive"] = body.value("isActive", true);
    // These keys are written only when the body has them; a memberId sent as null therefore clears
    // the link, while a missing one keeps it.
    if (body.contains("changePasswordOnFirstLogon"))
        user["changePasswordOnFirstLogon"] = v(body, "changePasswordOnFirstLogon");
    if (body.contains("memberId"))
        user["memberId"] = v(body, "memberId");
    // A blank password keeps the stored one. The create route refuses blank ones before it gets
    // here.
    if (!isBlank(body, "password"))
        user["password"] = v(body, "password");
}

}  // namespace

void addAccountRoutes(TestChurchServer& server)
{
    serve(server, "GET", QStringLiteral("settings/lookups"), nullptr, [](const TestRequest&, TestChurchRecords& r) { return done(r.lookups); });

    // The profile of the caller itself, bare.
    TestChurchServer* self = &server;
    // The handler is given only the records, so the server is captured to find the caller. The
    // account is used without a null check because a request without a valid token is answered
    // with 401 beforehand.
    serve(server, "GET", QStringLiteral("auth/me"), nullptr,
          [self](const TestRequest& request, TestChurchRecords&) { return TestResponse::json(self->bearerAccount(request)->me); });

    serve(server, "GET", QStringLiteral("admin/users"), "canManageUsers", [](const TestRequest&, TestChurchRecords& r) {
        Json list = Json::array();
        for (const Json& user : r.users)
            list.push_back(userAnswer(r, user));
        return done(list);
    });

    serve(server, "POST", QStringLiteral("admin/users"), "canManageUsers", [](const TestRequest& request, TestChurchRecords& r) {
        const Json body = request.json();
        if (!body.is_object() || isBlank(body, "userName"))
            return refused(QStringLiteral("Enter the user name."));
        const QString name = text(body, "userName").trimmed();
        // Names are unique regardless of letter case. Only creation checks this, since applyUser
        // never changes userName.
        for (const Json& user : r.users) {
            if (text(user, "userName").compare(name, Qt::CaseInsensitive) == 0)
                return refused(QStringLiteral("This user name is already taken."));
        }
        if (isBlank(body, "password"))
            return refused(QStringLiteral("Enter a password."));
        if (auto refusal = checkRoles(r, v(body, "roles")))
            return *refusal;
        // Every key gets a starting value, so the answer is complete even when the body omits
        // some. With nextId at 100 the oid is "u-100", and the counter moves to 101.
        Json user{{"oid", q(QStringLiteral("u-%1").arg(r.nextId++))}, {"userName", q(name)}, {"isActive", true}, {"roles", Json::array()},
                  {"changePasswordOnFirstLogon", false}, {"isLockedOut", false}, {"memberId", nullptr}, {"password", nullptr}};
        applyUser(user, body);
        r.users.append(user);
        return done(userAnswer(r, user));
    });

    serve(server, "PUT", QStringLiteral("admin/users/{oid}"), "canManageUsers", [](const TestRequest& request, TestChurchRecords& r) {
        const QString oid = request.param(QStringLiteral("oid"));
        const auto it = std::find_if(r.users.begin(), r.users.end(), [&](const Json& u) { return text(u, "oid") == oid; });
        if (it == r.users.end())
            return notFound(QStringLiteral("User not found."));
        const Json body = request.json();
        if (!body.is_object())
            return refused(QStringLiteral("Please check the details and try again."));
        // The roles are checked before the stored row is touched, so a refused update changes
        // nothing.
        if (auto refusal = checkRoles(r, v(body, "roles")))
            return *refusal;
        applyUser(*it, body);
        return done(userAnswer(r, *it));
    });

    serve(server, "GET", QStringLiteral("admin/roles"), "canManageUsers", [](const TestRequest&, TestChurchRecords& r) {
        Json list = Json::array();
        for (const Json& role : r.roles) {
            // Counts users, not entries: someone whose list names the role twice still adds one.
            const auto holders = std::count_if(r.users.begin(), r.users.end(), [&](const Json& u) {
                const Json roles = v(u, "roles");
                return roles.is_array() && std::find(roles.begin(), roles.end(), v(role, "name")) != roles.end();
            });
            Json answer = role;
            answer["userCount"] = qint64(holders);
            list.push_back(answer);
        }
        return TestResponse::json(list);
    });
}

}  // namespace test_routes
