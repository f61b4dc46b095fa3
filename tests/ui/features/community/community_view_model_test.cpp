/*
 * Checks the logic of the community screen: its small static helpers, its menu and sheets, and its
 * groups, attendance and insights tabs. A tab is read when showTab() first asks for it; its state
 * then leaves Loading, and the getters return rows as variant maps, so the tests wait for the
 * state before they look at rows. The data comes from the demo church unless a test puts a
 * FixtureProvider into its copy of the context, in which case the provider has to outlive the
 * model. Rights come from signIn() and can change under a living model, and a bump of the data
 * version makes a shown tab read again.
 */
#include "ui/features/community/community_view_model.h"

#include "ui/features/shared/screen_fixture.h"

#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "support/variant_rows.h"

#include <QColor>
#include <QLocale>

namespace {

// Leaves the other rights at their defaults, so a test shows what this one opens by itself.
Permissions onlyEditMembers()
{
    Permissions p;
    p.canEditMembers = true;
    return p;
}

}  // namespace

class CommunityTest : public ScreenFixture {
protected:
    // Starting the model reads no tab yet; a test has to call showTab() before it can wait for
    // rows.
    std::unique_ptr<CommunityViewModel> community(ScreenContext c)
    {
        auto model = std::make_unique<CommunityViewModel>(std::move(c));
        model->start();
        return model;
    }
    std::unique_ptr<CommunityViewModel> community() { return community(context()); }

    // A community over a membership dashboard the test holds, its insights shown.
    std::unique_ptr<CommunityViewModel> insightsOf(MembershipDashboard d)
    {
        // Stored before the model is built, because the context carries only a pointer to its
        // provider.
        fixed = std::make_unique<FixtureProvider<MembershipDashboard>>(std::move(d));
        ScreenContext c = context();
        c.membershipDashboard = &fixed->provider();
        auto model = community(std::move(c));
        model->showTab(CommunityViewModel::insightsTab);
        // Waits for any outcome, not for data alone, so a failed or empty read also gets back to
        // the test, whose own checks then tell.
        waitFor([&] { return model->insightsState() != ScreenViewModel::State::Loading; });
        return model;
    }

    // Kept in the fixture because the model goes on watching this provider after insightsOf() has
    // returned. Tests also change the dashboard through it. A model held in a test body is
    // destroyed before the fixture's members, so the provider outlives it.
    std::unique_ptr<FixtureProvider<MembershipDashboard>> fixed;
};

