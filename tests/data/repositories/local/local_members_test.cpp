/*
 * Runs member creation, changes, import, profile, deletion and listing against a SQLite database
 * and checks both what the repository answers and what the rows hold. The first fixture looks up
 * the seeded choices and offers helpers that either go through the repository or write rows
 * directly, for states that its checks would not let in. Times come from a clock the tests can
 * move; it starts on 15 March 2026, and the expected join dates, ages, member numbers and yearly
 * totals rest on that day. The list tests build on the same fixture with five more members, whose
 * names, numbers and phones are chosen so that each search term has a known result.
 */
#include "local_repo_fixture.h"
#include "local_zone.h"
#include "support/local_day.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds the ids of seeded lookup rows, found by their codes, so the tests do not depend on the
// order in which the rows were seeded.
class LocalMembersTest : public LocalRepoTest {
protected:
    void SetUp() override
    {
        // Has to come first: the lookups below read the database that the base fixture sets up.
        LocalRepoTest::SetUp();
        male = lookupId("gender", "M");
        female = lookupId("gender", "F");
        single = lookupId("marital_status", "001");
        active = lookupId("member_status", "ACTIVE");
        inactive = lookupId("member_status", "INACTIVE");
        memberType = lookupId("membership_type", "MEMBER");
        visitorType = lookupId("membership_type", "VISITOR");
        mainCampus = lookupId("campus", "MAIN");
        tithe = lookupId("fund", "001");
        cash = lookupId("payment_method", "001");
        usd = lookupId("currency", "USD");
    }

    // What the member form sends for a new member, values trimmed as the form leaves them.
    NewMember form() const
    {
        // Status, membership type and join date stay empty here, so a test that uses the form
        // unchanged sees the defaults the repository fills in.
        return NewMember{.firstName = QStringLiteral("Jane"),
                         .lastName = QStringLiteral("Doe"),
                         .genderId = female,
                         .dateOfBirth = day(1990, 6, 1),
                         .maritalStatusId = single};
    }

    // Passes through the repository's checks and throws when they refuse, which is why the
    // validation test can wrap it in refusal().
    MemberDetail create(const NewMember& m) const { return runTask(repo->createMember(m)); }
    MemberDetail detail(qint64 id) const { return runTask(repo->member(id)); }

    // Reads the stored value past the repository's mapping. The column name is joined into the SQL
    // because SQLite takes bound parameters for values, not for names.
    QVariant column(qint64 id, const char* name) const { return value("SELECT " + std::string(name) + " FROM members WHERE id = " + std::to_string(id)); }
    // Changes a row behind the repository's back, for instance to store a birth date that is no
    // date or to mark a member as synced.
    void set(qint64 id, const std::string& assignments) const { exec("UPDATE members SET " + assignments + " WHERE id = " + std::to_string(id)); }

    // A gift of the member bypassing the contribution form's checks on its date.
    qint64 gift(qint64 member, const char* date, double amount, const char* status = "posted", std::optional<qint64> currency = std::nullopt,
                double rate = 1.0) const
    {
        // The date is bound twice, once to build the number and once as the date itself. A gift of
        // 2026-03-01 is thus numbered PMT/2026-03-01, which lets the tests recognise it by its
        // number; gifts of the same day share one.
        SQLite::Statement q(sql(), "INSERT INTO contributions (number, date, member_id, payment_method_id, currency_id, exchange_rate, status, total, sync_id) "
                                   "VALUES ('PMT/' || ?, ?, ?, ?, ?, ?, ?, ?, lower(hex(randomblob(16))))");
        q.bind(1, date);
        q.bind(2, date);
        q.bind(3, static_cast<int64_t>(member));
        q.bind(4, static_cast<int64_t>(cash));
        // Binding without a value stores NULL, which stands for the base currency in these tests.
        currency ? q.bind(5, static_cast<int64_t>(*currency)) : q.bind(5);
        q.bind(6, rate);
        q.bind(7, status);
        q.bind(8, amount);
        q.exec();
        // Read before the line is inserted, since that insert replaces the last row id of the
        // connection.
        const qint64 id = sql().getLastInsertRowid();
        // A single line carries the whole amount, so the total of the gift agrees with the sum of
        // its lines.
        exec("INSERT INTO contribution_lines (contribution_id, fund_id, amount) VALUES (" + std::to_string(id) + ", " + std::to_string(tithe) + ", " +
             std::to_string(amount) + ")");
        return id;
    }

    qint64 male = 0, female = 0, single = 0, active = 0, inactive = 0, memberType = 0, visitorType = 0, mainCampus = 0, tithe = 0, cash = 0, usd = 0;
};

