// How the answers of the church server are read: the envelope, the list shapes and the
// records of a sample of operations; and writes that the server's church keeps.
#include "api_fixture.h"

namespace {

// Replaces one route's answer with a fixed body.
void answer(TestChurchServer& server, const char* path, const Json& body)
{
    // The body is captured by value because the handler runs later, once for each request, when
    // the caller's Json may be gone. Tests that loop over shapes call this again for the same
    // path, and the newest answer is the one served. Only GET is replaced, so writes to the same
    // path are untouched.
    server.route("GET", QStringLiteral("/api/v1/") + QString::fromLatin1(path), [body](const TestRequest&) { return TestResponse::json(body); });
}

// Keeps the order of the list, so comparing the result with expected titles checks order and count
// as well as content.
QStringList documentTitles(const QList<ChurchDocument>& documents)
{
    QStringList out;
    for (const ChurchDocument& d : documents)
        out << d.title;
    return out;
}

QStringList sermonTitles(const QList<Sermon>& sermons)
{
    QStringList out;
    for (const Sermon& s : sermons)
        out << s.title;
    return out;
}

}  // namespace

TEST_F(ApiRepositoryTest, MemberDetailWithGroupsGivingAndPledges)
{
    // Member 1 has giving but no pledges and member 2 has a pledge, so the two reads together
    // cover both lists of the detail.
    const MemberDetail jane = runTask(repo->member(1));
    EXPECT_EQ(jane.summary.id, 1);
    EXPECT_EQ(jane.summary.fullName, "JANE WANJIKU");
    EXPECT_EQ(jane.summary.memberNumber, "MBR/2020/000001");
    EXPECT_EQ(jane.summary.gender, "Female");
    EXPECT_EQ(jane.summary.status, "Active");
    EXPECT_TRUE(jane.summary.isActiveMember);
    EXPECT_EQ(jane.dateOfBirth, day(1985, 6, 15));
    EXPECT_EQ(jane.maritalStatus, "Single");
    // ASSERT rather than EXPECT before an index: a wrong size ends the test here instead of
    // reading past the end of the list.
    ASSERT_EQ(jane.groups.size(), 1);
    EXPECT_EQ(jane.groups[0].groupId, 1);
    EXPECT_EQ(jane.groups[0].group, "CHOIR");
    EXPECT_EQ(jane.groups[0].role, "Leader");
    // The giving part is optional and is dereferenced below, so its absence has to stop the test.
    ASSERT_TRUE(jane.giving.has_value());
    EXPECT_DOUBLE_EQ(jane.giving->lifetimeTotal, 750.5);  // the posted gift only
    ASSERT_EQ(jane.giving->recent.size(), 1);
    EXPECT_EQ(jane.giving->recent[0].number, "PMT/2024/000002");
    EXPECT_EQ(jane.giving->lastGiftDate, day(2024, 3, 3));
    EXPECT_TRUE(jane.pledges.isEmpty());

    const MemberDetail peter = runTask(repo->member(2));
    ASSERT_EQ(peter.pledges.size(), 1);
    EXPECT_EQ(peter.pledges[0].number, "PLG/2024/000001");
    EXPECT_EQ(peter.pledges[0].campaign, "NEW SANCTUARY");
    EXPECT_DOUBLE_EQ(peter.pledges[0].pledged, 12000);
    // 12000 pledged with 9000 still open means 3000 was paid, the same figure the campaign test
    // reads as received.
    EXPECT_DOUBLE_EQ(peter.pledges[0].balance, 9000);
    EXPECT_EQ(peter.pledges[0].frequency, "Monthly");
}