TEST_F(CommunityTest, GroupIconsByTheUpperCasedType)
{
    // The type is compared in upper case, so "serving team" and "FELLOWSHIP" both find their icon.
    // An unknown, empty or absent type falls back to group_work.
    const struct {
        std::optional<QString> type;
        const char* icon;
    } cases[] = {
        {QStringLiteral("FELLOWSHIP"), "groups"}, {QStringLiteral("serving team"), "handshake"},
        {QStringLiteral("Cell Group"), "home_work"}, {QStringLiteral("committee"), "people"},
        {QStringLiteral("CLASS"), "menu_book"},   {QStringLiteral("choir"), "group_work"},
        {QString(), "group_work"},                {std::nullopt, "group_work"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommunityViewModel::groupIcon(c.type), c.icon) << c.type.value_or(QStringLiteral("<none>")).toStdString();
}

TEST_F(CommunityTest, MeetingDayShowsItsFirstThreeLettersTitleCased)
{
    EXPECT_EQ(CommunityViewModel::meetingDay(QStringLiteral("sunday")), "Sun");
    EXPECT_EQ(CommunityViewModel::meetingDay(QStringLiteral("WEDNESDAY")), "Wed");
    // Shorter than three letters: taken as it is, not padded or refused.
    EXPECT_EQ(CommunityViewModel::meetingDay(QStringLiteral("mo")), "Mo");
    EXPECT_EQ(CommunityViewModel::meetingDay(std::nullopt), "");
}

TEST_F(CommunityTest, ColumnsByTheScreensWidth)
{
    // Each limit belongs to the narrower layout. Groups have 2 columns up to 600, 3 up to 900 and
    // 4 above; the figures have 2 up to 700 and 4 above. The two limits are independent, so a
    // width of 650 gives 3 and 2.
    const struct {
        double width;
        int groups;
        int kpis;
    } cases[] = {{600, 2, 2}, {601, 3, 2}, {650, 3, 2}, {700, 3, 2}, {701, 3, 4}, {900, 3, 4}, {901, 4, 4}, {950, 4, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(CommunityViewModel::groupColumns(c.width), c.groups) << c.width;
        EXPECT_EQ(CommunityViewModel::kpiColumns(c.width), c.kpis) << c.width;
    }
}

TEST_F(CommunityTest, BandSharesKeepASliverForEveryBand)
{
    // A total of 0 divides by 1: every band at the minimum.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CommunityViewModel::bandShare(0, 0), 1);
    // 10/12/3/5 of 30.
    EXPECT_EQ(CommunityViewModel::bandShare(10, 30), 333);
    // Shares are thousandths of the total: 12 * 1000 / 30 is 400.
    EXPECT_EQ(CommunityViewModel::bandShare(12, 30), 400);
    EXPECT_EQ(CommunityViewModel::bandShare(3, 30), 100);
    // 5 * 1000 / 30 is 166.67 and is cut, not rounded. The shares 333, 400, 100 and 166 therefore
    // add up to 999.
    EXPECT_EQ(CommunityViewModel::bandShare(5, 30), 166);
    // A band with no one keeps the minimum while the others share the rest.
    EXPECT_EQ(CommunityViewModel::bandShare(0, 25), 1);
    // With everyone in one band the other three still get 1 each, so the four add up to 1003. The
    // shares are proportions and need not sum to 1000.
    EXPECT_EQ(CommunityViewModel::bandShare(25, 25), 1000);
    // The total of 0 is replaced by 1, which would give 7000; the upper limit brings it down to
    // 1000.
    EXPECT_EQ(CommunityViewModel::bandShare(7, 0), 1000);  // held at the top
}

// The whole menu hangs on the right to edit members, although its entries are about attendance and
// groups. Holding the right that fits an entry does not show the menu.
TEST_F(CommunityTest, AddMenuOnlyWithTheMemberEditingRight)
{
    Permissions attendance;
    attendance.canRecordAttendance = true;
    Permissions groupsOnly;
    groupsOnly.canManageGroups = true;
    const struct {
        const char* name;
        Permissions rights;
        QStringList items;
    } cases[] = {
        {"editing members alone", onlyEditMembers(), {"Record attendance", "New group"}},
        {"recording attendance alone", attendance, {}},
        {"managing groups alone", groupsOnly, {}},
    };
    for (const auto& c : cases) {
        // Signs in anew for each case, so the rights of the case before do not add up with these.
        signIn(c.rights);
        auto model = community();
        EXPECT_EQ(model->showAddMenu(), !c.items.isEmpty()) << c.name;
        EXPECT_EQ(valuesOf(model->addMenuItems(), "label"), c.items) << c.name;
    }
    // The last case left a session without the menu, so the right is needed again before values
    // and icons can be read.
    signIn(onlyEditMembers());
    auto model = community();
    EXPECT_EQ(valuesOf(model->addMenuItems(), "value"), (QStringList{"attendance", "group"}));
    EXPECT_EQ(valuesOf(model->addMenuItems(), "icon"), (QStringList{"how_to_reg", "group_add"}));
}

TEST_F(CommunityTest, TheAddMenuAndTheServiceCardsOpenTheirSheets)
{
    Permissions p = onlyEditMembers();
    signIn(p);
    auto model = community();
    model->chooseAdd(QStringLiteral("attendance"));
    model->chooseAdd(QStringLiteral("group"));
    model->showTab(CommunityViewModel::attendanceTab);
    // Services are addressed by their place in the list, so the list has to be there before place
    // 0 means anything.
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });
    model->editService(0);  // no attendance right: no edit
    EXPECT_EQ(sheetsOpened, (QStringList{"attendance", "group"}));

    p.canEditMembers = false;
    p.canRecordAttendance = true;
    // The same model is used after the rights change: it asks for them when an action is called
    // and does not keep those from its start.
    signIn(p);
    // The right is checked again inside the action, so a call that does not come from a visible
    // menu opens nothing either.
    model->chooseAdd(QStringLiteral("attendance"));  // no menu without the member editing right
    model->editService(0);
    // Place 0 is the newest service, and the sheet is opened with its id, not with its place.
    const qint64 newest = runTask(demo->services()).first().id;
    EXPECT_EQ(sheetsOpened, (QStringList{"attendance", "group", QStringLiteral("attendance:%1").arg(newest)}));
}

