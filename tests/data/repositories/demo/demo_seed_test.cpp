/*
 * Builds the sample church on fixed clocks and checks that its data is reproducible and follows
 * set rules. The generator tests come first, because the church can only repeat itself while the
 * number sequence does. The later tests compare two churches built on one day, then walk members,
 * groups, gifts and services, working out the expected values from ids and list positions. The
 * last test builds a church in a zone where a day can lack midnight.
 */
#include "demo_test_kit.h"
#include "local_zone.h"

#include <QSet>

#include <cmath>

namespace {

// Each call makes its own clock, so two churches compared in a test share nothing. Tests that do
// not care about the time of day leave the hour at 10.
DemoChurch churchOn(int year, int month, int day, int hour = 10)
{
    return DemoChurch(std::make_shared<FixedClock>(year, month, day, hour));
}

}  // namespace

TEST(DemoRandomTest, SameSeedSameSequenceAndDrawsStayInRange)
{
    DemoRandom a(7);
    DemoRandom b(7);
    QSet<int> seen;
    // The two generators must be drawn in step: a draw from one without the other would shift its
    // sequence and fail the next comparison. Mixing rand and unit shows that both kinds of draw
    // stay aligned.
    for (int k = 0; k < 2000; ++k) {
        const int n = a.rand(6);
        ASSERT_EQ(n, b.rand(6));
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 6);
        seen << n;
        const double u = a.unit();
        ASSERT_EQ(u, b.unit());
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    // Six distinct values, with the range asserted above, mean that 0 to 5 all came up. A range of
    // 1 leaves 0 as its one possible value.
    EXPECT_EQ(seen.size(), 6);
    EXPECT_EQ(DemoRandom(7).rand(1), 0);
}

// The sample church is only reproducible while the generator is: these values pin it.
TEST(DemoRandomTest, SeedSevenGivesTheSameSequenceEverywhere)
{
    DemoRandom r(7);
    // Each draw moves the generator on, so these values hold in this order only. The last one is
    // compared exactly, so even a rounding change in unit() shows up here.
    EXPECT_EQ(r.rand(100), 87);
    EXPECT_EQ(r.rand(1800), 204);
    EXPECT_EQ(r.rand(89999999), 68964139);
    EXPECT_EQ(r.unit(), 0.58293029302807808);
}

TEST(DemoChurchDateTest, CarriesMonthsAndDaysOutOfRange)
{
    // Months carry into the year and days into the month. Month 0 of 2025 is December 2024, so
    // month -1 is November and month -12 is December 2023; month 25 is 24 months after January
    // 2025, which is January 2027. Day 0 is the last day of the month before.
    struct Case {
        int y, m, d;
        QDate expected;
    } const cases[] = {
        {2025, 0, 1, QDate(2024, 12, 1)},  {2025, 13, 1, QDate(2026, 1, 1)}, {2025, -1, 15, QDate(2024, 11, 15)},
        {2025, 2, 29, QDate(2025, 3, 1)},  {2024, 2, 29, QDate(2024, 2, 29)}, {2025, 1, 0, QDate(2024, 12, 31)},
        {2025, 1, 32, QDate(2025, 2, 1)},  {2025, 25, 1, QDate(2027, 1, 1)},  {2025, -12, 1, QDate(2023, 12, 1)},
    };
    for (const Case& c : cases) {
        const QDateTime at = DemoChurch::date(c.y, c.m, c.d);
        EXPECT_EQ(at.date(), c.expected) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(at.time(), QTime(0, 0));
    }
}

