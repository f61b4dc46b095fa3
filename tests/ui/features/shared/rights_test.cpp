// What a signed-in user may see and do, as the screens show it: staff of one church signing
// in on the same office computer, each with the rights the church server gives them, and
// every screen that offers something by a right.
#include "ui/app/app_scope.h"
#include "ui/app/contexts/community_contexts.h"
#include "ui/app/contexts/content_contexts.h"
#include "ui/app/contexts/data_contexts.h"
#include "ui/app/contexts/exports_contexts.h"
#include "ui/app/contexts/giving_contexts.h"
#include "ui/app/contexts/home_contexts.h"
#include "ui/app/contexts/members_contexts.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/app/contexts/users_contexts.h"
#include "ui/widgets/sheets.h"
#include "data/repositories/local/local_church_repository.h"
#include "ui/features/shared/account/account_context_holder.h"
#include "ui/features/community/community_view_model.h"
#include "ui/features/community/group_detail_view_model.h"
#include "ui/features/data/data_screen_view_model.h"
#include "ui/features/documents/documents_view_model.h"
#include "ui/features/exports/exports_screen_view_model.h"
#include "ui/features/giving/campaigns_view_model.h"
#include "ui/features/giving/giving_view_model.h"
#include "ui/features/home/home_view_model.h"
#include "ui/features/members/member_profile_view_model.h"
#include "ui/features/members/members_view_model.h"
#include "ui/features/profile/profile_view_model.h"
#include "ui/features/sermons/sermons_view_model.h"
#include "ui/features/shell/shell_view_model.h"
#include "ui/features/users/users_view_model.h"
#include "ui/routing/router.h"

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/recording_desktop.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_church_server.h"
#include "support/test_scope.h"
#include "support/qt_printers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>