TEST_F(CommunityTest, TabsReadOnlyWhenFirstShown)
{
    signIn(Permissions{});
    auto model = community();
    // A tab that was not asked for reports Loading too, so this state alone does not mean that a
    // read is under way; the watcher counts below tell.
    EXPECT_EQ(model->groupsState(), ScreenViewModel::State::Loading);
    EXPECT_EQ(data.groupsProvider.watcherCount(), 0);
    EXPECT_EQ(data.servicesProvider.watcherCount(), 0);

    model->showTab(CommunityViewModel::groupsTab);
    // Showing the tab a second time must not add another watcher to the provider.
    model->showTab(CommunityViewModel::groupsTab);
    EXPECT_EQ(data.groupsProvider.watcherCount(), 1);
    EXPECT_EQ(data.servicesProvider.watcherCount(), 0);
    waitFor([&] { return model->groupsState() == ScreenViewModel::State::Data; });
    // Still Loading, because reading one tab does not touch the other.
    EXPECT_EQ(model->servicesState(), ScreenViewModel::State::Loading);
}

TEST_F(CommunityTest, GroupCardsOfTheDemoChurch)
{
    signIn(Permissions{});
    auto model = community();
    model->showTab(CommunityViewModel::groupsTab);
    // The demo answers later, so the cards are read only once the state says that they are there.
    waitFor([&] { return model->groupsState() == ScreenViewModel::State::Data; });
    const QVariantList cards = model->groups();
    ASSERT_EQ(cards.size(), 8);
    const QVariantMap worship = cards.at(3).toMap();
    EXPECT_EQ(worship.value("name").toString(), "Worship");
    EXPECT_EQ(worship.value("type").toString(), "Serving Team");
    EXPECT_EQ(worship.value("icon").toString(), "handshake");
    EXPECT_EQ(worship.value("day").toString(), "Thu");
    // The expected colour is taken for the upper-case label, while the card shows the name in
    // title case.
    EXPECT_EQ(worship.value("color").value<QColor>(), AppColors::forLabel(QStringLiteral("WORSHIP")));

    // The argument is a place in the list. With 8 cards the last place is 7, so the first call
    // opens the group whose id is 8, and the second lies beyond the end and opens nothing. In the
    // link the name keeps its capitals and its space is written as a plus sign.
    model->openGroup(7);
    model->openGroup(8);
    EXPECT_EQ(pushed, QStringList{"/group/8?name=KILIMANI+CELL"});
}