TEST_F(ApiRepositoryTest, ContributionDetailWithItsFundLines)
{
    const ContributionDetail gift = runTask(repo->contribution(2));
    EXPECT_EQ(gift.summary.number, "PMT/2024/000002");
    EXPECT_TRUE(gift.summary.isPosted());
    EXPECT_EQ(gift.summary.giver, "JANE WANJIKU");
    EXPECT_EQ(gift.summary.memberId, 1);
    EXPECT_EQ(gift.summary.paymentMethod, "M-Pesa");
    // The summary joins the fund names into one text, in the order of the lines checked below.
    EXPECT_EQ(gift.summary.funds, "General Fund, Building Fund");
    EXPECT_DOUBLE_EQ(gift.summary.amount, 750.5);
    EXPECT_EQ(gift.reference, "QWE123RTY");
    // QDateTime compares instants, so the server's time must be read as local time. Read as UTC,
    // it would differ on any machine whose zone is not at UTC on that day.
    EXPECT_EQ(gift.postedOn, QDateTime(QDate(2024, 3, 3), QTime(10, 0), Qt::LocalTime));
    // The two lines add up to the amount of the summary: 500.0 + 250.5 = 750.5.
    ASSERT_EQ(gift.lines.size(), 2);
    EXPECT_EQ(gift.lines[0].fund, "General Fund");
    EXPECT_DOUBLE_EQ(gift.lines[0].amount, 500.0);
    EXPECT_EQ(gift.lines[1].fund, "Building Fund");
    EXPECT_DOUBLE_EQ(gift.lines[1].amount, 250.5);
}

TEST_F(ApiRepositoryTest, CampaignsWithTheirProgress)
{
    const QList<Campaign> campaigns = runTask(repo->campaigns());
    ASSERT_EQ(campaigns.size(), 2);
    const Campaign& sanctuary = campaigns[0];
    EXPECT_EQ(sanctuary.name, "NEW SANCTUARY");
    EXPECT_EQ(sanctuary.fund, "Building Fund");
    EXPECT_DOUBLE_EQ(sanctuary.goal, 100000);
    EXPECT_DOUBLE_EQ(sanctuary.pledged, 12000);
    EXPECT_DOUBLE_EQ(sanctuary.received, 3000);
    // Progress is measured by what was received against the goal: 3000 of 100000 is 3.0 percent.
    // Measured against the 12000 pledged it would be 25.
    EXPECT_DOUBLE_EQ(sanctuary.percent, 3.0);
    EXPECT_EQ(sanctuary.pledgers, 1);
    EXPECT_EQ(sanctuary.startDate, day(2024, 1, 1));
    EXPECT_EQ(sanctuary.endDate, day(2024, 12, 31));
    // A campaign without an end date must read as no date at all, not as a default or invalid one.
    EXPECT_EQ(campaigns[1].endDate, std::nullopt);
    EXPECT_EQ(campaigns[1].pledgers, 0);
}

TEST_F(ApiRepositoryTest, ExportTablesWrittenWithRowsOrCapitalRows)
{
    // Of the sample gifts only number 2 is posted: gift 1 is a draft and gift 3 is voided, so the
    // filter leaves one row.
    const ExportTable gifts = runTask(repo->exportTable(ExportKindKey::contributions, ExportFilter{.status = QStringLiteral("posted")}));
    EXPECT_EQ(gifts.kind, "contributions");
    ASSERT_EQ(gifts.columns.size(), 5);
    EXPECT_EQ(gifts.columns[3].type, ExportColumnType::money);
    ASSERT_EQ(gifts.rows.size(), 1);
    const ExportRow& row = gifts.rows[0];
    ASSERT_EQ(row.size(), 5);
    // std::get throws when the cell holds another alternative, so these lines check the type each
    // cell was read as, along with its value. A date left as text or an amount left as a whole
    // number would fail here.
    EXPECT_EQ(std::get<QString>(row[0]), "PMT/2024/000002");
    EXPECT_EQ(std::get<QDateTime>(row[1]).date(), QDate(2024, 3, 3));
    EXPECT_DOUBLE_EQ(std::get<double>(row[3]), 750.5);

    const ExportTable attendance = runTask(repo->exportTable(ExportKindKey::attendance, {}));
    ASSERT_EQ(attendance.rows.size(), 1);
    ASSERT_EQ(attendance.rows[0].size(), 3);
    EXPECT_EQ(std::get<QString>(attendance.rows[0][1]), "Sunday service");
    // A head count has to arrive as a whole number. Had it been read as a double, as the money
    // cell above is, std::get<qint64> would throw.
    EXPECT_EQ(std::get<qint64>(attendance.rows[0][2]), 125);
}