namespace {

// Signs staff in and out of one scope on one computer, each time with a different set of rights
// from a test server, and checks what the screens then show. SetUp registers both accounts and has
// the administrator store the church's records locally, so that a part missing from a screen is
// missing because of a right and not for want of data. The first test goes through a table that
// ties each part of a screen to its right and takes away one right per sign-in. The second keeps
// two screens alive across a change of user.
const QString kAdmin = QStringLiteral("admin@gracechapel.org");
const QString kStaff = QStringLiteral("secretary@gracechapel.org");
const QString kStaffPassword = QStringLiteral("Psalm#23x");

// Serves both as the keys of the permissions object and as the rows of the first test. A right
// named in the table of parts but absent here would never be taken away.
const char* const kRights[] = {"canViewGiving",       "canRecordGiving",  "canViewMembers",     "canEditMembers", "canApprove",
                               "canManageGroups",     "canRecordAttendance", "canManagePledges", "canManageCampaigns",
                               "canManageUsers",      "canViewDocuments", "canManageDocuments", "canManageSermons"};

// A profile of church 7 as the server's sign-in answers it: every right but `without`.
Json staffProfile(const QString& userName, bool administrator, const char* without)
{
    Json rights = Json::object();
    // A null `without` grants every right. The comparison goes through std::string so that it
    // compares the text and not the pointers; the right left out is sent as false, not dropped.
    for (const char* right : kRights)
        rights[right] = without == nullptr || std::string(right) != without;
    return Json{{"churchId", 7},
                {"userName", userName.toStdString()},
                {"displayName", "Grace Staff"},
                {"roles", Json::array({administrator ? "Administrator" : "Secretary"})},
                {"isAdministrator", administrator},
                {"permissions", rights},
                {"church", Json{{"name", "Grace Chapel"}, {"baseCurrency", "KES"}}}};
}

// A row without the key adds an empty string, so the result has as many entries as there are rows.
QStringList valuesOf(const QVariantList& rows, const char* key)
{
    QStringList out;
    for (const QVariant& row : rows)
        out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

}  // namespace

class RightsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A fatal check, so a server that did not start ends SetUp before the sign-ins that need
        // it.
        ASSERT_TRUE(server.isListening());
        server.church().addAccount(kAdmin, kStaffPassword, staffProfile(kAdmin, true, nullptr));
        // Has to be added after the administrator, because signInStaff changes the last account.
        // The empty profile is only a placeholder until then.
        server.church().addAccount(kStaff, kStaffPassword, Json::object());
        // One scope, with one data folder and one pair of stores, serves all the sign-ins of a
        // test, which is what makes them share a computer.
        scope = openTestScope({.settingsStore = std::make_shared<MemorySettingsStore>(),
                               .secureStore = std::make_shared<MemorySecureStore>(),
                               .databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                               .clock = clock,
                               .serverUrl = server.baseUrl(),
                               .desktop = std::make_shared<RecordingDesktop>()});
        seedChurch();
    }

    void TearDown() override { closeTestScope(scope); }

    AuthController& auth() { return scope->authControllerProvider(); }

    // The administrator records the church's members and money on this computer first: a
    // member with a posted gift and a pledge, a campaign, a group and a service.
    void seedChurch()
    {
        runTask(auth().signIn(kAdmin, kStaffPassword));
        // The records have to land in this computer's own store, so the cast also checks which
        // repository the sign-in gave. A failed check returns from this function only.
        const auto repo = std::dynamic_pointer_cast<LocalChurchRepository>(scope->repository());
        ASSERT_NE(repo, nullptr);
        const Lookups lookups = runTask(repo->lookups());
        // Midnight of the fixed clock's day, 15 March 2026, so the gift falls in the month that
        // "Giving this month" covers.
        const QDateTime today(clock->today(), QTime(0, 0));
        // The codes are simply the first of each list, since the tests only need valid ones. The
        // summary is kept for the gift, the pledge and the member's profile.
        member = runTask(repo->createMember(NewMember{.firstName = QStringLiteral("ANN"),
                                                      .lastName = QStringLiteral("NJERI"),
                                                      .genderId = lookups.genders.first().id,
                                                      .dateOfBirth = QDateTime(QDate(1990, 5, 4), QTime(0, 0)),
                                                      .maritalStatusId = lookups.maritalStatuses.first().id}))
                     .summary;
        // Entered as posted. This one gift is what the second test later finds among the recent
        // gifts.
        NewContribution gift{.memberId = member.id, .date = today, .paymentMethodId = lookups.paymentMethods.first().id, .post = true};
        gift.lines = {NewContributionLine{.fundId = lookups.funds.first().id, .amount = 2500}};
        runTask(repo->createContribution(gift));
        runTask(repo->createCampaign(NewCampaign{.name = QStringLiteral("Roof"), .fund = lookups.funds.first(), .goal = 100000, .startDate = today}));
        // Neither createCampaign nor createGroup hands back an id, so both records are read back;
        // first() relies on this church holding no others.
        NewPledge pledge{.campaign = runTask(repo->campaigns()).first(), .member = member, .amount = 12000};
        runTask(repo->createPledge(pledge));
        runTask(repo->createGroup(NewGroup{.name = QStringLiteral("Choir"), .groupType = lookups.groupTypes.first()}));
        group = runTask(repo->groups()).first().id;
        // Gives the attendance tab a row, without which "service edit" would have nothing to look
        // at.
        runTask(repo->createService(NewService{.serviceType = lookups.serviceTypes.first(), .date = today, .theme = QStringLiteral("Grace"),
                                               .preacher = QStringLiteral("Rev. Kamau"), .men = 10, .women = 12}));
        // Leaves each test to start signed out, with the records still on the computer for the
        // next user.
        runTask(auth().signOut());
    }

    // The secretary signs in with the server reachable, with the rights it now gives her.
    void signInStaff(Json profile)
    {
        // The profile has to be in place before the sign-in, which is when the server hands it
        // out. last() is the secretary, as SetUp added her second.
        server.church().accounts.last().me = std::move(profile);
        runTask(auth().signIn(kStaff, kStaffPassword));
        // Stops this helper only; the calling test goes on even if the sign-in failed.
        ASSERT_TRUE(std::holds_alternative<SignedIn>(auth().state()));
    }

    template <typename F>
    static void waitFor(F done, const char* what)
    {
        // Runs the event loop while it polls. It expects and does not assert, so after a timeout
        // the test carries on and its later checks still report.
        EXPECT_TRUE(QTest::qWaitFor(done, 10000)) << what;
    }

    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0);
    TestChurchServer server;
    std::unique_ptr<AppScope> scope;
    MemberSummary member;
    // Stays 0 until seedChurch has read the group back.
    qint64 group = 0;
};