TEST_F(CommunityTest, GroupCardOfAGroupWithoutTypeOrDay)
{
    signIn(Permissions{});
    // Type and meeting day are left unset, which must give empty texts and the fallback icon. The
    // provider is declared before the model and so outlives it.
    FixtureProvider<QList<ChurchGroup>> groups(QList<ChurchGroup>{ChurchGroup{.id = 4, .name = QStringLiteral("choir"), .memberCount = 1200}});
    ScreenContext c = context();
    c.groups = &groups.provider();
    auto model = community(std::move(c));
    model->showTab(CommunityViewModel::groupsTab);
    waitFor([&] { return model->groupsState() == ScreenViewModel::State::Data; });
    const QVariantMap card = model->groups().value(0).toMap();
    EXPECT_EQ(card.value("type").toString(), "");
    EXPECT_EQ(card.value("icon").toString(), "group_work");
    EXPECT_EQ(card.value("day").toString(), "");
    // Counts are formatted with a thousands separator.
    EXPECT_EQ(card.value("count").toString(), "1,200");

    // The model watches the provider, so a new empty list moves the tab from Data to Empty without
    // another showTab().
    groups.set({});
    waitFor([&] { return model->groupsState() == ScreenViewModel::State::Empty; });
}

TEST_F(CommunityTest, TwelveServicesChartedOldestFirstAndListedNewestFirst)
{
    signIn(Permissions{});
    auto model = community();
    model->showTab(CommunityViewModel::attendanceTab);
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });
    // The demo hands its services over newest first. The cards keep that order and the chart turns
    // it round.
    const QList<ChurchService> newest = runTask(demo->services());
    ASSERT_EQ(newest.size(), 12);
    const QVariantList trend = model->trendPoints();
    const QVariantList cards = model->services();
    ASSERT_EQ(trend.size(), 12);
    ASSERT_EQ(cards.size(), 12);
    for (int i = 0; i < 12; ++i) {
        // Counts from the far end: for i = 0 this is place 11, the oldest service, and for i = 11
        // it is place 0, the newest.
        const ChurchService& oldestFirst = newest.at(11 - i);
        // The C locale gives English month names whatever language the machine uses.
        EXPECT_EQ(trend.at(i).toMap().value("label").toString(), QLocale::c().toString(oldestFirst.date.date(), QStringLiteral("d MMM")));
        EXPECT_EQ(trend.at(i).toMap().value("value").toDouble(), double(oldestFirst.total));
        EXPECT_EQ(cards.at(i).toMap().value("day").toInt(), newest.at(i).date.date().day());
    }
}

TEST_F(CommunityTest, ServiceCardTexts)
{
    Permissions attendance;
    attendance.canRecordAttendance = true;
    signIn(attendance);
    // A fixed date, so that the day 3 and the month MAR can be written out below.
    const QDateTime march3(QDate(2024, 3, 3), QTime(10, 0));
    // The first service has every text, the second has no theme, and the third has a blank theme
    // and no preacher. In the first, 10 + 12 + 3 + 5 gives the total of 30; the 4 visitors are not
    // part of that sum and are shown on their own.
    QList<ChurchService> list{
        ChurchService{.id = 1, .date = march3, .serviceType = QStringLiteral("SUNDAY first SERVICE"), .theme = QStringLiteral("Grace"),
                      .preacher = QStringLiteral("Rev. Otieno"), .men = 10, .women = 12, .youth = 3, .children = 5, .visitors = 4, .total = 30},
        ChurchService{.id = 2, .date = march3, .serviceType = QStringLiteral("vigil"), .preacher = QStringLiteral("Pastor Ann"), .total = 0},
        ChurchService{.id = 3, .date = march3, .serviceType = QStringLiteral("vigil"), .theme = QStringLiteral("  "), .total = 1234},
    };
    FixtureProvider<QList<ChurchService>> services(list);
    ScreenContext c = context();
    c.services = &services.provider();
    auto model = community(std::move(c));
    model->showTab(CommunityViewModel::attendanceTab);
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });
    const QVariantList cards = model->services();
    const QVariantMap first = cards.at(0).toMap();
    EXPECT_EQ(first.value("day").toInt(), 3);
    EXPECT_EQ(first.value("month").toString(), "MAR");
    EXPECT_EQ(first.value("type").toString(), "Sunday First Service");
    // Theme and preacher are joined by a dot. When one of them is missing the dot goes as well, as
    // the other two cards show.
    EXPECT_EQ(first.value("detail").toString(), "“Grace” · Rev. Otieno");
    EXPECT_EQ(first.value("total").toString(), "30");
    EXPECT_EQ(first.value("visitors").toString(), "4 visitors");
    EXPECT_TRUE(first.value("canEdit").toBool());
    EXPECT_TRUE(first.value("canDelete").toBool());
    QStringList legend;
    QList<int> shares;
    // Collects the bands in the order of the card, so the comparison below checks their order as
    // well as their values. The shares are those of 10, 12, 3 and 5 out of 30.
    for (const QVariant& band : first.value("bands").toList()) {
        legend << band.toMap().value("label").toString() + QLatin1Char(' ') + band.toMap().value("count").toString();
        shares << band.toMap().value("share").toInt();
    }
    EXPECT_EQ(legend, (QStringList{"Men 10", "Women 12", "Youth 3", "Children 5"}));
    EXPECT_EQ(shares, (QList<int>{333, 400, 100, 166}));
    EXPECT_EQ(first.value("bands").toList().at(1).toMap().value("color").value<QColor>(), QColor::fromRgba(0xFF810262));

    EXPECT_EQ(cards.at(1).toMap().value("detail").toString(), "Pastor Ann");
    EXPECT_EQ(cards.at(2).toMap().value("detail").toString(), "");  // a blank theme is none
    EXPECT_EQ(cards.at(2).toMap().value("total").toString(), "1,234");

    signIn(Permissions{});  // the viewing right alone: no actions on the cards
    // The same model and the same rows: the rights are applied when the cards are asked for, so no
    // new read is needed.
    EXPECT_FALSE(model->services().at(0).toMap().value("canEdit").toBool());
    EXPECT_FALSE(model->services().at(0).toMap().value("canDelete").toBool());
}