TEST(DemoSeedTest, TwoChurchesOfTheSameDayAreIdentical)
{
    // The hours differ on purpose, 9 and 17: a generated value that depended on the time of day
    // would differ between the two churches.
    const DemoChurch a = churchOn(2025, 3, 12, 9);
    const DemoChurch b = churchOn(2025, 3, 12, 17);
    ASSERT_EQ(a.members.size(), 48);
    // The sizes must match before the loop, as it reads both lists with the index of the first.
    ASSERT_EQ(a.members.size(), b.members.size());
    for (qsizetype k = 0; k < a.members.size(); ++k) {
        const DemoMember& x = a.members[k];
        const DemoMember& y = b.members[k];
        EXPECT_EQ(x.number, y.number);
        EXPECT_EQ(x.fullName(), y.fullName());
        EXPECT_EQ(x.phone, y.phone);
        EXPECT_EQ(x.dateOfBirth, y.dateOfBirth);
        EXPECT_EQ(x.joinDate, y.joinDate);
        EXPECT_EQ(x.residence, y.residence);
        EXPECT_EQ(x.email, y.email);
    }
    // Two empty lists would also compare as equal, so the number of gifts has a floor.
    ASSERT_GT(a.gifts.size(), 500);
    ASSERT_EQ(a.gifts.size(), b.gifts.size());
    for (qsizetype k = 0; k < a.gifts.size(); ++k) {
        const DemoGift& x = a.gifts[k];
        const DemoGift& y = b.gifts[k];
        EXPECT_EQ(x.number, y.number);
        EXPECT_EQ(x.date, y.date);
        EXPECT_EQ(x.memberId, y.memberId);
        EXPECT_EQ(x.reference, y.reference);
        EXPECT_EQ(x.method.id, y.method.id);
        EXPECT_EQ(x.status, y.status);
        ASSERT_EQ(x.lines.size(), y.lines.size());
        for (qsizetype l = 0; l < x.lines.size(); ++l) {
            EXPECT_EQ(x.lines[l].fund.id, y.lines[l].fund.id);
            EXPECT_EQ(x.lines[l].amount, y.lines[l].amount);
        }
    }
    ASSERT_EQ(a.groups.size(), 8);
    for (qsizetype k = 0; k < a.groups.size(); ++k) {
        ASSERT_EQ(a.groups[k].members.size(), b.groups[k].members.size());
        EXPECT_EQ(a.groups[k].leader, b.groups[k].leader);
    }
    ASSERT_EQ(a.services.size(), 12);
    for (qsizetype k = 0; k < a.services.size(); ++k) {
        EXPECT_EQ(a.services[k].date, b.services[k].date);
        EXPECT_EQ(a.services[k].total, b.services[k].total);
        EXPECT_EQ(a.services[k].visitors, b.services[k].visitors);
    }
}

TEST(DemoSeedTest, MembersFollowTheirRules)
{
    const DemoChurch c = churchOn(2025, 3, 12);
    const QDateTime now = c.now();
    QList<qint64> visitors;
    QList<qint64> inactive;
    for (const DemoMember& m : c.members) {
        // Ids start at 1 and the rules below run on the position from 0. Member 1 has i = 0, so it
        // is M with a middle name and an email, in RUAKA BRANCH; member 2 has i = 1, so it is F
        // with neither, in MAIN CAMPUS.
        const int i = int(m.id - 1);
        // The year is that of joining, not of the build day, and the id is padded to six digits:
        // member 7 who joined in 2023 is MBR/2023/000007.
        EXPECT_EQ(m.number, QStringLiteral("MBR/%1/%2").arg(m.joinDate.date().year()).arg(m.id, 6, 10, QLatin1Char('0')));
        EXPECT_TRUE(m.phone.startsWith(QStringLiteral("2547")) && m.phone.size() == 12) << m.phone.toStdString();
        EXPECT_EQ(m.gender.code, i % 2 == 0 ? QStringLiteral("M") : QStringLiteral("F"));
        EXPECT_EQ(m.middleName.has_value(), i % 3 == 0);
        EXPECT_EQ(m.email.has_value(), i % 4 == 0);
        EXPECT_GE(m.age(now), 13);
        EXPECT_LE(m.age(now), 71);
        const qint64 joinedDaysAgo = m.joinDate.daysTo(c.today);
        EXPECT_GE(joinedDaysAgo, 20);
        EXPECT_LT(joinedDaysAgo, 1820);
        // The flag and the date must agree in both directions. The gap after joining grows with
        // the position, from 30 days for member 1 to 77 for member 48.
        EXPECT_EQ(m.baptismDate.has_value(), m.isBaptized);
        if (m.isBaptized) {
            EXPECT_EQ(m.baptismDate, m.joinDate.addDays(i + 30));
        }
        if (m.membershipType.code == QLatin1String("VISITOR"))
            visitors << m.id;
        if (m.memberStatus.code == QLatin1String("INACTIVE"))
            inactive << m.id;
        EXPECT_EQ(m.campus.name, i % 6 == 0 ? QStringLiteral("RUAKA BRANCH") : QStringLiteral("MAIN CAMPUS"));
    }
    // Visitors are the positions with i mod 11 = 3, inactive members those with i mod 17 = 5. Id
    // 15 has i = 14 and 14 mod 11 = 3; id 23 has i = 22 and 22 mod 17 = 5.
    EXPECT_EQ(visitors, (QList<qint64>{4, 15, 26, 37, 48}));
    EXPECT_EQ(inactive, (QList<qint64>{6, 23, 40}));
    EXPECT_EQ(c.members[0].email, QStringLiteral("%1.%2@").arg(c.members[0].firstName.toLower(), c.members[0].lastName.toLower()) + kDemoEmailDomain);
}