// Sends untidy text with blanks around and inside the values, then compares the raw columns one by
// one, as the rules differ from field to field.
TEST_F(LocalMembersTest, CreateStoresTrimmedCapitalsAndTheSeedDefaults)
{
    NewMember m = form();
    m.firstName = QStringLiteral("  jane ");
    // Blanks alone count as no middle name and must end up as NULL, not as an empty text.
    m.middleName = QStringLiteral("   ");
    m.lastName = QStringLiteral(" wanjiru  doe ");
    m.phone = QStringLiteral(" 0712 345 678 ");
    m.alternatePhone = QStringLiteral("+254 733 000 111");
    m.email = QStringLiteral("  Jane.Doe@Example.org ");
    m.idNumber = QStringLiteral(" a1234567 ");
    m.address = QStringLiteral(" P.O. Box 12, Nairobi ");
    m.residence = QStringLiteral("kileleshwa");
    m.occupation = QStringLiteral("nurse");

    const MemberDetail d = create(m);
    const qint64 id = d.summary.id;
    // The year comes from the clock and the counter is padded to six digits; the first member gets
    // 1.
    EXPECT_EQ(column(id, "member_number"), "APP-MBR/2026/000001");
    EXPECT_EQ(column(id, "first_name"), "JANE");
    EXPECT_EQ(column(id, "middle_name"), QVariant());
    // Trimming touches the ends only: the two blanks inside the name survive, here and in the full
    // name below.
    EXPECT_EQ(column(id, "last_name"), "WANJIRU  DOE");
    EXPECT_EQ(column(id, "gender_id").toLongLong(), female);
    EXPECT_EQ(column(id, "date_of_birth"), "1990-06-01");
    EXPECT_EQ(column(id, "member_status_id").toLongLong(), active);
    EXPECT_EQ(column(id, "membership_type_id").toLongLong(), memberType);
    EXPECT_EQ(column(id, "campus_id").toLongLong(), mainCampus);
    // The blanks go and the leading 0 gives way to the country code: 0712 345 678 becomes
    // 254712345678. The alternate number already has the code and just loses its plus sign and
    // blanks.
    EXPECT_EQ(column(id, "phone"), "254712345678");
    EXPECT_EQ(column(id, "alternate_phone"), "254733000111");
    // E-mail and address are trimmed but keep their case, while the names, the id number, the
    // residence and the occupation are put in capitals.
    EXPECT_EQ(column(id, "email"), "Jane.Doe@Example.org");
    EXPECT_EQ(column(id, "id_number"), "A1234567");
    EXPECT_EQ(column(id, "address"), "P.O. Box 12, Nairobi");
    EXPECT_EQ(column(id, "residence"), "KILELESHWA");
    EXPECT_EQ(column(id, "occupation"), "NURSE");
    // The form sent no join date, so the clock's day is stored.
    EXPECT_EQ(column(id, "join_date"), "2026-03-15");
    EXPECT_EQ(column(id, "is_baptized").toInt(), 0);
    EXPECT_EQ(column(id, "baptism_date"), QVariant());
    // The length of a UUID written with its hyphens.
    EXPECT_EQ(column(id, "sync_id").toString().size(), 36);
    // A new row carries the same time in both columns, so a later difference shows that it was
    // changed.
    EXPECT_EQ(column(id, "created_at"), column(id, "updated_at"));
    EXPECT_EQ(column(id, "created_at").toString().left(10), "2026-03-15");
    // Empty until the row has been synced; deleting a member looks at this to decide whether to
    // record the deletion.
    EXPECT_EQ(column(id, "synced_at"), QVariant());

    EXPECT_EQ(d.summary.fullName, "JANE WANJIRU  DOE");
    EXPECT_EQ(d.summary.status, QStringLiteral("ACTIVE"));
    EXPECT_EQ(d.summary.membershipType, QStringLiteral("MEMBER"));
    EXPECT_EQ(d.summary.campus, QStringLiteral("MAIN CAMPUS"));
    EXPECT_EQ(d.summary.gender, QStringLiteral("FEMALE"));
    EXPECT_EQ(d.maritalStatus, QStringLiteral("SINGLE"));
    EXPECT_TRUE(d.summary.isActiveMember);
    // 2026 - 1990 is 36, less one because the birthday on 1 June is still ahead on 15 March.
    EXPECT_EQ(d.summary.age, 35);
    EXPECT_EQ(d.joinDate, day(2026, 3, 15));

    // Chosen values win over the defaults; the next member takes the next number.
    m = form();
    m.memberStatusId = inactive;
    m.membershipTypeId = visitorType;
    m.joinDate = day(2020, 1, 5);
    const MemberDetail second = create(m);
    EXPECT_EQ(second.summary.memberNumber, "APP-MBR/2026/000002");
    EXPECT_EQ(second.summary.status, QStringLiteral("INACTIVE"));
    EXPECT_FALSE(second.summary.isActiveMember);
    EXPECT_EQ(second.summary.membershipType, QStringLiteral("VISITOR"));
    EXPECT_EQ(column(second.summary.id, "join_date"), "2020-01-05");
}

// Covers the four combinations of flag and date. A date alone is enough to store the member as
// baptised, while the flag alone stores no date.
TEST_F(LocalMembersTest, BaptismIsRecordedByTheFlagOrByADate)
{
    struct Case {
        bool flag;
        std::optional<QDateTime> date;
        int stored;
        QVariant storedDate;
    };
    const Case cases[] = {
        {false, std::nullopt, 0, QVariant()},
        {true, std::nullopt, 1, QVariant()},
        {false, day(2010, 4, 4), 1, QStringLiteral("2010-04-04")},
        {true, day(2010, 4, 4), 1, QStringLiteral("2010-04-04")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", date " << c.date.has_value());
        NewMember m = form();
        m.isBaptized = c.flag;
        m.baptismDate = c.date;
        const MemberDetail d = create(m);
        // Compares the stored number as well as the answer below, so a flag derived only when
        // reading would not pass.
        EXPECT_EQ(column(d.summary.id, "is_baptized").toInt(), c.stored);
        EXPECT_EQ(column(d.summary.id, "baptism_date"), c.storedDate);
        EXPECT_EQ(d.isBaptized, c.stored == 1);
    }
}

