/*
 * Tests the group and service operations of a local repository by running them against an SQLite
 * store and reading the rows back with plain SQL. Two fixtures extend CommunityStoreTest: one adds
 * three members and helpers for groups and memberships, the other builds service forms. A test
 * runs a repository task through runTask, then checks both what the repository returns and what
 * the tables hold; refusals are compared as message plus status code. Dates come from a clock the
 * tests move themselves, and expected values such as 2026-03-15 rely on the day it starts on.
 */
#include "community_fixture.h"

#include <gtest/gtest.h>

namespace {

// The refusal texts are compared whole, so a change of wording in the repository has to be made
// here too.
const QString enterGroupName = QStringLiteral("Enter the group name.");
const QString duplicateGroup = QStringLiteral("A group with this name already exists.");
const QString alreadyInGroup = QStringLiteral("This member is already in the group.");

// The three members are plain rows without a group. A test picks them as leaders or members by id,
// and the ids come from the store rather than being assumed.
class LocalGroupsTest : public CommunityStoreTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because adding members needs the store it prepares.
        CommunityStoreTest::SetUp();
        alice = addMember("ALICE", "WANJIRU");
        // The third argument lands between the other two in the full name, which lets the name
        // checks below notice if that part were dropped.
        brian = addMember("BRIAN", "OTIENO", "KIP");
        carol = addMember("CAROL", "AKINYI");
    }

    // Builds a form with deliberately untidy values: a blank description, a padded meeting day and
    // a null meeting time. StoresTheNameTrimmedInUpperCaseWithTheDefaultsOfANewRow expects them
    // back as NULL, "Tuesday" and NULL. Without a leader the field stays empty, and keepLeader
    // matters just for edits.
    NewGroup group(const QString& name, std::optional<qint64> leader = std::nullopt, bool keepLeader = false)
    {
        return NewGroup{.keepLeader = keepLeader,
                        .name = name,
                        .groupType = LookupItem{.id = lookupId("group_type", "CELL")},
                        .description = QStringLiteral("  "),
                        .leader = leader ? std::optional(summary(*leader)) : std::nullopt,
                        .meetingDay = QStringLiteral(" Tuesday "),
                        .meetingTime = QString(),
                        .meetingLocation = QStringLiteral("Church hall")};
    }

    // Finds the new id as the highest one in the table, which holds because SQLite gives a new row
    // an id above the present maximum. Call it for names that will be accepted; refusals are
    // tested by calling createGroup directly.
    qint64 create(const QString& name, std::optional<qint64> leader = std::nullopt)
    {
        runTask(repo->createGroup(group(name, leader)));
        return number("SELECT MAX(id) FROM groups");
    }

    LookupItem role(const char* code) { return LookupItem{.id = lookupId("group_role", code), .code = QString::fromLatin1(code)}; }

    // "member role joined_on left_on" per membership row of the group, in row order.
    QStringList memberships(qint64 groupId)
    {
        // The left join keeps memberships without a role, and IFNULL turns a NULL role or date
        // into "-", so that an absent value shows up in the compared text. Ordering by id makes
        // the sequence of rows part of what a test checks.
        SQLite::Statement q(sql(),
                            "SELECT gm.member_id, IFNULL(l.code, '-'), IFNULL(gm.joined_on, '-'), IFNULL(gm.left_on, '-') "
                            "FROM group_members gm LEFT JOIN lookups l ON l.id = gm.role_id WHERE gm.group_id = ? ORDER BY gm.id");
        // The cast picks one bind overload. qint64 is long long, while int64_t is long on some
        // platforms, where the uncast call would be ambiguous.
        q.bind(1, static_cast<int64_t>(groupId));
        QStringList out;
        while (q.executeStep()) {
            // The number needs an arg call of its own, since the overload taking several arguments
            // accepts strings only. That second call then fills %2, %3 and %4 together.
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.getColumn(0).getInt64())
                       .arg(QString::fromStdString(q.getColumn(1).getString()), QString::fromStdString(q.getColumn(2).getString()),
                            QString::fromStdString(q.getColumn(3).getString()));
        }
        return out;
    }
    // Writes an expected row in the format memberships() returns. For a member with id 2, role
    // LEADER and joining date 2026-03-15 it gives "2 LEADER 2026-03-15 -", where the last dash
    // means the membership is current.
    QString m(qint64 member, const char* role, const char* joined, const char* left = "-")
    {
        return QStringLiteral("%1 %2 %3 %4").arg(member).arg(QLatin1String(role), QLatin1String(joined), QLatin1String(left));
    }

    // Ends a membership straight in the table, so role, joining date and updated_at keep their
    // values. It changes every row the member has in the group, which is one row in the tests that
    // call it.
    void leave(qint64 groupId, qint64 member, const char* on)
    {
        SQLite::Statement q(sql(), "UPDATE group_members SET left_on = ? WHERE group_id = ? AND member_id = ?");
        q.bind(1, on);
        q.bind(2, static_cast<int64_t>(groupId));
        q.bind(3, static_cast<int64_t>(member));
        q.exec();
    }

    qint64 alice = 0;
    qint64 brian = 0;
    qint64 carol = 0;
};