TEST(DemoSeedTest, SomeMembersAlwaysHaveABirthdayInTheComingDays)
{
    struct Case {
        int y, m, d;
    } const days[] = {{2025, 3, 12}, {2025, 12, 28}, {2024, 2, 29}};
    for (const Case& day : days) {
        const DemoChurch c = churchOn(day.y, day.m, day.d);
        // The second number is how many days after the build day the birthday falls: (id - 1) mod
        // 12 + 1. Member 19 gives 18 mod 12 = 6, so 7 days.
        for (const auto& [id, ahead] : {std::pair{1, 1}, {10, 10}, {19, 7}, {28, 4}, {37, 1}, {46, 10}}) {
            // Going back by those days must land on the build day in some year. The year is read
            // from the result because the step can cross New Year: built on 28 December, a
            // birthday 10 days ahead is 7 January, and going back ends in the year before.
            const QDate thatDay = c.memberById(id).dateOfBirth.date().addDays(-ahead);
            // Built on 29 February, a birth year without it counts from 1 March.
            const QDate expected = day.m == 2 && day.d == 29 && !QDate::isLeapYear(thatDay.year()) ? QDate(thatDay.year(), 3, 1)
                                                                                                   : QDate(thatDay.year(), day.m, day.d);
            EXPECT_EQ(thatDay, expected) << "member " << id << " built " << day.y << "-" << day.m << "-" << day.d;
        }
    }
}

TEST(DemoSeedTest, InactiveMembersJoinNoGroupAndGroupsAreLedByTheirFirstMember)
{
    const DemoChurch c = churchOn(2025, 3, 12);
    for (const DemoGroup& g : c.groups) {
        // An assertion that stops the test, since the next line reads the first member.
        ASSERT_FALSE(g.members.isEmpty()) << g.name.toStdString();
        EXPECT_EQ(g.leader, c.memberById(g.members[0].memberId).fullName());
        for (qsizetype k = 0; k < g.members.size(); ++k) {
            const DemoMember& m = c.memberById(g.members[k].memberId);
            EXPECT_TRUE(m.isActive()) << g.name.toStdString() << " has " << m.id;
            // The role follows from the place in the list, so a group of one has a leader and no
            // secretary.
            EXPECT_EQ(g.members[k].role, k == 0 ? QStringLiteral("LEADER") : k == 1 ? QStringLiteral("SECRETARY") : QStringLiteral("MEMBER"));
            // Strictly rising ids also mean that nobody is in a group twice.
            if (k > 0) {
                EXPECT_LT(g.members[k - 1].memberId, m.id);
            }
        }
    }
    // WORSHIP takes the active members with (3 + id) mod 5 = 0: 2, 7, 12 …
    QList<qint64> worship;
    for (const DemoGroupMembership& pair : c.groups[3].members)
        worship << pair.memberId;
    // The 3 in the rule is the group's own index in the list. Comparing the full lists also
    // catches a member who was left out, which the loop above cannot see.
    QList<qint64> expected;
    for (const DemoMember& m : c.members) {
        if ((3 + m.id) % 5 == 0 && m.isActive())
            expected << m.id;
    }
    EXPECT_EQ(worship, expected);
}

