/*
 * Turns each account call into a method, a path and a JSON body and hands them to send(), which
 * makes a result object of the answer and an ApiException of a failed request. The calls that may
 * sign the user in pass that object to AuthAnswer::fromResult; the others return it or pick a list
 * out of it. Arguments are taken by value, so the coroutine owns them across its waits. The
 * AccountApi itself is not held that way: it must live until the task it started has finished.
 */
#include "data/account_api/account_api.h"

#include "core/auth/session.h"
#include "core/network/api_exception.h"
#include "data/models/json.h"

namespace {

const QString kAuth = QStringLiteral("/api/v1/auth/");
const QString kPlatform = QStringLiteral("/api/v1/platform/");

// Gives a JSON string even for an empty text, which goes out as "" and not as null.
Json bodyText(const QString& value)
{
    return Json(value.toStdString());
}

}  // namespace

// A result with "pendingVerification" true, an "email" and no "token" gives an answer with email
// set and signedIn() false.
AuthAnswer AuthAnswer::fromResult(const Json& result)
{
    const JsonRead read(result);
    AuthAnswer answer;
    answer.token = read.strOrNull("token");
    // Its zone and seconds are kept: an expiry read as local wall time would shift by the
    // desk's offset from UTC and could count as ended at once.
    if (const Json* expires = read.value("expiresAt"); expires != nullptr && expires->is_string())
        answer.expiresAt = parseIsoDateTime(QString::fromStdString(expires->get<std::string>()));
    answer.me = read.objOrNull("me");
    // Without the flag an "email" in the result is ignored, so a set email is by itself the sign
    // that a code is awaited.
    if (read.flag("pendingVerification"))
        answer.email = read.strOrNull("email");
    answer.devCode = read.strOrNull("devCode");
    return answer;
}

AccountApi::AccountApi(std::shared_ptr<HttpClient> client) : m_client(std::move(client)) {}

QCoro::Task<Json> AccountApi::send(QByteArray method, QString path, HttpBody body)
{
    HttpResponse response;
    std::optional<ApiException> failure;
    HttpOptions options;
    try {
        response = co_await m_client->send(std::move(method), std::move(path), std::move(body), std::move(options));
    } catch (const HttpFailure& f) {
        // Only HttpFailure is converted; an exception from accountResult below is thrown outside
        // this try and reaches the caller as it is.
        failure = ApiException::fromDio(f);
    }
    if (failure)
        throw *failure;
    co_return accountResult(response.body);
}

QCoro::Task<AuthAnswer> AccountApi::registerChurch(ChurchRegistration registration)
{
    Json body = Json::object();
    body["churchName"] = bodyText(registration.churchName);
    body["name"] = bodyText(registration.name);
    body["email"] = bodyText(registration.email);
    body["password"] = bodyText(registration.password);
    body["phone"] = json::orNull(registration.phone);
    body["country"] = json::orNull(registration.country);
    body["client"] = "mobile";
    co_return AuthAnswer::fromResult(co_await send("POST", kAuth + QStringLiteral("register"), std::move(body)));
}

// When the server sends a token with the confirmation, signedIn() is true and no separate login is
// needed.
QCoro::Task<AuthAnswer> AccountApi::verifyEmail(QString email, QString code)
{
    Json body = Json::object();
    body["email"] = bodyText(email);
    body["code"] = bodyText(code);
    body["client"] = "mobile";
    co_return AuthAnswer::fromResult(co_await send("POST", kAuth + QStringLiteral("verify-email"), std::move(body)));
}

QCoro::Task<Json> AccountApi::resendCode(QString email)
{
    Json body = Json::object();
    body["email"] = bodyText(email);
    body["purpose"] = "verify";
    co_return co_await send("POST", kAuth + QStringLiteral("resend-code"), std::move(body));
}

QCoro::Task<Json> AccountApi::forgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = bodyText(email);
    co_return co_await send("POST", kAuth + QStringLiteral("forgot-password"), std::move(body));
}

QCoro::Task<Json> AccountApi::resetPassword(QString email, QString code, QString password)
{
    Json body = Json::object();
    body["email"] = bodyText(email);
    body["code"] = bodyText(code);
    body["password"] = bodyText(password);
    co_return co_await send("POST", kAuth + QStringLiteral("reset-password"), std::move(body));
}

QCoro::Task<AuthAnswer> AccountApi::google(QString idToken)
{
    Json body = Json::object();
    body["idToken"] = bodyText(idToken);
    // No church details are known here: the three keys are sent as null, not left out.
    body["churchName"] = nullptr;
    body["phone"] = nullptr;
    body["country"] = nullptr;
    body["client"] = "mobile";
    co_return AuthAnswer::fromResult(co_await send("POST", kAuth + QStringLiteral("google"), std::move(body)));
}

QCoro::Task<Json> AccountApi::options()
{
    co_return co_await send("GET", kAuth + QStringLiteral("options"));
}

QCoro::Task<Json> AccountApi::platformStats()
{
    co_return co_await send("GET", kPlatform + QStringLiteral("stats"));
}

QCoro::Task<QList<Json>> AccountApi::platformChurches()
{
    // Kept in a named local because the iterator and the loop below refer into it.
    const Json result = co_await send("GET", kPlatform + QStringLiteral("churches"));
    QList<Json> churches;
    // A result without an "items" array gives an empty list, not an error. Items of [{"id": 1},
    // null, {"id": 2}] give two churches.
    if (const auto items = result.find("items"); items != result.end() && items->is_array()) {
        for (const Json& item : *items) {
            if (item.is_object())
                churches.append(item);
        }
    }
    co_return churches;
}

// The path ends in "/suspend" both ways; sending false in the body is what lifts a suspension.
QCoro::Task<Json> AccountApi::suspendChurch(qint64 id, bool suspended)
{
    Json body = Json::object();
    body["suspended"] = suspended;
    co_return co_await send("POST", kPlatform + QStringLiteral("churches/") + pathSegment(id) + QStringLiteral("/suspend"), std::move(body));
}

QCoro::Task<Json> AccountApi::platformSettings()
{
    co_return co_await send("GET", kPlatform + QStringLiteral("settings"));
}

QCoro::Task<Json> AccountApi::savePlatformSettings(Json settings)
{
    co_return co_await send("PUT", kPlatform + QStringLiteral("settings"), std::move(settings));
}