// The form's blanks become NULL, its padding goes, and the columns the form does not carry get
// their defaults: the MAIN campus, active, no code.
TEST_F(LocalGroupsTest, StoresTheNameTrimmedInUpperCaseWithTheDefaultsOfANewRow)
{
    const qint64 id = create(QStringLiteral("  youth choir  "));

    SQLite::Statement q(sql(),
                        "SELECT name, description, campus_id, leader_id, meeting_day, meeting_time, meeting_location, is_active, "
                        "length(sync_id), created_at = updated_at, code FROM groups WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    // Asserted rather than expected, because the column reads below need a current row.
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "YOUTH CHOIR");
    EXPECT_TRUE(q.getColumn(1).isNull()) << "a blank description is stored as NULL";
    EXPECT_EQ(q.getColumn(2).getInt64(), lookupId("campus", "MAIN"));
    EXPECT_TRUE(q.getColumn(3).isNull());
    EXPECT_EQ(q.getColumn(4).getString(), "Tuesday");
    EXPECT_TRUE(q.getColumn(5).isNull());
    EXPECT_EQ(q.getColumn(6).getString(), "Church hall");
    EXPECT_EQ(q.getColumn(7).getInt(), 1);
    EXPECT_EQ(q.getColumn(8).getInt(), 36);
    // SQLite yields 1 when both stamps are equal. If either were NULL the comparison would be NULL
    // and read as 0, so this also proves that both are set.
    EXPECT_EQ(q.getColumn(9).getInt(), 1);
    EXPECT_TRUE(q.getColumn(10).isNull());

    EXPECT_TRUE(memberships(id).isEmpty()) << "a group without a leader starts with no members";
}