TEST_F(CommunityTest, DeletingAServiceAsksBumpsOnceAndTheListFollows)
{
    Permissions attendance;
    attendance.canRecordAttendance = true;
    signIn(attendance);
    auto model = community();
    model->showTab(CommunityViewModel::attendanceTab);
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });
    // Read before the delete, because its type and date are needed for the expected question and
    // the service is gone afterwards.
    const ChurchService newest = runTask(demo->services()).first();

    // Only starts the work; the question, the delete and the message follow, and the message is
    // the sign that it got through.
    model->deleteService(0);
    waitFor([&] { return !toasts.isEmpty(); });
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations.first().first, "Delete this service?");
    EXPECT_EQ(confirmations.first().second,
              QStringLiteral("%1 on %2 and its headcount will be deleted.").arg(Fmt::title(newest.serviceType), Fmt::date(newest.date)));
    EXPECT_EQ(toasts.first(), qMakePair(QStringLiteral("Service deleted"), false));
    // One bump for one delete: a second would make the watching tabs read again for nothing.
    EXPECT_EQ(bumps, 1);
    // The model does not take the row out by itself here: the bump leads to a new read, which
    // brings 11 services instead of 12.
    waitFor([&] { return model->services().size() == 11; });
}

TEST_F(CommunityTest, AFailedDeleteTellsAndDoesNotBump)
{
    Permissions attendance;
    attendance.canRecordAttendance = true;
    signIn(attendance);
    ScreenContext c = context();
    // Throws when the repository is asked for, which the delete does. The list itself comes
    // through the provider, so the tab still loads.
    c.repository = []() -> std::shared_ptr<ChurchRepository> { throw ApiException(QStringLiteral("You're offline.")); };
    auto model = community(std::move(c));
    model->showTab(CommunityViewModel::attendanceTab);
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });

    model->deleteService(0);
    waitFor([&] { return !toasts.isEmpty(); });
    // The second value marks the message as an error; after a successful delete it is false.
    EXPECT_EQ(toasts.first(), qMakePair(QStringLiteral("You're offline."), true));
    EXPECT_EQ(bumps, 0);
    // A delete that failed leaves the rows as they were.
    EXPECT_EQ(model->services().size(), 12);

    // The next question is answered with no, which must end the delete without any message.
    confirmAnswer = false;
    toasts.clear();
    model->deleteService(0);
    // A delete confirmed after the declined one tells of itself; the declined one, had it
    // gone on, would have told first.
    confirmAnswer = true;
    model->deleteService(0);
    waitFor([&] { return !toasts.isEmpty(); });
    EXPECT_EQ(toasts, (QList<QPair<QString, bool>>{{QStringLiteral("You're offline."), true}}));
    // One question each for the failed delete, the declined one and the one confirmed after it.
    EXPECT_EQ(confirmations.size(), 3);
}

