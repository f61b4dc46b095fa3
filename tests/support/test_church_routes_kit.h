#pragma once
// What the route files of the repository routes share: the guard of every route, the
// refusals, and readers of request bodies and forms.
#include "test_church_routes.h"

#include <QString>

#include <functional>
#include <optional>

namespace test_routes {

using Handler = std::function<TestResponse(const TestRequest&, TestChurchRecords&)>;

// Installs a route under "/api/v1/" that answers 401 without a valid bearer token and
// 403 when `right` is given and the account's profile lacks it.
void serve(TestChurchServer& server, QByteArray method, const QString& route, const char* right, Handler handler);

TestResponse refused(const QString& message);    // 400
TestResponse notFound(const QString& message);   // 404
TestResponse done(const Json& data = Json::object());  // in the envelope
TestResponse noContent();                        // 204

// The placeholder as an id; -1 when it is not a number.
qint64 idParam(const TestRequest& request, const QString& name = QStringLiteral("id"));

// Readers of a body value: text (empty for none), optional text, id or integer.
QString text(const Json& object, const char* key);
Json textOrNull(const Json& object, const char* key);
std::optional<qint64> id(const Json& object, const char* key);
double number(const Json& object, const char* key);
bool isBlank(const Json& object, const char* key);

// The value under a key, null when absent.
inline Json v(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() ? *it : Json(nullptr);
}
inline Json q(const QString& s) { return Json(s.toStdString()); }
inline QString s(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// A multipart form: text fields by name, and its file part if any.
struct Form {
    QHash<QString, QString> fields;
    std::optional<TestFormPart> file;

    // A field as JSON: null for the empty text.
    Json textOrNull(const QString& name) const;
    std::optional<qint64> id(const QString& name) const;
};
Form formOf(const TestRequest& request, const QString& fileField);

// "PREFIX/2024/000007", counting across the church.
QString nextNumber(TestChurchRecords& records, const QString& prefix);

// Names of the people behind rows.
QString fullName(const Json& member);

// The member's summary as the member list answers it.
Json memberSummary(const TestChurchRecords& records, const Json& member);
// A contribution's summary as the contribution list answers it.
Json contributionSummary(const TestChurchRecords& records, const Json& contribution);
double contributionTotal(const Json& contribution);
// A pledge as a member's detail lists it.
Json pledgeAnswer(const TestChurchRecords& records, const Json& pledge);

void addAccountRoutes(TestChurchServer& server);
void addMemberRoutes(TestChurchServer& server);
void addGivingRoutes(TestChurchServer& server);
void addCommunityRoutes(TestChurchServer& server);
void addContentRoutes(TestChurchServer& server);
void addReportRoutes(TestChurchServer& server);

}  // namespace test_routes