// Names are compared after trimming and upper-casing, so " YOUTH choir " collides with the stored
// "YOUTH CHOIR". The same check guards creating and editing.
TEST_F(LocalGroupsTest, RefusesABlankOrTakenNameBeforeWriting)
{
    const qint64 choir = create(QStringLiteral("youth choir"));
    const qint64 ushers = create(QStringLiteral("Ushers"));
    // An inactive group still holds its name.
    sql().exec("UPDATE groups SET is_active = 0 WHERE name = 'YOUTH CHOIR'");
    // The stamp is kept and the clock moved on a day, so that even an edit writing back the same
    // values would show as a different updated_at.
    const QString stamp = value("SELECT updated_at FROM groups WHERE id = ?", ushers).toString();
    clock->advanceDays(1);

    // An empty updating means the case creates a group; otherwise it holds the id of the group to
    // edit.
    struct Case {
        const char* what;
        std::optional<qint64> updating;
        QString name;
        QString message;
    };
    const Case cases[] = {
        {"blank new name", std::nullopt, QStringLiteral("   "), enterGroupName},
        {"new group, taken name in other case", std::nullopt, QStringLiteral("Youth Choir"), duplicateGroup},
        {"blank name on edit", ushers, QString(), enterGroupName},
        {"edit to another group's name", ushers, QStringLiteral(" YOUTH choir "), duplicateGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leader is passed along in both branches. Had the name been checked after the writes
        // began, a membership for that leader could be left behind, and the count of group_members
        // below would not be 0.
        EXPECT_EQ(refusal([&] {
                      if (c.updating)
                          runTask(repo->updateGroup(ChurchGroup{.id = *c.updating}, group(c.name, alice)));
                      else
                          runTask(repo->createGroup(group(c.name, alice)));
                  }),
                  said(c.message, 400));
    }
    // Just the two groups made at the start, both without a leader and therefore without
    // memberships.
    EXPECT_EQ(number("SELECT COUNT(*) FROM groups"), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM group_members"), 0);
    EXPECT_EQ(value("SELECT updated_at FROM groups WHERE id = ?", ushers).toString(), stamp);

    // A group keeps its own name in another case.
    runTask(repo->updateGroup(ChurchGroup{.id = choir}, group(QStringLiteral("Youth Choir"))));
    EXPECT_EQ(value("SELECT name FROM groups WHERE id = ?", choir).toString(), "YOUTH CHOIR");
}

// Creating a group with a leader writes two things, the leader_id of the group and a membership
// with the role LEADER joined today. Both the group list and the member list are checked against
// them.
TEST_F(LocalGroupsTest, AGroupCreatedWithALeaderHasTheLeaderAsItsOneMember)
{
    const qint64 id = create(QStringLiteral("Men's fellowship"), brian);

    EXPECT_EQ(memberships(id), QStringList{m(brian, "LEADER", "2026-03-15")});
    const QList<ChurchGroup> groups = runTask(repo->groups());
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, "MEN'S FELLOWSHIP");
    EXPECT_EQ(groups[0].type, "CELL GROUP");
    EXPECT_EQ(groups[0].leader, "BRIAN KIP OTIENO");
    EXPECT_EQ(groups[0].memberCount, 1);
    EXPECT_EQ(groups[0].meetingDay, "Tuesday");
    // The null QString of the form comes back as an absent value, not as empty text.
    EXPECT_EQ(groups[0].meetingTime, std::nullopt);

    const QList<GroupMember> members = runTask(repo->groupMembers(id));
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].memberId, brian);
    EXPECT_EQ(members[0].fullName, "BRIAN KIP OTIENO");
    EXPECT_EQ(members[0].role, "LEADER");
    // A stored date without a time is read back as midnight of that day.
    EXPECT_EQ(members[0].joinedOn, QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
}

// Inactive groups drop out of the list and ended memberships out of the count, although their rows
// stay in the tables.
TEST_F(LocalGroupsTest, ListsActiveGroupsByNameCountingOnlyCurrentMembers)
{
    // Created before Bethel, so that listing by id would give the wrong order.
    const qint64 zion = create(QStringLiteral("Zion cell"), alice);
    const qint64 bethel = create(QStringLiteral("Bethel cell"));
    create(QStringLiteral("Old choir"));
    sql().exec("UPDATE groups SET is_active = 0 WHERE name = 'OLD CHOIR'");
    runTask(repo->addGroupMember(ChurchGroup{.id = zion}, summary(brian), std::nullopt));
    runTask(repo->addGroupMember(ChurchGroup{.id = zion}, summary(carol), std::nullopt));
    // Three people have a row in this group, but the third has now left: the leader and one member
    // remain, hence the count of 2 below.
    leave(zion, carol, "2026-03-01");

    const QList<ChurchGroup> groups = runTask(repo->groups());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].id, bethel);
    EXPECT_EQ(groups[0].leader, std::nullopt);
    EXPECT_EQ(groups[0].memberCount, 0);
    EXPECT_EQ(groups[1].id, zion);
    EXPECT_EQ(groups[1].memberCount, 2);

    const QList<GroupMember> members = runTask(repo->groupMembers(zion));
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].fullName, "ALICE WANJIRU");
    EXPECT_EQ(members[1].fullName, "BRIAN KIP OTIENO");
    // Added without a role, he was given the default one.
    EXPECT_EQ(members[1].role, "MEMBER");
}

