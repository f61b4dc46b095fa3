/*
 * Answers the account and operator routes from two pieces of shared state: the server's list of
 * accounts, which holds passwords and pending codes, and TestAccountFlows, which holds the
 * switches, reset codes and hosted churches. Registering creates an account and either signs it in
 * at once or leaves a code on it that the verify route must receive before it answers with a
 * token. A forgotten password takes a similar path through a separate table of codes. The operator
 * routes share one wrapper that checks the caller before the handler runs, and a switch changed
 * there takes effect on the next registration.
 */
#include "test_church_routes_accounts_api.h"

#include "test_church_routes_kit.h"

#include <algorithm>

using namespace test_routes;

namespace {

// Both prefixes end in a slash, so route names are added without a leading one: kPlatform and
// "stats" give "/api/v1/platform/stats".
const QString kAuth = QStringLiteral("/api/v1/auth/");
const QString kPlatform = QStringLiteral("/api/v1/platform/");

// {"success": true, "data": data, "message": message}
TestResponse okWithMessage(const Json& data, const QString& message)
{
    return TestResponse::json(Json{{"success", true}, {"data", data}, {"message", q(message)}});
}

// Finds an account whatever the letter case of the address or the spaces around it. The result
// points at the stored account, so writing through it changes what later requests see; null means
// no account matched.
TestAccount* accountOf(TestChurchServer& server, const QString& email)
{
    for (TestAccount& account : server.church().accounts) {
        if (account.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

// What a sign-in answers under "data".
Json signedInData(TestChurchServer& server, const TestAccount& account)
{
    // The lifetime's count is added as seconds: 3600 at 10:00:00 gives 11:00:00. The same moment
    // goes into the token and into the answer, so the two cannot disagree.
    const QDateTime expiresAt = server.nowUtc().addSecs(server.church().tokenLifetime.count());
    return Json{{"token", q(server.issueToken(account.email, expiresAt))}, {"expiresAt", q(expiresAt.toString(Qt::ISODate))}, {"me", account.me}};
}

// Codes count up from nextCode, so a test can foresee them: the first is "314159", the next
// "314160". E-mail and reset codes draw on the same counter, so a code issued for one purpose is
// not repeated for the other.
QString newCode(TestAccountFlows& flows)
{
    return QString::number(flows.nextCode++);
}

// Adds "devCode" while the church has no mail server to send the code with.
void handBack(TestChurchServer& server, Json& data, const QString& code)
{
    // With a mail server set the answer stays as it is, and a test has to read the code from
    // pendingCode or resetCodes.
    if (!server.church().mailServer)
        data["devCode"] = q(code);
}

// Gives a pointer into flows.churches, or null for an unknown id. Don't keep it across a
// registration, because appending a church may move the rows.
Json* churchOf(TestAccountFlows& flows, qint64 id)
{
    const auto it = std::find_if(flows.churches.begin(), flows.churches.end(), [id](const Json& c) { return c.value("id", qint64(-1)) == id; });
    return it == flows.churches.end() ? nullptr : &*it;
}

// Used by the public options and by both operator settings routes, so a switch added here appears
// in all three answers.
Json platformSettingsOf(const TestAccountFlows& flows)
{
    return Json{{"allowSignup", flows.allowSignup}, {"requireEmailVerification", flows.requireEmailVerification}};
}

using OperatorHandler = std::function<TestResponse(const TestRequest&, TestAccountFlows&)>;

// Wraps an operator handler with the caller checks, so handlers added through it need none of
// their own.
void serveOperator(TestChurchServer& server, QByteArray method, const QString& route, OperatorHandler handler)
{
    TestChurchServer* self = &server;
    server.route(std::move(method), kPlatform + route, [self, handler = std::move(handler)](const TestRequest& request) {
        const TestAccount* account = self->bearerAccount(request);
        // A missing or invalid token is answered before the profile is read, which keeps 401 apart
        // from 403 and the pointer below valid.
        if (account == nullptr)
            return TestResponse::unauthorized();
        // Only this flag counts, not the role names; a profile without it is treated as an
        // ordinary user's.
        if (!account->me.value("isPlatformAdmin", false))
            return TestResponse::error(403, QStringLiteral("Only operators of the service can do this."));
        return handler(request, self->state<TestAccountFlows>());
    });
}

void addSignUpRoutes(TestChurchServer& server)
{
    TestChurchServer* self = &server;

    server.route("POST", kAuth + QStringLiteral("register"), [self](const TestRequest& request) {
        TestAccountFlows& flows = self->state<TestAccountFlows>();
        const Json body = request.json();
        // All refusals come before the first change, so a failed registration leaves neither a
        // church nor an account behind and uses up no church id.
        if (!body.is_object() || isBlank(body, "churchName") || isBlank(body, "name") || isBlank(body, "email") || isBlank(body, "password"))
            return refused(QStringLiteral("Enter the church's name, your name, e-mail address and a password."));
        if (!flows.allowSignup)
            return TestResponse::error(403, QStringLiteral("New churches cannot sign up at the moment."));
        const QString email = text(body, "email").trimmed();
        // The address is compared without regard to letter case, so another spelling of a known
        // address also gets 409.
        if (accountOf(*self, email))
            return TestResponse::error(409, QStringLiteral("An account with this e-mail address already exists."));
        const qint64 churchId = flows.nextChurchId++;
        const QString churchName = text(body, "churchName").trimmed();
        // The new church starts with one user, the person registering, and no members; the
        // operator's totals pick it up from this row.
        flows.churches.append(Json{{"id", churchId}, {"name", q(churchName)}, {"isSuspended", false}, {"members", 0}, {"users", 1}});
        // This profile is returned as "me" after sign-in. The permissions are left empty and
        // isAdministrator is set instead.
        const Json me{{"churchId", churchId},
                      {"userName", q(email)},
                      {"displayName", q(text(body, "name").trimmed())},
                      {"roles", Json::array({"Administrator"})},
                      {"isAdministrator", true},
                      {"permissions", Json::object()},
                      {"church", Json{{"name", q(churchName)}}}};
        TestAccount& account = self->church().addAccount(email, text(body, "password"), me);
        // With verification switched off no code is set and the answer already carries a token.
        if (!flows.requireEmailVerification)
            return TestResponse::ok(signedInData(*self, account));
        // From here on the account waits for its code, and the answer holds no token, only the
        // pendingVerification mark and the address.
        account.pendingCode = newCode(flows);
        Json data{{"pendingVerification", true}, {"email", q(email)}};
        handBack(*self, data, *account.pendingCode);
        return okWithMessage(data, QStringLiteral("We sent a code to %1.").arg(email));
    });

    server.route("POST", kAuth + QStringLiteral("verify-email"), [self](const TestRequest& request) {
        const Json body = request.json();
        TestAccount* account = body.is_object() ? accountOf(*self, text(body, "email")) : nullptr;
        // An unknown address and an account already verified get the same refusal.
        if (!account || !account->pendingCode)
            return refused(QStringLiteral("No code is waiting for this address."));
        if (text(body, "code").trimmed() != *account->pendingCode)
            return refused(QStringLiteral("That code is not right."));
        // Clearing the code makes it good for one use: sending it again finds no code waiting.
        account->pendingCode.reset();
        return TestResponse::ok(signedInData(*self, *account));
    });

    server.route("POST", kAuth + QStringLiteral("resend-code"), [self](const TestRequest& request) {
        TestAccountFlows& flows = self->state<TestAccountFlows>();
        const Json body = request.json();
        // The waiting time is only reported; this route does not measure the time between
        // requests.
        Json data{{"retryAfter", flows.retryAfter}};
        // An unknown address gets the same answer, so the route tells nobody who has an account.
        if (TestAccount* account = body.is_object() ? accountOf(*self, text(body, "email")) : nullptr; account && account->pendingCode) {
            // The new code replaces the old one, so after a resend only the latest is accepted.
            account->pendingCode = newCode(flows);
            handBack(*self, data, *account->pendingCode);
        }
        return okWithMessage(data, QStringLiteral("A new code is on its way."));
    });
}

void addPasswordRoutes(TestChurchServer& server)
{
    TestChurchServer* self = &server;

    server.route("POST", kAuth + QStringLiteral("forgot-password"), [self](const TestRequest& request) {
        TestAccountFlows& flows = self->state<TestAccountFlows>();
        const Json body = request.json();
        Json data = Json::object();
        if (const TestAccount* account = body.is_object() ? accountOf(*self, text(body, "email")) : nullptr) {
            const QString code = newCode(flows);
            // One entry per account: asking again overwrites the earlier code. The key comes from
            // the stored address, not from the request, so both routes reach the same entry
            // however the address was typed.
            flows.resetCodes.insert(account->email.toLower(), code);
            handBack(*self, data, code);
        }
        return okWithMessage(data, QStringLiteral("If this address has an account, a code is on its way."));
    });

    server.route("POST", kAuth + QStringLiteral("reset-password"), [self](const TestRequest& request) {
        TestAccountFlows& flows = self->state<TestAccountFlows>();
        const Json body = request.json();
        TestAccount* account = body.is_object() ? accountOf(*self, text(body, "email")) : nullptr;
        if (!account || flows.resetCodes.value(account->email.toLower()) != text(body, "code").trimmed())
            return refused(QStringLiteral("That code is not right."));
        // Checked before the code is removed, so the user can try again with the same code after
        // sending a blank password.
        if (isBlank(body, "password"))
            return refused(QStringLiteral("Enter a new password."));
        account->password = text(body, "password");
        // The code is dropped once the password has changed, so it cannot be used for a second
        // change.
        flows.resetCodes.remove(account->email.toLower());
        return okWithMessage(Json::object(), QStringLiteral("Your password has been changed."));
    });

    // The signed-in user's own password; the bearer token says whose.
    server.route("POST", kAuth + QStringLiteral("change-password"), [self](const TestRequest& request) {
        const TestAccount* caller = self->bearerAccount(request);
        if (caller == nullptr)
            return TestResponse::unauthorized();
        // bearerAccount gives read-only access here, so the account is looked up again by its
        // address to get one that can be changed.
        TestAccount* account = accountOf(*self, caller->email);
        const Json body = request.json();
        // The current password is compared exactly, without trimming, as is the new one when it is
        // stored.
        if (!body.is_object() || text(body, "currentPassword") != account->password)
            return refused(QStringLiteral("The current password is not right."));
        if (isBlank(body, "newPassword"))
            return refused(QStringLiteral("Enter a new password."));
        account->password = text(body, "newPassword");
        return okWithMessage(Json::object(), QStringLiteral("Password changed."));
    });
}

void addGoogleAndOptionRoutes(TestChurchServer& server)
{
    TestChurchServer* self = &server;

    server.route("POST", kAuth + QStringLiteral("google"), [self](const TestRequest& request) {
        const TestAccountFlows& flows = self->state<TestAccountFlows>();
        const Json body = request.json();
        const QString idToken = body.is_object() ? text(body, "idToken") : QString();
        // The table takes the place of asking Google: a test adds a token with its address to make
        // the sign-in succeed, and any token not in it gets 401.
        if (!flows.googleTokens.contains(idToken))
            return TestResponse::error(401, QStringLiteral("The Google sign-in could not be checked."));
        const QString email = flows.googleTokens.value(idToken);
        TestAccount* account = accountOf(*self, email);
        // The token was good but no account has the address. The answer carries a code and the
        // address, so the caller can tell this from other 404 answers.
        if (account == nullptr)
            return TestResponse::error(404, QStringLiteral("No account uses this Google address yet."),
                                       Json{{"code", "no_account"}, {"email", q(email)}});
        // Google has checked the address.
        account->pendingCode.reset();
        return TestResponse::ok(signedInData(*self, *account));
    });

    // Needs no bearer token, since the sign-in options are read before anyone has signed in.
    server.route("GET", kAuth + QStringLiteral("options"), [self](const TestRequest&) {
        const TestAccountFlows& flows = self->state<TestAccountFlows>();
        Json data = platformSettingsOf(flows);
        data["googleClientId"] = q(flows.googleClientId);
        return TestResponse::ok(data);
    });
}

void addOperatorRoutes(TestChurchServer& server)
{
    serveOperator(server, "GET", QStringLiteral("stats"), [](const TestRequest&, TestAccountFlows& flows) {
        // The totals are added up afresh on each request. The two churches present at first give 2
        // churches, 1 suspended, 120 + 45 = 165 members and 4 + 2 = 6 users.
        qint64 suspended = 0, members = 0, users = 0;
        for (const Json& church : flows.churches) {
            suspended += church.value("isSuspended", false) ? 1 : 0;
            // The type of the default decides the type read back, so qint64 keeps the count from
            // being read as int.
            members += church.value("members", qint64(0));
            users += church.value("users", qint64(0));
        }
        return TestResponse::ok(Json{{"churches", flows.churches.size()}, {"suspended", suspended}, {"members", members}, {"users", users}});
    });

    serveOperator(server, "GET", QStringLiteral("churches"), [](const TestRequest&, TestAccountFlows& flows) {
        Json list = Json::array();
        for (const Json& church : flows.churches)
            list.push_back(church);
        return TestResponse::ok(list);
    });

    serveOperator(server, "POST", QStringLiteral("churches/{id}/suspend"), [](const TestRequest& request, TestAccountFlows& flows) {
        Json* church = churchOf(flows, idParam(request));
        if (church == nullptr)
            return notFound(QStringLiteral("Church not found."));
        const Json body = request.json();
        // Only a real JSON boolean is taken. False lifts a suspension, so a missing value must not
        // be read as one.
        if (!body.is_object() || !v(body, "suspended").is_boolean())
            return refused(QStringLiteral("Say whether the church is suspended."));
        (*church)["isSuspended"] = v(body, "suspended");
        return TestResponse::ok(*church);
    });

    serveOperator(server, "GET", QStringLiteral("settings"),
                  [](const TestRequest&, TestAccountFlows& flows) { return TestResponse::ok(platformSettingsOf(flows)); });

    serveOperator(server, "PUT", QStringLiteral("settings"), [](const TestRequest& request, TestAccountFlows& flows) {
        const Json body = request.json();
        if (!body.is_object())
            return refused(QStringLiteral("Please check the details and try again."));
        // Each switch changes only when the body gives it as a boolean, so one can be sent without
        // the other; other values are passed over without a refusal.
        if (const Json value = v(body, "allowSignup"); value.is_boolean())
            flows.allowSignup = value.get<bool>();
        if (const Json value = v(body, "requireEmailVerification"); value.is_boolean())
            flows.requireEmailVerification = value.get<bool>();
        return okWithMessage(platformSettingsOf(flows), QStringLiteral("Settings saved."));
    });
}

}  // namespace

// Call once while setting up the server, after any churches of the test's own have been added.
void addAccountApiRoutes(TestChurchServer& server)
{
    TestAccountFlows& flows = server.state<TestAccountFlows>();
    // Seeds only an empty list, so churches a test has put there are kept. The ids 12 and 13 lie
    // below nextChurchId, which starts at 100, so registrations do not collide with them.
    if (flows.churches.isEmpty()) {
        flows.churches.append(Json{{"id", 12}, {"name", "Grace Chapel"}, {"isSuspended", false}, {"members", 120}, {"users", 4}});
        flows.churches.append(Json{{"id", 13}, {"name", "Hope Fellowship"}, {"isSuspended", true}, {"members", 45}, {"users", 2}});
    }
    addSignUpRoutes(server);
    addPasswordRoutes(server);
    addGoogleAndOptionRoutes(server);
    addOperatorRoutes(server);
}

// The isPlatformAdmin flag is what opens the operator routes; isAdministrator is false because
// running the service gives no rights inside a church.
Json testOperatorProfile()
{
    return Json{{"userName", "operator@solvendara.test"},
                {"displayName", "Service Operator"},
                {"roles", Json::array({"PlatformAdmin"})},
                {"isPlatformAdmin", true},
                {"isAdministrator", false},
                {"permissions", Json::object()},
                {"church", Json{{"name", ""}}}};
}