// Fixes the order of the checks: names, birth date, baptism date, e-mail. Several cases break a
// later rule too, and the message has to be that of the earlier one.
TEST_F(LocalMembersTest, ValidationRefusesInOrderAndWritesNothing)
{
    const QDateTime tomorrow = day(2026, 3, 16);
    const char* names = "First and last name are required.";
    const char* birth = "Date of birth cannot be in the future.";
    const char* baptism = "Baptism date cannot be in the future.";
    const char* email = "Please enter a valid email address.";
    struct Case {
        const char* what;
        // Applied to a fresh form in each pass, so a case holds nothing but its own mistakes.
        std::function<void(NewMember&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"blank first name, with a future birth date too",
         [&](NewMember& m) {
             m.firstName = QStringLiteral("   ");
             m.dateOfBirth = tomorrow;
         },
         names},
        {"empty last name, with a bad e-mail too",
         [&](NewMember& m) {
             m.lastName.clear();
             m.email = QStringLiteral("nobody");
         },
         names},
        {"born later today", [&](NewMember& m) { m.dateOfBirth = QDateTime(QDate(2026, 3, 15), QTime(10, 1), Qt::LocalTime); }, birth},
        {"born tomorrow, baptised tomorrow too",
         [&](NewMember& m) {
             m.dateOfBirth = tomorrow;
             m.baptismDate = tomorrow;
         },
         birth},
        {"baptised tomorrow, with a bad e-mail too",
         [&](NewMember& m) {
             m.baptismDate = tomorrow;
             m.email = QStringLiteral("x@");
         },
         baptism},
        {"e-mail without a domain", [](NewMember& m) { m.email = QStringLiteral("jane@example"); }, email},
        {"e-mail with a one-letter ending", [](NewMember& m) { m.email = QStringLiteral("jane@example.c"); }, email},
        {"e-mail with a blank inside", [](NewMember& m) { m.email = QStringLiteral("jane doe@example.com"); }, email},
        {"e-mail with two at signs", [](NewMember& m) { m.email = QStringLiteral("jane@doe@example.com"); }, email},
        {"e-mail ending in digits", [](NewMember& m) { m.email = QStringLiteral("jane@example.c0m"); }, email},
    };
    // Created before the loop so that every case can be tried as a change of a stored member as
    // well as a new one.
    const qint64 existing = create(form()).summary.id;
    const MemberDetail before = detail(existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewMember m = form();
        c.change(m);
        // The create has to be refused with the rule's own text and status 400, and so does the
        // update of the existing member with the same values.
        auto [message, status] = refusal([&] { create(m); });
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(status, 400);
        std::tie(message, status) = refusal([&] { runTask(repo->updateMember(before, m)); });
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(status, 400);
    }
    // The member created up front is the sole row, so none of the refused creates got as far as
    // the table.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM members"), 1);
    EXPECT_EQ(column(existing, "updated_at"), column(existing, "created_at"));

    // Born today at midnight, a blank e-mail and a plain address are all fine.
    NewMember m = form();
    // Midnight today has passed by the clock and is accepted, while 10:01 on the same day was
    // refused above: the check compares times, not just days.
    m.dateOfBirth = day(2026, 3, 15);
    m.baptismDate = day(2026, 3, 15);
    m.email = QStringLiteral("  ");
    // A blank e-mail is taken as none given: it skips the address check and is stored as NULL.
    EXPECT_EQ(column(create(m).summary.id, "email"), QVariant());
    m.email = QStringLiteral("a.b+c@mail.example.co.ke");
    EXPECT_EQ(create(m).summary.email, QStringLiteral("a.b+c@mail.example.co.ke"));
}

