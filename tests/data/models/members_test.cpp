/*
 * Checks the member and contribution records in both directions: read from JSON with defaults for
 * what is missing or malformed, and written as the body for a new member or contribution. Nested
 * records and lists go through the same fromJson functions as single ones, so a detail holds a
 * summary that follows the summary's own rules. Required dates fall back to kDefaultDate and
 * optional ones to nullopt. The bodies are compared with their exact text, which fixes key order,
 * nulls and number format.
 */
#include "data/models/members.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

namespace {
// Lists the keys in the order the object holds them, so a comparison covers their order as well as
// their names.
std::vector<std::string> jsonKeys(const Json& o)
{
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// What a required date reads as when it is missing. It is local time, like the dates the records
// read.
const QDateTime kDefaultDate(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime);
}  // namespace

// The kind is put in lower case, and a missing or null one means draft. Whatever is neither posted
// nor draft counts as reversed, so an unfamiliar "refunded" is never taken for a valid payment.
// Exactly one of the three flags is set in each case.
TEST(MemberRecords, ContributionStatusKinds)
{
    struct Case {
        const char* json;
        const char* kind;
        bool posted, draft, reversed;
    };
    const Case cases[] = {
        {R"({"statusKind": "POSTED"})", "posted", true, false, false},
        {R"({})", "draft", false, true, false},
        {R"({"statusKind": null})", "draft", false, true, false},
        {R"({"StatusKind": "Voided"})", "voided", false, false, true},
        {R"({"statusKind": "refunded"})", "refunded", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ContributionSummary s = ContributionSummary::fromJson(j(c.json));
        EXPECT_EQ(s.statusKind, QString::fromLatin1(c.kind));
        EXPECT_EQ(s.isPosted(), c.posted);
        EXPECT_EQ(s.isDraft(), c.draft);
        EXPECT_EQ(s.isReversed(), c.reversed);
    }
}

TEST(MemberRecords, ContributionSummaryDefaults)
{
    const ContributionSummary s = ContributionSummary::fromJson(j(R"({"id": "12", "amount": "250.50", "memberId": "x", "date": "2024-03-05T23:30:00Z"})"));
    EXPECT_EQ(s.id, 12);
    // A missing giver and currency get a text to show, whereas the payment method below stays
    // nullopt.
    EXPECT_EQ(s.giver, "Anonymous");
    EXPECT_EQ(s.currency, "KES");
    EXPECT_DOUBLE_EQ(s.amount, 250.5);
    // "x" is no integer, and the id is optional, so it reads as none instead of 0.
    EXPECT_EQ(s.memberId, std::nullopt);
    // The Z is dropped without converting, so the clock time stays 23:30 in whatever zone the test
    // runs.
    EXPECT_EQ(s.date, QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::LocalTime));
    EXPECT_EQ(s.paymentMethod, std::nullopt);

    const ContributionSummary empty = ContributionSummary::fromJson(j("{}"));
    EXPECT_EQ(empty.date, kDefaultDate);
}

TEST(MemberRecords, MemberSummaryDefaultsAndKeyCase)
{
    const MemberSummary m = MemberSummary::fromJson(j(R"({"ID": 4, "fullname": "JANE WANJIKU", "phone": "", "age": 41.9, "email": null})"));
    EXPECT_EQ(m.id, 4);
    EXPECT_EQ(m.fullName, "JANE WANJIKU");
    EXPECT_EQ(m.phone, std::nullopt);  // an empty text is no phone
    EXPECT_EQ(m.email, std::nullopt);
    // The real 41.9 is cut to 41, not rounded.
    EXPECT_EQ(m.age, 41);
    // Members count as active unless told otherwise, so a record without this field isn't taken
    // for a former member.
    EXPECT_TRUE(m.isActiveMember);
    EXPECT_FALSE(MemberSummary::fromJson(j(R"({"isActiveMember": false})")).isActiveMember);
}

// No giving at all and giving of zero are different answers. Null, a list, a text or a missing key
// leave giving empty, while an empty object yields a record with zero totals and no gifts.
TEST(MemberRecords, MemberDetailGivingOnlyFromAnObject)
{
    struct Case {
        const char* json;
        bool hasGiving;
    };
    const Case cases[] = {
        {R"({"giving": null})", false},
        {R"({"giving": []})", false},
        {R"({"giving": "lots"})", false},
        {R"({})", false},
        {R"({"giving": {}})", true},
        {R"({"GIVING": {}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const MemberDetail d = MemberDetail::fromJson(j(c.json));
        ASSERT_EQ(d.giving.has_value(), c.hasGiving);
        if (d.giving) {
            EXPECT_DOUBLE_EQ(d.giving->yearToDate, 0.0);
            EXPECT_DOUBLE_EQ(d.giving->lifetimeTotal, 0.0);
            EXPECT_EQ(d.giving->lastGiftDate, std::nullopt);
            EXPECT_TRUE(d.giving->recent.isEmpty());
        }
    }
}

TEST(MemberRecords, MemberDetailReadsNestedRecords)
{
    const MemberDetail d = MemberDetail::fromJson(j(R"({
        "summary": {"id": 9, "memberNumber": "MBR/2024/000009"},
        "joinDate": "2020-01-15",
        "baptismDate": "not a date",
        "groups": [{"groupId": 3, "group": "CHOIR", "role": "Leader"}, 7],
        "giving": {"yearToDate": 1200, "recent": [{"id": 1, "statusKind": "posted"}, "x"]},
        "pledges": [{"id": 2, "pledged": 5000, "paid": "1250.5", "endDate": "2024-12-31T00:00:00"}]
    })"));
    EXPECT_EQ(d.summary.id, 9);
    EXPECT_TRUE(d.summary.isActiveMember);
    // The date of birth is required and falls back to the default date, whereas the unreadable
    // baptism date below is optional and becomes nullopt.
    EXPECT_EQ(d.dateOfBirth, kDefaultDate);
    EXPECT_EQ(d.joinDate, QDateTime(QDate(2020, 1, 15), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(d.baptismDate, std::nullopt);
    // The stray 7 is skipped, as is the "x" among the recent gifts.
    ASSERT_EQ(d.groups.size(), 1);
    EXPECT_EQ(d.groups[0].role, "Leader");
    ASSERT_TRUE(d.giving);
    EXPECT_DOUBLE_EQ(d.giving->yearToDate, 1200.0);
    ASSERT_EQ(d.giving->recent.size(), 1);
    EXPECT_TRUE(d.giving->recent[0].isPosted());
    ASSERT_EQ(d.pledges.size(), 1);
    EXPECT_DOUBLE_EQ(d.pledges[0].paid, 1250.5);
    EXPECT_EQ(d.pledges[0].endDate, QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::LocalTime));

    // A summary that is no object reads like an empty one: the id is 0 and the member is active.
    const MemberDetail noSummary = MemberDetail::fromJson(j(R"({"summary": [1]})"));
    EXPECT_EQ(noSummary.summary.id, 0);
    EXPECT_TRUE(noSummary.summary.isActiveMember);
}

TEST(MemberRecords, ContributionDetailLines)
{
    const ContributionDetail d = ContributionDetail::fromJson(j(R"({
        "summary": {"number": "PMT/2024/000001", "statusKind": "Posted"},
        "baseAmount": 1000, "postedOn": "2024-03-05T09:15:30.123+03:00",
        "lines": [{"fund": "Tithe", "amount": 600}, {"fund": "Building", "amount": "400", "pledge": "PLG/2024/000002"}, true]
    })"));
    EXPECT_TRUE(d.summary.isPosted());
    // 09:15:30.123+03:00 becomes 09:15 local time: seconds and offset are dropped, as with the
    // other dates of these records.
    EXPECT_EQ(d.postedOn, QDateTime(QDate(2024, 3, 5), QTime(9, 15), Qt::LocalTime));
    EXPECT_EQ(d.recordedOn, kDefaultDate);
    // The trailing true is no object and makes no line.
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_EQ(d.lines[0].pledge, std::nullopt);
    EXPECT_EQ(d.lines[1].pledge, "PLG/2024/000002");
    EXPECT_DOUBLE_EQ(d.lines[1].amount, 400.0);
}

TEST(MemberRecords, PagedReadsItemsAndTotal)
{
    const auto page = Paged<MemberSummary>::fromJson(j(R"({"items": [{"id": 1}, {"id": 2}, 3]})"), &MemberSummary::fromJson);
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[1].id, 2);
    // The total may be larger than one page, so it is read from its own field and not worked out
    // from the two items.
    EXPECT_EQ(page.total, 0);  // no total given, whatever the items

    // The key is found as "Items" and the text "75" is read as a number. The total stands although
    // the page is empty.
    const auto withTotal = Paged<ContributionSummary>::fromJson(j(R"({"Items": [], "total": "75"})"), &ContributionSummary::fromJson);
    EXPECT_TRUE(withTotal.items.isEmpty());
    EXPECT_EQ(withTotal.total, 75);
}

TEST(MemberRecords, NewMemberBody)
{
    // Sets more than the body carries: the alternate phone, the id number, the join date and the
    // two baptism fields are given values here so that the checks below show them left out.
    const NewMember m{.firstName = "JANE",
                      .alternatePhone = "254700000001",
                      .idNumber = "12345678",
                      .joinDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                      .isBaptized = true,
                      .baptismDate = QDateTime(QDate(2021, 1, 1), QTime(0, 0)),
                      .lastName = "WANJIKU",
                      .genderId = 2,
                      .dateOfBirth = QDateTime(QDate(983, 3, 5), QTime(22, 0)),
                      .maritalStatusId = 1,
                      .campusId = 4,
                      .phone = "254712345678"};
    const Json body = m.toJson();
    // Fields that weren't set, such as middleName, still have their key.
    EXPECT_EQ(jsonKeys(body), (std::vector<std::string>{"firstName", "middleName", "lastName", "genderId", "dateOfBirth", "maritalStatusId",
                                                      "memberStatusId", "membershipTypeId", "campusId", "phone", "email", "address",
                                                      "residence", "occupation"}));
    // Unset fields are written as null. The date of birth loses its time of day, and its year 983
    // is padded to "0983".
    EXPECT_EQ(body.dump(),
              R"({"firstName":"JANE","middleName":null,"lastName":"WANJIKU","genderId":2,"dateOfBirth":"0983-03-05","maritalStatusId":1,)"
              R"("memberStatusId":null,"membershipTypeId":null,"campusId":4,"phone":"254712345678","email":null,"address":null,)"
              R"("residence":null,"occupation":null})");
}

TEST(MemberRecords, NewContributionBody)
{
    const NewContribution c{.memberId = 7,
                            .date = QDateTime(QDate(2024, 3, 5), QTime(23, 30)),
                            .paymentMethodId = 3,
                            .reference = "QWE123",
                            .lines = {{.fundId = 2, .amount = 600.0}, {.fundId = 1, .amount = 400.5}},
                            .post = true};
    const Json body = c.toJson();
    // The flag that was never set, isAnonymous, is written as false, while an unset id or name is
    // written as null.
    EXPECT_EQ(jsonKeys(body), (std::vector<std::string>{"memberId", "contributorName", "isAnonymous", "date", "paymentMethodId", "currencyId",
                                                      "reference", "lines", "post"}));
    // Whole amounts are written as reals, so 600 appears as 600.0, and the time of 23:30 is cut
    // from the date without moving the day.
    EXPECT_EQ(body.dump(),
              R"({"memberId":7,"contributorName":null,"isAnonymous":false,"date":"2024-03-05","paymentMethodId":3,"currencyId":null,)"
              R"("reference":"QWE123","lines":[{"fundId":2,"amount":600.0},{"fundId":1,"amount":400.5}],"post":true})");
}