// Each case: a group made on 15 March led by Alice, with Brian as its secretary; ten
// days later the group is edited.
TEST_F(LocalGroupsTest, EditingChangesTheLeaderOnlyWhenAskedAndBringsBackAnOldMembership)
{
    // The first two flags set the scene, leader and keepLeader go into the edit form, and the last
    // two fields are what the tables should hold afterwards. storedLeader and memberships are
    // separate because the leader of a group can change without any membership changing.
    struct Case {
        const char* what;
        bool brianLeft;
        std::optional<qint64> leader;
        bool keepLeader;
        std::optional<qint64> storedLeader;
        QStringList memberships;
    };
    // An edit touches memberships only when the new leader is not a current member. A returning
    // one gets his old row back with the role LEADER and his first date, 15 March; a newcomer gets
    // a new row dated 25 March, the day of the edit. The previous leader keeps the LEADER role in
    // his membership in every case, even when leader_id is cleared.
    const Case cases[] = {
        {"keepLeader ignores the leader passed", false, carol, true, alice,
         {m(alice, "LEADER", "2026-03-15"), m(brian, "SECRETARY", "2026-03-15")}},
        {"no leader clears it and leaves the memberships", false, std::nullopt, false, std::nullopt,
         {m(alice, "LEADER", "2026-03-15"), m(brian, "SECRETARY", "2026-03-15")}},
        {"a current member keeps the role he holds", false, brian, false, brian,
         {m(alice, "LEADER", "2026-03-15"), m(brian, "SECRETARY", "2026-03-15")}},
        {"a member who left comes back as leader with his first joining date", true, brian, false, brian,
         {m(alice, "LEADER", "2026-03-15"), m(brian, "LEADER", "2026-03-15")}},
        {"someone new joins as leader today", false, carol, false, carol,
         {m(alice, "LEADER", "2026-03-15"), m(brian, "SECRETARY", "2026-03-15"), m(carol, "LEADER", "2026-03-25")}},
    };
    // Numbers the groups, because the groups of earlier cases are still in the table and a
    // repeated name would be refused.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the clock ten days on, so it goes back to the creation day.
        clock->set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        const qint64 id = create(QStringLiteral("Group %1").arg(++n), alice);
        runTask(repo->addGroupMember(ChurchGroup{.id = id}, summary(brian), role("SECRETARY")));
        // 20 March lies between the creation on the 15th and the edit on the 25th.
        if (c.brianLeft)
            leave(id, brian, "2026-03-20");
        clock->advanceDays(10);

        // Uses n without raising it, so the edit keeps the group's own name and only the leader is
        // in question.
        runTask(repo->updateGroup(ChurchGroup{.id = id}, group(QStringLiteral("Group %1").arg(n), c.leader, c.keepLeader)));

        const QVariant leader = value("SELECT leader_id FROM groups WHERE id = ?", id);
        // A NULL leader_id is mapped to an empty optional first, since toLongLong would turn it
        // into 0.
        EXPECT_EQ(leader.isNull() ? std::nullopt : std::optional(leader.toLongLong()), c.storedLeader);
        EXPECT_EQ(memberships(id), c.memberships);
        EXPECT_EQ(value("SELECT updated_at FROM groups WHERE id = ?", id).toString(), isoTimestamp(clock->now()));
    }
}

// Follows one membership row through joining, a refused second joining, leaving and two returns.
// Unlike a return as leader through an edit, a return through addGroupMember replaces the joining
// date.
TEST_F(LocalGroupsTest, AddingAMemberWhoLeftReactivatesTheOldMembershipDatedToday)
{
    const qint64 id = create(QStringLiteral("Choir"));
    const ChurchGroup choir{.id = id};

    runTask(repo->addGroupMember(choir, summary(alice), std::nullopt));
    EXPECT_EQ(memberships(id), QStringList{m(alice, "MEMBER", "2026-03-15")}) << "no role: the default group role";
    // Asking for another role does not help: a current member is refused, and the row keeps the
    // role MEMBER.
    EXPECT_EQ(refusal([&] { runTask(repo->addGroupMember(choir, summary(alice), role("TREASURER"))); }), said(alreadyInGroup, 400));
    EXPECT_EQ(memberships(id), QStringList{m(alice, "MEMBER", "2026-03-15")});

    // The table holds a single row in this test, so the queries on it need no condition. Its id
    // and sync_id are remembered to prove later that the row was reused and not replaced.
    const qint64 row = number("SELECT id FROM group_members");
    const QString syncId = value("SELECT sync_id FROM group_members").toString();
    leave(id, alice, "2026-04-01");
    clock->set(QDateTime(QDate(2026, 5, 2), QTime(9, 30)));
    runTask(repo->addGroupMember(choir, summary(alice), role("TREASURER")));
    // The row has the new role and the day of return, and its leaving date is NULL again.
    EXPECT_EQ(memberships(id), QStringList{m(alice, "TREASURER", "2026-05-02")});
    EXPECT_EQ(number("SELECT id FROM group_members"), row);
    EXPECT_EQ(value("SELECT sync_id FROM group_members").toString(), syncId);
    EXPECT_EQ(value("SELECT updated_at FROM group_members").toString(), isoTimestamp(clock->now()));

    // Taken back without a role, the membership has none.
    leave(id, alice, "2026-05-10");
    runTask(repo->addGroupMember(choir, summary(alice), std::nullopt));
    // The clock still stands at 2 May, so that is the joining date again. The dash for the role is
    // the difference from a first joining, where leaving the role out gives MEMBER.
    EXPECT_EQ(memberships(id), QStringList{m(alice, "-", "2026-05-02")});
}