// Changes a member two days after creation, then once more, to separate the values a change
// replaces from those it must leave alone.
TEST_F(LocalMembersTest, UpdateRewritesValuesButKeepsIdentityAndJoinDate)
{
    NewMember m = form();
    m.joinDate = day(2019, 9, 1);
    m.phone = QStringLiteral("0712345678");
    const MemberDetail created = create(m);
    const qint64 id = created.summary.id;
    // Kept from before the change, to prove below that neither the sync id nor the creation time
    // is written anew.
    const QVariant syncId = column(id, "sync_id");
    const QVariant createdAt = column(id, "created_at");

    // Without the two days the new updated_at would have the same date as created_at and could not
    // be told apart.
    clock->advanceDays(2);
    // Holds no join date on purpose: the stored 2019-09-01 has to survive a change that does not
    // mention it.
    NewMember change = form();
    change.firstName = QStringLiteral(" janet ");
    change.middleName = QStringLiteral("akinyi");
    change.memberStatusId = inactive;
    // Nine digits with neither a leading 0 nor the country code; 254 is put in front, giving
    // 254733000111.
    change.phone = QStringLiteral("733000111");
    const MemberDetail updated = runTask(repo->updateMember(created, change));

    EXPECT_EQ(updated.summary.id, id);
    EXPECT_EQ(updated.summary.memberNumber, created.summary.memberNumber);
    EXPECT_EQ(updated.summary.fullName, "JANET AKINYI DOE");
    EXPECT_EQ(updated.summary.status, QStringLiteral("INACTIVE"));
    EXPECT_EQ(updated.summary.phone, QStringLiteral("254733000111"));
    EXPECT_EQ(column(id, "sync_id"), syncId);
    EXPECT_EQ(column(id, "created_at"), createdAt);
    EXPECT_EQ(column(id, "updated_at").toString().left(10), "2026-03-17");
    EXPECT_EQ(column(id, "join_date"), "2019-09-01");  // the form sent none
    // Status, type and campus left empty on a change take the defaults again.
    change.memberStatusId.reset();
    // A join date that is sent does replace the stored one, unlike the missing one in the change
    // before.
    change.joinDate = day(2021, 2, 3);
    const MemberDetail again = runTask(repo->updateMember(updated, change));
    EXPECT_EQ(again.summary.status, QStringLiteral("ACTIVE"));
    EXPECT_EQ(column(id, "join_date"), "2021-02-03");

    // A copy with an id that no row has, as when the member was deleted while its form stood open.
    MemberDetail gone = created;
    gone.summary.id = 9999;
    EXPECT_EQ(refusal([&] { runTask(repo->updateMember(gone, form())); }), (std::pair<QString, std::optional<int>>{"Member not found.", 404}));
    EXPECT_EQ(refusal([&] { detail(9999); }), (std::pair<QString, std::optional<int>>{"Member not found.", 404}));
}

// The import path stores values that the form path refuses, such as a birth date in 2030, but
// still trims, numbers and fills in the defaults.
TEST_F(LocalMembersTest, ImporterInsertTrustsItsRowAndLeavesAbsentChoicesEmpty)
{
    NewMember m = form();
    m.genderId = 0;  // the importer found no gender
    // An id of 0 means that nothing was chosen. It must be stored as NULL, since no lookup row has
    // that id.
    m.maritalStatusId = 0;
    m.email = QStringLiteral(" not an address ");
    m.dateOfBirth = day(2030, 1, 1);
    const qint64 id = runTask(repo->insertMember(m));
    EXPECT_EQ(column(id, "gender_id"), QVariant());
    EXPECT_EQ(column(id, "marital_status_id"), QVariant());
    // Trimmed like any other e-mail, but not tested for being an address.
    EXPECT_EQ(column(id, "email"), "not an address");
    EXPECT_EQ(column(id, "member_status_id").toLongLong(), active);
    EXPECT_EQ(detail(id).summary.memberNumber, "APP-MBR/2026/000001");

    // A lookup id that does not exist is refused by the file without a status.
    m.genderId = 9999;
    // The foreign key rejects the row, so the general storage message arrives and there is no
    // status, in contrast to the 400 of a failed check.
    const auto [message, status] = refusal([&] { runTask(repo->insertMember(m)); });
    EXPECT_EQ(message, LocalStoreText::notSaved);
    EXPECT_EQ(status, std::nullopt);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM members"), 1);
}

// Moves both the birth date and the clock, around midnight, the turn of the year and 29 February.
TEST_F(LocalMembersTest, AgeCountsWholeYearsFromTheBirthday)
{
    // One member serves all the cases; its birth date is overwritten in each pass.
    const qint64 id = addMember("AGE", "TEST");
    struct Case {
        const char* born;
        QDateTime now;
        qint64 age;
    };
    // For a birth on 2000-03-16, 2026 - 2000 gives 26, less one on 15 March as the birthday is a
    // day off. Someone born on 29 February is a year older from 1 March in a common year: 21 on 28
    // February 2026 and 22 the day after. A birth in 2027 would give -1 and is held at 0.
    const Case cases[] = {
        {"2000-03-15", QDateTime(QDate(2026, 3, 15), QTime(0, 0), Qt::LocalTime), 26},  // the birthday, from midnight
        {"2000-03-15", QDateTime(QDate(2026, 3, 14), QTime(23, 59), Qt::LocalTime), 25},
        {"2000-03-16", QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::LocalTime), 25},
        {"2000-12-31", QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::LocalTime), 25},
        {"2004-02-29", QDateTime(QDate(2026, 2, 28), QTime(10, 0), Qt::LocalTime), 21},
        {"2004-02-29", QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime), 22},
        {"2004-02-29", QDateTime(QDate(2028, 2, 29), QTime(0, 0), Qt::LocalTime), 24},
        {"2026-03-15T00:00:00.000Z", QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::LocalTime), 0},
        {"2027-01-01", QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::LocalTime), 0},  // never below 0
        {"not a date", QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::LocalTime), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.born);
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        set(id, "date_of_birth = '" + std::string(c.born) + "'");
        clock->set(c.now);
        EXPECT_EQ(detail(id).summary.age, c.age);
    }

    // A birthday on a day whose midnight the clocks skip is still ahead the day before.
    const LocalZone zone(LocalZone::midnightGapZone);
    // The zone has to be in force before this question is asked. Skipping ends the test at this
    // point, after the table above has been checked.
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "no zone with a midnight gap here";
    // The birth date lies exactly 30 years before the gap day, so the age must be 29 at noon the
    // day before and 30 at noon on the day itself.
    const QDate gap = LocalZone::midnightGapDay();
    set(id, "date_of_birth = '" + QDate(gap.year() - 30, gap.month(), gap.day()).toString(Qt::ISODate).toStdString() + "'");
    // Noon is used because the gap day has no midnight in this zone.
    clock->set(QDateTime(gap.addDays(-1), QTime(12, 0)));
    EXPECT_EQ(detail(id).summary.age, 29);
    clock->set(QDateTime(gap, QTime(12, 0)));
    EXPECT_EQ(detail(id).summary.age, 30);
}

