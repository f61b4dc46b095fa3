// The screens' lists as list models: when the data under a list changes in one row, the list
// hears of that row only, so the other cards keep their state and the list its place.
#include "ui/features/community/community_view_model.h"
#include "ui/features/community/group_detail_view_model.h"

#include "ui/features/shared/screen_fixture.h"
#include "support/row_changes.h"

namespace {

// The name goes through fromLatin1, so a plain literal is enough; fields not listed keep their
// defaults.
ChurchGroup group(qint64 id, const char* name, qint64 members)
{
    return ChurchGroup{.id = id, .name = QString::fromLatin1(name), .memberCount = members};
}

GroupMember memberOfGroup(qint64 id, const char* name, std::optional<QString> role = std::nullopt)
{
    return GroupMember{.memberId = id,
                       .fullName = QString::fromLatin1(name),
                       .role = std::move(role),
                       .joinedOn = QDateTime(QDate(2021, 5, 2), QTime(0, 0), Qt::UTC)};
}

// Ids run one ahead of rows: id 2, "youth", sits at row 1, and that is the number the expected
// changes use.
const QList<ChurchGroup> kGroups = {group(1, "choir", 12), group(2, "youth", 30), group(3, "ushers", 8)};
const QList<GroupMember> kMembers = {memberOfGroup(1, "jane wambui"), memberOfGroup(2, "peter otieno"), memberOfGroup(3, "mary achieng")};

}  // namespace

class RowChangesTest : public ScreenFixture {};

TEST_F(RowChangesTest, AChangeUnderTheListSignalsOnlyItsRows)
{
    signIn(Permissions{});
    QList<ChurchGroup> grown = kGroups;
    grown[1].memberCount = 31;
    QList<ChurchGroup> fewer = kGroups;
    fewer.removeAt(1);
    QList<GroupMember> leader = kMembers;
    leader[2].role = QStringLiteral("LEADER");
    QList<GroupMember> joined = kMembers;
    joined.append(memberOfGroup(4, "john kamau"));

    struct Case {
        const char* what;
        // Exactly one of the two optionals is set in a case, and it decides both which provider
        // gets new data and which model is watched.
        std::optional<QList<ChurchGroup>> groups;  // else the group's members
        std::optional<QList<GroupMember>> members;
        QStringList changes;
    };
    const Case cases[] = {
        {"a group's count", grown, std::nullopt, {"changed 1"}},
        {"a group gone", fewer, std::nullopt, {"removed 1-1"}},
        {"the same groups read again", kGroups, std::nullopt, {}},
        {"a member made leader", std::nullopt, leader, {"changed 2"}},
        {"a member joined", std::nullopt, joined, {"inserted 3-3"}},
    };
    for (const Case& c : cases) {
        // Both providers are new for each case, so their read counts start at zero. They are
        // declared before the view models that reach them through the context, and so are
        // destroyed after them.
        FixtureProvider<QList<ChurchGroup>> groups(kGroups);
        FixtureProvider<QList<GroupMember>> members(kMembers);
        ScreenContext context = this->context();
        context.groups = &groups.provider();
        context.groupMembers = [&members](qint64) -> AsyncProvider<QList<GroupMember>>& { return members.provider(); };

        CommunityViewModel community(context);
        community.start();
        community.showTab(CommunityViewModel::groupsTab);
        GroupDetailViewModel page(context, 2, QStringLiteral("youth"));
        page.start();
        // Both lists must be filled before the recorder is attached, or the first load's inserted
        // rows would count as changes.
        waitFor([&] { return community.groups().size() == 3 && page.members().size() == 3; });

        MapRowsModel* list = c.groups ? community.groupsModel() : page.membersModel();
        RowChanges changes(list);
        if (c.groups)
            groups.set(*c.groups);
        else
            members.set(*c.members);
        // Reading the same groups again should signal nothing, so the wait can't hang on a model
        // signal. It counts reads instead: one from the start and one from set().
        waitFor([&] {
            return c.groups ? groups.reads() == 2 && !groups.provider().state().isLoading()
                            : members.reads() == 2 && !members.provider().state().isLoading();
        });
        // Gives late or surplus signals a chance to arrive before the recorded changes are
        // compared.
        QTest::qWait(10);
        EXPECT_EQ(changes.take(), c.changes) << c.what;
        EXPECT_EQ(list->count(), c.groups ? c.groups->size() : c.members->size()) << c.what;
    }
}