// The ended row has the lower id. A check that stopped at the first membership it found could take
// the member for someone who left and reopen that row, leaving two current memberships.
TEST_F(LocalGroupsTest, AnEarlierMembershipBesideTheCurrentOneDoesNotLetAMemberJoinTwice)
{
    const qint64 id = create(QStringLiteral("Choir"));
    // The sync may bring a member's history: an ended membership and a later current one.
    SQLite::Statement q(sql(), "INSERT INTO group_members (group_id, member_id, joined_on, left_on, sync_id) VALUES (?, ?, ?, ?, ?), (?, ?, ?, NULL, ?)");
    // Parameters 1 to 5 fill the ended row and 6 to 9 the current one, whose left_on is a literal
    // NULL and takes no parameter.
    q.bind(1, static_cast<int64_t>(id));
    q.bind(2, static_cast<int64_t>(alice));
    q.bind(3, "2024-01-07");
    q.bind(4, "2024-06-30");
    q.bind(5, "server-1");
    q.bind(6, static_cast<int64_t>(id));
    q.bind(7, static_cast<int64_t>(alice));
    q.bind(8, "2025-02-02");
    q.bind(9, "server-2");
    q.exec();

    EXPECT_EQ(refusal([&] { runTask(repo->addGroupMember(ChurchGroup{.id = id}, summary(alice), std::nullopt)); }), said(alreadyInGroup, 400));
    EXPECT_EQ(number("SELECT COUNT(*) FROM group_members WHERE left_on IS NULL"), 1);
}

// Deleting a group removes its memberships with it, but leaves the members themselves. The
// deletions table gets a row for the synced group alone, not for its memberships.
TEST_F(LocalGroupsTest, DeletingASyncedGroupRecordsTheGroupButNotItsMemberships)
{
    const qint64 synced = create(QStringLiteral("Choir"), alice);
    runTask(repo->addGroupMember(ChurchGroup{.id = synced}, summary(brian), std::nullopt));
    // Marked before the second group exists, so that one and its membership stay unsynced.
    markSynced("groups");
    markSynced("group_members");
    // Read before the deletion, as the row is gone afterwards.
    const QString syncId = value("SELECT sync_id FROM groups WHERE id = ?", synced).toString();
    const qint64 local = create(QStringLiteral("Ushers"), carol);

    runTask(repo->deleteGroup(ChurchGroup{.id = synced}));
    runTask(repo->deleteGroup(ChurchGroup{.id = local}));

    EXPECT_EQ(number("SELECT COUNT(*) FROM groups"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM group_members"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM members"), 3);
    // Two groups and three memberships were deleted, yet one deletion is recorded.
    EXPECT_EQ(number("SELECT COUNT(*) FROM deletions"), 1);
    EXPECT_EQ(value("SELECT entity || ' ' || sync_id FROM deletions").toString(), "groups " + syncId);
}

// No group exists here, so id 99 matches nothing. Both operations answer with an error rather than
// quietly changing no rows.
TEST_F(LocalGroupsTest, AMissingGroupIsNotFound)
{
    EXPECT_EQ(refusal([&] { runTask(repo->updateGroup(ChurchGroup{.id = 99}, group(QStringLiteral("Choir")))); }), said(QStringLiteral("Group not found."), 404));
    EXPECT_EQ(refusal([&] { runTask(repo->deleteGroup(ChurchGroup{.id = 99})); }), said(QStringLiteral("Group not found."), 404));
}

// ---- services ----

const QString tooFar = QStringLiteral("Service date is too far in the future.");
const QString duplicateService = QStringLiteral("This service has already been recorded for that date.");