TEST_F(LocalMembersTest, ProfileWithoutDatesOrMoney)
{
    const qint64 id = addMember("PLAIN", "MEMBER");
    const MemberDetail d = detail(id);
    // Shown when no birth date is stored. The age stays 0 and is not counted from 1900.
    EXPECT_EQ(d.dateOfBirth, day(1900, 1, 1));
    EXPECT_EQ(d.summary.age, 0);
    EXPECT_EQ(d.joinDate, day(2026, 3, 15));  // none stored: today
    EXPECT_EQ(d.summary.memberNumber, "");
    EXPECT_EQ(d.summary.status, std::nullopt);
    EXPECT_FALSE(d.summary.isActiveMember);
    EXPECT_EQ(d.household, std::nullopt);
    // The giving part is present even without gifts. The assertion stops the test before the lines
    // below would read an empty value.
    ASSERT_TRUE(d.giving);
    EXPECT_EQ(d.giving->lifetimeTotal, 0.0);
    EXPECT_EQ(d.giving->yearToDate, 0.0);
    EXPECT_EQ(d.giving->lastGiftDate, std::nullopt);
    EXPECT_TRUE(d.giving->recent.isEmpty());
    EXPECT_TRUE(d.groups.isEmpty());
    EXPECT_TRUE(d.pledges.isEmpty());
}

// Mixes years, currencies and states for one member and puts a gift of another beside them, so a
// total that misses one condition comes out wrong.
TEST_F(LocalMembersTest, GivingCountsPostedGiftsInTheBaseCurrency)
{
    const qint64 id = addMember("GIVER", "ONE");
    const qint64 other = addMember("GIVER", "TWO");
    gift(id, "2025-12-31", 1000);                       // last year: lifetime only
    gift(id, "2026-01-01", 200);                        // first day of the year
    gift(id, "2026-02-10", 10, "posted", usd, 129.0);  // 1,290 in shillings
    gift(id, "2026-03-01", 500, "draft");               // newest, but not money
    gift(id, "2026-02-20", 700, "voided");
    gift(other, "2026-03-10", 50);

    const MemberDetail d = detail(id);
    ASSERT_TRUE(d.giving);
    // 1,000 + 200 + 10 × 129 = 2,490 in all. Without the gift of 2025 that leaves 1,490 for the
    // year; draft, voided gift and the other member's 50 add nothing.
    EXPECT_DOUBLE_EQ(d.giving->lifetimeTotal, 2490.0);
    EXPECT_DOUBLE_EQ(d.giving->yearToDate, 1490.0);
    // The draft of 1 March and the voided gift of 20 February are later, but the last gift is the
    // newest posted one.
    EXPECT_EQ(d.giving->lastGiftDate, day(2026, 2, 10));
    QStringList recent;
    for (const ContributionSummary& s : d.giving->recent)
        recent << s.number + u' ' + s.statusKind;
    // The list of recent gifts, unlike the totals, takes in drafts and voided gifts, newest first.
    EXPECT_EQ(recent, (QStringList{"PMT/2026-03-01 draft", "PMT/2026-02-20 voided", "PMT/2026-02-10 posted", "PMT/2026-01-01 posted",
                                   "PMT/2025-12-31 posted"}));
    // Position 2 is the gift of 10 February; it keeps its own currency here although the totals
    // convert it.
    EXPECT_EQ(d.giving->recent.at(2).currency, "USD");

    // Only drafts: no money and no last gift, but the drafts are listed.
    const qint64 drafts = addMember("DRAFT", "ONLY");
    gift(drafts, "2026-03-02", 40, "draft");
    const MemberDetail onlyDrafts = detail(drafts);
    EXPECT_EQ(onlyDrafts.giving->lifetimeTotal, 0.0);
    EXPECT_EQ(onlyDrafts.giving->lastGiftDate, std::nullopt);
    EXPECT_EQ(onlyDrafts.giving->recent.size(), 1);
}

// Stores thirteen gifts, so the limit has to cut some off, and two of them on the newest date to
// fix the order within a day.
TEST_F(LocalMembersTest, RecentGiftsAreTheTenNewest)
{
    const qint64 id = addMember("REGULAR", "GIVER");
    for (int d = 1; d <= 12; ++d)
        gift(id, QDate(2026, 1, d).toString(Qt::ISODate).toLatin1().constData(), d);
    const qint64 sameDay = gift(id, "2026-01-12", 99, "draft");  // same date: the later row first
    const MemberDetail d = detail(id);
    // An assertion, as the positions read below exist only if the list has its ten entries.
    ASSERT_EQ(d.giving->recent.size(), 10);
    EXPECT_EQ(d.giving->recent.first().id, sameDay);
    EXPECT_EQ(d.giving->recent.at(1).date, day(2026, 1, 12));
    // The draft and the posted gift of 12 January take two places, and 11 back to 4 January fill
    // the other eight; 1 to 3 January fall off.
    EXPECT_EQ(d.giving->recent.last().date, day(2026, 1, 4));
}

