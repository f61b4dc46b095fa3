// What each operation sends: method, route, query keys in order and the JSON body with
// its keys in order, as the test church server receives them. Every case runs against a
// fresh sample church and must succeed there.
#include "api_fixture.h"

namespace {

// Runs the coroutine to its end and drops its answer, so that the lambda of each table row can
// return void whatever type T the operation answers with. A refusal is not handled here: it leaves
// as an exception and reaches the catch in the test body.
template <typename T>
void run(QCoro::Task<T> task)
{
    // A QCoro task can only be moved, so the caller's task is handed on rather than copied.
    runTask(std::move(task));
}

// One row of the table: what to call and the single request expected from it. The text fields are
// plain pointers, so they have to point at literals or constants that live as long as the table.
// The last two fields have defaults, which lets a row for a plain GET or DELETE stop after the
// query.
struct RouteCase {
    const char* name;
    // Takes the repository as an argument instead of capturing it, because the table is built
    // once, before any fixture with a repository exists.
    std::function<void(ApiChurchRepository&)> call;
    const char* method;
    // Relative to the API root and without a leading slash: the test puts "/api/v1/" in front, so
    // "members/1" stands for "/api/v1/members/1".
    const char* path;
    // The complete query, not a selection. An empty one means that the request must carry no query
    // at all.
    TestQuery query;
    const char* body = nullptr;  // the JSON body; none: an empty body
    bool form = false;           // a multipart form instead
};

// GoogleTest prints the parameter of a failing case through this operator; without it the report
// would show the raw bytes of the struct. It has to stay in the namespace of RouteCase, or
// argument-dependent lookup does not find it.
std::ostream& operator<<(std::ostream& os, const RouteCase& c) { return os << c.name; }

// What sampleNewMember() turns into, for creating and for updating alike. Fields the form left
// unset are still sent, as null, so a key missing from the request fails the case. The line breaks
// inside the raw strings here do no harm, since the test parses the text before it compares.
const char* const kNewMemberBody = R"({"firstName":"Grace","middleName":null,"lastName":"Muthoni","genderId":2,"dateOfBirth":"1995-07-09",
    "maritalStatusId":1,"memberStatusId":null,"membershipTypeId":1,"campusId":null,"phone":"254733000222","email":null,"address":null,
    "residence":null,"occupation":null})";

// The same gift for both bodies below; only the post flag differs. With true it has to match
// kPostedGiftBody, which the create case uses, and with false kDraftGiftBody, which the update
// case uses. Change a value here and both texts must follow.
NewContribution newGift(bool post)
{
    NewContribution c;
    c.memberId = 2;
    c.date = day(2024, 3, 14);
    c.paymentMethodId = 2;
    c.reference = QStringLiteral("QAZ987");
    // Two lines on different funds show that the order of the lines is kept. The amounts are
    // doubles and appear in the body as 300.0 and 200.0.
    c.lines = {{.fundId = 1, .amount = 300.0}, {.fundId = 2, .amount = 200.0}};
    c.post = post;
    return c;
}
const char* const kPostedGiftBody = R"({"memberId":2,"contributorName":null,"isAnonymous":false,"date":"2024-03-14","paymentMethodId":2,
    "currencyId":null,"reference":"QAZ987","lines":[{"fundId":1,"amount":300.0},{"fundId":2,"amount":200.0}],"post":true})";
const char* const kDraftGiftBody = R"({"memberId":2,"contributorName":null,"isAnonymous":false,"date":"2024-03-14","paymentMethodId":2,
    "currencyId":null,"reference":"QAZ987","lines":[{"fundId":1,"amount":300.0},{"fundId":2,"amount":200.0}],"post":false})";

