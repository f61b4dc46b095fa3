/*
 * Checks campaigns, pledges, groups and services in the demo store: how their figures are worked
 * out, which ids new records get and which changes are refused. Tests write through the repository
 * and then read again, because a record fetched earlier does not show a later change. The helpers
 * build the inputs from the lookups and from members in the store. church() opens the stored data
 * itself, to check its order and size or to set up a state directly. Ids and totals rest on the
 * seeded church.
 */
#include "demo_test_kit.h"

#include <algorithm>

namespace {

// The same refusal is expected for changing and for deleting a sample pledge.
const char* const kSampleRefusal = "Sample pledges cannot be changed in the demo; add a pledge and change that one.";

class DemoCommunityTest : public DemoStoreTest {
protected:
    // Leaves the end date unset on purpose, so that the store has to fill it in.
    static NewCampaign newCampaign(const char* name, double goal)
    {
        return NewCampaign{.name = QString::fromLatin1(name),
                           .fund = DemoChurch::lookups().funds[0],
                           .goal = goal,
                           .startDate = QDateTime(QDate(2025, 4, 1), QTime(0, 0))};
    }

    // Taken from the stored member, so the id has to belong to one.
    MemberSummary summaryOf(qint64 id) { return church().summary(church().memberById(id)); }

    // Always pledges to the first campaign listed, so at least one must exist. The status is left
    // out; a new pledge then starts as ACTIVE.
    NewPledge pledgeFor(qint64 memberId, double amount)
    {
        return NewPledge{.status = std::nullopt,
                         .campaign = runTask(repo.campaigns())[0],
                         .member = summaryOf(memberId),
                         .amount = amount,
                         .frequency = DemoChurch::lookups().frequencies[2],
                         .endDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0)),
                         .notes = "By December"};
    }

    // The added pledges of a member as the member detail shows them (after the sample one).
    QList<Pledge> addedPledgesOf(qint64 memberId)
    {
        QList<Pledge> added;
        for (const Pledge& p : runTask(repo.member(memberId)).pledges) {
            // Added pledges are numbered from 1000, which sets them apart from the sample ones in
            // the same list.
            if (p.id >= 1000)
                added << p;
        }
        return added;
    }

    // Without a leader the group gets none. The store keeps names in capitals, so "Choir" has to
    // be looked up as "CHOIR".
    NewGroup newGroup(std::optional<qint64> leader, bool keepLeader = false)
    {
        return NewGroup{.keepLeader = keepLeader,
                        .name = "Choir",
                        .groupType = DemoChurch::lookups().groupTypes[1],
                        .leader = leader ? std::optional<MemberSummary>(summaryOf(*leader)) : std::nullopt,
                        .meetingDay = "FRIDAY",
                        .meetingLocation = "CHAPEL"};
    }

    // Returns the first match, which matters once two groups share a name. The record is a copy
    // and has to be fetched again after each change.
    ChurchGroup groupNamed(const QString& name)
    {
        for (const ChurchGroup& g : runTask(repo.groups())) {
            if (g.name == name)
                return g;
        }
        // A missing group ends the test instead of passing an empty record on to the checks.
        throw std::runtime_error("no group");
    }

    // The day decides where the service lands in the list; everything else is the same each time.
    static NewService newService(QDate day)
    {
        return NewService{.serviceType = DemoChurch::lookups().serviceTypes[2],
                          .date = QDateTime(day, QTime(18, 0)),
                          .theme = "Evening praise",
                          .preacher = "Pastor Achieng",
                          .men = 10,
                          .women = 12,
                          .youth = 5,
                          .children = 3,
                          .visitors = 4,
                          .newConverts = 2};
    }
};

}  // namespace