// Three memberships, of which two are current. YOUTH is inserted before CHOIR, so an answer in row
// order would fail.
TEST_F(LocalMembersTest, ProfileListsCurrentGroupsByName)
{
    const qint64 id = addMember("GROUP", "MEMBER");
    const qint64 leader = lookupId("group_role", "LEADER");
    exec("INSERT INTO groups (name, sync_id) VALUES ('YOUTH', 'g1'), ('CHOIR', 'g2'), ('MEN', 'g3')");
    const std::string member = std::to_string(id);
    // The group ids 1 to 3 rely on the groups table having been empty. The third membership has a
    // leaving date and must not be listed.
    exec("INSERT INTO group_members (group_id, member_id, role_id, joined_on, left_on, sync_id) VALUES "
         "(1, " + member + ", " + std::to_string(leader) + ", '2025-01-01', NULL, 'gm1'), "
         "(2, " + member + ", NULL, '2025-01-01', NULL, 'gm2'), "
         "(3, " + member + ", NULL, '2024-01-01', '2025-06-01', 'gm3')");
    const MemberDetail d = detail(id);
    ASSERT_EQ(d.groups.size(), 2);
    EXPECT_EQ(d.groups.at(0).group, "CHOIR");
    EXPECT_EQ(d.groups.at(0).groupId, 2);
    // A membership without a role is still listed, with the role left empty.
    EXPECT_EQ(d.groups.at(0).role, std::nullopt);
    EXPECT_EQ(d.groups.at(1).group, "YOUTH");
    EXPECT_EQ(d.groups.at(1).role, QStringLiteral("LEADER"));
}

// Gifts and pledges each block the deletion alone, and the message has to give both counts, the
// zero included.
TEST_F(LocalMembersTest, DeleteIsRefusedWhileGiftsOrPledgesNameTheMember)
{
    // The first row of the table, so the pledges below can name campaign 1.
    exec("INSERT INTO campaigns (name, sync_id) VALUES ('ROOF', 'c1')");
    struct Case {
        int gifts, pledges;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, "ANN NJERI has 1 gift(s) and 0 pledge(s) on record, so they cannot be deleted. Change their membership status (e.g. INACTIVE or TRANSFERRED) instead."},
        {0, 1, "ANN NJERI has 0 gift(s) and 1 pledge(s) on record, so they cannot be deleted. Change their membership status (e.g. INACTIVE or TRANSFERRED) instead."},
        {2, 3, "ANN NJERI has 2 gift(s) and 3 pledge(s) on record, so they cannot be deleted. Change their membership status (e.g. INACTIVE or TRANSFERRED) instead."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new member of the same name in each pass, so the gifts and pledges of earlier cases do
        // not enter the counts.
        const qint64 id = addMember("ANN", "NJERI");
        for (int i = 0; i < c.gifts; ++i)
            gift(id, "2026-03-01", 10, "draft");  // a draft counts as much as a posted gift
        for (int i = 0; i < c.pledges; ++i)
            exec("INSERT INTO pledges (campaign_id, member_id, amount, sync_id) VALUES (1, " + std::to_string(id) + ", 100, lower(hex(randomblob(16))))");
        MemberSummary summary = detail(id).summary;
        // Compares the message and the status as one pair, so a right text with a wrong status
        // fails too.
        EXPECT_EQ(refusal([&] { runTask(repo->deleteMember(summary)); }), (std::pair<QString, std::optional<int>>{c.message, 400}));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM members WHERE id = " + std::to_string(id)), 1);
    }
    // A name with a placeholder-like text is shown as typed.
    MemberSummary odd = detail(addMember("%2", "%1")).summary;
    gift(odd.id, "2026-03-01", 10);
    // If the message were filled in one placeholder after another, the %2 and %1 inside the name
    // would be replaced by the counts.
    EXPECT_TRUE(refusal([&] { runTask(repo->deleteMember(odd)); }).first.startsWith("%2 %1 has 1 gift(s) and 0 pledge(s)"));

    // Carries nothing but the id, so the missing row has to be noticed without help from the name.
    MemberSummary gone;
    gone.id = 9999;
    EXPECT_EQ(refusal([&] { runTask(repo->deleteMember(gone)); }), (std::pair<QString, std::optional<int>>{"Member not found.", 404}));
}

