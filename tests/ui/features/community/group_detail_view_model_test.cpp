/*
 * Drives the group detail page's view model and checks its texts, rights, actions and error
 * handling through what it exposes and what the fixture records. Some tests load the demo data
 * through page(); others use fixturePage(), which swaps in member and group lists that the test
 * can change, delay or fail. Both helpers return once the first load has ended, so a test starts
 * from a settled state. Actions are coroutines, run to their end with runTask before the recorded
 * confirmations, sheets, toasts and page closings are compared. The last test sets the model up
 * property by property, as QML does.
 */
#include "ui/features/community/group_detail_view_model.h"

#include "ui/theme/app_colors.h"
#include "ui/features/shared/screen_fixture.h"
#include "support/variant_rows.h"

#include <QUrl>

namespace {

// A missing role or phone is std::nullopt, which differs from a text such as "-". The fixed join
// date is where the row text "Since 2 May 2021" comes from.
GroupMember groupMember(qint64 id, const char* name, std::optional<QString> role, std::optional<QString> phone = std::nullopt)
{
    return GroupMember{.memberId = id,
                       .fullName = QString::fromLatin1(name),
                       .phone = std::move(phone),
                       .role = std::move(role),
                       .joinedOn = QDateTime(QDate(2021, 5, 2), QTime(0, 0), Qt::UTC)};
}

// Sets the group right alone and leaves the others at their defaults, so a test that also needs
// member editing adds canEditMembers itself.
Permissions groupRights()
{
    Permissions p;
    p.canManageGroups = true;
    return p;
}

}  // namespace

class GroupDetailTest : public ScreenFixture {
protected:
    // Starts the model and waits for it to leave Loading. It may come back in Data, Empty or
    // Error, so a test that depends on one of them has to check.
    std::unique_ptr<GroupDetailViewModel> page(qint64 id, const QString& name, ScreenContext c)
    {
        auto model = std::make_unique<GroupDetailViewModel>(std::move(c), id, name);
        model->start();
        waitFor([&] { return model->state() != ScreenViewModel::State::Loading; });
        return model;
    }
    std::unique_ptr<GroupDetailViewModel> page(qint64 id, const QString& name) { return page(id, name, context()); }

    // A page over members and groups the test holds.
    std::unique_ptr<GroupDetailViewModel> fixturePage(QList<GroupMember> list, QList<ChurchGroup> groupList = {})
    {
        // The providers belong to the fixture object, which outlives the model held in the test
        // body. The context keeps references to them, so they must be replaced before a model is
        // built on it, not while one is alive.
        members = std::make_unique<FixtureProvider<QList<GroupMember>>>(std::move(list));
        groups = std::make_unique<FixtureProvider<QList<ChurchGroup>>>(std::move(groupList));
        ScreenContext c = context();
        // The requested group id is ignored: whichever group the page asks for, it gets the list
        // the test holds.
        c.groupMembers = [this](qint64) -> AsyncProvider<QList<GroupMember>>& { return members->provider(); };
        c.groups = &groups->provider();
        // The id 3 ties the page to a ChurchGroup in the list. The route's name is deliberately
        // unlike the groups' names, so tests can tell which of the two a text was made from.
        return page(3, QStringLiteral("youth MINISTRY"), std::move(c));
    }

    std::unique_ptr<FixtureProvider<QList<GroupMember>>> members;
    std::unique_ptr<FixtureProvider<QList<ChurchGroup>>> groups;
};

TEST_F(GroupDetailTest, TitleAndTintComeFromTheRoutesName)
{
    signIn(Permissions{});
    auto model = page(1, QStringLiteral("kilimani CELL"));
    EXPECT_EQ(model->title(), "Kilimani Cell");
    // The tint is computed from the name exactly as the route gave it, not from the title-cased
    // form shown as the title.
    EXPECT_EQ(model->tint(), AppColors::forLabel(QStringLiteral("kilimani CELL")));
}

TEST_F(GroupDetailTest, TheDemoGroupsMembersWithTheirRoles)
{
    signIn(Permissions{});
    auto model = page(1, QStringLiteral("MEN"));
    ASSERT_EQ(model->state(), ScreenViewModel::State::Data);
    const QVariantList rows = model->members();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(model->countText(), QStringLiteral("%1 members").arg(rows.size()));
    // The third row has no role text, so its pill stays away. The comparison also fixes the order
    // in which the first three members are listed.
    EXPECT_EQ(valuesOf(rows, "role").mid(0, 3), (QStringList{"Leader", "Secretary", ""}));

    model->openMember(0);
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/member/%1").arg(rows.at(0).toMap().value("memberId").toLongLong())});
}

