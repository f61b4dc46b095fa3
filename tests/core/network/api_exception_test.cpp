#include "core/network/api_exception.h"

#include <gtest/gtest.h>

using Kind = HttpFailure::Kind;

namespace {
struct FromDioCase {
    const char* name;
    HttpFailure failure;
    QString message;
    std::optional<int> status;
    bool unauthorized;
    bool offline;
    std::optional<QString> code;
};

Json obj(const char* text) { return Json::parse(text); }
}  // namespace

TEST(ApiExceptionFromDio, TableOfKindsStatusesAndBodies)
{
    const QString longText(299, QLatin1Char('x'));
    const QString tooLong(300, QLatin1Char('x'));
    const std::vector<FromDioCase> cases = {
        {"time-out ignores response", {Kind::ReceiveTimeout, 500, obj(R"({"message":"boom"})")}, ErrorText::timeout, {}, false, true, {}},
        {"connect time-out", {Kind::ConnectionTimeout}, ErrorText::timeout, {}, false, true, {}},
        {"send time-out", {Kind::SendTimeout}, ErrorText::timeout, {}, false, true, {}},
        {"cancelled", {Kind::Cancelled, 400, obj(R"({"message":"x"})")}, "Request cancelled.", {}, false, false, {}},
        {"connection error", {Kind::ConnectionError}, ErrorText::unreachable, {}, false, true, {}},
        {"500 message no data", {Kind::BadResponse, 500, obj(R"({"message":"Broke"})")}, "The server ran into a problem (500). Please try again shortly.", 500, false, false, {}},
        {"500 message and code", {Kind::BadResponse, 500, obj(R"({"message":"Broke","data":{"code":"x_fail"}})")}, "Broke", 500, false, false, QString("x_fail")},
        {"403 message no code", {Kind::BadResponse, 403, obj(R"({"message":"Nope"})")}, ErrorText::noPermission, 403, false, false, {}},
        {"403 message and code", {Kind::BadResponse, 403, obj(R"({"message":"Nope","data":{"code":"suspended"}})")}, "Nope", 403, false, false, QString("suspended")},
        {"401 plain text", {Kind::BadResponse, 401, Json("  Token gone  ")}, "Token gone", 401, true, false, {}},
        {"401 message and code", {Kind::BadResponse, 401, obj(R"({"message":"Expired","data":{"code":"expired"}})")}, "Expired", 401, true, false, QString("expired")},
        {"401 no body", {Kind::BadResponse, 401}, ErrorText::sessionExpired, 401, true, false, {}},
        {"422 no message", {Kind::BadResponse, 422, obj(R"({"data":{"email":"bad"}})")}, ErrorText::checkDetails, 422, false, false, {}},
        {"400 server message", {Kind::BadResponse, 400, obj(R"({"message":"Name is required."})")}, "Name is required.", 400, false, false, {}},
        {"400 no message", {Kind::BadResponse, 400}, ErrorText::checkDetails, 400, false, false, {}},
        {"blank message then error", {Kind::BadResponse, 400, obj(R"({"message":"  ","error":"Bad date"})")}, "Bad date", 400, false, false, {}},
        {"numeric message ignored", {Kind::BadResponse, 400, obj(R"({"message":12})")}, ErrorText::checkDetails, 400, false, false, {}},
        {"Message title order", {Kind::BadResponse, 404, obj(R"({"title":"T","Message":"M"})")}, "M", 404, false, false, {}},
        {"capital key not matched", {Kind::BadResponse, 400, obj(R"({"MESSAGE":"Shouted"})")}, ErrorText::checkDetails, 400, false, false, {}},
        {"text of 299 chars", {Kind::BadResponse, 400, Json(longText.toStdString())}, longText, 400, false, false, {}},
        {"text of 300 chars", {Kind::BadResponse, 400, Json(tooLong.toStdString())}, ErrorText::checkDetails, 400, false, false, {}},
        {"html text", {Kind::BadResponse, 404, Json("<html>gone</html>")}, "Not found.", 404, false, false, {}},
        {"404 no body", {Kind::BadResponse, 404}, "Not found.", 404, false, false, {}},
        {"409 no message", {Kind::BadResponse, 409}, ErrorText::generic, 409, false, false, {}},
        {"409 message", {Kind::BadResponse, 409, obj(R"({"error":"Taken"})")}, "Taken", 409, false, false, {}},
        {"429", {Kind::BadResponse, 429, obj(R"({"message":"slow"})")}, "Too many attempts. Please wait a minute and try again.", 429, false, false, {}},
        {"503", {Kind::BadResponse, 503}, "The server ran into a problem (503). Please try again shortly.", 503, false, false, {}},
        {"unknown no response", {Kind::Unknown}, ErrorText::generic, {}, false, false, {}},
        {"bad certificate", {Kind::BadCertificate}, ErrorText::generic, {}, false, false, {}},
        {"numeric code as text", {Kind::BadResponse, 400, obj(R"({"message":"M","data":{"code":7}})")}, "M", 400, false, false, QString("7")},
        {"null code is no code", {Kind::BadResponse, 403, obj(R"({"message":"M","data":{"code":null}})")}, ErrorText::noPermission, 403, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiException e = ApiException::fromDio(c.failure);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.unauthorized(), c.unauthorized);
        EXPECT_EQ(e.offline(), c.offline);
        EXPECT_EQ(e.code(), c.code);
    }
}

TEST(ApiExceptionFromDio, DetailsAreTheDataObject)
{
    const auto e = ApiException::fromDio({Kind::BadResponse, 422, Json::parse(R"({"data":{"email":"bad"}})")});
    ASSERT_TRUE(e.details().has_value());
    EXPECT_EQ((*e.details())["email"], "bad");

    const auto coded = ApiException::fromDio(
        {Kind::BadResponse, 403, Json::parse(R"({"message":"Verify","data":{"code":"email_unverified","email":"a@b.c"}})")});
    ASSERT_TRUE(coded.details().has_value());
    EXPECT_EQ((*coded.details())["email"], "a@b.c");

    EXPECT_FALSE(ApiException::fromDio({Kind::BadResponse, 422, Json::parse(R"({"data":[1]})")}).details().has_value());
    EXPECT_FALSE(ApiException::fromDio({Kind::BadResponse, 400, Json::parse(R"({"data":{"x":1}})")}).details().has_value());
}

TEST(DescribeError, ByKindOfFailure)
{
    EXPECT_EQ(describeError(ApiException("Member not found.", 404)), "Member not found.");
    EXPECT_EQ(describeError(HttpFailure(Kind::ConnectionError)), ErrorText::unreachable);
    EXPECT_EQ(describeError(std::runtime_error("x")), "Something went wrong. Please try again.");
    EXPECT_EQ(describeError(std::make_exception_ptr(42)), "Something went wrong. Please try again.");
    EXPECT_EQ(describeError(std::make_exception_ptr(ApiException("Nope"))), "Nope");
}

TEST(ApiExceptionConstruction, DefaultsOfTheOptionalFields)
{
    const ApiException e("Bad");
    EXPECT_EQ(e.message(), "Bad");
    EXPECT_FALSE(e.statusCode());
    EXPECT_FALSE(e.unauthorized());
    EXPECT_FALSE(e.offline());
    EXPECT_FALSE(e.code());
    EXPECT_FALSE(e.details());
    EXPECT_STREQ(ApiException("Café").what(), "Café");
}