namespace {

// The screens of one sign-in, made as their pages make them, once loaded.
struct Screens {
    // In this list `scope` is the parameter, not the member. The scope has to outlive the Screens,
    // since the member is only a reference to it.
    explicit Screens(AppScope& scope, qint64 member, qint64 group)
        : scope(scope), home(homeContextOf(scope)), profile(memberProfileContextOf(scope)), members(memberListContextOf(scope)),
          giving(givingContextOf(scope)), campaigns(givingContextOf(scope)), community(communityContextOf(scope)),
          groupDetail(communityContextOf(scope), group, QStringLiteral("CHOIR")), users(usersContextOf(scope)),
          profilePage(scope.accountContextProvider().context()), data(dataContextOf(scope)), exports(exportsContextOf(scope))
    {
        home.start();
        community.start();
        // The service rows belong to this tab and the wait below needs them.
        community.showTab(CommunityViewModel::attendanceTab);
        groupDetail.start();
        profile.setMemberId(member);
        profilePage.start();
        // A part that has not loaded yet looks just like one hidden by a right, so the table is
        // only read after this wait.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Campaign cards and services must arrive under every missing right, canViewGiving
                // included. The exports only have to stop loading, because which kinds they list
                // is itself under test.
                return home.state() == ScreenViewModel::State::Data && profile.state() == MemberProfileViewModel::State::Member && !campaigns.cards().isEmpty() &&
                       !community.services().isEmpty() && exports.state() != ExportsScreenViewModel::State::Loading;
            },
            10000))
            << "the screens did not load";
    }

    // Whether the router shows that location when asked for it.
    bool opens(const QString& location)
    {
        // A refused location leaves the router somewhere else, so comparing where it ended up
        // tells whether it opened. Going back to /home keeps one check from affecting the next.
        Router& router = scope.routerProvider();
        router.go(location);
        const bool shown = router.location() == location;
        router.go(QStringLiteral("/home"));
        return shown;
    }
    // Branches go by number: the table uses 1 for the members tab and 2 for the giving tab.
    bool hasBranch(int branch) { return ShellViewModel::visibleBranches(scope.routerProvider().auth().permissions).contains(branch); }
    // The underscore keeps the name apart from the exports member.
    bool exports_(const QString& kind) const { return valuesOf(exports.kindItems(), "key").contains(kind); }

    // Declared first on purpose: the initialisers of documents and sermons below read this member,
    // and members are set up in the order of declaration.
    AppScope& scope;
    HomeViewModel home;
    MemberProfileViewModel profile;
    MembersViewModel members;
    GivingViewModel giving;
    CampaignsViewModel campaigns;
    CommunityViewModel community;
    GroupDetailViewModel groupDetail;
    UsersViewModel users;
    ProfileViewModel profilePage;
    DataScreenViewModel data;
    DocumentsViewModel documents{contentContextOf(scope)};
    SermonsViewModel sermons{contentContextOf(scope)};
    ExportsScreenViewModel exports;
};

bool hasKpi(const HomeViewModel& home, const QString& title)
{
    // Each row holds a nested map under "kpi", and the title is inside that one.
    for (const QVariant& kpi : home.kpis()) {
        if (kpi.toMap().value(QStringLiteral("kpi")).toMap().value(QStringLiteral("title")).toString() == title)
            return true;
    }
    return false;
}

// A part of a screen offered by a right, and whether it shows. A part may need a second
// right: the gift form stays behind the giving pages' own, a pledge's menu comes with the
// pledges a member's profile shows.
struct Gated {
    const char* what;
    const char* right;
    std::function<bool(Screens&)> shown;
    const char* alsoNeeds = nullptr;

    // Gives the expected answer when one right is missing. For "gift form", which needs
    // canRecordGiving and canViewGiving, it is false when either of them is missing and true when,
    // say, canEditMembers is.
    bool offeredWithout(const char* missing) const
    {
        return std::string(right) != missing && (alsoNeeds == nullptr || std::string(alsoNeeds) != missing);
    }
};