// Pledged is 82% of the goal for every campaign. Received is 57% for the first and 34% for the
// others. With a goal of 1000000 that gives 820000 and 570000 for campaign 1; the 656000 and
// 272000 of campaign 2 follow from its goal of 800000.
TEST_F(DemoCommunityTest, CampaignProgressIsAFixedShareOfTheGoal)
{
    Campaign first = runTask(repo.campaigns())[0];
    // Sets the first goal to a round million and shows on the way that an edit replaces name and
    // fund.
    runTask(repo.updateCampaign(first, NewCampaign{.name = "Harambee", .fund = DemoChurch::lookups().funds[2], .goal = 1000000,
                                                   .startDate = first.startDate, .endDate = first.endDate}));
    runTask(repo.createCampaign(newCampaign("youth camp", 1000000)));
    runTask(repo.createCampaign(newCampaign("nothing yet", 0)));

    const QList<Campaign> list = runTask(repo.campaigns());
    ASSERT_EQ(list.size(), 4);
    struct Expected {
        qint64 id;
        const char* name;
        double pledged;
        double received;
        double percent;
        qint64 pledgers;
    } const expected[] = {
        {1, "HARAMBEE", 820000, 570000, 57, 31},
        {2, "MISSIONS TO TURKANA", 656000, 272000, 34, 14},
        {3, "YOUTH CAMP", 820000, 340000, 34, 14},
        {4, "NOTHING YET", 0, 0, 0, 14},  // no division by a zero goal
    };
    for (int k = 0; k < 4; ++k) {
        const Campaign& c = list[k];
        EXPECT_EQ(c.id, expected[k].id);
        EXPECT_EQ(c.name, expected[k].name);
        // Products of fractions may differ in the last bits, so the amounts are compared with a
        // small tolerance.
        EXPECT_DOUBLE_EQ(c.pledged, expected[k].pledged) << c.name.toStdString();
        EXPECT_DOUBLE_EQ(c.received, expected[k].received) << c.name.toStdString();
        EXPECT_DOUBLE_EQ(c.percent, expected[k].percent) << c.name.toStdString();
        EXPECT_EQ(c.pledgers, expected[k].pledgers);
        EXPECT_FALSE(c.description.has_value());
    }
    // A campaign holds the name of its fund, not the lookup item that was passed in.
    EXPECT_EQ(list[0].fund, DemoChurch::lookups().funds[2].name);
    EXPECT_EQ(list[0].endDate, first.endDate);
    // Without an end date a campaign runs for a year.
    EXPECT_EQ(list[2].endDate, QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
}

TEST_F(DemoCommunityTest, CampaignDeletionRules)
{
    const QList<Campaign> shown = runTask(repo.campaigns());
    for (const Campaign& c : shown)
        EXPECT_TRUE(failsWith(repo.deleteCampaign(c), 400, c.name + " has pledges, so it cannot be deleted."));
    EXPECT_EQ(church().campaigns.size(), 2);

    Campaign unknown = shown[0];
    unknown.id = 77;
    EXPECT_TRUE(failsWith(repo.updateCampaign(unknown, newCampaign("x", 1)), 404, "Campaign not found."));
    // The pledgers in the record passed in decide, so they are set to 0 here to get past that rule
    // and reach the lookup of the id.
    unknown.pledgers = 0;
    EXPECT_TRUE(failsWith(repo.deleteCampaign(unknown), 404, "Campaign not found."));

    // A campaign without pledgers goes; the next one still gets an id of its own.
    Campaign first = shown[0];
    first.pledgers = 0;
    runTask(repo.deleteCampaign(first));
    runTask(repo.createCampaign(newCampaign("new", 10)));
    const QList<Campaign> after = runTask(repo.campaigns());
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].id, 2);
    // One campaign is left after the deletion, so counting on would give 2, which is taken; the
    // new one gets 3.
    EXPECT_EQ(after[1].id, 3);
}

TEST_F(DemoCommunityTest, AddedPledgesAreNumberedFromOneThousand)
{
    runTask(repo.createPledge(pledgeFor(5, 20000)));
    runTask(repo.createPledge(pledgeFor(9, 15000)));

    const QList<Pledge> fifth = addedPledgesOf(5);
    ASSERT_EQ(fifth.size(), 1);
    const Pledge& p = fifth[0];
    EXPECT_EQ(p.id, 1000);
    // The number is made of the year and the id filled up to six digits: 1000 becomes 001000.
    EXPECT_EQ(p.number, "PLG/2025/001000");
    EXPECT_EQ(p.campaign, "HARAMBEE 2026 - NEW SANCTUARY");
    EXPECT_EQ(p.pledged, 20000);
    EXPECT_EQ(p.paid, 0);
    EXPECT_EQ(p.balance, 20000);
    EXPECT_EQ(p.percent, 0);
    EXPECT_EQ(p.status, "ACTIVE");
    EXPECT_EQ(p.frequency, "MONTHLY");
    EXPECT_EQ(p.notes, "By December");

    const QList<Pledge> ninth = addedPledgesOf(9);
    ASSERT_EQ(ninth.size(), 1);
    // Numbering runs on across members: the first pledge of member 9 follows that of member 5.
    EXPECT_EQ(ninth[0].id, 1001);
    EXPECT_EQ(ninth[0].number, "PLG/2025/001001");

    // After a deletion the count gives 1001 again, which is taken.
    runTask(repo.deletePledge(p));
    runTask(repo.createPledge(pledgeFor(5, 1)));
    EXPECT_EQ(addedPledgesOf(5).last().id, 1002);
}

