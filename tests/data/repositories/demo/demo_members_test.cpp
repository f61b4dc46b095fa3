/*
 * Checks how the demo repository lists, searches, shows, creates, updates and deletes members,
 * along with the rules for phone numbers. Tests call it through runTask, or failsWith where an
 * error is expected, and compare the answers with the store behind church(). Fixed numbers rest on
 * a seed of 48 members and a clock that stands at 12 March 2025. Other expectations are worked out
 * from the store in the test itself, such as giving totals, or from the member's id, as for the
 * sample pledge.
 */
#include "demo_test_kit.h"

#include <algorithm>

namespace {

class DemoMembersTest : public DemoStoreTest {
protected:
    // A complete input whose names are passed on as typed, so a test sets just the fields it is
    // about. Born on 5 May 1990, the person is 34 on the test clock's day, which is old enough for
    // a sample pledge.
    static NewMember person(const QString& first, const QString& last)
    {
        return NewMember{.firstName = first,
                         .lastName = last,
                         .genderId = 2,
                         .dateOfBirth = QDateTime(QDate(1990, 5, 5), QTime(0, 0)),
                         .maritalStatusId = 2};
    }

    // Keeps the order of the page, so comparing two results also compares how they are sorted.
    QList<qint64> ids(const Paged<MemberSummary>& page)
    {
        QList<qint64> out;
        for (const MemberSummary& m : page.items)
            out << m.id;
        return out;
    }

    // The limit of 1000 is far above the number of members in these tests, so one page holds all
    // matches.
    Paged<MemberSummary> find(const QString& filter, std::optional<QString> search = std::nullopt)
    {
        return runTask(repo.members(filter, std::move(search), 1000));
    }