TEST_F(ApiRepositoryTest, MemberPagesCarryTheTotalOfTheFilter)
{
    const Paged<MemberSummary> visitors = runTask(repo->members(MemberFilter::visitors, std::nullopt, 30));
    ASSERT_EQ(visitors.items.size(), 1);
    EXPECT_EQ(visitors.items[0].fullName, "MARY ACHIENG");
    EXPECT_EQ(visitors.total, 1);

    // One item a page, starting past the first: of the two active members the second comes back.
    // The total stays 2 because it counts everyone the filter matches, not the items of this page.
    const Paged<MemberSummary> second = runTask(repo->members(MemberFilter::active, std::nullopt, 1, 1));
    ASSERT_EQ(second.items.size(), 1);
    EXPECT_EQ(second.items[0].fullName, "PETER OTIENO");
    EXPECT_EQ(second.total, 2);
}

// A server that answers a page with more items than were asked for: the page holds the first
// of them only, however many came.
TEST_F(ApiRepositoryTest, PagesHoldAtMostWhatWasAskedFor)
{
    // Ids run from 1 without gaps, so the id of the last item kept equals the number of items
    // kept. That is how the checks below tell that the first items were held and the rest dropped.
    Json many = Json::array();
    for (int i = 0; i < 5000; ++i)
        many.push_back(Json{{"id", i + 1}, {"number", "N" + std::to_string(i + 1)}});
    // One body serves both routes, since the checks look only at the ids, the number of items and
    // the total.
    const Json page{{"success", true}, {"data", {{"items", many}, {"total", 5000}}}};
    answer(server, "members", page);
    answer(server, "giving/contributions", page);

    const Paged<MemberSummary> members = runTask(repo->members(MemberFilter::all, std::nullopt, 30));
    ASSERT_EQ(members.items.size(), 30);
    EXPECT_EQ(members.items.first().id, 1);
    EXPECT_EQ(members.items.last().id, 30);
    // Cutting the items leaves the server's total alone, so a pager still knows that 5000 exist.
    EXPECT_EQ(members.total, 5000);

    const Paged<ContributionSummary> gifts = runTask(repo->contributions(std::nullopt, 0, ContributionStatusFilter::all, 10));
    // The bound for gifts is the constant PageSize::contributions, and the last id must equal it
    // for the reason given above.
    ASSERT_EQ(gifts.items.size(), PageSize::contributions);
    EXPECT_EQ(gifts.items.last().id, PageSize::contributions);
}

// A search past the longest a box takes goes to the server cut, as every store cuts it.
TEST_F(ApiRepositoryTest, ASearchPastTheLongestIsSentCut)
{
    // Five letters 400 times make 2000 characters. The test says something only while
    // kMaxSearchLength is below that; otherwise left() returns the whole text and no cut is
    // checked.
    const QString pasted = QStringLiteral("smith").repeated(400);
    runTask(repo->members(MemberFilter::all, pasted, 30));
    // Looks at the last request the server saw, so it has to come straight after the call it
    // checks.
    EXPECT_EQ(server.requests().last().queryValue(QStringLiteral("search")), pasted.left(kMaxSearchLength));
    runTask(repo->contributions(pasted, 0, ContributionStatusFilter::all, 30));
    EXPECT_EQ(server.requests().last().queryValue(QStringLiteral("search")), pasted.left(kMaxSearchLength));
}