// Built once, on the first call. The lambdas capture nothing and take the Screens as an argument,
// so the same table serves every sign-in.
const std::vector<Gated>& gatedParts()
{
    // A new part belongs here with the right that offers it. If it disappears with a second right
    // as well, that one has to go in alsoNeeds, or the run without that right fails.
    static const std::vector<Gated> parts = {
        {"home giving sections", "canViewGiving", [](Screens& s) { return s.home.sections().contains(HomeViewModel::GivingTrend); }},
        {"home giving figures", "canViewGiving", [](Screens& s) { return hasKpi(s.home, QStringLiteral("Giving this month")); }},
        {"home recent gifts", "canViewGiving", [](Screens& s) { return !s.home.recentGifts().isEmpty(); }},
        {"profile giving", "canViewGiving", [](Screens& s) { return s.profile.hasGiving(); }},
        {"profile pledges", "canViewGiving", [](Screens& s) { return !s.profile.pledges().isEmpty(); }},
        {"giving tab", "canViewGiving", [](Screens& s) { return s.hasBranch(2); }},
        {"giving page", "canViewGiving", [](Screens& s) { return s.opens(QStringLiteral("/giving")); }},
        {"contributions export", "canViewGiving", [](Screens& s) { return s.exports_(QStringLiteral("contributions")); }},
        {"home Record gift", "canRecordGiving", [](Screens& s) { return valuesOf(s.home.quickActions(), "key").contains(QStringLiteral("gift")); }},
        {"profile Record gift", "canRecordGiving", [](Screens& s) { return s.profile.canRecordGiving(); }},
        {"giving Record gift", "canRecordGiving", [](Screens& s) { return s.giving.canRecordGiving(); }},
        {"gift form", "canRecordGiving", [](Screens& s) { return s.opens(QStringLiteral("/contribution/new")); }, "canViewGiving"},
        {"import contributions", "canRecordGiving", [](Screens& s) { return s.data.importContributionsEnabled(); }},
        {"home Find member", "canViewMembers", [](Screens& s) { return valuesOf(s.home.quickActions(), "key").contains(QStringLiteral("find")); }},
        {"members tab", "canViewMembers", [](Screens& s) { return s.hasBranch(1); }},
        {"members export", "canViewMembers", [](Screens& s) { return s.exports_(QStringLiteral("members")); }},
        {"home Add member", "canEditMembers", [](Screens& s) { return valuesOf(s.home.quickActions(), "key").contains(QStringLiteral("member")); }},
        {"members Add member", "canEditMembers", [](Screens& s) { return s.members.canAdd(); }},
        {"member form", "canEditMembers", [](Screens& s) { return s.opens(QStringLiteral("/member/new")); }},
        {"profile edit", "canEditMembers", [](Screens& s) { return s.profile.canEdit(); }},
        {"profile delete", "canEditMembers", [](Screens& s) { return s.profile.canDelete(); }},
        {"community add menu", "canEditMembers", [](Screens& s) { return s.community.showAddMenu(); }},
        {"group Add a member", "canEditMembers", [](Screens& s) { return s.groupDetail.showAddMember(); }},
        {"import members", "canEditMembers", [](Screens& s) { return s.data.importMembersEnabled(); }},
        {"group edit", "canManageGroups", [](Screens& s) { return s.groupDetail.canEdit(); }},
        {"group delete", "canManageGroups", [](Screens& s) { return s.groupDetail.canDelete(); }},
        {"service edit", "canRecordAttendance", [](Screens& s) { return s.community.services().value(0).toMap().value(QStringLiteral("canEdit")).toBool(); }},
        {"pledge edit", "canManagePledges", [](Screens& s) { return s.profile.pledges().value(0).toMap().value(QStringLiteral("canEdit")).toBool(); },
         "canViewGiving"},
        {"campaign edit", "canManageCampaigns", [](Screens& s) { return s.campaigns.cards().value(0).toMap().value(QStringLiteral("canEdit")).toBool(); }},
        {"users screen", "canManageUsers", [](Screens& s) { return s.users.canManage(); }},
        {"users page", "canManageUsers", [](Screens& s) { return s.opens(QStringLiteral("/users")); }},
        {"profile Users & roles", "canManageUsers", [](Screens& s) { return valuesOf(s.profilePage.churchLinks(), "key").contains(QStringLiteral("users")); }},
        {"documents list", "canViewDocuments", [](Screens& s) { return s.documents.canRead(); }},
        {"profile Documents", "canViewDocuments", [](Screens& s) { return valuesOf(s.profilePage.churchLinks(), "key").contains(QStringLiteral("documents")); }},
        {"documents export", "canViewDocuments", [](Screens& s) { return s.exports_(QStringLiteral("documents")); }},
        {"documents upload", "canManageDocuments", [](Screens& s) { return s.documents.canCreate(); }},
        {"documents edit", "canManageDocuments", [](Screens& s) { return s.documents.canEdit(); }},
        {"sermons add", "canManageSermons", [](Screens& s) { return s.sermons.canManage(); }},
        {"sermon form", "canManageSermons", [](Screens& s) { return s.opens(QStringLiteral("/sermons/new")); }},
    };
    return parts;
}

}  // namespace