TEST_F(CommunityTest, WithoutTheRightNoDeleteIsAsked)
{
    signIn(Permissions{});
    auto model = community();
    model->showTab(CommunityViewModel::attendanceTab);
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });
    model->deleteService(0);
    // Once the right is there a delete asks; the one made without it must not have.
    Permissions attendance;
    attendance.canRecordAttendance = true;
    signIn(attendance);
    // Asks again on each turn of the wait until a question appears, and then stops. Had the call
    // without the right asked as well, there would be two questions and not one.
    waitFor([&] {
        model->deleteService(0);
        return !confirmations.isEmpty();
    });
    EXPECT_EQ(confirmations.size(), 1);
}

TEST_F(CommunityTest, ATabReadsAgainAfterABump)
{
    signIn(Permissions{});
    auto model = community();
    model->showTab(CommunityViewModel::attendanceTab);
    waitFor([&] { return model->servicesState() == ScreenViewModel::State::Data; });
    // Deletes directly in the demo, past the model, so nothing bumps the version and the tab has
    // no reason to read again.
    runTask(demo->deleteService(runTask(demo->services()).first()));
    // Another tab's read, asked now, is answered after any read the delete could have
    // started: the demo answers in turn.
    model->showTab(CommunityViewModel::insightsTab);
    waitFor([&] { return model->insightsState() != ScreenViewModel::State::Loading; });
    EXPECT_EQ(model->services().size(), 12);  // nobody said the data changed

    // The bump is the only change here, so the 11 rows that follow come from the new read it
    // causes.
    version.bump();
    waitFor([&] { return model->services().size() == 11; });
}

TEST_F(CommunityTest, ATabsErrorShowsUntilItsRetry)
{
    signIn(Permissions{});
    FixtureProvider<QList<ChurchGroup>> groups(QList<ChurchGroup>{});
    // Makes the read fail, so the message given here must reach groupsError() unchanged.
    groups.fail(QStringLiteral("You're offline."));
    ScreenContext c = context();
    c.groups = &groups.provider();
    auto model = community(std::move(c));
    model->showTab(CommunityViewModel::groupsTab);
    waitFor([&] { return model->groupsState() == ScreenViewModel::State::Error; });
    EXPECT_EQ(model->groupsError(), "You're offline.");

    // Prepares the answer to the next read. The tab keeps its error until retryTab() asks for that
    // read.
    groups.answerNext({ChurchGroup{.id = 1, .name = QStringLiteral("men")}});
    model->retryTab(CommunityViewModel::groupsTab);
    waitFor([&] { return model->groupsState() == ScreenViewModel::State::Data; });
    // The old message must go once the data is there, or it would stand beside the groups.
    EXPECT_EQ(model->groupsError(), "");
}

TEST_F(CommunityTest, InsightsFiguresTakeIconAndColourByPosition)
{
    MembershipDashboard d;
    // The titles mean nothing on purpose: icon and colour have to follow from the place alone.
    for (int i = 0; i < 6; ++i)
        d.kpis.append(Kpi{.title = QStringLiteral("k%1").arg(i), .value = QString::number(i)});
    auto model = insightsOf(d);
    const QVariantList kpis = model->insightKpis();
    ASSERT_EQ(kpis.size(), 6);
    // At place 5 the icon is the first one again, while the colour at that place differs from the
    // first. Icons and colours therefore do not repeat in step, and neither list can be used to
    // work out the other.
    EXPECT_EQ(valuesOf(kpis, "icon"), (QStringList{"groups", "family_restroom", "waving_hand", "water_drop", "event_seat", "groups"}));
    // Written as alpha, red, green and blue; the leading FF is full opacity.
    const QRgb expected[] = {0xFF05A173, 0xFF2364AA, 0xFFD78521, 0xFF05A173, 0xFF175676, 0xFFEF5B5B};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kpis.at(i).toMap().value("color").value<QColor>(), QColor::fromRgba(expected[i])) << i;
}