// The profile read through each shape of answer.
TEST_F(ApiRepositoryTest, EnvelopeIsUnwrappedOnlyWhenItHasSuccessAndData)
{
    // The one field that tells the shapes apart: the name is filled in only when the reader looked
    // at the right level of the body.
    const Json profile{{"userName", "clerk@grace.test"}};
    struct Case {
        const char* what;
        Json body;
        const char* userName;
    };
    // What counts is that both keys are present, not what success says: a false one with data is
    // still unwrapped. With data alone, the body is taken as the profile itself, which has no
    // userName, so the name stays empty. Bodies that are no object give an empty profile too and
    // do not throw.
    const Case cases[] = {
        {"bare object", profile, "clerk@grace.test"},
        {"envelope", Json{{"success", true}, {"data", profile}}, "clerk@grace.test"},
        {"envelope saying no but carrying data", Json{{"success", false}, {"data", profile}}, "clerk@grace.test"},
        {"data without success is the body itself", Json{{"data", profile}}, ""},
        {"envelope with data that is not an object", Json{{"success", true}, {"data", Json::array({profile})}}, ""},
        {"an array", Json::array({profile}), ""},
        {"a number", 42, ""},
        {"no body", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(server, "auth/me", c.body);
        const Me me = runTask(repo->me());
        EXPECT_EQ(me.userName, QString::fromLatin1(c.userName));
    }
}

TEST_F(ApiRepositoryTest, DocumentAndSermonListsComeAsArrayOrItems)
{
    const Json first{{"id", 5}, {"title", "First"}};
    const Json second{{"id", 6}, {"title", "Second"}};
    struct Case {
        const char* what;
        Json body;
        QStringList titles;
    };
    // Four accepted shapes come first, then the damaged ones. In the list of five entries the
    // number, the text and the null are dropped and the two objects keep their order. A body with
    // no usable list yields an empty result, not a failure.
    const Case cases[] = {
        {"array", Json::array({first, second}), {"First", "Second"}},
        {"object with items", Json{{"items", Json::array({first})}, {"total", 1}}, {"First"}},
        {"envelope with items", Json{{"success", true}, {"data", Json{{"items", Json::array({second})}}}}, {"Second"}},
        {"envelope with an array", Json{{"success", true}, {"data", Json::array({first})}}, {"First"}},
        {"items that are not objects are skipped", Json::array({first, 7, "x", nullptr, second}), {"First", "Second"}},
        {"object without items", Json{{"total", 2}}, {}},
        {"items that are not a list", Json{{"items", first}}, {}},
        {"a text", "documents", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both routes get the same body, so documents and sermons are held to the same rules for
        // every shape.
        answer(server, "content/documents", c.body);
        answer(server, "content/sermons", c.body);
        EXPECT_EQ(documentTitles(runTask(repo->documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt))), c.titles);
        EXPECT_EQ(sermonTitles(runTask(repo->sermons(std::nullopt, std::nullopt, std::nullopt))), c.titles);
    }
}

TEST_F(ApiRepositoryTest, OtherListsComeOnlyAsArrays)
{
    // The same object with items that documents and sermons accept gives no campaigns here: this
    // list is read only from an array.
    answer(server, "giving/campaigns", Json{{"items", Json::array({Json{{"name", "X"}}})}});
    EXPECT_TRUE(runTask(repo->campaigns()).isEmpty());

    // The text between the two objects is skipped without leaving a gap, which puts ELDERS at
    // index 1.
    answer(server, "community/groups", Json::array({Json{{"name", "CHOIR"}}, "YOUTH", Json{{"name", "ELDERS"}}}));
    const QList<ChurchGroup> groups = runTask(repo->groups());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].name, "ELDERS");

    // The dashboard is an object, so an array offers nothing to read and the defaults show: KES as
    // the currency and no figures.
    answer(server, "dashboard/main", Json::array());
    const MainDashboard home = runTask(repo->mainDashboard());
    EXPECT_EQ(home.currencyCode, "KES");
    EXPECT_TRUE(home.kpis.isEmpty());
}