// One sign-in per right, with every right but that one: exactly the parts offered by the
// missing right are hidden or refused, everything else still shows. canApprove offers
// nothing, so its row hides nothing.
TEST_F(RightsTest, EachMissingRightHidesExactlyWhatItOffers)
{
    for (const char* missing : kRights) {
        SCOPED_TRACE(missing);
        signInStaff(staffProfile(kStaff, false, missing));
        {
            // The inner block destroys the screens before the sign-out, so none of them is left to
            // react to the change of user.
            Screens screens(*scope, member.id, group);
            // Compares both ways. Without canManageGroups, "group edit" and "group delete" must be
            // hidden and every other part must show, so a part hidden by too many rights fails
            // just like one that is not hidden.
            for (const Gated& part : gatedParts())
                EXPECT_EQ(part.shown(screens), part.offeredWithout(missing)) << part.what;
        }
        runTask(auth().signOut());
    }
}

// A secretary whose server roles give no giving rights, after the
// administrator recorded a gift and a pledge on the same office computer.
TEST_F(RightsTest, WithoutGivingRightsHomeAndAMemberProfileShowNoMoney)
{
    Json profile = staffProfile(kStaff, false, nullptr);
    // Replaces the whole permissions object. The other rights are absent here, not false as in the
    // first test, so this also checks that an absent right counts as not given.
    profile["permissions"] = Json{{"canViewMembers", true}, {"canEditMembers", true}, {"canViewDocuments", true}};
    signInStaff(profile);

    // Made once and kept through the change of user below, so the second half shows that living
    // screens follow the new sign-in.
    HomeViewModel home(homeContextOf(*scope));
    home.start();
    MemberProfileViewModel memberProfile(memberProfileContextOf(*scope));
    memberProfile.setMemberId(member.id);
    waitFor([&] { return home.state() == ScreenViewModel::State::Data && memberProfile.state() == MemberProfileViewModel::State::Member; }, "the screens did not load");

    // The whole list is compared, so an extra section or another order fails too.
    EXPECT_EQ(home.sections(), (QList<HomeViewModel::Section>{HomeViewModel::QuickActions, HomeViewModel::Birthdays}));
    EXPECT_FALSE(home.canViewGiving());
    for (const char* title : {"Giving this month", "Giving year to date", "Givers this month"})
        EXPECT_FALSE(hasKpi(home, QString::fromLatin1(title))) << title;
    // Shows that the figures did load, so the giving ones above are missing because of the rights
    // and not because the list is empty.
    EXPECT_TRUE(hasKpi(home, QStringLiteral("Active members")));
    EXPECT_TRUE(home.recentGifts().isEmpty());
    EXPECT_TRUE(home.fundPoints().isEmpty());
    EXPECT_TRUE(home.givingTrendEmpty());

    // Stored as "ANN NJERI" and shown as "Ann Njeri". A right title also shows that the profile
    // loaded, so the empty giving parts below mean something.
    EXPECT_EQ(memberProfile.title(), QStringLiteral("Ann Njeri"));
    EXPECT_FALSE(memberProfile.hasGiving());
    EXPECT_TRUE(memberProfile.givingFigures().isEmpty());
    EXPECT_TRUE(memberProfile.recentGifts().isEmpty());
    EXPECT_TRUE(memberProfile.pledges().isEmpty());
    EXPECT_FALSE(memberProfile.canRecordGiving());

    // The administrator, on the same computer afterwards, sees it all again.
    runTask(auth().signOut());
    // Both accounts were registered with the same password.
    runTask(auth().signIn(kAdmin, kStaffPassword));
    // The screens may still be in the loaded state from the secretary's sign-in, so the states
    // alone could pass at once; hasGiving() is what tells that the administrator's data has
    // arrived.
    waitFor([&] { return home.state() == ScreenViewModel::State::Data && memberProfile.state() == MemberProfileViewModel::State::Member && memberProfile.hasGiving(); },
            "the administrator's screens did not load");
    EXPECT_TRUE(home.sections().contains(HomeViewModel::RecentGifts));
    // Exactly one entry, the gift from seedChurch, so the secretary's sign-in neither lost nor
    // doubled it.
    EXPECT_EQ(valuesOf(home.recentGifts(), "giver"), QStringList{QStringLiteral("Ann Njeri")});
    EXPECT_EQ(memberProfile.recentGifts().size(), 1);
    // The one pledge from seedChurch, which was hidden from the secretary in the same view model.
    EXPECT_EQ(memberProfile.pledges().size(), 1);
}