// Services need no members, so the base set-up is enough.
class LocalServicesTest : public CommunityStoreTest {
protected:
    // Fills in just the type, the date and the number of men. Tests use that number as a marker to
    // recognise a service or to prove that an edit arrived.
    NewService service(const char* type, QDateTime date, qint64 men = 0)
    {
        return NewService{.serviceType = LookupItem{.id = lookupId("service_type", type)}, .date = std::move(date), .men = men};
    }
    QDateTime day(int y, int mo, int d) { return QDateTime(QDate(y, mo, d), QTime(0, 0)); }
};

// The limit counts from the clock's present day and applies to creating and editing alike.
TEST_F(LocalServicesTest, AcceptsADateUpToThirtyDaysAheadAndNoFurther)
{
    struct Case {
        int daysAhead;
        bool accepted;
    };
    for (const Case c : {Case{29, true}, Case{31, false}}) {
        SCOPED_TRACE(c.daysAhead);
        const QDateTime date = clock->now().addDays(c.daysAhead);
        const qint64 before = number("SELECT COUNT(*) FROM services");
        // An accepted call is expected to give an empty Said, so one comparison serves both cases.
        EXPECT_EQ(outcome([&] { runTask(repo->createService(service("SUNDAY_1", date))); }), c.accepted ? Said{} : said(tooFar, 400));
        EXPECT_EQ(number("SELECT COUNT(*) FROM services"), before + (c.accepted ? 1 : 0));
    }

    // The table has one row, the accepted service 29 days ahead.
    const qint64 id = number("SELECT id FROM services");
    EXPECT_EQ(refusal([&] { runTask(repo->updateService(ChurchService{.id = id}, service("SUNDAY_1", clock->now().addDays(31)))); }), said(tooFar, 400));
    // 15 March plus 29 days is 13 April: 16 days to the end of March and 13 more. The refused edit
    // left it there.
    EXPECT_EQ(value("SELECT date FROM services").toString(), "2026-04-13");
}

// Type and day together identify a service. Another type on the same day is accepted, and an edit
// may not move a service into a slot that is taken.
TEST_F(LocalServicesTest, RefusesASecondServiceOfTheSameTypeOnTheSameDay)
{
    runTask(repo->createService(service("SUNDAY_1", day(2026, 3, 8))));
    // An hour later on the same day still counts as the same date, so the time of day does not
    // make a second service possible.
    EXPECT_EQ(refusal([&] { runTask(repo->createService(service("SUNDAY_1", day(2026, 3, 8).addSecs(3600)))); }), said(duplicateService, 400));
    runTask(repo->createService(service("SUNDAY_2", day(2026, 3, 8))));
    EXPECT_EQ(number("SELECT COUNT(*) FROM services"), 2);

    const qint64 second = number("SELECT MAX(id) FROM services");
    EXPECT_EQ(refusal([&] { runTask(repo->updateService(ChurchService{.id = second}, service("SUNDAY_1", day(2026, 3, 8)))); }), said(duplicateService, 400));
    // Its own slot is free to keep.
    runTask(repo->updateService(ChurchService{.id = second}, service("SUNDAY_2", day(2026, 3, 8), 40)));
    // The new number proves that the edit was written and the service did not collide with itself.
    EXPECT_EQ(number("SELECT men FROM services WHERE id = ?", second), 40);
}

TEST_F(LocalServicesTest, KeepsTheCountsAndTotalsTheAttendanceWithoutVisitors)
{
    runTask(repo->createService(NewService{.serviceType = LookupItem{.id = lookupId("service_type", "SUNDAY_1")},
                                           .date = day(2026, 3, 8),
                                           .theme = QStringLiteral("  "),
                                           .preacher = QStringLiteral(" Rev. Otieno "),
                                           .men = 10,
                                           .women = 12,
                                           .youth = 5,
                                           .children = 8,
                                           .visitors = 3,
                                           .newConverts = 2}));

    const QList<ChurchService> services = runTask(repo->services());
    ASSERT_EQ(services.size(), 1);
    const ChurchService& s = services[0];
    // 10 men, 12 women, 5 youth and 8 children make 35. Adding the 3 visitors would give 38, and
    // the 2 new converts are not added either.
    EXPECT_EQ(s.total, 35);
    EXPECT_EQ(s.visitors, 3);
    EXPECT_EQ(s.newConverts, 2);
    EXPECT_EQ(s.serviceType, "SUNDAY FIRST SERVICE");
    // The preacher is trimmed and upper-cased, while the blank theme below comes back as no value.
    EXPECT_EQ(s.preacher, "REV. OTIENO");
    EXPECT_EQ(s.theme, std::nullopt);
    EXPECT_EQ(s.date, day(2026, 3, 8));
    EXPECT_EQ(number("SELECT campus_id FROM services"), lookupId("campus", "MAIN"));
    EXPECT_EQ(number("SELECT created_at = updated_at FROM services"), 1);
}

TEST_F(LocalServicesTest, ListsTheLatestFirstAndOnEqualDatesTheLaterRowFirst)
{
    // Fourteen services on seven Sundays, both services each day.
    for (int week = 0; week < 7; ++week) {
        // The men encode week and service: week 6 gives 62 and 61. SUNDAY_2 is saved first, so on
        // each date the row ending in 1 is the later one and has to be listed first.
        runTask(repo->createService(service("SUNDAY_2", day(2026, 1, 4).addDays(7 * week), week * 10 + 2)));
        runTask(repo->createService(service("SUNDAY_1", day(2026, 1, 4).addDays(7 * week), week * 10 + 1)));
    }

    const QList<ChurchService> services = runTask(repo->services());
    // Without an argument the list stops at 12 of the 14 rows. The two of the first Sunday, 2 and
    // 1, fall off the end.
    ASSERT_EQ(services.size(), 12);
    QList<qint64> men;
    for (const ChurchService& s : services)
        men << s.men;
    EXPECT_EQ(men, (QList<qint64>{61, 62, 51, 52, 41, 42, 31, 32, 21, 22, 11, 12}));
    EXPECT_EQ(runTask(repo->services(4)).size(), 4);
}

TEST_F(LocalServicesTest, EditingKeepsTheRowsIdentityAndCampus)
{
    runTask(repo->createService(service("MIDWEEK", day(2026, 3, 11))));
    const qint64 id = number("SELECT id FROM services");
    // The campus is cleared by hand, because a new service gets MAIN. If an edit applied that
    // default again, the column would no longer be NULL.
    sql().exec("UPDATE services SET campus_id = NULL");
    const QString syncId = value("SELECT sync_id FROM services").toString();
    const QString created = value("SELECT created_at FROM services").toString();
    clock->advanceDays(1);

    runTask(repo->updateService(ChurchService{.id = id}, service("YOUTH", day(2026, 3, 12), 7)));

    // One string covers the three columns the edit should have changed.
    EXPECT_EQ(value("SELECT date || ' ' || service_type_id || ' ' || men FROM services").toString(),
              QStringLiteral("2026-03-12 %1 7").arg(lookupId("service_type", "YOUTH")));
    EXPECT_TRUE(value("SELECT campus_id FROM services").isNull());
    EXPECT_EQ(value("SELECT sync_id FROM services").toString(), syncId);
    EXPECT_EQ(value("SELECT created_at FROM services").toString(), created);
    EXPECT_EQ(value("SELECT updated_at FROM services").toString(), isoTimestamp(clock->now()));
}

TEST_F(LocalServicesTest, DeletingRecordsOnlySyncedServicesAndAMissingOneIsNotFound)
{
    runTask(repo->createService(service("SUNDAY_1", day(2026, 3, 1))));
    // Marked while the first service is the only row, so the second stays unsynced.
    markSynced("services");
    runTask(repo->createService(service("SUNDAY_1", day(2026, 3, 8))));
    const QString syncId = value("SELECT sync_id FROM services WHERE synced_at IS NOT NULL").toString();

    for (const ChurchService& s : runTask(repo->services()))
        runTask(repo->deleteService(s));

    EXPECT_EQ(number("SELECT COUNT(*) FROM services"), 0);
    // group_concat joins whatever rows there are, so equality with a single entry also proves that
    // the unsynced service was not recorded.
    EXPECT_EQ(value("SELECT group_concat(entity || ' ' || sync_id) FROM deletions").toString(), "services " + syncId);
    // The table is empty by now, so no id can match.
    EXPECT_EQ(refusal([&] { runTask(repo->deleteService(ChurchService{.id = 1})); }), said(QStringLiteral("Service not found."), 404));
    EXPECT_EQ(refusal([&] { runTask(repo->updateService(ChurchService{.id = 1}, service("SUNDAY_1", day(2026, 3, 1)))); }),
              said(QStringLiteral("Service not found."), 404));
}

}  // namespace