TEST_F(ApiRepositoryTest, WritesAreKeptByTheServersChurch)
{
    const MemberDetail created = runTask(repo->createMember(sampleNewMember()));
    EXPECT_EQ(created.summary.fullName, "GRACE MUTHONI");
    EXPECT_TRUE(created.summary.memberNumber.startsWith("MBR/"));
    // The search is in lower case while the name is kept in capitals, so this also relies on the
    // server matching without regard to case.
    const Paged<MemberSummary> found = runTask(repo->members(MemberFilter::all, QStringLiteral("muthoni"), 30));
    ASSERT_EQ(found.items.size(), 1);
    EXPECT_EQ(found.items[0].id, created.summary.id);

    NewContribution gift;
    gift.memberId = created.summary.id;
    gift.date = day(2024, 3, 14);
    gift.paymentMethodId = 1;
    gift.lines = {{.fundId = 2, .amount = 1200.0}};
    // Recorded and posted in one call. The check for drafts at the end depends on it: left as a
    // draft, this gift would still be in that list.
    gift.post = true;
    const ContributionDetail recorded = runTask(repo->createContribution(gift));
    EXPECT_TRUE(recorded.summary.isPosted());
    EXPECT_EQ(recorded.summary.giver, "GRACE MUTHONI");

    // Gift 1 is the sample's only draft, so once it is posted the list of drafts must be empty.
    const ContributionDetail posted = runTask(repo->postContribution(1));
    EXPECT_TRUE(posted.summary.isPosted());
    EXPECT_TRUE(runTask(repo->contributions(std::nullopt, 0, ContributionStatusFilter::draft, 30)).items.isEmpty());
}

// The leader a form kept stays; a leader cleared on purpose goes.
TEST_F(ApiRepositoryTest, GroupChangeKeepsTheLeaderOnlyWhenAsked)
{
    // Only the id is filled in. The group handed over carries no leader, so the name that survives
    // the first change must come from what the server has on record.
    ChurchGroup choir;
    choir.id = 1;
    NewGroup g;
    g.name = QStringLiteral("Choir");
    g.groupType = item(1);

    // The three changes build on each other: the leader is kept, then cleared, then set. Each
    // starts from what the one before left, so their order matters.
    g.keepLeader = true;
    runTask(repo->updateGroup(choir, g));
    EXPECT_EQ(runTask(repo->groups())[0].leader, "JANE WANJIKU");

    g.keepLeader = false;
    runTask(repo->updateGroup(choir, g));
    EXPECT_EQ(runTask(repo->groups())[0].leader, std::nullopt);

    // keepLeader is still false here, so a leader given in the form is taken even though the old
    // one is not kept.
    g.leader = memberRef(3);
    runTask(repo->updateGroup(choir, g));
    EXPECT_EQ(runTask(repo->groups())[0].leader, "MARY ACHIENG");
    EXPECT_EQ(runTask(repo->groupMembers(1)).size(), 3);  // the new leader joined
}

TEST_F(ApiRepositoryTest, ServicesAskForTwelveAndYieldAtMostWhatWasAsked)
{
    // Fourteen services on 1 to 14 January, each with its index as the number of men, so that
    // number identifies the service in the checks below.
    for (int i = 0; i < 14; ++i) {
        church().services.append(Json{{"id", 200 + i}, {"serviceTypeId", 1}, {"date", QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate).toStdString()},
                                      {"theme", nullptr}, {"preacher", nullptr}, {"men", i}, {"women", 0}, {"youth", 0}, {"children", 0},
                                      {"visitors", 0}, {"newConverts", 0}});
    }
    const QList<ChurchService> latest = runTask(repo->services());
    ASSERT_EQ(latest.size(), 12);
    // The newest service is the sample's own of 3 March, ahead of all those added in the loop.
    EXPECT_EQ(latest[0].date, day(2024, 3, 3));

    const QList<ChurchService> few = runTask(repo->services(5));
    ASSERT_EQ(few.size(), 5);
    // Newest first: index 0 is 3 March, then come 14, 13, 12 and 11 January with 13, 12, 11 and 10
    // men, so index 4 has 10.
    EXPECT_EQ(few[4].men, 10);
    // The request still asks for twelve although five were wanted; the cut to five happens on the
    // client.
    EXPECT_EQ(server.requests().last().queryValue(QStringLiteral("take")), "12");
}