TEST_F(CommunityTest, InsightsEndAfterAgeGroupsWithoutGenderOrFollowUps)
{
    MembershipDashboard d;
    // The age groups are the only data. Figures and growth are listed even when they are empty,
    // but gender and follow-ups appear only with something to show.
    d.byAgeBand = {ChartPoint{QStringLiteral("18-25"), 40}};
    auto model = insightsOf(d);
    EXPECT_EQ(model->insightSections(), (QList<CommunityViewModel::InsightSection>{CommunityViewModel::Kpis, CommunityViewModel::Growth, CommunityViewModel::AgeGroups}));
    // The labels round to whole people: 39.5 becomes 40 and 2.4 becomes 2.
    EXPECT_EQ(model->peopleLabel(39.5), "40 people");
    EXPECT_EQ(model->newLabel(2.4), "2 new");

    d.byGender = {ChartPoint{QStringLiteral("FEMALE"), 3}};
    d.followUps = {FollowUpItem{.member = QStringLiteral("x"), .type = QStringLiteral("visit"), .due = clock->now()}};
    fixed->set(d);
    // The state is Data both before and after the change, so it cannot tell when the new dashboard
    // has arrived; the number of sections can, going from 3 to 5.
    waitFor([&] { return model->insightSections().size() == 5; });
    EXPECT_EQ(model->insightSections(), (QList<CommunityViewModel::InsightSection>{CommunityViewModel::Kpis, CommunityViewModel::Growth, CommunityViewModel::AgeGroups, CommunityViewModel::Gender, CommunityViewModel::FollowUps}));
}

TEST_F(CommunityTest, FollowUpRows)
{
    MembershipDashboard d;
    // The due dates are counted from the fixture's clock, so the pills do not depend on the day of
    // the run. The first row is overdue and has someone assigned; in the second the assignee is
    // absent and in the third it is an empty text, and both read Unassigned.
    d.followUps = {
        FollowUpItem{.member = QStringLiteral("JANE doe"), .type = QStringLiteral("FIRST visit"), .due = clock->now().addDays(-2),
                     .assignedTo = QStringLiteral("Pastor Ann"), .isOverdue = true},
        FollowUpItem{.member = QStringLiteral("tom"), .type = QStringLiteral("prayer"), .due = clock->now().addDays(3), .isOverdue = false},
        FollowUpItem{.member = QStringLiteral("amy"), .type = QStringLiteral("call"), .due = clock->now(), .assignedTo = QString()},
    };
    auto model = insightsOf(d);
    const QVariantList rows = model->followUps();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(valuesOf(rows, "name"), (QStringList{"Jane Doe", "Tom", "Amy"}));
    EXPECT_EQ(valuesOf(rows, "detail"), (QStringList{"First Visit · Pastor Ann", "Prayer · Unassigned", "Call · Unassigned"}));
    // The pill follows from the due date and the overdue mark: three days ahead reads "In 3 days",
    // and the present moment reads "Today", not "In 0 days".
    EXPECT_EQ(valuesOf(rows, "pill"), (QStringList{"Overdue", "In 3 days", "Today"}));
    // An overdue visit and one still to come must differ in colour as well as in text.
    EXPECT_EQ(rows.at(0).toMap().value("color").value<QColor>(), QColor::fromRgba(0xFFEF5B5B));
    EXPECT_EQ(rows.at(1).toMap().value("color").value<QColor>(), QColor::fromRgba(0xFF2364AA));
}