// Gives two members the same kinds of linked rows and deletes one, to show what goes along, what
// is merely unlinked and what stays with the other.
TEST_F(LocalMembersTest, DeleteTakesMembershipsFollowUpsAndDocumentsAlong)
{
    const qint64 id = addMember("LEAVING", "MEMBER");
    const qint64 stays = addMember("STAYING", "MEMBER");
    const std::string m = std::to_string(id);
    const std::string s = std::to_string(stays);
    exec("INSERT INTO groups (name, leader_id, updated_at, sync_id) VALUES ('LED', " + m + ", '2026-01-01T00:00:00.000Z', 'g1'), ('OTHER', " + s +
         ", '2026-01-01T00:00:00.000Z', 'g2')");
    // The leaving member is in both groups and the other in the second, so exactly one membership
    // remains.
    exec("INSERT INTO group_members (group_id, member_id, sync_id) VALUES (1, " + m + ", 'gm1'), (2, " + m + ", 'gm2'), (2, " + s + ", 'gm3')");
    exec("INSERT INTO follow_ups (member_id, sync_id) VALUES (" + m + ", 'f1'), (" + s + ", 'f2')");
    // The document that belongs to no member must survive the deletion.
    exec("INSERT INTO documents (title, member_id, sync_id) VALUES ('ID', " + m + ", 'd1'), ('CHURCH', NULL, 'd2')");
    set(id, "synced_at = '2026-02-01T00:00:00.000Z'");
    // The memberships count as synced too. They could therefore leave deletion records of their
    // own, which the count of one below rules out.
    exec("UPDATE group_members SET synced_at = '2026-02-01T00:00:00.000Z'");

    runTask(repo->deleteMember(detail(id).summary));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM members"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM group_members WHERE member_id = " + m), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM group_members"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM follow_ups"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM documents"), 1);
    // The group outlives its leader and just loses the reference. Its updated_at stays as it was,
    // so the group does not pass for an edited one.
    EXPECT_EQ(value("SELECT leader_id FROM groups WHERE name = 'LED'"), QVariant());
    EXPECT_EQ(value("SELECT updated_at FROM groups WHERE name = 'LED'"), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(value("SELECT leader_id FROM groups WHERE name = 'OTHER'").toLongLong(), stays);
    // Only the member itself travels to the server as a deletion.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions"), 1);
    EXPECT_EQ(value("SELECT entity FROM deletions"), "members");

    // A member the server never had leaves no trace.
    runTask(repo->deleteMember(detail(stays).summary));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM members"), 0);
    // Still the one record from before: this member has no synced_at. Its membership was marked as
    // synced, yet removing that adds no record either.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions"), 1);
}

// A small register for the list: names, numbers, telephones and e-mails to search.
class LocalMemberListTest : public LocalMembersTest {
protected:
    // Stores five members with different first names, so a result can be written down as a list of
    // first names. VERA and VICTOR are both visitors, one inactive and one active, which separates
    // the two filters.
    void SetUp() override
    {
        LocalMembersTest::SetUp();
        john = register_("JOHN", nullptr, "SMITH", "APP-MBR/2026/000001", "254712345678", "john@example.org", active, memberType);
        mary = register_("MARY", "WANJIKU", "KAMAU", "APP-MBR/2026/000002", "254733000111", nullptr, active, memberType);
        peter = register_("PETER", nullptr, "OTIENO", "MBR/2020/000777", nullptr, "peter@church.ke", inactive, memberType);
        vera = register_("VERA", nullptr, "ACHIENG", "APP-MBR/2026/000003", "254700999888", nullptr, inactive, visitorType);
        victor = register_("VICTOR", nullptr, "ODHIAMBO", "APP-MBR/2026/000004", "254711000222", nullptr, active, visitorType);
    }

    // Inserts the row directly, so numbers and phones are stored exactly as given. The underscore
    // at the end is needed because register is a C++ keyword.
    qint64 register_(const char* first, const char* middle, const char* last, const char* number, const char* phone, const char* email, qint64 status,
                     qint64 type) const
    {
        SQLite::Statement q(sql(), "INSERT INTO members (first_name, middle_name, last_name, member_number, phone, email, member_status_id, "
                                   "membership_type_id, sync_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, lower(hex(randomblob(16))))");
        q.bind(1, first);
        // A null pointer becomes NULL in the row, here and for the phone and the e-mail.
        middle ? q.bind(2, middle) : q.bind(2);
        q.bind(3, last);
        q.bind(4, number);
        phone ? q.bind(5, phone) : q.bind(5);
        email ? q.bind(6, email) : q.bind(6);
        q.bind(7, static_cast<int64_t>(status));
        q.bind(8, static_cast<int64_t>(type));
        q.exec();
        return sql().getLastInsertRowid();
    }

    QStringList names(const Paged<MemberSummary>& page) const
    {
        QStringList out;
        for (const MemberSummary& m : page.items)
            out << m.firstName;
        return out;
    }
    // The defaults match a first page of 30, more than the register holds, so most tests see the
    // whole list at once.
    Paged<MemberSummary> list(const QString& filter, std::optional<QString> search, int take = 30, int skip = 0) const
    {
        return runTask(repo->members(filter, std::move(search), take, skip));
    }

    qint64 john = 0, mary = 0, peter = 0, vera = 0, victor = 0;
};

