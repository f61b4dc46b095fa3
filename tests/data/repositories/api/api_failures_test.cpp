// How the server's refusals and the client's failures reach the caller: always as
// ApiException, with the server's status and message.
#include "api_fixture.h"

using namespace std::chrono_literals;

namespace {

// Complete and valid, so a refusal in a test that sends it comes from the user's rights and not
// from the data.
NewCampaign campaign()
{
    NewCampaign c;
    c.name = QStringLiteral("Youth camp");
    c.fund = item(1);
    c.goal = 50000;
    c.startDate = day(2024, 4, 1);
    return c;
}

// How many of the server's rows name the member.
qint64 recordsOf(const QList<Json>& rows, qint64 memberId)
{
    // Both sides are compared as Json, so a row without a memberId, or with a null one, simply
    // does not match instead of failing in a conversion to a number.
    return std::count_if(rows.begin(), rows.end(), [&](const Json& row) { return row.value("memberId", Json()) == Json(memberId); });
}

}  // namespace

TEST_F(ApiRepositoryTest, RefusalsCarryTheServersStatusAndMessage)
{
    // Just the id is set, because the refusal must come from the server's own record of gift 2,
    // which is posted, and not from a status held by the client.
    ContributionDetail posted;
    posted.summary.id = 2;
    AppUser stranger;
    stranger.oid = QStringLiteral("u-9");
    NewSermon untitled;
    untitled.type = SermonTypeItem{.id = 1};
    untitled.date = day(2024, 3, 10);

    struct Case {
        const char* what;
        std::function<ApiException()> fail;
        int status;
        QString message;
    };
    // Each call sits in a lambda, so it runs in the loop under its own trace and not while the
    // table is built. The expected texts are worked out while it is built, before any refused
    // call: names, numbers and counts come from the server's data, so they follow the sample when
    // it changes. The lambdas capture by reference, so the records above must outlive the table.
    const Case cases[] = {
        {"missing member", [&] { return failureOf(repo->member(99)); }, 404, NotFoundText::member},
        {"missing contribution", [&] { return failureOf(repo->contribution(99)); }, 404, NotFoundText::contribution},
        {"missing pledge", [&] { return failureOf(repo->updatePledge(withId<Pledge>(99), NewPledge{.amount = 10})); }, 404, NotFoundText::pledge},
        {"missing user", [&] { return failureOf(repo->saveUser(stranger, UserSave{.roles = {QStringLiteral("Secretary")}})); }, 404,
         NotFoundText::user},
        {"member with gifts", [&] { return failureOf(repo->deleteMember(memberRef(1))); }, 400,
         runTask(repo->member(1)).summary.fullName + QStringLiteral(" has %1 gift(s) and %2 pledge(s) on record, so they cannot be deleted. "
                                                                     "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead.")
                                                          .arg(recordsOf(church().contributions, 1))
                                                          .arg(recordsOf(church().pledges, 1))},
        {"change of a posted gift", [&] { return failureOf(repo->updateContribution(posted, NewContribution{})); }, 400,
         QStringLiteral("Only draft contributions can be changed.")},
        {"posting a voided gift", [&] { return failureOf(repo->postContribution(3)); }, 400,
         QStringLiteral("Contribution %1 is already voided.").arg(runTask(repo->contribution(3)).summary.number)},
        {"campaign with pledges", [&] { return failureOf(repo->deleteCampaign(withId<Campaign>(1))); }, 400,
         QStringLiteral("This campaign has pledges and cannot be deleted.")},
        {"member already in the group", [&] { return failureOf(repo->addGroupMember(withId<ChurchGroup>(1), memberRef(2), std::nullopt)); }, 400,
         RepositoryText::alreadyInGroup},
        {"sermon without a title", [&] { return failureOf(repo->saveSermon(std::nullopt, untitled)); }, 400, QStringLiteral("Enter a title.")},
        {"export the user may not make", [&] { return failureOf(repo->exportTable(ExportKindKey::followUps, {})); }, 403, ErrorText::noPermission},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ApiException e = c.fail();
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.message(), c.message);
        // A 403 means the user is known but may not do this. It must not look like an ended
        // session, which is the 401 of a later test.
        EXPECT_FALSE(e.unauthorized());
        EXPECT_FALSE(e.offline());
    }
    // A refused write changed nothing.
    EXPECT_EQ(church().members.size(), 3);
    EXPECT_EQ(church().campaigns.size(), 2);
}

TEST_F(ApiRepositoryTest, UserWithoutTheRightIsRefusedButCanRead)
{
    // A second repository on the same server, signed in as another user, so church() below shows
    // what this user's calls did.
    const auto reader = repositoryFor(kReaderEmail);
    EXPECT_EQ(runTask(reader->members(MemberFilter::all, std::nullopt, 30)).total, 3);
    const ApiException e = failureOf(reader->createCampaign(campaign()));
    EXPECT_EQ(e.statusCode(), 403);
    EXPECT_EQ(e.message(), ErrorText::noPermission);
    EXPECT_EQ(church().campaigns.size(), 2);
}

TEST_F(ApiRepositoryTest, EndedSessionReachesTheCallerAsUnauthorized)
{
    int hookCalls = 0;
    // The token ran out a minute ago, so the server turns down each call. The hook writes to
    // hookCalls by reference, which is why the counter is declared before the repository that
    // holds the hook.
    ApiChurchRepository r(createDio(server.baseUrl(), server.issueToken(kAdminEmail, QDateTime::currentDateTime().addSecs(-60)), [&hookCalls] { ++hookCalls; }),
                          clock);

    const ApiException read = failureOf(r.lookups());
    EXPECT_TRUE(read.unauthorized());
    EXPECT_EQ(read.statusCode(), 401);
    EXPECT_EQ(hookCalls, 1);

    // The byte routes do not swallow it either.
    const ApiException file = failureOf(r.documentContent(withId<ChurchDocument>(1)));
    EXPECT_TRUE(file.unauthorized());
    // hasCover has to be true: for a sermon without a cover the repository sends no request, so
    // there would be no 401 to see.
    const ApiException cover = failureOf(r.sermonCover(Sermon{.id = 1, .hasCover = true}));
    EXPECT_TRUE(cover.unauthorized());
    // One call of the hook for each refused request: the lookups, the file and the cover make
    // three.
    EXPECT_EQ(hookCalls, 3);
}

TEST_F(ApiRepositoryTest, UnreachableServerIsOffline)
{
    // Closed before the call, so there is no answer and no status to go by; the failure has to be
    // told from the connection alone.
    server.close();
    const ApiException e = failureOf(repo->groups());
    EXPECT_TRUE(e.offline());
    EXPECT_EQ(e.message(), ErrorText::unreachable);
    EXPECT_FALSE(e.unauthorized());
}

// The operation holds what it needs; the screen may drop the repository meanwhile.
TEST_F(ApiRepositoryTest, OperationOutlivesTheRepository)
{
    // The delay keeps the answer outstanding while the repository is destroyed below. Without it
    // the operation could finish first and prove nothing.
    server.fault("GET", QStringLiteral("/api/v1/members/{id}"), TestFault{.delay = 100ms});
    // A QCoro task starts running when it is created, so the operation is under way before the
    // reset.
    QCoro::Task<MemberDetail> pending = repo->member(1);
    repo.reset();
    EXPECT_EQ(runTask(std::move(pending)).summary.fullName, "JANE WANJIKU");
}
