/*
 * Holds a small sample church in memory and the helpers that route handlers use to answer requests
 * about it. addRepositoryRoutes seeds the records in the server's state and then registers the
 * groups of routes. A handler registered through serve runs after the sign-in check and the check
 * of its right, and gets the request together with the records. The JSON and form helpers read
 * input leniently, and the summary functions turn stored rows into answers, replacing ids with
 * names from the lookup lists. Rows refer to one another by plain integer ids, which nothing here
 * enforces.
 */
#include "test_church_routes.h"

#include "test_church_routes_kit.h"

#include <QDate>

// Returns a pointer into the list itself, so a caller can edit the row in place; adding or
// removing rows can leave that pointer dangling. A row without an id counts as -1, so the -1 that
// callers pass for a missing id finds nothing only while the rows searched all have ids.
Json* TestChurchRecords::find(QList<Json>& rows, qint64 id)
{
    for (Json& row : rows) {
        if (row.value("id", qint64(-1)) == id)
            return &row;
    }
    return nullptr;
}

// Borrows the search of the other overload by casting const away; the row comes back as const, so
// the caller still cannot change it.
const Json* TestChurchRecords::find(const QList<Json>& rows, qint64 id)
{
    return find(const_cast<QList<Json>&>(rows), id);
}

// Drops each row with this id, not just the first, and tells whether there was one. Rows that
// point to the removed id from other lists stay as they are.
bool TestChurchRecords::remove(QList<Json>& rows, qint64 id)
{
    return rows.removeIf([id](const Json& row) { return row.value("id", qint64(-1)) == id; }) > 0;
}

// An unknown list name and an unknown id both give null, so a misspelt list looks just like a
// missing entry.
const Json* TestChurchRecords::lookup(const char* list, qint64 id) const
{
    const auto it = lookups.find(list);
    if (it == lookups.end())
        return nullptr;
    for (const Json& item : *it) {
        if (item.value("id", qint64(-1)) == id)
            return &item;
    }
    return nullptr;
}