// Active goes by the status and visitors by the membership type, so VICTOR belongs to both lists.
// An empty filter and one in capitals give the active members as well.
TEST_F(LocalMemberListTest, FiltersByActiveStatusOrVisitorType)
{
    struct Case {
        const char* filter;
        QStringList names;
    };
    const Case cases[] = {
        {"active", {"JOHN", "MARY", "VICTOR"}},
        {"all", {"JOHN", "MARY", "PETER", "VERA", "VICTOR"}},
        {"visitors", {"VERA", "VICTOR"}},  // whatever their status
        {"ACTIVE", {"JOHN", "MARY", "VICTOR"}},
        {"", {"JOHN", "MARY", "VICTOR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const Paged<MemberSummary> page = list(QString::fromLatin1(c.filter), std::nullopt);
        EXPECT_EQ(names(page), c.names);
        EXPECT_EQ(page.total, c.names.size());
    }
    // In name order position 0 is JOHN, 2 is PETER and 3 is VERA.
    const Paged<MemberSummary> page = list(MemberFilter::all, std::nullopt);
    EXPECT_TRUE(page.items.at(0).isActiveMember);
    EXPECT_FALSE(page.items.at(2).isActiveMember);
    EXPECT_EQ(page.items.at(2).status, QStringLiteral("INACTIVE"));
    EXPECT_EQ(page.items.at(3).membershipType, QStringLiteral("VISITOR"));

    // Without a visitor type nobody is a visitor.
    exec("UPDATE lookups SET extra = NULL, code = 'GUEST' WHERE kind = 'membership_type' AND code = 'VISITOR'");
    // Asked through a repository built after the lookup row changed. VERA and VICTOR still point
    // at that row, but it no longer marks a visitor, so the list is empty instead of falling back
    // to everybody.
    const Paged<MemberSummary> none = runTask(repository(QString::fromLatin1(adminName))->members(MemberFilter::visitors, std::nullopt, 30));
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_EQ(none.total, 0);
}

// Compares each term's result with the names and the total, so a count taken without the search
// would show.
TEST_F(LocalMemberListTest, SearchMatchesNameNumberEmailAndPhoneFromThreeDigits)
{
    struct Case {
        const char* search;
        QStringList names;
    };
    // For "0712 345" the digits are 0712345; without the leading 0 that is 712345, found in
    // 254712345678. "071" becomes 71 and is in the phones of JOHN and VICTOR. "12" is in JOHN's
    // phone too, and its empty result shows that two digits are not compared with phones.
    const Case cases[] = {
        {"john", {"JOHN"}},
        {"smith", {"JOHN"}},
        {"john smith", {"JOHN"}},  // first and last name joined by a blank
        {"john  smith", {"JOHN"}},  // the stored full name without a middle name
        {"mary wanjiku kamau", {"MARY"}},
        {"mary kamau", {"MARY"}},  // the middle name left out
        {"y kam", {"MARY"}},
        {"mary otieno", {}},
        {"wanjiku", {"MARY"}},
        {"0712", {"JOHN"}},     // the leading 0 finds the stored 254 form
        {"0712 345", {"JOHN"}},  // digits only are compared with the phone
        {"733000", {"MARY"}},
        {"071", {"JOHN", "VICTOR"}},  // three digits test the phone: 71
        {"12", {}},                   // two digits do not
        {"000777", {"PETER"}},        // a server number
        {"app-mbr/2026/00000", {"JOHN", "MARY", "VERA", "VICTOR"}},
        {"CHURCH.KE", {"PETER"}},
        {"@example", {"JOHN"}},
        {"  mary  ", {"MARY"}},
        {"o'hara", {}},
        {"' OR 1=1 --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const Paged<MemberSummary> page = list(MemberFilter::all, QString::fromLatin1(c.search));
        EXPECT_EQ(names(page), c.names);
        EXPECT_EQ(page.total, c.names.size());
    }
    // A blank search is no search.
    EXPECT_EQ(list(MemberFilter::all, QStringLiteral("   ")).total, 5);
    // Search and filter together.
    const Paged<MemberSummary> page = list(MemberFilter::active, QStringLiteral("071"));
    // Both are active and have 71 in their phones. Of the visitors VICTOR alone does, as VERA's
    // 254700999888 lacks it.
    EXPECT_EQ(names(page), (QStringList{"JOHN", "VICTOR"}));
    EXPECT_EQ(list(MemberFilter::visitors, QStringLiteral("071")).total, 1);
}

// Cuts the list at several places, past its end too, where the page is empty but the total still
// counts all members.
TEST_F(LocalMemberListTest, PagesFollowNameOrderAndCountTheWholeList)
{
    // A second JOHN, stored last, brings the list to six and forces the last name to decide
    // between the two.
    register_("JOHN", nullptr, "ADAMS", "X1", nullptr, nullptr, active, memberType);
    struct Case {
        int take, skip;
        QStringList names;
    };
    const Case cases[] = {
        {2, 0, {"JOHN", "JOHN"}},
        {2, 2, {"MARY", "PETER"}},
        {2, 4, {"VERA", "VICTOR"}},
        {30, 6, {}},
        {30, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "take " << c.take << " skip " << c.skip);
        const Paged<MemberSummary> page = list(MemberFilter::all, std::nullopt, c.take, c.skip);
        EXPECT_EQ(names(page), c.names);
        EXPECT_EQ(page.total, 6);
    }
    // First name first, then the last name.
    const Paged<MemberSummary> first = list(MemberFilter::all, std::nullopt, 2);
    // ADAMS was inserted after SMITH, so this order comes from the sorting and not from the rows.
    EXPECT_EQ(first.items.at(0).lastName, "ADAMS");
    EXPECT_EQ(first.items.at(1).lastName, "SMITH");
    // A missing middle name leaves one blank in the name shown, although the search also accepts
    // two.
    EXPECT_EQ(first.items.at(1).fullName, "JOHN SMITH");
    EXPECT_EQ(first.items.at(1).email, QStringLiteral("john@example.org"));
    EXPECT_EQ(first.items.at(1).memberNumber, "APP-MBR/2026/000001");
}

}  // namespace