// With ends false the end date and description stay unset and are expected as null, as in the
// create case. With true both are filled, as in the update case, so the two rows together cover
// both forms of each optional field.
NewCampaign newCampaign(bool ends)
{
    NewCampaign c;
    c.name = QStringLiteral("Youth camp");
    // Only the id of the fund travels, as "fundId":1; item() leaves code and name empty.
    c.fund = item(1);
    c.goal = 50000;
    c.startDate = day(2024, 4, 1);
    if (ends) {
        c.endDate = day(2024, 8, 31);
        c.description = QStringLiteral("Tents and transport");
    }
    return c;
}

// Sets no pledge date, because the repository supplies it: the expected body has
// "pledgeDate":"2024-03-14", the day of the fixture's fixed clock. Campaign, member and frequency
// are sent by id alone.
NewPledge pledge(qint64 campaignId, qint64 memberId)
{
    NewPledge p;
    p.campaign.id = campaignId;
    p.member = memberRef(memberId);
    p.amount = 6000;
    p.frequency = item(1);
    p.endDate = day(2024, 12, 31);
    p.status = item(2);  // a new pledge does not send it
    return p;
}

// Frequency and end date stay unset and go out as null. An update differs from a new pledge in two
// keys: it carries "statusId":2, taken from the status below, and it has no "pledgeDate".
NewPledge pledgeChange()
{
    // The edit form's placeholders of id 0 for campaign and member.
    NewPledge p;
    p.amount = 12000;
    p.notes = QStringLiteral("Paid early");
    p.status = item(2);
    return p;
}

// The two arguments are independent, as they are in the request. A leader alone gives "leaderId":3
// and no "keepLeader" key; keeping the leader gives "leaderId":null together with
// "keepLeader":true. Description and meeting place are left unset, so they are expected as null.
NewGroup group(bool keepLeader, std::optional<qint64> leader)
{
    NewGroup g;
    g.keepLeader = keepLeader;
    g.name = QStringLiteral("Youth");
    g.groupType = item(2);
    if (leader)
        g.leader = memberRef(*leader);
    g.meetingDay = QStringLiteral("Saturday");
    g.meetingTime = QStringLiteral("15:00");
    return g;
}

// The six head counts are all different, so a count sent under the wrong key cannot pass
// unnoticed. The preacher is left unset and is expected as null.
NewService service()
{
    NewService s;
    s.serviceType = item(1);
    s.date = day(2024, 3, 10);
    s.theme = QStringLiteral("Hope");
    s.men = 30;
    s.women = 45;
    s.youth = 12;
    s.children = 25;
    s.visitors = 4;
    s.newConverts = 1;
    return s;
}

// The new document carries a file and the change to an existing one does not. Both cases expect a
// multipart form, so leaving out the file must not turn the request into JSON.
NewDocument document(bool withFile)
{
    NewDocument d;
    d.title = QStringLiteral("Title deed");
    d.category = DocumentCategoryItem{.id = 2, .code = QStringLiteral("MINUTES")};
    d.date = day(2024, 3, 1);
    if (withFile) {
        // Name and content are set together, since they describe the same file.
        d.fileName = QStringLiteral("deed.pdf");
        d.content = QByteArrayLiteral("%PDF-1.4 deed");
    }
    return d;
}

// Serves the new and the existing sermon alike. Whether the request goes to content/sermons or to
// content/sermons/2 depends on the record passed beside it, not on this input.
NewSermon sermon()
{
    NewSermon s;
    s.title = QStringLiteral("Rooted");
    s.type = SermonTypeItem{.id = 1, .code = QStringLiteral("SERMON")};
    s.date = day(2024, 3, 10);
    return s;
}