// The code matches in either case, so "general" finds GENERAL in the funds. The first match wins.
const Json* TestChurchRecords::lookupByCode(const char* list, const QString& code) const
{
    const auto it = lookups.find(list);
    if (it == lookups.end())
        return nullptr;
    for (const Json& item : *it) {
        if (test_routes::s(item.value("code", Json())).compare(code, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

// Takes the id as raw JSON so that a row's field can be passed on unchecked: null or text gives a
// JSON null, as does an id that is not in the list. With the sample funds, 2 gives "Building Fund"
// and 9 gives null.
Json TestChurchRecords::lookupName(const char* list, const Json& id) const
{
    if (!id.is_number_integer())
        return nullptr;
    const Json* item = lookup(list, id.get<qint64>());
    return item ? item->value("name", Json()) : Json(nullptr);
}

namespace {

// Pushing the entries one by one yields an array even for a single entry, as for campuses, where
// brace initialisation could be taken as a copy of that one object.
Json items(std::initializer_list<Json> list)
{
    Json out = Json::array();
    for (const Json& x : list)
        out.push_back(x);
    return out;
}

Json item(qint64 id, const char* code, const char* name)
{
    return Json{{"id", id}, {"code", code}, {"name", name}};
}

// The sample rows name these entries by number, for example fundId 2 for the building fund, so
// changing an id here changes what those rows mean. Lists whose entries need more than id, code
// and name spell out their objects.
Json sampleLookups()
{
    Json l = Json::object();
    l["funds"] = items({item(1, "GENERAL", "General Fund"), item(2, "BUILDING", "Building Fund")});
    l["paymentMethods"] = items({Json{{"id", 1}, {"code", "CASH"}, {"name", "Cash"}, {"requiresReference", false}, {"isMobileMoney", false}},
                                 Json{{"id", 2}, {"code", "MPESA"}, {"name", "M-Pesa"}, {"requiresReference", true}, {"isMobileMoney", true}}});
    l["currencies"] = items({Json{{"id", 1}, {"code", "KES"}, {"name", "Kenya Shilling"}, {"symbol", "KSh"}, {"exchangeRate", 1.0}, {"isBase", true}},
                             Json{{"id", 2}, {"code", "USD"}, {"name", "US Dollar"}, {"symbol", "$"}, {"exchangeRate", 130.0}, {"isBase", false}}});
    l["genders"] = items({item(1, "M", "Male"), item(2, "F", "Female")});
    l["maritalStatuses"] = items({item(1, "SINGLE", "Single"), item(2, "MARRIED", "Married")});
    l["memberStatuses"] = items({item(1, "ACTIVE", "Active"), item(2, "INACTIVE", "Inactive")});
    l["membershipTypes"] = items({item(1, "MEMBER", "Member"), item(2, "VISITOR", "Visitor")});
    l["campuses"] = items({item(1, "MAIN", "Main campus")});
    l["frequencies"] = items({item(1, "MONTHLY", "Monthly"), item(2, "ONCE", "One-off")});
    l["groupTypes"] = items({item(1, "CHOIR", "Choir"), item(2, "YOUTH", "Youth")});
    l["groupRoles"] = items({item(1, "MEMBER", "Member"), item(2, "LEADER", "Leader")});
    l["serviceTypes"] = items({item(1, "SUNDAY", "Sunday service"), item(2, "MIDWEEK", "Midweek service")});
    l["followUpTypes"] = items({item(1, "VISIT", "Visit")});
    l["pledgeStatuses"] = items({item(1, "ACTIVE", "Active"), item(2, "COMPLETED", "Completed")});
    l["documentCategories"] = items({Json{{"id", 1}, {"code", "BAPTISM"}, {"name", "Baptism certificate"}, {"forMembers", true}, {"forChurch", false}},
                                     Json{{"id", 2}, {"code", "MINUTES"}, {"name", "Minutes"}, {"forMembers", false}, {"forChurch", true}}});
    l["sermonTypes"] = items({Json{{"id", 1}, {"code", "SERMON"}, {"name", "Sermon"}, {"isDevotional", false}},
                              Json{{"id", 2}, {"code", "DEVOTIONAL"}, {"name", "Devotional"}, {"isDevotional", true}}});
    l["sermonTopics"] = items({item(1, "FAITH", "Faith"), item(2, "HOPE", "Hope")});
    return l;
}

// Everyone starts with marital status, member status and campus 1; a row that should differ is
// changed after it is built. The phone is Json rather than text so that it can be null.
Json member(qint64 id, const char* number, const char* first, const char* last, qint64 genderId, const char* born, qint64 typeId, Json phone)
{
    return Json{{"id", id},
                {"memberNumber", number},
                {"firstName", first},
                {"middleName", nullptr},
                {"lastName", last},
                {"genderId", genderId},
                {"dateOfBirth", born},
                {"maritalStatusId", 1},
                {"memberStatusId", 1},
                {"membershipTypeId", typeId},
                {"campusId", 1},
                {"phone", phone},
                {"email", nullptr},
                {"address", nullptr},
                {"residence", "KILIMANI"},
                {"occupation", nullptr},
                {"joinDate", "2020-02-01"}};
}

// Several fields follow from the arguments. No member makes the gift anonymous, and a reference
// selects payment method 2, the one that requires it, instead of cash. Every status but draft gets
// a posting time, so a voided contribution has one too. The status is wrapped in std::string
// because comparing two char pointers would compare addresses.
Json contribution(qint64 id, const char* number, const char* date, Json memberId, const char* status, Json lines, Json reference = nullptr)
{
    return Json{{"id", id},
                {"number", number},
                {"date", date},
                {"memberId", memberId},
                {"contributorName", nullptr},
                {"isAnonymous", memberId.is_null()},
                {"paymentMethodId", reference.is_null() ? 1 : 2},
                {"currencyId", 1},
                {"reference", reference},
                {"lines", lines},
                {"status", status},
                {"recordedOn", std::string(date) + "T09:30:00"},
                {"postedOn", std::string(status) == "draft" ? Json(nullptr) : Json(std::string(date) + "T10:00:00")}};
}

Json line(qint64 fundId, double amount) { return Json{{"fundId", fundId}, {"amount", amount}}; }

}  // namespace

// Starts from empty records, so whatever the test had put there is lost. The lists depend on each
// other's ids: contributions, pledges, groups and documents refer to the members, and pledges to
// the campaigns.
void seedSampleChurch(TestChurchRecords& r)
{
    r = TestChurchRecords{};
    r.lookups = sampleLookups();
    r.roles = {Json{{"name", "Administrator"}, {"isAdministrative", true}}, Json{{"name", "Treasurer"}, {"isAdministrative", false}},
               Json{{"name", "Secretary"}, {"isAdministrative", false}}};
    r.users = {Json{{"oid", "u-1"}, {"userName", "admin@grace.test"}, {"isActive", true}, {"roles", Json::array({"Administrator"})},
                    {"changePasswordOnFirstLogon", false}, {"isLockedOut", false}, {"memberId", 1}, {"password", "Admin#2024"}},
               Json{{"oid", "u-2"}, {"userName", "treasurer@grace.test"}, {"isActive", true}, {"roles", Json::array({"Treasurer"})},
                    {"changePasswordOnFirstLogon", true}, {"isLockedOut", false}, {"memberId", nullptr}, {"password", "Count#2024"}}};
    r.members = {member(1, "MBR/2020/000001", "JANE", "WANJIKU", 2, "1985-06-15", 1, "254712345678"),
                 member(2, "MBR/2020/000002", "PETER", "OTIENO", 1, "1990-01-20", 1, "254722000111"),
                 member(3, "MBR/2024/000003", "MARY", "ACHIENG", 2, "2001-11-02", 2, nullptr)};
    // Makes the third member inactive, so memberSummary has a case where isActiveMember is false.
    r.members[2]["memberStatusId"] = 2;
    // One contribution for each status: draft, posted and voided. The posted one is split over two
    // funds, 500 and 250.5, which contributionTotal adds up to 750.5; the voided one has no member
    // and so is anonymous.
    r.contributions = {contribution(1, "PMT/2024/000001", "2024-03-10", 1, "draft", Json::array({line(1, 1000.0)})),
                       contribution(2, "PMT/2024/000002", "2024-03-03", 1, "posted", Json::array({line(1, 500.0), line(2, 250.5)}), "QWE123RTY"),
                       contribution(3, "PMT/2024/000003", "2024-02-25", nullptr, "voided", Json::array({line(1, 80.0)}))};
    r.campaigns = {Json{{"id", 1}, {"name", "NEW SANCTUARY"}, {"fundId", 2}, {"goal", 100000.0}, {"startDate", "2024-01-01"}, {"endDate", "2024-12-31"},
                        {"description", "Roof and walls"}},
                   Json{{"id", 2}, {"name", "CHOIR ROBES"}, {"fundId", 1}, {"goal", 20000.0}, {"startDate", "2024-02-01"}, {"endDate", nullptr},
                        {"description", nullptr}}};
    // Gives round figures in pledgeAnswer: 3000 paid of 12000 leaves a balance of 9000 and 25
    // percent.
    r.pledges = {Json{{"id", 1}, {"number", "PLG/2024/000001"}, {"campaignId", 1}, {"memberId", 2}, {"amount", 12000.0}, {"paid", 3000.0},
                      {"frequencyId", 1}, {"pledgeDate", "2024-01-07"}, {"endDate", nullptr}, {"notes", nullptr}, {"statusId", 1}}};
    r.groups = {Json{{"id", 1}, {"name", "CHOIR"}, {"groupTypeId", 1}, {"description", nullptr}, {"leaderId", 1}, {"meetingDay", "Thursday"},
                     {"meetingTime", "18:00"}, {"meetingLocation", "Main hall"}}};
    // A membership has no id of its own and is identified by its group and member together, so
    // find and remove by id cannot single one out.
    r.memberships = {Json{{"groupId", 1}, {"memberId", 1}, {"roleId", 2}, {"joinedOn", "2021-05-02"}},
                     Json{{"groupId", 1}, {"memberId", 2}, {"roleId", 1}, {"joinedOn", "2022-09-11"}}};
    r.services = {Json{{"id", 1}, {"serviceTypeId", 1}, {"date", "2024-03-03"}, {"theme", "Grace"}, {"preacher", "Rev. Kamau"}, {"men", 40},
                       {"women", 50}, {"youth", 10}, {"children", 20}, {"visitors", 5}, {"newConverts", 2}}};
    r.documents = {Json{{"id", 1}, {"title", "Baptism certificate of Jane"}, {"categoryId", 1}, {"memberId", 1}, {"documentDate", "2021-04-04"},
                        {"referenceNumber", "BC-17"}, {"description", nullptr}, {"fileName", "baptism.pdf"}, {"contentType", "application/pdf"}},
                   Json{{"id", 2}, {"title", "Council minutes"}, {"categoryId", 2}, {"memberId", nullptr}, {"documentDate", "2024-02-12"},
                        {"referenceNumber", nullptr}, {"description", "February meeting"}, {"fileName", "minutes.docx"}, {"contentType", nullptr}}};
    // Only the first document has stored bytes; the second has a file name but no content here.
    r.documentFiles.insert(1, QByteArrayLiteral("%PDF-1.4 baptism"));
    r.sermons = {Json{{"id", 1}, {"title", "Walking in faith"}, {"typeId", 1}, {"topicId", 1}, {"speaker", "Rev. Kamau"}, {"date", "2024-03-03"},
                      {"scripture", "Hebrews 11:1"}, {"series", "Foundations"}, {"summary", nullptr}, {"notes", nullptr},
                      {"youTubeUrl", "https://youtu.be/dQw4w9WgXcQ"}, {"isPublished", true}},
                 Json{{"id", 2}, {"title", "Morning hope"}, {"typeId", 2}, {"topicId", 2}, {"speaker", nullptr}, {"date", "2024-03-05"},
                      {"scripture", "Lamentations 3:22"}, {"series", nullptr}, {"summary", "New every morning"}, {"notes", nullptr},
                      {"youTubeUrl", nullptr}, {"isPublished", false}}};
    // The length 10 is four escaped bytes plus the six characters of " cover". The space also ends
    // the last escape: a "c" directly after it would be read as another hex digit.
    r.sermonCovers.insert(1, QByteArray("\xFF\xD8\xFF\xE0 cover", 10));
    // The sample numbers end at 000003, so the first one handed out by nextNumber ends in 000004
    // and does not clash with them.
    r.nextNumber = 4;
}

// Seeding replaces the records the server holds, so a test must make its own changes to them after
// this call.
void addRepositoryRoutes(TestChurchServer& server)
{
    seedSampleChurch(server.state<TestChurchRecords>());
    test_routes::addAccountRoutes(server);
    test_routes::addMemberRoutes(server);
    test_routes::addGivingRoutes(server);
    test_routes::addCommunityRoutes(server);
    test_routes::addContentRoutes(server);
    test_routes::addReportRoutes(server);
}

// The permissions can stay empty because isAdministrator alone satisfies hasRight. The member id
// and number are those of the first sample member.
Json testAdministratorProfile()
{
    return Json{{"churchId", 7},
                {"userName", "admin@grace.test"},
                {"displayName", "Church Admin"},
                {"roles", Json::array({"Administrator"})},
                {"isAdministrator", true},
                {"permissions", Json::object()},
                {"church", Json{{"name", "Grace Chapel"}, {"baseCurrency", "KES"}}},
                {"memberId", 1},
                {"memberNumber", "MBR/2020/000001"}};
}

// Holds just three viewing rights. A route that asks for another right answers 403, since hasRight
// takes a missing permission as false.
Json testReaderProfile()
{
    return Json{{"churchId", 7},
                {"userName", "reader@grace.test"},
                {"roles", Json::array({"Secretary"})},
                {"isAdministrator", false},
                {"permissions", Json{{"canViewMembers", true}, {"canViewGiving", true}, {"canViewDocuments", true}}},
                {"church", Json{{"name", "Grace Chapel"}}}};
}

// The kit

namespace test_routes {

namespace {
// An administrator passes without a look at the permissions. For others, a missing permissions
// object or a missing entry means no.
bool hasRight(const TestAccount& account, const char* right)
{
    const Json& me = account.me;
    if (me.value("isAdministrator", false))
        return true;
    const auto permissions = me.find("permissions");
    return permissions != me.end() && permissions->is_object() && permissions->value(right, false);
}
}  // namespace

// The route is given without a leading slash, so "members" becomes "/api/v1/members". A null right
// means that being signed in is enough. The lambda keeps the bare pointer to the right, so pass a
// string literal or other text that lives as long as the server.
void serve(TestChurchServer& server, QByteArray method, const QString& route, const char* right, Handler handler)
{
    TestChurchServer* self = &server;
    server.route(std::move(method), QStringLiteral("/api/v1/") + route, [self, right, handler = std::move(handler)](const TestRequest& request) {
        const TestAccount* account = self->bearerAccount(request);
        // Sign-in is checked first, so a request without a known account gets the unauthorized
        // answer even where the right would be missing too.
        if (account == nullptr)
            return TestResponse::unauthorized();
        if (right != nullptr && !hasRight(*account, right))
            return TestResponse::error(403, QStringLiteral("You do not have the right to do this."));
        // The records are fetched from the server for each request rather than captured at
        // registration, so the handler works on the state of that moment.
        return handler(request, self->state<TestChurchRecords>());
    });
}

TestResponse refused(const QString& message) { return TestResponse::error(400, message); }
TestResponse notFound(const QString& message) { return TestResponse::error(404, message); }
TestResponse done(const Json& data) { return TestResponse::ok(data); }
TestResponse noContent() { return TestResponse::empty(204); }

// Anything that is not a whole decimal number, such as "abc" or an empty value, becomes -1, which
// then finds no row among those that have ids.
qint64 idParam(const TestRequest& request, const QString& name)
{
    bool ok = false;
    const qint64 v = request.param(name).toLongLong(&ok);
    return ok ? v : -1;
}

QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() ? s(*it) : QString();
}

// Keeps an empty string as it is, unlike the form version below; a missing key or a value that is
// not a string becomes null.
Json textOrNull(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? *it : Json(nullptr);
}

// Accepts JSON integers only: 3 is an id, while "3", 3.0 and null count as none given.
std::optional<qint64> id(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// A missing or non-numeric value reads as 0, so a caller that must tell absent from zero has to
// check the key itself.
double number(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Text made only of spaces is blank too.
bool isBlank(const Json& object, const char* key) { return text(object, key).trimmed().isEmpty(); }

// A form field has no way to say null, so an empty field and an absent one both become null.
Json Form::textOrNull(const QString& name) const
{
    const QString v = fields.value(name);
    return v.isEmpty() ? Json(nullptr) : q(v);
}

// Form values arrive as text, so "3" is a valid id here, though the JSON version above refuses it.
std::optional<qint64> Form::id(const QString& name) const
{
    bool ok = false;
    const qint64 v = fields.value(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A part with a file name is a file, and one without is a text field. Files under another name
// than fileField are dropped, and if several match, the last one is kept.
Form formOf(const TestRequest& request, const QString& fileField)
{
    Form form;
    for (const TestFormPart& part : request.formParts()) {
        if (part.fileName) {
            if (part.name == fileField)
                form.file = part;
        } else {
            form.fields.insert(part.name, QString::fromUtf8(part.content));
        }
    }
    return form;
}

// One counter serves all prefixes: after seeding, a first call with PMT gives PMT/2024/000004, and
// a next one with PLG gives PLG/2024/000005. The year is fixed and does not follow the clock.
QString nextNumber(TestChurchRecords& records, const QString& prefix)
{
    return QStringLiteral("%1/2024/%2").arg(prefix).arg(records.nextNumber++, 6, 10, QLatin1Char('0'));
}

// Empty parts are skipped so that a name without a middle part does not get two spaces.
QString fullName(const Json& member)
{
    QStringList parts;
    for (const char* key : {"firstName", "middleName", "lastName"}) {
        const QString part = text(member, key);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

Json memberSummary(const TestChurchRecords& records, const Json& member)
{
    const QDate born = QDate::fromString(text(member, "dateOfBirth"), Qt::ISODate);
    const QDate today = QDate::currentDate();
    // The difference in years is one too many until the birthday has come. Someone born on
    // 1985-06-15 is 38 on 2024-06-14, from 39 less one, and 39 the day after. A birth date that
    // cannot be read gives 0. The result depends on today's date, so a test should not expect a
    // fixed age.
    int age = born.isValid() ? today.year() - born.year() : 0;
    if (born.isValid() && (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day())))
        --age;
    // The whole entry is fetched, not just its name, because isActiveMember below is decided by
    // the code ACTIVE and not by the displayed name.
    const Json* status = records.lookup("memberStatuses", id(member, "memberStatusId").value_or(-1));
    // The syncId is built from the id padded to twelve digits, so a member keeps the same one in
    // every answer: id 1 ends in 000000000001.
    return Json{{"id", v(member, "id")},
                {"memberNumber", v(member, "memberNumber")},
                {"fullName", q(fullName(member))},
                {"firstName", v(member, "firstName")},
                {"lastName", v(member, "lastName")},
                {"phone", v(member, "phone")},
                {"email", v(member, "email")},
                {"gender", records.lookupName("genders", v(member, "genderId"))},
                {"age", age},
                {"status", status ? v((*status), "name") : Json(nullptr)},
                {"membershipType", records.lookupName("membershipTypes", v(member, "membershipTypeId"))},
                {"campus", records.lookupName("campuses", v(member, "campusId"))},
                {"isActiveMember", status != nullptr && v((*status), "code") == "ACTIVE"},
                {"syncId", q(QStringLiteral("5b1e0c4a-0000-4000-8000-%1").arg(member.value("id", qint64(0)), 12, 10, QLatin1Char('0')))}};
}

// Adds the lines in the contribution's own currency without converting; a line with no numeric
// amount adds 0.
double contributionTotal(const Json& contribution)
{
    double total = 0.0;
    for (const Json& l : v(contribution, "lines"))
        total += number(l, "amount");
    return total;
}

Json contributionSummary(const TestChurchRecords& records, const Json& c)
{
    QString giver = QStringLiteral("Anonymous");
    // The anonymous flag wins even when a member is recorded. Otherwise the member's name comes
    // first, then the written contributor name, and "Anonymous" remains when neither is found.
    if (!c.value("isAnonymous", false)) {
        if (const Json* m = TestChurchRecords::find(records.members, id(c, "memberId").value_or(-1)))
            giver = fullName(*m);
        else if (!isBlank(c, "contributorName"))
            giver = text(c, "contributorName");
    }
    // Follows the order of the lines and does not merge repeats, so two lines for one fund name it
    // twice. The posted sample gives "General Fund, Building Fund".
    QStringList funds;
    for (const Json& l : v(c, "lines"))
        funds << s(records.lookupName("funds", v(l, "fundId")));
    // A contribution without a currency id is taken as currency 1, and an id that is not in the
    // list is shown as KES.
    const Json* currency = records.lookup("currencies", id(c, "currencyId").value_or(1));
    return Json{{"id", v(c, "id")},
                {"number", v(c, "number")},
                {"date", v(c, "date")},
                {"giver", q(giver)},
                {"memberId", v(c, "memberId")},
                {"funds", q(funds.join(QStringLiteral(", ")))},
                {"paymentMethod", records.lookupName("paymentMethods", v(c, "paymentMethodId"))},
                {"amount", contributionTotal(c)},
                {"currency", currency ? v((*currency), "code") : Json("KES")},
                {"statusKind", v(c, "status")},
                {"source", "app"}};
}

// The balance and percentage are worked out on each call from the stored amounts and are not
// capped: paying 15000 on 12000 gives -3000 and 125. A pledge of zero reports 0 percent instead of
// dividing by zero. An unknown campaign becomes an empty string, whereas unknown lookup names
// become null.
Json pledgeAnswer(const TestChurchRecords& records, const Json& p)
{
    const double pledged = number(p, "amount");
    const double paid = number(p, "paid");
    const Json* campaign = TestChurchRecords::find(records.campaigns, id(p, "campaignId").value_or(-1));
    return Json{{"id", v(p, "id")},
                {"frequency", records.lookupName("frequencies", v(p, "frequencyId"))},
                {"notes", v(p, "notes")},
                {"number", v(p, "number")},
                {"campaign", campaign ? v((*campaign), "name") : Json("")},
                {"pledged", pledged},
                {"paid", paid},
                {"balance", pledged - paid},
                {"percent", pledged > 0 ? paid * 100.0 / pledged : 0.0},
                {"status", records.lookupName("pledgeStatuses", v(p, "statusId"))},
                {"endDate", v(p, "endDate")}};
}

}  // namespace test_routes