TEST(DemoSeedTest, GiftsFollowTheirRules)
{
    const DemoChurch c = churchOn(2025, 3, 12);
    const QDateTime now = c.now();
    qint64 withoutMember = 0;
    for (qsizetype k = 0; k < c.gifts.size(); ++k) {
        const DemoGift& g = c.gifts[k];
        // Ids follow the list order without gaps. The number is built from the same id, so its
        // counter does not start again when the gifts pass into a new year.
        EXPECT_EQ(g.id, k + 1);
        EXPECT_EQ(g.number, QStringLiteral("PMT/%1/%2").arg(g.date.date().year()).arg(g.id, 6, 10, QLatin1Char('0')));
        EXPECT_FALSE(g.lines.isEmpty());
        EXPECT_EQ(g.reference.has_value(), g.method.requiresReference);
        if (g.reference) {
            EXPECT_EQ(g.reference->size(), 10);
            EXPECT_TRUE(g.reference->startsWith(QLatin1Char('S')));
            EXPECT_FALSE(g.reference->contains(QLatin1Char('I')) || g.reference->contains(QLatin1Char('O')));
        }
        EXPECT_EQ(g.source, g.method.isMobileMoney ? DemoSource::mobileMoney : DemoSource::batch);
        // The gift without a member leaves the loop early: there is no id to look up, and being
        // dated yesterday it would break the weekday rule below.
        if (!g.memberId) {
            ++withoutMember;
            EXPECT_EQ(g.contributorName, kDemoWalkInVisitor);
            EXPECT_EQ(g.date, c.today.addDays(-1));
            EXPECT_EQ(g.total(), 1500);
            continue;
        }
        const DemoMember& m = c.memberById(*g.memberId);
        EXPECT_TRUE(m.isActive() && m.age(now) >= 18);
        // Members give on the weekday of the build day, here Wednesday, not on Sundays.
        EXPECT_EQ(g.date.date().dayOfWeek(), c.today.date().dayOfWeek());
        EXPECT_GE(g.date.time().hour(), 9);
        EXPECT_LE(g.date.time().hour(), 12);
        EXPECT_EQ(std::fmod(g.lines[0].amount, 50.0), 0.0);
        const bool today = g.date.date() == c.today.date();
        // The draft rule comes before the voided one. Gift 291 is divisible by both 3 and 97:
        // dated today it is a draft, on an earlier day it is voided. Gift 97 is voided on either
        // day, as 97 mod 3 is 1.
        const QString expected = today && g.id % 3 == 0 ? ContributionStatusKind::draft
                                 : g.id % 97 == 0       ? ContributionStatusKind::voided
                                                        : ContributionStatusKind::posted;
        EXPECT_EQ(g.status, expected) << g.number.toStdString();
    }
    EXPECT_EQ(withoutMember, 1);
    EXPECT_EQ(c.gifts.last().memberId, std::nullopt);
}

TEST(DemoSeedTest, ServicesAreTheLastTwelveSundaysOldestFirst)
{
    const DemoChurch c = churchOn(2025, 3, 12);  // a Wednesday
    for (qsizetype k = 0; k < c.services.size(); ++k) {
        const ChurchService& s = c.services[k];
        EXPECT_EQ(s.id, k + 1);
        // The Sunday before Wednesday 12 March 2025 is the 9th. The last entry, k = 11, is that
        // day, and the first goes back 7 * 11 = 77 days to 22 December 2024.
        EXPECT_EQ(s.date, QDateTime(QDate(2025, 3, 9).addDays(-7 * (11 - k)), QTime(0, 0)));
        EXPECT_EQ(s.total, s.men + s.women + s.youth + s.children);
        // The services alternate by weeks counted back from the latest, which is a first service;
        // the oldest is 11 weeks back and so a second one.
        EXPECT_EQ(s.serviceType, (11 - k) % 2 == 1 ? QStringLiteral("SUNDAY SECOND SERVICE") : QStringLiteral("SUNDAY FIRST SERVICE"));
    }
    // Built on a Sunday, the last service is that day.
    EXPECT_EQ(churchOn(2025, 3, 9).services.last().date.date(), QDate(2025, 3, 9));
}

// Where the clocks go forward at midnight, the day's first moment stands in for 00:00.
TEST(DemoSeedTest, ADayWithoutMidnightStartsAtItsFirstHour)
{
    // Stays in scope to the end of the test, so the dates below are built while it is in place.
    const LocalZone zone(LocalZone::midnightGapZone);
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "this system has no zone whose clocks skip midnight";
    const QDate day = LocalZone::midnightGapDay();

    const DemoChurch c = churchOn(day.year(), day.month(), day.day());
    // Validity comes first, because a local time that the clocks skip can give an invalid
    // QDateTime.
    EXPECT_TRUE(c.today.isValid());
    EXPECT_EQ(c.today.date(), day);
    const QDateTime born = DemoChurch::date(day.year(), day.month(), day.day());
    EXPECT_TRUE(born.isValid());
    EXPECT_EQ(born.date(), day);

    DemoChurchRepository repo(std::make_shared<FixedClock>(day.year(), day.month(), day.day()), std::chrono::milliseconds(0));
    // The birth date goes in at the day's first moment and must come back unchanged, while the
    // join date must fall on the clock's day.
    const MemberDetail joined = runTask(repo.createMember(NewMember{.firstName = "Ana", .lastName = "Rojas", .dateOfBirth = born}));
    EXPECT_TRUE(joined.joinDate.isValid());
    EXPECT_EQ(joined.joinDate.date(), day);
    EXPECT_EQ(joined.dateOfBirth, born);
}