// The id of a member detail sits in its summary, so withId(), which sets an id on the record
// itself, does not fit. The id ends up in the route: memberDetail(2) leads to members/2.
MemberDetail memberDetail(qint64 id)
{
    MemberDetail m;
    m.summary.id = id;
    return m;
}
// Nested like the member detail: giftDetail(1) leads to giving/contributions/1.
ContributionDetail giftDetail(qint64 id)
{
    ContributionDetail c;
    c.summary.id = id;
    return c;
}
// Users are told apart by a text id, not a number: user("u-2") leads to admin/users/u-2.
AppUser user(const char* oid)
{
    AppUser u;
    u.oid = QString::fromLatin1(oid);
    return u;
}
// The cover case needs a record that says it has a cover, and withId() fills in nothing but the
// id.
Sermon coveredSermon()
{
    Sermon s = withId<Sermon>(1);
    s.hasCover = true;
    return s;
}

using R = ApiChurchRepository;
using Q = TestQuery;
// Declared at namespace scope so that the lambdas of the table can use it without a capture.
const QString kPosted = QStringLiteral("posted");

// Fields stand in the order of RouteCase. Calls must succeed, so the ids have to fit the sample
// church. Rows with no body expect an empty one; form rows write nullptr for the body to reach the
// last field. Some rows pass a value the request must not follow: contributions() is asked for 10
// and services() for 5, yet "take" has to be 30 and 12. Names must be unique, as they become test
// names.
const RouteCase kCases[] = {
    {"lookups", [](R& r) { run(r.lookups()); }, "GET", "settings/lookups", {}},
    {"me", [](R& r) { run(r.me()); }, "GET", "auth/me", {}},
    {"users", [](R& r) { run(r.users()); }, "GET", "admin/users", {}},
    {"roles", [](R& r) { run(r.roles()); }, "GET", "admin/roles", {}},
    {"saveUserNew",
     [](R& r) {
         // No existing user is given, so this has to become a POST. The active flag is not set
         // here, yet the body expects "isActive":true, which is the default of UserSave. The
         // existing user in the next row gets a PUT whose body has neither user name, first-logon
         // flag nor member id.
         run(r.saveUser(std::nullopt, UserSave{.userName = QStringLiteral("clerk@grace.test"), .password = QStringLiteral("Clerk#2024"),
                                               .roles = {QStringLiteral("Secretary")}, .changePasswordOnFirstLogon = true, .memberId = 2}));
     },
     "POST", "admin/users", {},
     R"({"userName":"clerk@grace.test","password":"Clerk#2024","roles":["Secretary"],"isActive":true,"changePasswordOnFirstLogon":true,"memberId":2})"},
    {"saveUserExisting",
     [](R& r) { run(r.saveUser(user("u-2"), UserSave{.roles = {QStringLiteral("Treasurer"), QStringLiteral("Secretary")}, .isActive = false})); },
     "PUT", "admin/users/u-2", {}, R"({"password":null,"roles":["Treasurer","Secretary"],"isActive":false})"},

    {"membersFirstPage", [](R& r) { run(r.members(MemberFilter::active, std::nullopt, 30)); }, "GET", "members",
     Q{{"filter", "active"}, {"skip", "0"}, {"take", "30"}}},
    {"membersSearchNextPage", [](R& r) { run(r.members(MemberFilter::all, QStringLiteral("wanj"), 40, 40)); }, "GET", "members",
     Q{{"search", "wanj"}, {"filter", "all"}, {"skip", "40"}, {"take", "40"}}},
    {"member", [](R& r) { run(r.member(1)); }, "GET", "members/1", {}},
    {"createMember", [](R& r) { run(r.createMember(sampleNewMember())); }, "POST", "members", {}, kNewMemberBody},
    {"updateMember", [](R& r) { run(r.updateMember(memberDetail(2), sampleNewMember())); }, "PUT", "members/2", {}, kNewMemberBody},
    {"deleteMember", [](R& r) { run(r.deleteMember(memberRef(3))); }, "DELETE", "members/3", {}},

    {"contributionsFirstPage", [](R& r) { run(r.contributions(std::nullopt, 0, ContributionStatusFilter::all, 30)); }, "GET", "giving/contributions",
     Q{{"status", "all"}, {"skip", "0"}, {"take", "30"}}},
    {"contributionsTakeIsAlways30", [](R& r) { run(r.contributions(QStringLiteral("PMT"), 30, ContributionStatusFilter::voided, 10)); }, "GET",
     "giving/contributions", Q{{"search", "PMT"}, {"status", "voided"}, {"skip", "30"}, {"take", "30"}}},
    {"contribution", [](R& r) { run(r.contribution(2)); }, "GET", "giving/contributions/2", {}},
    {"createContribution", [](R& r) { run(r.createContribution(newGift(true))); }, "POST", "giving/contributions", {}, kPostedGiftBody},
    {"updateContribution", [](R& r) { run(r.updateContribution(giftDetail(1), newGift(false))); }, "PUT", "giving/contributions/1", {}, kDraftGiftBody},
    {"postContribution", [](R& r) { run(r.postContribution(1)); }, "POST", "giving/contributions/1/post", {}},
    {"deleteContribution", [](R& r) { run(r.deleteContribution(withId<ContributionSummary>(1))); }, "DELETE", "giving/contributions/1", {}},

    {"campaigns", [](R& r) { run(r.campaigns()); }, "GET", "giving/campaigns", {}},
    {"createCampaign", [](R& r) { run(r.createCampaign(newCampaign(false))); }, "POST", "giving/campaigns", {},
     R"({"name":"Youth camp","fundId":1,"goalAmount":50000.0,"startDate":"2024-04-01","endDate":null,"description":null})"},
    {"updateCampaign", [](R& r) { run(r.updateCampaign(withId<Campaign>(1), newCampaign(true))); }, "PUT", "giving/campaigns/1", {},
     R"({"name":"Youth camp","fundId":1,"goalAmount":50000.0,"startDate":"2024-04-01","endDate":"2024-08-31","description":"Tents and transport"})"},
    {"deleteCampaign", [](R& r) { run(r.deleteCampaign(withId<Campaign>(2))); }, "DELETE", "giving/campaigns/2", {}},
    {"createPledgeDatedToday", [](R& r) { run(r.createPledge(pledge(1, 1))); }, "POST", "giving/pledges", {},
     R"({"campaignId":1,"memberId":1,"amount":6000.0,"frequencyId":1,"pledgeDate":"2024-03-14","endDate":"2024-12-31","notes":null})"},
    {"updatePledgeSendsStatusNotDate", [](R& r) { run(r.updatePledge(withId<Pledge>(1), pledgeChange())); }, "PUT", "giving/pledges/1", {},
     R"({"campaignId":0,"memberId":0,"amount":12000.0,"frequencyId":null,"endDate":null,"notes":"Paid early","statusId":2})"},
    {"deletePledge", [](R& r) { run(r.deletePledge(withId<Pledge>(1))); }, "DELETE", "giving/pledges/1", {}},

    {"groups", [](R& r) { run(r.groups()); }, "GET", "community/groups", {}},
    {"groupMembers", [](R& r) { run(r.groupMembers(1)); }, "GET", "community/groups/1/members", {}},
    {"createGroup", [](R& r) { run(r.createGroup(group(false, 2))); }, "POST", "community/groups", {},
     R"({"name":"Youth","groupTypeId":2,"description":null,"leaderId":2,"meetingDay":"Saturday","meetingTime":"15:00","meetingLocation":null})"},
    {"updateGroupNewLeader", [](R& r) { run(r.updateGroup(withId<ChurchGroup>(1), group(false, 3))); }, "PUT", "community/groups/1", {},
     R"({"name":"Youth","groupTypeId":2,"description":null,"leaderId":3,"meetingDay":"Saturday","meetingTime":"15:00","meetingLocation":null})"},
    {"updateGroupKeepingLeader", [](R& r) { run(r.updateGroup(withId<ChurchGroup>(1), group(true, std::nullopt))); }, "PUT", "community/groups/1", {},
     R"({"name":"Youth","groupTypeId":2,"description":null,"leaderId":null,"meetingDay":"Saturday","meetingTime":"15:00","meetingLocation":null,
         "keepLeader":true})"},
    {"deleteGroup", [](R& r) { run(r.deleteGroup(withId<ChurchGroup>(1))); }, "DELETE", "community/groups/1", {}},
    {"addGroupMemberWithoutRole", [](R& r) { run(r.addGroupMember(withId<ChurchGroup>(1), memberRef(3), std::nullopt)); }, "POST",
     "community/groups/1/members", {}, R"({"memberId":3,"roleId":null})"},
    {"addGroupMemberWithRole", [](R& r) { run(r.addGroupMember(withId<ChurchGroup>(1), memberRef(3), item(2))); }, "POST", "community/groups/1/members",
     {}, R"({"memberId":3,"roleId":2})"},

    {"services", [](R& r) { run(r.services()); }, "GET", "community/services", Q{{"take", "12"}}},
    {"servicesTakeIsAlways12", [](R& r) { run(r.services(5)); }, "GET", "community/services", Q{{"take", "12"}}},
    {"createService", [](R& r) { run(r.createService(service())); }, "POST", "community/services", {},
     R"({"serviceTypeId":1,"date":"2024-03-10","theme":"Hope","preacher":null,"men":30,"women":45,"youth":12,"children":25,"visitors":4,
         "newConverts":1})"},
    {"updateService", [](R& r) { run(r.updateService(withId<ChurchService>(1), service())); }, "PUT", "community/services/1", {},
     R"({"serviceTypeId":1,"date":"2024-03-10","theme":"Hope","preacher":null,"men":30,"women":45,"youth":12,"children":25,"visitors":4,
         "newConverts":1})"},
    {"deleteService", [](R& r) { run(r.deleteService(withId<ChurchService>(1))); }, "DELETE", "community/services/1", {}},

    {"mainDashboard", [](R& r) { run(r.mainDashboard()); }, "GET", "dashboard/main", {}},
    {"givingDashboard", [](R& r) { run(r.givingDashboard()); }, "GET", "dashboard/giving", {}},
    {"membershipDashboard", [](R& r) { run(r.membershipDashboard()); }, "GET", "dashboard/membership", {}},
    {"exportKinds", [](R& r) { run(r.exportKinds()); }, "GET", "exports", {}},
    {"exportWithoutFilter", [](R& r) { run(r.exportTable(ExportKindKey::members, {})); }, "GET", "exports/members", {}},
    {"exportWithEndDateOnly", [](R& r) { run(r.exportTable(ExportKindKey::members, ExportFilter{.to = day(2024, 3, 31)})); }, "GET", "exports/members",
     Q{{"to", "2024-03-31"}}},
    {"exportWithDatesAndStatus",
     [](R& r) { run(r.exportTable(ExportKindKey::contributions, ExportFilter{.from = day(2024, 1, 1), .to = day(2024, 3, 31), .status = kPosted})); },
     "GET", "exports/contributions", Q{{"from", "2024-01-01"}, {"to", "2024-03-31"}, {"status", "posted"}}},

    {"documentsOfAll", [](R& r) { run(r.documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt)); }, "GET", "content/documents",
     Q{{"scope", "all"}}},
    {"documentsOfOneMember", [](R& r) { run(r.documents(QStringLiteral("BAPTISM"), 1, DocumentScope::members, QStringLiteral("jane"))); }, "GET",
     "content/documents", Q{{"memberId", "1"}, {"scope", "members"}, {"category", "BAPTISM"}, {"search", "jane"}}},
    {"documentContent", [](R& r) { run(r.documentContent(withId<ChurchDocument>(1))); }, "GET", "content/documents/1/file", {}},
    {"saveDocumentNew", [](R& r) { run(r.saveDocument(std::nullopt, document(true))); }, "POST", "content/documents", {}, nullptr, true},
    {"saveDocumentExisting", [](R& r) { run(r.saveDocument(withId<ChurchDocument>(2), document(false))); }, "POST", "content/documents/2", {}, nullptr,
     true},
    {"deleteDocument", [](R& r) { run(r.deleteDocument(withId<ChurchDocument>(2))); }, "DELETE", "content/documents/2", {}},

    {"sermonsUnfiltered", [](R& r) { run(r.sermons(std::nullopt, std::nullopt, std::nullopt)); }, "GET", "content/sermons", {}},
    {"sermonsFiltered", [](R& r) { run(r.sermons(QStringLiteral("faith"), QStringLiteral("FAITH"), QStringLiteral("SERMON"))); }, "GET",
     "content/sermons", Q{{"type", "SERMON"}, {"topic", "FAITH"}, {"search", "faith"}}},
    {"sermon", [](R& r) { run(r.sermon(1)); }, "GET", "content/sermons/1", {}},
    {"saveSermonNew", [](R& r) { run(r.saveSermon(std::nullopt, sermon())); }, "POST", "content/sermons", {}, nullptr, true},
    {"saveSermonExisting", [](R& r) { run(r.saveSermon(withId<Sermon>(2), sermon())); }, "POST", "content/sermons/2", {}, nullptr, true},
    {"deleteSermon", [](R& r) { run(r.deleteSermon(withId<Sermon>(2))); }, "DELETE", "content/sermons/2", {}},
    {"sermonCover", [](R& r) { run(r.sermonCover(coveredSermon())); }, "GET", "content/sermons/1/cover", {}},
};