    // A member with no gifts who belongs to a group.
    const DemoMember* giftlessGroupMember()
    {
        // Gives the first match as a pointer into church().members, or null if there is none. The
        // pointer is good only until that list changes, so callers copy the summary before they
        // delete.
        for (const DemoMember& m : church().members) {
            const bool gives = std::any_of(church().gifts.cbegin(), church().gifts.cend(), [&](const DemoGift& g) { return g.memberId == m.id; });
            const bool grouped = std::any_of(church().groups.cbegin(), church().groups.cend(), [&](const DemoGroup& g) {
                return std::any_of(g.members.cbegin(), g.members.cend(), [&](const DemoGroupMembership& p) { return p.memberId == m.id; });
            });
            if (!gives && grouped)
                return &m;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(DemoMembersTest, FiltersDecideWhoIsListedAndCounted)
{
    EXPECT_EQ(find("all").total, 48);
    const Paged<MemberSummary> active = find("active");
    EXPECT_EQ(active.total, 45);
    // These three are the difference between 48 members in all and 45 active ones.
    for (const qint64 inactive : {6, 23, 40})
        EXPECT_FALSE(ids(active).contains(inactive));
    // An unknown filter name acts like "active", not like "all".
    EXPECT_EQ(find("anything else").total, 45);
    QList<qint64> visitors = ids(find("visitors"));
    // The repository orders members by name, so the ids have to be sorted before they can be
    // compared with a fixed list.
    std::sort(visitors.begin(), visitors.end());
    EXPECT_EQ(visitors, (QList<qint64>{4, 15, 26, 37, 48}));
    for (const MemberSummary& m : active.items)
        EXPECT_TRUE(m.isActiveMember);
}

TEST_F(DemoMembersTest, PagesAreCutFromTheListOrderedByName)
{
    const Paged<MemberSummary> whole = find("all");
    for (qsizetype k = 1; k < whole.items.size(); ++k)
        EXPECT_LE(whole.items[k - 1].fullName, whole.items[k].fullName);

    const Paged<MemberSummary> first = runTask(repo.members("all", std::nullopt, 30));
    // The last two arguments are page size and offset. The pages hold 30 and 18 members, and their
    // ids joined must equal the whole list, which rules out gaps and overlaps. The total counts
    // all matches, not those on the page.
    const Paged<MemberSummary> second = runTask(repo.members("all", std::nullopt, 30, 30));
    EXPECT_EQ(first.total, 48);
    EXPECT_EQ(second.total, 48);
    EXPECT_EQ(ids(first) + ids(second), ids(whole));

    // An offset beyond the end is not an error: the page is empty and the total stays.
    const Paged<MemberSummary> past = runTask(repo.members("all", std::nullopt, 30, 60));
    EXPECT_TRUE(past.items.isEmpty());
    EXPECT_EQ(past.total, 48);
}

TEST_F(DemoMembersTest, SearchMatchesNameNumberAndLongEnoughPhoneDigits)
{
    const MemberDetail added = runTask(repo.createMember([] {
        NewMember m = person("Zawadi", "Quartey");
        m.phone = "0799 123-456";
        return m;
    }()));
    ASSERT_EQ(added.summary.phone, QStringLiteral("254799123456"));

    // A blank search counts as none. Names match in part, whatever the case and outer blanks.
    // Phone searches are reduced to digits and looked for inside the stored number, so "+254 799
    // 123 456" becomes 254799123456 and matches.
    struct Case {
        std::optional<QString> search;
        qint64 total;  // -1: all active members
    } const cases[] = {
        {std::nullopt, -1},
        {"   ", -1},
        {"  zawadi quartey ", 1},
        {"quar", 1},
        {"MBR/2025/000049", 1},
        {"799123456", 1},
        {"+254 799 123 456", 1},
        {"0799123456", 0},  // the leading 0 is not in the stored form
        {"99", 0},          // two digits never search the phones
    };
    for (const Case& c : cases) {
        const Paged<MemberSummary> page = find("active", c.search);
        // 46 is the 45 active members of the seed plus the one just added.
        EXPECT_EQ(page.total, c.total < 0 ? 46 : c.total) << c.search.value_or("(none)").toStdString();
        if (c.total == 1 && page.total == 1) {
            EXPECT_EQ(page.items[0].id, 49);
        }
    }
    // A seeded member is found by the digits of their phone after "254".
    const DemoMember& seeded = church().members[0];
    EXPECT_TRUE(ids(find("all", seeded.phone.mid(3))).contains(seeded.id));
}

// A full name as typed finds the member with or without their middle name.
TEST_F(DemoMembersTest, AFullNameFindsTheMemberWithOrWithoutTheMiddleName)
{
    NewMember input = person("Zawadi", "Quartey");
    input.middleName = "Akinyi";
    const qint64 id = runTask(repo.createMember(input)).summary.id;
    // "di quar" runs across the gap between first and last name, so it matches only if the name is
    // also tried without AKINYI. The exact id list shows that no seeded member answers to these
    // searches.
    for (const char* search : {"zawadi quartey", "ZAWADI AKINYI QUARTEY", " zawadi quartey ", "di quar", "akinyi"}) {
        const Paged<MemberSummary> page = find("all", QString::fromLatin1(search));
        EXPECT_EQ(ids(page), QList<qint64>{id}) << search;
    }
    // The words must come in the order of the name; they are not looked up one by one.
    EXPECT_EQ(find("all", QStringLiteral("quartey zawadi")).total, 0);
}

TEST_F(DemoMembersTest, DetailShowsGivingGroupsAndTheSamplePledge)
{
    // The first active adult with a sample pledge: older than 24, id not a multiple of 3.
    const DemoMember* chosen = nullptr;
    for (const DemoMember& m : church().members) {
        // The id must be even as well: that puts the pledge on the first campaign and gives the
        // member an ID number, both checked below.
        if (m.isActive() && m.age(clock->now()) > 24 && m.id % 3 != 0 && m.id % 2 == 0) {
            chosen = &m;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr);
    const MemberDetail d = runTask(repo.member(chosen->id));

    double lifetime = 0;
    double thisYear = 0;
    QList<const DemoGift*> own;
    for (const DemoGift& g : church().gifts) {
        if (g.memberId != chosen->id)
            continue;
        // The recent list takes gifts of any status, while the two totals count posted ones alone.
        // That is why the gift is kept before its status is looked at.
        own << &g;
        if (g.status == ContributionStatusKind::posted) {
            lifetime += g.total();
            if (g.date.date().year() == 2025)
                thisYear += g.total();
        }
    }
    ASSERT_FALSE(own.isEmpty());
    ASSERT_TRUE(d.giving);
    EXPECT_DOUBLE_EQ(d.giving->lifetimeTotal, lifetime);
    EXPECT_DOUBLE_EQ(d.giving->yearToDate, thisYear);
    // The recent gifts stop at ten and run from the newest to the oldest.
    EXPECT_EQ(d.giving->recent.size(), std::min<qsizetype>(10, own.size()));
    for (qsizetype k = 1; k < d.giving->recent.size(); ++k)
        EXPECT_GE(d.giving->recent[k - 1].date, d.giving->recent[k].date);

    QList<qint64> groupIds;
    for (const MemberGroup& g : d.groups)
        groupIds << g.groupId;
    // Goes through all groups rather than the returned ones, so a missing group fails just as one
    // too many does.
    for (const DemoGroup& g : church().groups) {
        const bool in = std::any_of(g.members.cbegin(), g.members.cend(), [&](const DemoGroupMembership& p) { return p.memberId == chosen->id; });
        EXPECT_EQ(groupIds.contains(g.id), in) << g.name.toStdString();
    }

    ASSERT_EQ(d.pledges.size(), 1);
    const Pledge& p = d.pledges[0];
    // The pledge figures follow from the id. For id 2, pledged is 50000 + 25000 * 2 = 100000 and
    // percent is 2 / 7 * 100, about 28.57. The ID number would be 2 * 7919 + 23000000 = 23015838.
    const qint64 i = chosen->id;
    EXPECT_EQ(p.id, i);
    EXPECT_EQ(p.number, DemoChurch::numbered("PLG", 2025, i));
    EXPECT_EQ(p.campaign, QStringLiteral("HARAMBEE 2026 - NEW SANCTUARY"));  // even id: the first campaign
    EXPECT_DOUBLE_EQ(p.pledged, 50000 + 25000 * (i % 5));
    EXPECT_DOUBLE_EQ(p.paid + p.balance, p.pledged);
    EXPECT_DOUBLE_EQ(p.percent, double(i % 7) / 7 * 100);
    EXPECT_EQ(p.endDate, church().campaigns[0].endDate);
    EXPECT_EQ(d.idNumber, QString::number(i * 7919 + 23000000));
    // A household is present exactly when the marital status has the code 002.
    EXPECT_EQ(d.household.has_value(), chosen->maritalStatus.code == QLatin1String("002"));

    EXPECT_TRUE(failsWith(repo.member(999), 404, "Member not found."));
}

TEST_F(DemoMembersTest, ANewMemberTakesTheNextIdAndTheStoresDefaults)
{
    NewMember m = person("  wanjiku ", " otieno");
    m.middleName = " akinyi ";
    m.genderId = 99;
    m.maritalStatusId = 99;
    m.memberStatusId = 4;
    m.joinDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    m.isBaptized = true;
    m.baptismDate = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    m.residence = " ruaka";
    m.idNumber = "12345678";
    const MemberDetail d = runTask(repo.createMember(m));
    EXPECT_EQ(d.summary.id, 49);
    EXPECT_EQ(d.summary.memberNumber, QStringLiteral("MBR/2025/000049"));
    // Name parts are trimmed and put in capitals. The residence further down is put in capitals
    // too, but keeps its leading blank.
    EXPECT_EQ(d.summary.fullName, QStringLiteral("WANJIKU AKINYI OTIENO"));
    // The id 99 matches no gender and no marital status, so a new member falls back to MALE and
    // SINGLE. An update keeps the stored value in that case.
    EXPECT_EQ(d.summary.gender, QStringLiteral("MALE"));
    EXPECT_EQ(d.maritalStatus, QStringLiteral("SINGLE"));
    EXPECT_EQ(d.summary.status, QStringLiteral("TRANSFERRED"));
    EXPECT_FALSE(d.summary.isActiveMember);
    EXPECT_EQ(d.summary.membershipType, QStringLiteral("MEMBER"));
    EXPECT_EQ(d.summary.campus, QStringLiteral("MAIN CAMPUS"));
    // Creation ignores the join date, baptism and ID number of the input. The member joins on the
    // clock's day and starts out not baptized.
    EXPECT_EQ(d.joinDate, QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    EXPECT_FALSE(d.isBaptized);
    EXPECT_EQ(d.baptismDate, std::nullopt);
    EXPECT_EQ(d.residence, QStringLiteral(" RUAKA"));
    EXPECT_EQ(d.summary.phone, std::nullopt);
    EXPECT_EQ(d.idNumber, std::nullopt);  // odd id
    EXPECT_TRUE(d.giving && d.giving->recent.isEmpty());
    // 34 years old with id 49: the sample pledge shows at once, on the second campaign.
    ASSERT_EQ(d.pledges.size(), 1);
    EXPECT_EQ(d.pledges[0].campaign, QStringLiteral("MISSIONS TO TURKANA"));

    EXPECT_EQ(runTask(repo.createMember(person("A", "B"))).summary.id, 50);
    // The age is the same, but 51 is a multiple of 3, so there is no sample pledge.
    EXPECT_TRUE(runTask(repo.createMember(person("C", "D"))).pledges.isEmpty());  // id 51
    EXPECT_EQ(runTask(repo.members("all", std::nullopt, 1)).total, 51);
}

TEST_F(DemoMembersTest, NamesAreRequired)
{
    const MemberDetail existing = runTask(repo.member(1));
    // A name of nothing but white space counts as missing, tabs included, and create and update
    // answer with the same error. The first entry spells out the pair type and the others take it
    // over.
    for (const auto& [first, last] : {std::pair<QString, QString>{"", "OTIENO"}, {"  ", "OTIENO"}, {"JANE", ""}, {"JANE", " \t"}}) {
        EXPECT_TRUE(failsWith(repo.createMember(person(first, last)), 400, "First and last name are required."));
        EXPECT_TRUE(failsWith(repo.updateMember(existing, person(first, last)), 400, "First and last name are required."));
    }
    // A refused call must leave the store alone: still 48 members, and the first one keeps their
    // name.
    EXPECT_EQ(runTask(repo.members("all", std::nullopt, 1)).total, 48);
    EXPECT_EQ(runTask(repo.member(1)).summary.fullName, existing.summary.fullName);

    // With an unknown id and empty names together, the 404 shows that the member is looked up
    // before the names are checked.
    MemberDetail gone = existing;
    gone.summary.id = 4711;
    EXPECT_TRUE(failsWith(repo.updateMember(gone, person("", "")), 404, "Member not found."));
}

TEST_F(DemoMembersTest, AnUpdateKeepsIdNumberAndWhatItCannotMatch)
{
    const MemberDetail before = runTask(repo.member(2));
    NewMember m = person("Joy", "Kimani");
    // No gender has the id 42, so the stored one must survive the update.
    m.genderId = 42;
    m.maritalStatusId = 3;
    m.campusId = 2;
    m.phone = "712 345 678";
    // The baptized flag is left unset: on an update, a date alone is enough to mark the member as
    // baptized.
    m.baptismDate = QDateTime(QDate(2020, 6, 1), QTime(0, 0));
    // Unlike creation, an update does take over the join date.
    m.joinDate = QDateTime(QDate(2019, 2, 3), QTime(0, 0));
    const MemberDetail after = runTask(repo.updateMember(before, m));
    EXPECT_EQ(after.summary.id, 2);
    EXPECT_EQ(after.summary.memberNumber, before.summary.memberNumber);
    EXPECT_EQ(after.summary.fullName, QStringLiteral("JOY KIMANI"));
    EXPECT_EQ(after.summary.gender, before.summary.gender);
    EXPECT_EQ(after.maritalStatus, QStringLiteral("DIVORCED"));
    EXPECT_EQ(after.summary.campus, QStringLiteral("RUAKA BRANCH"));
    EXPECT_EQ(after.summary.status, before.summary.status);
    EXPECT_EQ(after.summary.phone, QStringLiteral("254712345678"));
    EXPECT_TRUE(after.isBaptized);
    EXPECT_EQ(after.joinDate, *m.joinDate);
    EXPECT_EQ(church().members[1].id, 2);  // same place in the list

    // Without a join date the stored one stays; without baptism flag or date it is cleared.
    const MemberDetail again = runTask(repo.updateMember(after, person("Joy", "Kimani")));
    EXPECT_EQ(again.joinDate, *m.joinDate);
    EXPECT_FALSE(again.isBaptized);
    EXPECT_EQ(again.baptismDate, std::nullopt);
    // Gifts follow the member through the edit, under the new name.
    EXPECT_EQ(again.giving->lifetimeTotal, before.giving->lifetimeTotal);
    // Gifts are tied to the member's id, so a search by the new name must find as many as the
    // store holds for id 2.
    runTask(repo.updateMember(again, person("Zipporah", "Quartey")));
    const qsizetype gifts = std::count_if(church().gifts.cbegin(), church().gifts.cend(), [](const DemoGift& g) { return g.memberId == 2; });
    EXPECT_EQ(runTask(repo.contributions("zipporah quartey", 0, "all", 30)).total, gifts);
}

TEST_F(DemoMembersTest, AMemberWithGiftsOrAddedPledgesIsNotDeleted)
{
    const MemberSummary giver = runTask(repo.member(1)).summary;
    // Gifts of any status count here, and the refusal must name this same number.
    const qsizetype gifts = std::count_if(church().gifts.cbegin(), church().gifts.cend(), [](const DemoGift& g) { return g.memberId == 1; });
    ASSERT_GT(gifts, 0);
    EXPECT_TRUE(failsWith(repo.deleteMember(giver), 400,
                          giver.fullName + QStringLiteral(" has %1 gift(s) and 0 pledge(s) on record, so they cannot be deleted. "
                                                          "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead.")
                                               .arg(gifts)));

    const DemoMember* quiet = giftlessGroupMember();
    ASSERT_NE(quiet, nullptr);
    // A copy, because the pointer no longer leads to this member once they are deleted.
    const MemberSummary target = church().summary(*quiet);
    // One entry in extraPledges is enough to block the deletion of a member who has no gifts.
    church().extraPledges << DemoMemberPledges{target.id, {Pledge{.id = 1000, .number = "PLG/2025/001000"}}};
    EXPECT_TRUE(failsWith(repo.deleteMember(target), 400,
                          target.fullName + QStringLiteral(" has 0 gift(s) and 1 pledge(s) on record, so they cannot be deleted. "
                                                           "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead.")));
    EXPECT_EQ(runTask(repo.members("all", std::nullopt, 1)).total, 48);

    // With the pledge gone (its list stays, empty) the member can go.
    church().extraPledges.last().pledges.clear();
    runTask(repo.deleteMember(target));
    EXPECT_TRUE(failsWith(repo.member(target.id), 404, "Member not found."));
    EXPECT_TRUE(failsWith(repo.deleteMember(target), 404, "Member not found."));
}

TEST_F(DemoMembersTest, DeletingAMemberTakesTheirMembershipsAndDocumentsAlong)
{
    const DemoMember* quiet = giftlessGroupMember();
    ASSERT_NE(quiet, nullptr);
    const MemberSummary target = church().summary(*quiet);
    const qint64 id = target.id;
    church().documents << ChurchDocument{.id = 50, .title = "Theirs", .memberId = id} << ChurchDocument{.id = 51, .title = "Church's"};
    // A document without an owner has an empty memberId, which differs from any id, so it counts
    // as kept.
    const qsizetype kept = std::count_if(church().documents.cbegin(), church().documents.cend(), [&](const ChurchDocument& d) { return d.memberId != id; });
    // The leader of a group is stored apart from its memberships, so deleting a member must leave
    // these values as they were, even in groups the member belonged to.
    QList<std::optional<QString>> leaders;
    for (const DemoGroup& g : church().groups)
        leaders << g.leader;

    runTask(repo.deleteMember(target));
    for (qsizetype k = 0; k < church().groups.size(); ++k) {
        const DemoGroup& g = church().groups[k];
        EXPECT_FALSE(std::any_of(g.members.cbegin(), g.members.cend(), [&](const DemoGroupMembership& p) { return p.memberId == id; }));
        EXPECT_EQ(g.leader, leaders[k]);
    }
    ASSERT_EQ(church().documents.size(), kept);
    EXPECT_EQ(church().documents.last().id, 51);

    // 47 members: "count + 1" would be 48, still taken, so the next member gets a fresh id.
    const qint64 next = runTask(repo.createMember(person("New", "Comer"))).summary.id;
    // If member 48 was the one deleted, that number is free again and gets used. Otherwise 48 is
    // taken and 49 comes next.
    EXPECT_EQ(next, id == 48 ? 48 : 49);
    QList<qint64> all = ids(runTask(repo.members("all", std::nullopt, 100)));
    std::sort(all.begin(), all.end());
    // In a sorted list equal ids stand side by side, so reaching the end means that no id occurs
    // twice.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

// normalizePhone is called on the class itself and needs no store, so a plain TEST without the
// fixture will do.
TEST(DemoPhoneTest, NumbersTakeTheirCountryForm)
{
    // Everything but digits is dropped first. A leading 0 gives way to 254, so "(0)20 1234"
    // becomes 0201234 and then 254201234. Nine digits without the 0 get 254 in front, and a number
    // that already starts with 254 stays. Other lengths, such as 12345 or the ten digits
    // 4471234567, are kept as they are, and input without digits gives an empty string.
    struct Case {
        std::optional<QString> typed;
        QString stored;
    } const cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"n/a", ""},
        {"0712 345 678", "254712345678"},
        {"712345678", "254712345678"},
        {"+254 712-345-678", "254712345678"},
        {"(0)20 1234", "254201234"},
        {"12345", "12345"},
        {"4471234567", "4471234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoChurch::normalizePhone(c.typed), c.stored) << c.typed.value_or("(none)").toStdString();
}