TEST_F(DemoCommunityTest, OnlyAddedPledgesChange)
{
    QList<Pledge> sample;
    qint64 id = 0;
    // Looks for the first member with a sample pledge. id moves along with the loop, so afterwards
    // it belongs to the member whose pledges are in sample.
    for (const DemoMember& m : church().members) {
        sample = runTask(repo.member(m.id)).pledges;
        id = m.id;
        if (!sample.isEmpty())
            break;
    }
    // Without a sample pledge, sample[0] below would read from an empty list.
    ASSERT_FALSE(sample.isEmpty());
    NewPledge change = pledgeFor(id, 0);
    EXPECT_TRUE(failsWith(repo.updatePledge(sample[0], change), 400, kSampleRefusal));
    EXPECT_TRUE(failsWith(repo.deletePledge(sample[0]), 400, kSampleRefusal));

    runTask(repo.createPledge(pledgeFor(id, 20000)));
    Pledge added = addedPledgesOf(id)[0];
    // Written straight into the store, since a new pledge starts with nothing paid. It is the only
    // added pledge so far, hence the two zeros.
    church().extraPledges[0].pledges[0].paid = 5000;  // as if paid against
    change.amount = 8000;
    change.frequency.reset();
    change.notes.reset();
    change.status = DemoChurch::lookups().pledgeStatuses[1];
    runTask(repo.updatePledge(added, change));
    Pledge updated = addedPledgesOf(id)[0];
    EXPECT_EQ(updated.id, 1000);
    EXPECT_EQ(updated.number, added.number);
    EXPECT_EQ(updated.paid, 5000);
    // Worked out anew from the changed amount and the kept payment: 8000 - 5000 = 3000, and 5000 /
    // 8000 = 62.5%.
    EXPECT_EQ(updated.balance, 3000);
    EXPECT_DOUBLE_EQ(updated.percent, 62.5);
    EXPECT_EQ(updated.status, "FULFILLED");
    // An unset frequency or note clears the stored one, unlike an unset status, which is tested
    // below.
    EXPECT_FALSE(updated.frequency.has_value());
    EXPECT_FALSE(updated.notes.has_value());

    // Nothing pledged: no balance and no percent; no status keeps the old one.
    change.amount = 0;
    change.status.reset();
    runTask(repo.updatePledge(updated, change));
    updated = addedPledgesOf(id)[0];
    // Stays at 0 although 5000 is paid; the balance does not become -5000, and the percent is not
    // divided by zero.
    EXPECT_EQ(updated.balance, 0);
    EXPECT_EQ(updated.percent, 0);
    EXPECT_EQ(updated.status, "FULFILLED");
}

TEST_F(DemoCommunityTest, AMemberWhoseOnlyPledgeIsDeletedCanBeDeleted)
{
    // A new member has no sample gifts or pledges, so the refusal below counts just the one pledge
    // added here.
    const MemberSummary newcomer =
        runTask(repo.createMember(NewMember{.firstName = "New", .lastName = "Comer", .genderId = 1, .maritalStatusId = 1})).summary;
    runTask(repo.createPledge(pledgeFor(newcomer.id, 5000)));
    EXPECT_TRUE(failsWith(repo.deleteMember(newcomer), 400,
                          "NEW COMER has 0 gift(s) and 1 pledge(s) on record, so they cannot be deleted. "
                          "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead."));
    runTask(repo.deletePledge(addedPledgesOf(newcomer.id)[0]));
    runTask(repo.deleteMember(newcomer));
    // With the pledge gone nothing holds the member back, and the id is no longer known.
    EXPECT_TRUE(failsWith(repo.member(newcomer.id), 404, "Member not found."));
}

TEST_F(DemoCommunityTest, ANewGroupWithALeaderAndItsEdits)
{
    runTask(repo.createGroup(newGroup(7)));
    ChurchGroup choir = groupNamed("CHOIR");
    // Eight groups are seeded, so the ninth follows.
    EXPECT_EQ(choir.id, 9);
    // The leader counts as a member without being added separately.
    EXPECT_EQ(choir.memberCount, 1);
    // Member ids start at 1 and positions at 0, so member 7 is at index 6.
    EXPECT_EQ(choir.leader, church().members[6].fullName());
    EXPECT_EQ(choir.type, "SERVING TEAM");
    EXPECT_EQ(choir.meetingDay, "FRIDAY");
    QList<GroupMember> members = runTask(repo.groupMembers(choir.id));
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].memberId, 7);
    EXPECT_EQ(members[0].role, "LEADER");
    EXPECT_EQ(members[0].phone, church().members[6].phone);
    // The leader's joining date is the one of the member record, not the day the group was made.
    EXPECT_EQ(members[0].joinedOn, church().members[6].joinDate);

    // Keeping the leader ignores the leader sent along and adds nobody.
    runTask(repo.updateGroup(choir, newGroup(8, true)));
    choir = groupNamed("CHOIR");
    EXPECT_EQ(choir.leader, church().members[6].fullName());
    EXPECT_EQ(choir.memberCount, 1);

    // A new leader joins as leader; the first keeps their place.
    runTask(repo.updateGroup(choir, newGroup(8)));
    choir = groupNamed("CHOIR");
    EXPECT_EQ(choir.leader, church().members[7].fullName());
    members = runTask(repo.groupMembers(choir.id));
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].memberId, 7);
    EXPECT_EQ(members[0].role, "LEADER");
    EXPECT_EQ(members[1].memberId, 8);
    EXPECT_EQ(members[1].role, "LEADER");

    // No leader and no wish to keep one clears the leader, but both members stay in the group.
    runTask(repo.updateGroup(choir, newGroup(std::nullopt)));
    EXPECT_FALSE(groupNamed("CHOIR").leader.has_value());
    EXPECT_EQ(groupNamed("CHOIR").memberCount, 2);

    // Creates the group and reads it back in one expression, so that the result can be const.
    const ChurchGroup plain = [&] {
        runTask(repo.createGroup(NewGroup{.name = "Ushers b", .groupType = DemoChurch::lookups().groupTypes[0]}));
        return groupNamed("USHERS B");
    }();
    EXPECT_EQ(plain.memberCount, 0);
    EXPECT_FALSE(plain.leader.has_value());
}

TEST_F(DemoCommunityTest, AddingGroupMembers)
{
    runTask(repo.createGroup(newGroup(std::nullopt)));
    const ChurchGroup choir = groupNamed("CHOIR");
    runTask(repo.addGroupMember(choir, summaryOf(3), std::nullopt));
    runTask(repo.addGroupMember(choir, summaryOf(5), DemoChurch::lookups().groupRoles[2]));
    // A different role makes no difference: the member alone decides whether it is a duplicate.
    EXPECT_TRUE(failsWith(repo.addGroupMember(choir, summaryOf(3), DemoChurch::lookups().groupRoles[1]), 400,
                          "This member is already in the group."));

    const QList<GroupMember> members = runTask(repo.groupMembers(choir.id));
    ASSERT_EQ(members.size(), 2);
    // A member added without a role gets MEMBER.
    EXPECT_EQ(members[0].role, "MEMBER");
    EXPECT_EQ(members[1].role, "SECRETARY");
    EXPECT_EQ(groupNamed("CHOIR").memberCount, 2);
}

TEST_F(DemoCommunityTest, UnknownGroupsAndGoneMembersAreRefused)
{
    // The last of the eight seeded groups. The copy keeps its id after the deletion and stands for
    // an unknown group below.
    ChurchGroup gone = runTask(repo.groups())[7];
    runTask(repo.deleteGroup(gone));
    EXPECT_EQ(church().groups.size(), 7);

    const char* const notFound = "Group not found.";
    EXPECT_TRUE(failsWith(repo.groupMembers(gone.id), 404, notFound));
    // Member 1 exists, so the refusal can come only from the group.
    EXPECT_TRUE(failsWith(repo.addGroupMember(gone, summaryOf(1), std::nullopt), 404, notFound));
    EXPECT_TRUE(failsWith(repo.updateGroup(gone, newGroup(1)), 404, notFound));
    EXPECT_TRUE(failsWith(repo.deleteGroup(gone), 404, notFound));
    EXPECT_EQ(church().groups.size(), 7);

    // The next group takes an id no group has.
    runTask(repo.createGroup(newGroup(std::nullopt)));
    // The highest id left is 7, so the deleted group's 8 is given out again.
    EXPECT_EQ(groupNamed("CHOIR").id, 8);
    runTask(repo.createGroup(newGroup(std::nullopt)));
    // Both new groups are called CHOIR and groupNamed() would find the first, so the second is
    // read from the end of the stored list.
    EXPECT_EQ(church().groups.last().id, 9);

    // A membership whose member does not exist, put in directly. The whole list is then refused
    // rather than shown without that entry.
    church().groups[0].members << DemoGroupMembership{4242, "MEMBER"};
    EXPECT_TRUE(failsWith(repo.groupMembers(church().groups[0].id), 404, "Member not found."));
}

TEST_F(DemoCommunityTest, ServicesKeepTheirOrderAndTotals)
{
    // Asks for three and still gets twelve: the number passed in does not limit the list.
    const QList<ChurchService> seeded = runTask(repo.services(3));
    ASSERT_EQ(seeded.size(), 12);
    for (qsizetype k = 1; k < seeded.size(); ++k)
        EXPECT_GT(seeded[k - 1].date, seeded[k].date);

    runTask(repo.createService(newService(QDate(2025, 3, 11))));
    ChurchService added = runTask(repo.services())[0];
    EXPECT_EQ(added.id, 13);
    // 10 men + 12 women + 5 youth + 3 children = 30; the 4 visitors are not added on top.
    EXPECT_EQ(added.total, 30);
    EXPECT_EQ(added.visitors, 4);
    // The input says 2, but a new service starts with 0 converts. The same input sent as an edit
    // below does store the 2.
    EXPECT_EQ(added.newConverts, 0);
    EXPECT_EQ(added.serviceType, "MIDWEEK SERVICE");
    EXPECT_EQ(added.theme, "Evening praise");

    runTask(repo.updateService(added, newService(QDate(2025, 3, 11))));
    added = runTask(repo.services())[0];
    EXPECT_EQ(added.id, 13);
    EXPECT_EQ(added.newConverts, 2);

    // An older service goes before the rest; the list still shows the twelve newest.
    runTask(repo.createService(newService(QDate(2024, 1, 7))));
    // The store keeps services oldest first, the reverse of the list it answers with, so the one
    // from January 2024 comes first here.
    EXPECT_EQ(church().services.first().id, 14);
    const QList<ChurchService> shown = runTask(repo.services());
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.first().id, 13);
    // Fourteen are stored, so the twelve newest begin at index 14 - 12 = 2, and the service there
    // closes the list shown.
    EXPECT_EQ(shown.last().date, church().services[church().services.size() - 12].date);

    // Moving a service back in time moves it in the list.
    NewService earlier = newService(QDate(2023, 6, 4));
    runTask(repo.updateService(added, earlier));
    EXPECT_EQ(church().services.first().id, 13);

    ChurchService unknown = added;
    unknown.id = 99;
    EXPECT_TRUE(failsWith(repo.updateService(unknown, earlier), 404, "Service not found."));
    runTask(repo.deleteService(unknown));  // not there: no error
    runTask(repo.deleteService(added));
    // Fourteen less the one deleted; the unknown id removed nothing.
    EXPECT_EQ(church().services.size(), 13);
    runTask(repo.createService(newService(QDate(2025, 3, 11))));
    // Thirteen services remain, so counting on would give 14, which is taken; the id becomes 15.
    // Its date is the newest again, so it stands last in the store.
    EXPECT_EQ(church().services.last().id, 15);
}