// GoogleTest builds a new object of this class for every row, so each case has its own server,
// church and repository, and its list of requests starts empty.
class ApiRoutes : public ::testing::TestWithParam<RouteCase>, public ApiRepositoryFixture {};

}  // namespace

// Makes the call of the row first and then compares the one request that the server recorded, part
// by part. The answer itself is not looked at, beyond the call having to succeed.
TEST_P(ApiRoutes, SendsTheRouteQueryAndBody)
{
    const RouteCase& c = GetParam();
    // Catching the refusal here puts the server's message into the report, which usually names the
    // wrong field or id sooner than the comparisons below would.
    try {
        c.call(*repo);
    } catch (const ApiException& e) {
        // FAIL also returns from the test, so nothing is compared after a refused call.
        FAIL() << "refused: " << e.message().toStdString();
    }

    const QList<TestRequest> sent = apiRequests();
    // Must be an ASSERT: first() below needs an element. The count also proves that an operation
    // makes do with a single request.
    ASSERT_EQ(sent.size(), 1);
    const TestRequest& request = sent.first();
    EXPECT_EQ(request.method, QByteArray(c.method));
    EXPECT_EQ(request.path, QStringLiteral("/api/v1/") + QString::fromLatin1(c.path));
    EXPECT_EQ(request.query, c.query);
    // The content type of a form goes on with a boundary after this prefix, so only the start is
    // compared. The parts of the form are not examined here.
    if (c.form) {
        EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data"));
    } else if (c.body != nullptr) {
        // Both sides are written out by the same dump(), which evens out spaces and line breaks
        // but keeps the order of the keys and the form of the values visible, such as null or
        // 6000.0.
        EXPECT_EQ(request.json().dump(), Json::parse(c.body).dump());
    } else {
        // Nothing at all may be sent: even "{}" or "null" would fail. The body is printed to show
        // what came instead.
        EXPECT_TRUE(request.body.isEmpty()) << request.body.toStdString();
    }
}

// The row name ends the test name, as in
// EveryOperation/ApiRoutes.SendsTheRouteQueryAndBody/member. GoogleTest accepts only letters,
// digits and underscores there, which is why row names have no spaces.
INSTANTIATE_TEST_SUITE_P(EveryOperation, ApiRoutes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });
