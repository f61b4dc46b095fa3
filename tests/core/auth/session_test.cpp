#include "core/auth/core_connection.h"
#include "core/auth/session.h"
#include "core/config/app_constants.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

namespace {

QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

QString part(const QByteArray& json, QByteArray::Base64Options options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
{
    return QString::fromLatin1(json.toBase64(options));
}

QString tokenWith(const QString& middle)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + middle + QStringLiteral(".c2lnbmF0dXJl");
}

}  // namespace

TEST(JwtExpiry, ReadsExpOfThreePartTokensOnly)
{
    // Payloads whose standard base64 holds "/" and "+", to prove both alphabets are read.
    const QByteArray slashes = R"({"exp":86400,"n":"???"})";
    const QByteArray pluses = R"({"exp":86400,"n":">>>"})";
    ASSERT_TRUE(part(slashes, QByteArray::Base64Encoding).contains(QLatin1Char('/')));
    ASSERT_TRUE(part(pluses, QByteArray::Base64Encoding).contains(QLatin1Char('+')));

    struct Case {
        const char* name;
        QString token;
        std::optional<QDateTime> expiry;
    };
    const QDateTime day2 = utc("1970-01-02T00:00:00Z");
    const std::vector<Case> cases = {
        {"exp whole", tokenWith(part(R"({"exp":86400})")), day2},
        {"exp with a fraction is cut", tokenWith(part(R"({"sub":"a","exp":86400.9})")), day2},
        {"negative exp cut toward zero", tokenWith(part(R"({"exp":-1.5})")), utc("1969-12-31T23:59:59Z")},
        {"padding kept", tokenWith(part(R"({"exp":86400,"x":1})", QByteArray::Base64UrlEncoding)), day2},
        {"standard alphabet with slash", tokenWith(part(slashes, QByteArray::Base64Encoding)), day2},
        {"standard alphabet with plus", tokenWith(part(pluses, QByteArray::Base64Encoding)), day2},
        {"two parts", part(R"({"alg":"x"})") + QStringLiteral(".") + part(R"({"exp":86400})"), std::nullopt},
        {"four parts", tokenWith(part(R"({"exp":86400})")) + QStringLiteral(".more"), std::nullopt},
        {"not a token", QStringLiteral("opaque-token"), std::nullopt},
        {"payload is a list", tokenWith(part(R"([86400])")), std::nullopt},
        {"exp is text", tokenWith(part(R"({"exp":"86400"})")), std::nullopt},
        {"no exp", tokenWith(part(R"({"sub":"a"})")), std::nullopt},
        {"not JSON", tokenWith(part("exp=86400")), std::nullopt},
        {"character outside the alphabets", tokenWith(part(R"({"exp":86400})") + QStringLiteral("*")), std::nullopt},
        {"impossible length", tokenWith(QStringLiteral("eyJleHAiOjF9x")), std::nullopt},
        {"ill-formed UTF-8", tokenWith(part(QByteArray("{\"exp\":1,\"n\":\"\xff\"}"))), std::nullopt},
        {"empty middle", tokenWith(QString()), std::nullopt},
        {"exp beyond any date", tokenWith(part(R"({"exp":1e300})")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> got = jwtExpiry(c.token);
        ASSERT_EQ(got.has_value(), c.expiry.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expiry);
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
        }
    }
}

TEST(Session, ExpiresSixtySecondsEarly)
{
    const Session server{.token = QStringLiteral("t"), .userName = QStringLiteral("a@b"), .expiresAt = utc("2030-05-01T12:00:00Z")};
    FixedClock clock(utc("2030-05-01T11:59:00Z").toLocalTime());
    EXPECT_FALSE(server.isExpired(clock));
    clock.advanceMs(1);
    EXPECT_TRUE(server.isExpired(clock));

    const Session noExpiry{.token = QStringLiteral("t")};
    clock.set(utc("2999-01-01T00:00:00Z"));
    EXPECT_FALSE(noExpiry.isExpired(clock));
    EXPECT_FALSE(Session::demo().isExpired(clock));
}

TEST(Session, DemoSessionIsTheDemoUserAtTheDemoDomain)
{
    const Session demo = Session::demo();
    EXPECT_EQ(demo.mode, SessionMode::demo);
    EXPECT_EQ(demo.userName, QStringLiteral("demo@") + kDemoEmailDomain);
    EXPECT_TRUE(demo.token.isEmpty());
    EXPECT_FALSE(demo.tenant);
    EXPECT_FALSE(demo.expiresAt);
}

TEST(CoreConnection, JsonFormKeepsKeyOrderAndWritesExpiryOnlyWhenSet)
{
    CoreConnection c{QStringLiteral("https://api.example"), QStringLiteral("clerk@grace.test"), QStringLiteral("tok")};
    EXPECT_EQ(json::dump(c.toJson()), R"({"serverUrl":"https://api.example","userName":"clerk@grace.test","token":"tok"})");
    c.expiresAt = utc("2030-01-01T12:00:00Z");
    EXPECT_EQ(json::dump(c.toJson()),
              R"({"serverUrl":"https://api.example","userName":"clerk@grace.test","token":"tok","expiresAt":"2030-01-01T12:00:00.000Z"})");
    EXPECT_EQ(CoreConnection::fromJson(QString::fromUtf8(json::dump(c.toJson()))), c);
}

TEST(CoreConnection, FromJsonGivesNoneForAnythingButTheObject)
{
    struct Case {
        const char* name;
        std::optional<QString> text;
        bool some;
        bool expiry;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false, false},
        {"not JSON", QStringLiteral("serverUrl=x"), false, false},
        {"a list", QStringLiteral(R"(["x"])"), false, false},
        {"token is a number", QStringLiteral(R"({"serverUrl":"s","userName":"u","token":5})"), false, false},
        {"no user name", QStringLiteral(R"({"serverUrl":"s","token":"t"})"), false, false},
        {"server address null", QStringLiteral(R"({"serverUrl":null,"userName":"u","token":"t"})"), false, false},
        {"complete", QStringLiteral(R"({"serverUrl":"s","userName":"u","token":"t"})"), true, false},
        {"expiry is a number", QStringLiteral(R"({"serverUrl":"s","userName":"u","token":"t","expiresAt":5})"), true, false},
        {"expiry unparsable", QStringLiteral(R"({"serverUrl":"s","userName":"u","token":"t","expiresAt":"soon"})"), true, false},
        {"expiry text", QStringLiteral(R"({"serverUrl":"s","userName":"u","token":"t","expiresAt":"2030-01-01T12:00:00Z"})"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = CoreConnection::fromJson(c.text);
        ASSERT_EQ(got.has_value(), c.some);
        if (got) {
            EXPECT_EQ(got->expiresAt.has_value(), c.expiry);
        }
    }
}

TEST(CoreConnection, ValidUntilSixtySecondsBeforeItsOwnOrTheTokensExpiry)
{
    const QDateTime now = utc("2030-01-01T12:00:00Z");
    const FixedClock clock(now.toLocalTime());
    const auto jwt = [](const QDateTime& exp) { return tokenWith(part(json::dump(Json{{"exp", exp.toSecsSinceEpoch()}}))); };
    struct Case {
        const char* name;
        QString token;
        std::optional<QDateTime> expiresAt;
        bool valid;
    };
    const Case cases[] = {
        {"no expiry, opaque token", QStringLiteral("opaque"), std::nullopt, true},
        {"expiry 30 s away", QStringLiteral("opaque"), now.addSecs(30), false},
        {"expiry exactly 60 s away", QStringLiteral("opaque"), now.addSecs(60), false},
        {"expiry 61 s away", QStringLiteral("opaque"), now.addSecs(61), true},
        {"token expired", jwt(now.addSecs(-10)), std::nullopt, false},
        {"token valid for an hour", jwt(now.addSecs(3600)), std::nullopt, true},
        {"saved expiry wins over the token's", jwt(now.addSecs(-10)), now.addSecs(3600), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CoreConnection connection{QStringLiteral("s"), QStringLiteral("u"), c.token, c.expiresAt};
        EXPECT_EQ(connection.isValid(clock), c.valid);
    }
}