TEST_F(GroupDetailTest, CountLineRolePillsAndCalls)
{
    signIn(Permissions{});
    auto model = fixturePage({groupMember(5, "JANE wambui", QStringLiteral("MEMBER"), QStringLiteral("+254 712 345 678"))});
    // The count line has one wording for every number, so a single member reads "1 members".
    EXPECT_EQ(model->countText(), "1 members");
    QVariantMap row = model->members().value(0).toMap();
    EXPECT_EQ(row.value("name").toString(), "Jane Wambui");
    EXPECT_EQ(row.value("since").toString(), "Since 2 May 2021");
    // The role "MEMBER" in capitals gives an empty pill text. The match is exact: further down,
    // "member" in small letters is shown as "Member".
    EXPECT_EQ(row.value("role").toString(), "");
    EXPECT_TRUE(row.value("canCall").toBool());
    model->call(0);
    ASSERT_EQ(desktop.opened.size(), 1);
    // The spaces are dropped for the link and the leading plus is kept: "+254 712 345 678" becomes
    // tel:+254712345678.
    EXPECT_EQ(desktop.opened.first(), QUrl(QStringLiteral("tel:+254712345678")));

    members->set({groupMember(1, "a", QStringLiteral("LEADER")), groupMember(2, "b", std::nullopt), groupMember(3, "c", QStringLiteral("member"), QStringLiteral("-"))});
    // The new list reaches the model through the event loop, so the rows are compared after the
    // wait. Waiting for three rows tells the new list from the old one, which had one.
    waitFor([&] { return model->members().size() == 3; });
    EXPECT_EQ(valuesOf(model->members(), "role"), (QStringList{"Leader", "", "Member"}));
    EXPECT_EQ(valuesOf(model->members(), "canCall"), (QStringList{"false", "false", "false"}));
    model->call(1);
    model->call(2);  // no digits: no link
    // Still the one link from the first call: neither the missing phone of row 1 nor the "-" of
    // row 2 opened another.
    EXPECT_EQ(desktop.opened.size(), 1);
    model->openMember(1);  // the card still opens the profile
    EXPECT_EQ(pushed, QStringList{"/member/2"});

    members->set({});
    waitFor([&] { return model->state() == ScreenViewModel::State::Empty; });
    EXPECT_EQ(model->countText(), "");
}

TEST_F(GroupDetailTest, MemberEditingWithoutGroupRightsShowsOnlyTheAddButton)
{
    Permissions p;
    p.canEditMembers = true;
    signIn(p);
    auto model = page(1, QStringLiteral("MEN"));
    EXPECT_TRUE(model->showAddMember());
    EXPECT_FALSE(model->canEdit());
    EXPECT_FALSE(model->canDelete());

    // The same model is asked again after the rights change, so its flags have to follow the
    // signed-in user and not what held when the page was made. Managing groups does not bring the
    // add button with it.
    signIn(groupRights());
    EXPECT_FALSE(model->showAddMember());
    EXPECT_TRUE(model->canEdit());
    EXPECT_TRUE(model->canDelete());
}

TEST_F(GroupDetailTest, AddAndEditOpenTheirSheetsWithTheFoundGroup)
{
    Permissions p = groupRights();
    p.canEditMembers = true;
    signIn(p);
    // The page's group is found by its id: group 2 stands first in the list, and the name of group
    // 3 is not the route's name either.
    auto model = fixturePage({}, {ChurchGroup{.id = 2, .name = QStringLiteral("other")}, ChurchGroup{.id = 3, .name = QStringLiteral("YOUTH")}});
    runTask(model->runAddMember());
    runTask(model->runEditGroup());
    EXPECT_EQ(sheetsOpened, (QStringList{"addMember:3", "group:3"}));

    // The actions check the rights themselves, so calling them directly, without the buttons,
    // still opens nothing and the count stays at 2.
    signIn(Permissions{});  // neither right: nothing opens
    runTask(model->runAddMember());
    runTask(model->runEditGroup());
    EXPECT_EQ(sheetsOpened.size(), 2);
}

TEST_F(GroupDetailTest, DeleteNamesTheMembershipsAndClosesThePage)
{
    signIn(groupRights());
    auto model = fixturePage({}, {ChurchGroup{.id = 3, .name = QStringLiteral("YOUTH"), .memberCount = 7}});
    runTask(model->runDeleteGroup());
    ASSERT_EQ(confirmations.size(), 1);
    // The question uses the name of the group found in the list, "YOUTH" shown as "Youth", and its
    // memberCount of 7.
    EXPECT_EQ(confirmations.first().first, "Delete Youth?");
    EXPECT_EQ(confirmations.first().second, "The group and its 7 membership(s) will be deleted. The members themselves stay.");
    EXPECT_EQ(toasts, (QList<QPair<QString, bool>>{{"Group deleted", false}}));
    // A successful delete raises the data version once and closes the page once.
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(pops, 1);
    // This 7 counts the groups left in the demo data and has nothing to do with the 7 memberships
    // above.
    EXPECT_EQ(runTask(demo->groups()).size(), 7);
    EXPECT_EQ(model->title(), "Youth Ministry");  // the route's name stays
}

TEST_F(GroupDetailTest, AFailedDeleteKeepsThePageOpen)
{
    signIn(groupRights());
    auto model = fixturePage({}, {ChurchGroup{.id = 3, .name = QStringLiteral("gone"), .memberCount = 0}});
    // The group goes from the demo data while the page's own list still holds it. The action
    // therefore finds its group and gets as far as the delete, which then fails.
    runTask(demo->deleteGroup(ChurchGroup{.id = 3}));  // someone else deleted it meanwhile
    runTask(model->runDeleteGroup());
    ASSERT_EQ(toasts.size(), 1);
    // The flag is true for an error toast; the successful delete above had false.
    EXPECT_TRUE(toasts.first().second);
    EXPECT_EQ(bumps, 0);
    EXPECT_EQ(pops, 0);
}

TEST_F(GroupDetailTest, AnActionWhoseGroupVanishedDoesNothing)
{
    signIn(groupRights());
    // The page stands for group 3 and the list has just group 4, so the lookup comes back empty
    // and both actions end before asking or opening anything.
    auto model = fixturePage({}, {ChurchGroup{.id = 4, .name = QStringLiteral("other")}});
    runTask(model->runDeleteGroup());
    runTask(model->runEditGroup());
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_TRUE(sheetsOpened.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(pops, 0);
}

TEST_F(GroupDetailTest, AnActionOfAClosedPageDoesNothing)
{
    signIn(groupRights());
    auto model = fixturePage({}, {ChurchGroup{.id = 3, .name = QStringLiteral("YOUTH"), .memberCount = 7}});
    // The delay has to be set before the invalidation, or the new read would be answered without
    // it and the action would not be left waiting.
    groups->answerAfter(std::chrono::milliseconds(10));
    groups->provider().invalidate();  // the list is read again; the page goes before it lands
    // A QCoro task starts at once and runs to its first suspension, so the action is already
    // waiting for the list when the model is destroyed. On waking it must notice this before it
    // touches the model.
    QCoro::Task<void> action = model->runDeleteGroup();
    model.reset();
    runTask(std::move(action));  // to its end: whatever it would do is done by then
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(GroupDetailTest, AFailedLoadShowsItsTextUntilRetried)
{
    signIn(Permissions{});
    auto model = fixturePage({groupMember(1, "a", std::nullopt)});
    members->fail(QStringLiteral("Group not found."));
    waitFor([&] { return model->state() == ScreenViewModel::State::Error; });
    EXPECT_EQ(model->errorText(), "Group not found.");
    // The next answer is put in place before the retry asks for it. It is empty, unlike the list
    // of one member the page began with, so reaching Empty proves that a new read took place.
    members->answerNext({});
    model->retry();
    waitFor([&] { return model->state() == ScreenViewModel::State::Empty; });
}

// As QML makes it: the context may come before the route's id; the page reads the members of
// the group it was complete with, and a second context is ignored.
TEST_F(GroupDetailTest, AQmlMadePageStartsOnceCompleteOnTheContextItWasHandedFirst)
{
    signIn(Permissions{});
    // Records each group id the page asks members for, which shows both when the reading begins
    // and how often it happens.
    std::vector<qint64> asked;
    members = std::make_unique<FixtureProvider<QList<GroupMember>>>(QList<GroupMember>{groupMember(7, "ANN NJERI", std::nullopt)});
    ScreenContext c = context();
    c.groupMembers = [this, &asked](qint64 id) -> AsyncProvider<QList<GroupMember>>& {
        asked.push_back(id);
        return members->provider();
    };
    // The holders are declared before the model and so are destroyed after it, which keeps the one
    // it points to alive.
    CommunityContextHolder first(c);
    CommunityContextHolder second(context());

    GroupDetailViewModel model;
    model.classBegin();
    model.setContextHolder(&first);
    model.setGroupId(4);
    model.setName(QStringLiteral("YOUTH"));
    EXPECT_TRUE(asked.empty());  // nothing read while QML still sets the properties
    model.componentComplete();
    model.setContextHolder(&second);
    EXPECT_EQ(model.contextHolder(), &first);
    waitFor([&] { return model.state() == ScreenViewModel::State::Data; });
    // One read, for group 4: the context was set before the id, yet no read went out with an unset
    // id, and the second context did not cause another.
    EXPECT_EQ(asked, std::vector<qint64>{4});
    EXPECT_EQ(valuesOf(model.members(), "name"), QStringList{QStringLiteral("Ann Njeri")});
}
