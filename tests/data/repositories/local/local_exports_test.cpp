/*
 * Checks the tables that the local repository exports, from the list of kinds and the right to
 * read them to the text of single cells. A test puts rows into the database with the fixture's
 * helpers or plain SQL, then asks a repository from fresh() for a kind, optionally with a filter.
 * The cells that come back are turned into text, one line per row or one entry per row of a
 * column, and compared with literal lists, so row order matters as much as content. Tests that
 * pick a column by number rely on the column order that the empty-church test pins down.
 */
#include "local_report_fixture.h"
#include "local_zone.h"
#include "support/local_day.h"

#include <QTimeZone>

#include <limits>

namespace {

// A cell as text: "-" for none, reals with two decimals, integers plain, date-times as
// "yyyy-MM-dd HH:mm", so a row reads as one line.
QString show(const ExportCell& c)
{
    // std::visit needs an overload for each alternative of the cell, all returning the same type.
    // The bool overload must stay separate from the numeric ones: a bool converts equally well to
    // qint64 and to double, so without it the call would be ambiguous.
    struct {
        QString operator()(std::monostate) const { return QStringLiteral("-"); }
        QString operator()(const QString& s) const { return s; }
        QString operator()(qint64 i) const { return QString::number(i); }
        QString operator()(double d) const { return QString::number(d, 'f', 2); }
        QString operator()(bool b) const { return b ? QStringLiteral("yes") : QStringLiteral("no"); }
        // The cell's own fields must be the local wall-clock time.
        QString operator()(const QDateTime& t) const
        {
            // A date-time is formatted twice, once from its own fields and once after conversion
            // to local time. With a local zone three hours ahead, a cell left in UTC at 07:15
            // would give 07:15 against 10:15 and show as "not local". Where the local zone is
            // itself UTC the two texts agree, so the check can't tell them apart there.
            const QString shown = t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            return shown == t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) ? shown : QStringLiteral("not local");
        }
        QString operator()(const ExportJsonValue&) const { return QStringLiteral("json"); }
    } visitor;
    return std::visit(visitor, c);
}

// An empty text leaves nothing between two bars while a missing value leaves "-", so "REFUNDED||-"
// means an empty cell followed by a missing one. A cell whose text is really "-" can't be told
// from a missing one.
QString show(const ExportRow& row)
{
    QStringList cells;
    for (const ExportCell& c : row)
        cells << show(c);
    return cells.join(u'|');
}

QStringList shownRows(const ExportTable& t)
{
    QStringList out;
    for (const ExportRow& r : t.rows)
        out << show(r);
    return out;
}

// The same column of every row.
QStringList column(const ExportTable& t, int index)
{
    // The index counts from zero and has to exist in each row. A table without rows gives an empty
    // list, so comparing with a non-empty list also catches missing rows.
    QStringList out;
    for (const ExportRow& r : t.rows)
        out << show(r.at(index));
    return out;
}

}  // namespace

class LocalExportsTest : public LocalReportTest {
protected:
    // Each call takes the repository from fresh() again, so a test can add rows or change the
    // profile between two calls. A refusal comes out of here as an ApiException, which the
    // permission tests catch.
    ExportTable table(const QString& kind, ExportFilter filter = {}) { return runTask(fresh()->exportTable(kind, filter)); }

    // The signed-in user's profile as the server last sent it.
    void keepProfile(const char* json)
    {
        // The key is built from adminName, not from the userName inside the JSON, so the profile
        // is stored for that user whatever the JSON says. OR REPLACE lets a profile take the place
        // of one already kept under the same key.
        SQLite::Statement q(sql(), "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
        q.bind(1, LocalChurchRepository::profileKey(QString::fromLatin1(adminName)).toStdString());
        q.bind(2, json);
        q.exec();
    }
};

// Runs in two steps: first with the fixture's own rights, where all eleven kinds are allowed, then
// with a narrower profile. The first list also fixes the order, labels and date labels of the
// kinds. Groups and group members have no date label, which fits with date filters leaving them
// alone.
TEST_F(LocalExportsTest, KindsFollowTheUsersRightToRead)
{
    QStringList all;
    for (const ExportKind& k : runTask(fresh()->exportKinds()))
        all << QStringList{k.kind, k.label, k.dateLabel.value_or(QStringLiteral("-")), k.allowed ? "yes" : "no"}.join(u'|');
    EXPECT_EQ(all, (QStringList{"members|Members|Join date|yes",
                                "contributions|Contributions|Date of giving|yes",
                                "giving-by-fund|Giving by fund|Date of giving|yes",
                                "pledges|Pledges|Pledge date|yes",
                                "campaigns|Pledge campaigns|Start date|yes",
                                "groups|Groups|-|yes",
                                "group-members|Group members|-|yes",
                                "attendance|Attendance (services)|Service date|yes",
                                "follow-ups|Follow-ups|Due date|yes",
                                "documents|Documents|Document date|yes",
                                "sermons|Sermons & devotionals|Date|yes"}));

    // A user who may see members but not giving or documents, and whose follow-ups are barred.
    keepProfile(R"({"userName":"admin@grace.org","permissions":{"canViewMembers":true},"access":{"followUps":{"read":false}}})");
    QStringList barred;
    // Only the barred kinds are collected, so the comparison also proves that members, groups,
    // group members, attendance and sermons stay allowed under this profile. Follow-ups are barred
    // by the explicit false under "access"; the giving kinds and documents are barred though the
    // profile doesn't mention them.
    for (const ExportKind& k : runTask(fresh()->exportKinds())) {
        if (!k.allowed)
            barred << k.kind;
    }
    EXPECT_EQ(barred, (QStringList{"contributions", "giving-by-fund", "pledges", "campaigns", "follow-ups", "documents"}));
    // The flag in the list and the refusal of the table must agree: each kind shown as barred is
    // requested anyway and has to fail with 403 and the same message.
    for (const QString& kind : barred) {
        SCOPED_TRACE(kind.toStdString());
        const auto [message, status] = refusal([&] { table(kind); });
        EXPECT_EQ(message, QStringLiteral("You don't have permission to do that. Ask your church administrator."));
        EXPECT_EQ(status, 403);
    }
    // With the same narrow profile an allowed kind still goes through, so the refusals above don't
    // come from a profile that bars everything.
    EXPECT_EQ(table(QStringLiteral("members")).kind, QStringLiteral("members"));
}

TEST_F(LocalExportsTest, UnknownKindsAreRefusedBeforeRights)
{
    // The user may not even view members, so an answer of 404 rather than 403 shows that the kind
    // is looked up before any right is checked.
    keepProfile(R"({"userName":"admin@grace.org","permissions":{"canViewMembers":false}})");
    // Kinds match exactly: another letter case, a trailing space and an empty name are all
    // unknown, and the message quotes the name just as it was given.
    for (const char* kind : {"Members", "", "members ", "payments"}) {
        SCOPED_TRACE(kind);
        try {
            table(QString::fromLatin1(kind));
            // Reached only when table() returns normally. Without it a kind that was wrongly
            // accepted would pass, because the expectations sit in the catch block.
            ADD_FAILURE() << "no refusal";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unknown export \"%1\".").arg(QString::fromLatin1(kind)));
            EXPECT_EQ(e.statusCode(), 404);
            EXPECT_FALSE(e.unauthorized());
            EXPECT_FALSE(e.offline());
        }
    }
}

TEST_F(LocalExportsTest, EveryKindHasItsColumnsAndNoRowsOnAnEmptyChurch)
{
    // Each column is written as "title:type" and compared in order, so moving a column fails here
    // before it confuses the tests that read cells by position. A new kind needs an entry here and
    // a title at the same position in the list below.
    const QList<std::pair<const char*, QStringList>> kinds = {
        {"members",
         {"Member No:text", "First Name:text", "Middle Name:text", "Last Name:text", "Gender:text", "Date of Birth:date", "Marital Status:text",
          "Phone:text", "Alternate Phone:text", "Email:text", "ID Number:text", "Address:text", "Residence:text", "Occupation:text",
          "Member Status:text", "Membership Type:text", "Campus:text", "Join Date:date", "Baptised:yesno", "Baptism Date:date"}},
        {"contributions",
         {"Receipt No:text", "Date:date", "Member No:text", "Giver:text", "Anonymous:yesno", "Payment Method:text", "Reference:text",
          "Currency:text", "Total:money", "Base Amount:money", "Status:text", "Funds:text", "Posted On:date", "Source:text"}},
        {"giving-by-fund",
         {"Receipt No:text", "Date:date", "Member No:text", "Giver:text", "Fund:text", "Amount:money", "Currency:text", "Payment Method:text",
          "Status:text", "Pledge No:text"}},
        {"pledges",
         {"Pledge No:text", "Campaign:text", "Member No:text", "Member:text", "Pledged:money", "Paid:money", "Balance:money", "Pledge Date:date",
          "Frequency:text", "Start Date:date", "End Date:date", "Status:text"}},
        {"campaigns",
         {"Name:text", "Fund:text", "Goal:money", "Pledged:money", "Received:money", "Pledgers:number", "Start Date:date", "End Date:date",
          "Active:yesno"}},
        {"groups",
         {"Code:text", "Name:text", "Type:text", "Campus:text", "Leader:text", "Members:number", "Meeting Day:text", "Meeting Time:text",
          "Location:text", "Active:yesno"}},
        {"group-members", {"Group Code:text", "Group:text", "Member No:text", "Member:text", "Role:text", "Joined:date", "Left:date"}},
        {"attendance",
         {"Date:date", "Service Type:text", "Campus:text", "Theme:text", "Preacher:text", "Men:number", "Women:number", "Youth:number",
          "Children:number", "Total:number", "Visitors:number", "New Converts:number"}},
        {"follow-ups",
         {"Member No:text", "Member:text", "Type:text", "Status:text", "Due Date:date", "Assigned To:text", "Completed On:date", "Outcome:text"}},
        {"documents",
         {"Title:text", "Category:text", "Member No:text", "Owner:text", "Date:date", "Reference No:text", "File:text", "Size (KB):number",
          "Description:text"}},
        {"sermons",
         {"Title:text", "Type:text", "Topic:text", "Speaker:text", "Date:date", "Scripture:text", "Series:text", "Summary:text", "YouTube:text",
          "Published:yesno"}},
    };
    const QStringList titles = {"Members", "Contributions", "Giving by fund", "Pledges", "Pledge campaigns", "Groups", "Group members",
                                "Attendance (services)", "Follow-ups", "Documents", "Sermons & devotionals"};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const auto& [kind, columns] = kinds.at(i);
        SCOPED_TRACE(kind);
        // The same filter goes to every kind, including those with no date or no status of their
        // own, to show that it is accepted there and that the columns are still returned when
        // there is nothing to list.
        const ExportTable t = table(QString::fromLatin1(kind), {.from = day(2026, 1, 1), .status = QStringLiteral("posted")});
        EXPECT_EQ(t.kind, QString::fromLatin1(kind));
        EXPECT_EQ(t.title, titles.at(i));
        QStringList got;
        for (const ExportColumn& c : t.columns)
            got << c.title + u':' + c.type;
        EXPECT_EQ(got, columns);
        EXPECT_TRUE(t.rows.isEmpty());
    }
}

TEST_F(LocalExportsTest, ContributionsByStatusAndInclusiveDates)
{
    // Receipt numbers follow the order of these calls, not the dates. The fifth gift has the
    // earliest date, so R-0005 leads the unfiltered lists, and the two gifts of 31 March keep the
    // order R-0003, R-0004.
    gift("2026-01-01", 10, "posted");
    gift("2026-02-10", 20, "draft");
    gift("2026-03-31", 30, "voided");
    gift("2026-03-31", 40, "refunded");
    gift("2025-12-31", 50, "posted");
    gift("2026-04-01", 60, "posted");
    struct Case {
        const char* name;
        ExportFilter filter;
        QStringList receipts;
    };
    // Both ends of a range count: "to" 1 January keeps R-0001 of that day. Only the day of a bound
    // matters, so "from" 31 March at 23:59 still keeps R-0003 and R-0004. Asking for voided gifts
    // also brings refunded ones, and a status that isn't known filters nothing, just like "all".
    const QList<Case> cases = {
        {"no filter", {}, {"R-0005", "R-0001", "R-0002", "R-0003", "R-0004", "R-0006"}},
        {"all", {.status = QStringLiteral("all")}, {"R-0005", "R-0001", "R-0002", "R-0003", "R-0004", "R-0006"}},
        {"unknown status", {.status = QStringLiteral("x' OR 1=1 --")}, {"R-0005", "R-0001", "R-0002", "R-0003", "R-0004", "R-0006"}},
        {"quarter posted", {.from = day(2026, 1, 1), .to = day(2026, 3, 31), .status = QStringLiteral("posted")}, {"R-0001"}},
        {"quarter voided", {.from = day(2026, 1, 1), .to = day(2026, 3, 31), .status = QStringLiteral("voided")}, {"R-0003", "R-0004"}},
        {"draft", {.status = QStringLiteral("draft")}, {"R-0002"}},
        {"to only", {.to = day(2026, 1, 1)}, {"R-0005", "R-0001"}},
        {"from only, late in the day", {.from = QDateTime(QDate(2026, 3, 31), QTime(23, 59), Qt::LocalTime)}, {"R-0003", "R-0004", "R-0006"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column(table(QStringLiteral("contributions"), c.filter), 0), c.receipts);
        // These gifts are made with a single amount each, so the by-fund export has one row per
        // gift and must give the same receipts. This holds both exports to the same filter rules;
        // a gift with two lines would appear twice here.
        QStringList funds = column(table(QStringLiteral("giving-by-fund"), c.filter), 0);
        EXPECT_EQ(funds, c.receipts);
    }
}

TEST_F(LocalExportsTest, ContributionCells)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "MBR/2020/000001"}});
    gift("2026-03-01", {{"001", 100}, {"003", 50.5}}, "posted",
         {{"member_id", jane}, {"reference", "QX12"}, {"posted_at", "2026-03-01T07:15:30.123Z"}, {"source", "MOBILE APP"}});
    // An anonymous gift shows ANONYMOUS as the giver in place of both the member's name and the
    // contributor name, but the member number column still carries the member's number.
    gift("2026-03-02", 10, "draft", {{"member_id", jane}, {"is_anonymous", 1}, {"contributor_name", "IGNORED"}});
    // The total stays in the gift's own currency and the base amount is the total times the rate:
    // 5.00 at 129.0 gives 645.00.
    const qint64 usd = gift("2026-03-03", 5, "posted",
                            {{"contributor_name", "VISITING GUEST"}, {"currency_id", lookupId("currency", "USD")}, {"exchange_rate", 129.0}});
    // A gift without method, currency or lines still gets its row. Method and currency show as
    // missing, the funds cell is an empty text, and the total remains 7.00 because it doesn't
    // depend on the lines deleted next.
    const qint64 bare = gift("2026-03-04", 7, "refunded", {{"payment_method_id", QVariant()}, {"currency_id", QVariant()}});
    sql().exec("DELETE FROM contribution_lines WHERE contribution_id = " + std::to_string(bare));
    Q_UNUSED(usd);

    const ExportTable t = table(QStringLiteral("contributions"));
    // The expected posting time is worked out from UTC at run time, so the test holds in whatever
    // zone the machine uses.
    const QDateTime posted = QDateTime(QDate(2026, 3, 1), QTime(7, 15, 30, 123), QTimeZone::utc()).toLocalTime();
    EXPECT_EQ(shownRows(t), (QStringList{
                           "R-0001|2026-03-01 00:00|MBR/2020/000001|JANE WANJIRU|no|CASH|QX12|KES|150.50|150.50|POSTED|TITHE 100.00; OFFERINGS 50.50|" +
                               posted.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + "|MOBILE APP",
                           "R-0002|2026-03-02 00:00|MBR/2020/000001|ANONYMOUS|yes|CASH|-|KES|10.00|10.00|DRAFT|TITHE 10.00|-|-",
                           "R-0003|2026-03-03 00:00|-|VISITING GUEST|no|CASH|-|USD|5.00|645.00|POSTED|TITHE 5.00|-|-",
                           "R-0004|2026-03-04 00:00|-||no|-|-|-|7.00|7.00|REFUNDED||-|-",
                       }));
    // The row text stops at minutes, so the instant is compared again in milliseconds to prove
    // that the stored 30.123 seconds weren't rounded or dropped.
    EXPECT_EQ(std::get<QDateTime>(t.rows.at(0).at(12)).toMSecsSinceEpoch(), posted.toMSecsSinceEpoch());
}

// Givers found by the gift's member id whether the members' ids run close together or far
// apart, a gift whose member is gone or was never there (ids at either end of their range); and posting times in the stored
// form and in the other forms a file may hold.
TEST_F(LocalExportsTest, GiversByIdAndPostingTimesInEveryForm)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "MBR-1"}});
    const qint64 paul = member("PAUL", "OTIENO", {{"member_number", "MBR-2"}});
    const qint64 gone = member("GONE", "AWAY", {{"member_number", "MBR-3"}});
    // Needed because the gifts below point at members that don't exist, and because one member is
    // deleted while a gift still refers to it.
    sql().exec("PRAGMA foreign_keys = OFF");
    gift("2026-03-01", 1, "posted", {{"member_id", jane}, {"posted_at", "2026-03-01T07:15:30.123Z"}});
    gift("2026-03-02", 1, "posted", {{"member_id", paul}, {"posted_at", "2026-03-02T07:15:30Z"}});
    // The member is deleted further down, so the giver falls back to the contributor name. The
    // offset in the stamp counts: 09:00 at +02:00 is 07:00 UTC, which is what the expected list
    // converts to local time.
    gift("2026-03-03", 1, "posted", {{"member_id", gone}, {"contributor_name", "AT THE DOOR"}, {"posted_at", "2026-03-03T09:00:00+02:00"}});
    // A posting time that can't be read as a date gives a missing cell and doesn't fail the
    // export.
    gift("2026-03-04", 1, "posted", {{"member_id", jane + 1000}, {"posted_at", "yesterday"}});
    // A stamp with neither Z nor an offset is taken as local time already, so its expected value
    // is built with Qt::LocalTime and not from UTC.
    gift("2026-03-05", 1, "posted", {{"member_id", 0}, {"posted_at", "2026-03-05T07:15:30.123"}});
    // The smallest and largest qint64 are ids for which simple arithmetic can overflow:
    // subtracting 1 from the smallest already leaves the range. Both must simply find no member.
    gift("2026-03-05", 1, "posted", {{"member_id", std::numeric_limits<qint64>::min()}});
    gift("2026-03-05", 1, "posted", {{"member_id", std::numeric_limits<qint64>::max()}});
    sql().exec("DELETE FROM members WHERE id = " + std::to_string(gone));
    const auto local = [](const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); };
    const QStringList posted{local(QDateTime(QDate(2026, 3, 1), QTime(7, 15, 30, 123), QTimeZone::utc())),
                             local(QDateTime(QDate(2026, 3, 2), QTime(7, 15, 30), QTimeZone::utc())),
                             local(QDateTime(QDate(2026, 3, 3), QTime(7, 0), QTimeZone::utc())), QStringLiteral("-"),
                             local(QDateTime(QDate(2026, 3, 5), QTime(7, 15, 30, 123), Qt::LocalTime)), QStringLiteral("-"),
                             QStringLiteral("-")};
    // Each entry is the member number, a space and the giver. "- " therefore means no number and
    // an empty giver name, which is what a gift gets when neither a member nor a contributor name
    // is found.
    const QStringList givers{"MBR-1 JANE WANJIRU", "MBR-2 PAUL OTIENO", "- AT THE DOOR", "- ", "- ", "- ", "- "};
    const auto giversOf = [](const ExportTable& t) {
        QStringList out;
        for (const ExportRow& r : t.rows)
            out << show(r.at(2)) + u' ' + show(r.at(3));
        return out;
    };
    const ExportTable close = table(QStringLiteral("contributions"));
    EXPECT_EQ(giversOf(close), givers);
    EXPECT_EQ(column(close, 12), posted);

    // A member whose id is far from the others' changes how the rest are found, not who.
    const qint64 far = member("FAR", "AFIELD", {{"member_number", "MBR-9"}});
    sql().exec("UPDATE members SET id = 50000000 WHERE id = " + std::to_string(far));
    gift("2026-03-06", 1, "posted", {{"member_id", 50000000}});
    const ExportTable apart = table(QStringLiteral("contributions"));
    EXPECT_EQ(giversOf(apart), givers + QStringList{"MBR-9 FAR AFIELD"});
    EXPECT_EQ(column(apart, 12), posted + QStringList{"-"});
}

// Lines of several gifts stored interleaved, as when a gift gains a line after later gifts
// were saved: each gift lists its own, in the order they were stored, with or without a filter.
TEST_F(LocalExportsTest, FundsOfInterleavedLines)
{
    const qint64 first = gift("2026-03-01", {{"001", 10}});
    const qint64 second = gift("2026-03-02", {{"003", 20}});
    const qint64 bare = gift("2026-03-03", 5);
    sql().exec("DELETE FROM contribution_lines WHERE contribution_id = " + std::to_string(bare));
    // After these inserts the lines are stored in the order first, second, first, second, first.
    // Lines of the same fund aren't added up: the first gift lists TITHE 10.00 and TITHE 3.00
    // separately, with OFFERINGS 1.25 between them.
    insert("contribution_lines", {{"contribution_id", first}, {"fund_id", lookupId("fund", "003")}, {"amount", 1.25}});
    insert("contribution_lines", {{"contribution_id", second}, {"fund_id", lookupId("fund", "001")}, {"amount", 2.0}});
    insert("contribution_lines", {{"contribution_id", first}, {"fund_id", lookupId("fund", "001")}, {"amount", 3.0}});
    EXPECT_EQ(column(table(QStringLiteral("contributions")), 11),
              (QStringList{"TITHE 10.00; OFFERINGS 1.25; TITHE 3.00", "OFFERINGS 20.00; TITHE 2.00", ""}));
    // The range ends on 2 March, so the gift of 3 March, whose lines were deleted, drops out and
    // two rows remain. Their funds must read exactly as in the unfiltered table.
    EXPECT_EQ(column(table(QStringLiteral("contributions"), {.to = day(2026, 3, 2)}), 11),
              (QStringList{"TITHE 10.00; OFFERINGS 1.25; TITHE 3.00", "OFFERINGS 20.00; TITHE 2.00"}));
}

TEST_F(LocalExportsTest, GivingByFundHasOneRowPerLine)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "MBR/2020/000001"}});
    const qint64 campaign = insert("campaigns", {{"name", "BUILDING"}, {"goal", 1000.0}});
    const qint64 pledge = insert("pledges", {{"number", "PLG/2026/000001"}, {"campaign_id", campaign}, {"member_id", jane}, {"amount", 500.0}});
    const qint64 id = gift("2026-03-01", {{"006", 300}, {"001", 20}}, "posted", {{"member_id", jane}});
    // Only the building fund line is tied to the pledge, so the pledge number has to appear on
    // that row and not on the tithe row of the same receipt.
    sql().exec("UPDATE contribution_lines SET pledge_id = " + std::to_string(pledge) + " WHERE fund_id = " +
               std::to_string(lookupId("fund", "006")) + " AND contribution_id = " + std::to_string(id));
    // Amounts in this export stay in the gift's currency: the row shows 5.00 USD and the rate of
    // 129.0 plays no part. Its earlier date puts it ahead of R-0001 although it was saved later.
    gift("2026-02-01", 5, "draft", {{"is_anonymous", 1}, {"currency_id", lookupId("currency", "USD")}, {"exchange_rate", 129.0}});

    EXPECT_EQ(shownRows(table(QStringLiteral("giving-by-fund"))),
              (QStringList{"R-0002|2026-02-01 00:00|-|ANONYMOUS|TITHE|5.00|USD|CASH|DRAFT|-",
                           "R-0001|2026-03-01 00:00|MBR/2020/000001|JANE WANJIRU|BUILDING FUND|300.00|KES|CASH|POSTED|PLG/2026/000001",
                           "R-0001|2026-03-01 00:00|MBR/2020/000001|JANE WANJIRU|TITHE|20.00|KES|CASH|POSTED|-"}));
}

TEST_F(LocalExportsTest, MemberCellsAndJoinDateRange)
{
    member("JOHN", "DOE",
           {{"member_number", "B-2"}, {"gender_id", lookupId("gender", "M")}, {"date_of_birth", "1990-05-04"}, {"phone", "254712000001"},
            {"membership_type_id", lookupId("membership_type", "MEMBER")}, {"campus_id", lookupId("campus", "MAIN")}, {"join_date", "2026-02-01"},
            {"is_baptized", 0}, {"baptism_date", "2010-01-01"}});
    member("MARY", "ANN",
           {{"member_number", "A-1"}, {"middle_name", "W"}, {"join_date", "2026-03-01"}, {"is_baptized", 1}, {"baptism_date", "2012-06-30"},
            {"marital_status_id", lookupId("marital_status", "002")}, {"email", "mary@example.org"}},
           "INACTIVE");
    member("OLD", "TIMER", {{"member_number", "C-3"}, {"join_date", "2025-12-31"}});

    // The two join dates kept are exactly the ends of the range, so both bounds are inclusive, and
    // C-3 of 31 December falls outside. An inactive member is listed like the others, with the
    // status in its own column.
    EXPECT_EQ(shownRows(table(QStringLiteral("members"), {.from = day(2026, 2, 1), .to = day(2026, 3, 1)})),
              (QStringList{"A-1|MARY|W|ANN|-|-|MARRIED|-|-|mary@example.org|-|-|-|-|INACTIVE|-|-|2026-03-01 00:00|yes|2012-06-30 00:00",
                           // Not baptised: the stored baptism date is not shown.
                           "B-2|JOHN|-|DOE|MALE|1990-05-04 00:00|-|254712000001|-|-|-|-|-|-|ACTIVE|MEMBER|MAIN CAMPUS|2026-02-01 00:00|no|-"}));
}

// Birth dates far apart and in no order, in a zone whose clocks change: each cell is that
// day's local midnight whatever days came before it, in years with and without a change and
// on both sides of one.
TEST_F(LocalExportsTest, MemberDatesAreLocalMidnightsInAnyOrder)
{
    // The object has to keep its name for the whole test: an unnamed one would be destroyed at the
    // end of this statement, before any date is read.
    const LocalZone zone("Europe/Berlin");
    // Two dates occur twice with others in between, so a result remembered from an earlier row
    // must still be right later. 28 and 30 March 2026 lie on either side of the change on the
    // 29th, and 1979 is a year without summer time in Germany while 1990 has it.
    const QStringList births{"1990-07-01", "1935-01-15", "2025-12-31", "1990-07-01", "1900-01-01", "2026-03-28",
                             "2026-03-30", "2026-07-01", "2600-08-15", "1979-10-15", "1935-01-15", "1979-06-30"};
    QStringList expected;
    for (int i = 0; i < births.size(); ++i) {
        // The number is padded to two digits so that text order and insertion order are the same.
        // Unpadded, "M-10" would sort before "M-2" and the expected list could no longer simply
        // follow the loop.
        member("A", "B", {{"member_number", QStringLiteral("M-%1").arg(i, 2, 10, QLatin1Char('0'))}, {"date_of_birth", births.at(i)}});
        expected << births.at(i) + QStringLiteral(" 00:00");
    }
    EXPECT_EQ(column(table(QStringLiteral("members")), 5), expected);
}

// A member's texts are read from their bytes: each reads as its own, accents and empty texts
// included, and changing one after the table has gone leaves the others as they were.
TEST_F(LocalExportsTest, MemberTextsStayApartWhenOneChanges)
{
    // The middle name is stored as an empty text, not left out, so its cell must be empty, while
    // the alternate phone that was never given shows "-".
    member("JOSÉ", "WANJIRŨ", {{"member_number", "M-1"}, {"middle_name", ""}, {"phone", "0712"}, {"email", "jose@example.org"}});
    ExportTable t = table(QStringLiteral("members"));
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(show(t.rows.at(0)), QStringLiteral("M-1|JOSÉ||WANJIRŨ|-|-|-|0712|-|jose@example.org|-|-|-|-|ACTIVE|-|-|-|no|-"));

    QString number = std::get<QString>(t.rows.at(0).at(0));
    const QString phone = std::get<QString>(t.rows.at(0).at(7));
    // The two texts must outlive the table they came from. Clearing the rows first, then appending
    // to one text and writing into it, would show up in the phone if the two shared storage that
    // isn't properly separated.
    t.rows.clear();
    number.append(QStringLiteral("-CHANGED"));
    number[0] = u'X';
    EXPECT_EQ(number, QStringLiteral("X-1-CHANGED"));
    EXPECT_EQ(phone, QStringLiteral("0712"));
    // fromUtf16 without a length reads up to the first zero, so this fails if the phone's
    // characters run on into some neighbouring text. The plain comparison above goes by length and
    // wouldn't notice.
    EXPECT_EQ(QString::fromUtf16(phone.utf16()), QStringLiteral("0712"));
}

TEST_F(LocalExportsTest, DocumentSizesInWholeKilobytesAndOwners)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "M-1"}});
    const qint64 letter = lookupId("document_category", "LETTER");
    const auto doc = [&](const char* title, qint64 size, QVariant memberId, const char* date) {
        // The content is null and the size is set by hand, so the kilobytes can only come from the
        // size column.
        insert("documents", {{"title", title}, {"category_id", letter}, {"member_id", memberId}, {"size", size}, {"document_date", date},
                             {"content", QVariant()}});
    };
    doc("ONE BYTE", 1, jane, "2026-01-01");
    doc("ONE KB", 1024, QVariant(), "2026-01-02");
    doc("JUST OVER", 1025, QVariant(), "2026-01-03");
    doc("EMPTY", 0, QVariant(), "2026-01-04");
    // Member 999 doesn't exist, so this row can only be stored with foreign keys off. Its owner
    // reads CHURCH, the same as for a document that names no member.
    withoutForeignKeys([&] { doc("ORPHAN", 3000, 999, "2026-01-05"); });

    const ExportTable t = table(QStringLiteral("documents"));
    // Sizes are divided by 1024 and rounded up: 1 byte gives 1, 1024 gives 1, 1025 gives 2 and
    // 3000, about 2.93, gives 3. Zero stays 0.
    EXPECT_EQ(column(t, 7), (QStringList{"1", "1", "2", "0", "3"}));
    EXPECT_EQ(column(t, 3), (QStringList{"JANE WANJIRU", "CHURCH", "CHURCH", "CHURCH", "CHURCH"}));
    EXPECT_EQ(column(t, 2), (QStringList{"M-1", "-", "-", "-", "-"}));
    EXPECT_EQ(column(t, 1).first(), QStringLiteral("LETTERS"));
}

TEST_F(LocalExportsTest, GroupsCountCurrentMembersAndListEveryMembership)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "M-1"}});
    const qint64 paul = member("PAUL", "OTIENO", {{"member_number", "M-2"}});
    const qint64 choir = insert("groups", {{"code", "CH"}, {"name", "CHOIR"}, {"type_id", lookupId("group_type", "TEAM")}, {"leader_id", jane},
                                           {"meeting_day", "SATURDAY"}, {"meeting_time", "14:00"}, {"meeting_location", "HALL"}});
    insert("groups", {{"code", "AL"}, {"name", "ALPHA"}, {"is_active", 0}});
    const qint64 leader = lookupId("group_role", "LEADER");
    insert("group_members", {{"group_id", choir}, {"member_id", jane}, {"role_id", leader}, {"joined_on", "2025-01-01"}});
    // Paul has a leaving date, so the group counts 1 member while the membership export still
    // lists both, his row with the date he left.
    insert("group_members", {{"group_id", choir}, {"member_id", paul}, {"joined_on", "2025-02-01"}, {"left_on", "2026-01-31"}});

    // Dates do not filter groups or their memberships.
    const ExportFilter filter{.from = day(2030, 1, 1)};
    // ALPHA is inactive, has no members and was stored second, yet it is listed, first and with a
    // count of 0. The filter starts in 2030, later than any date stored here, so a date filter
    // applied by mistake would empty both tables.
    EXPECT_EQ(shownRows(table(QStringLiteral("groups"), filter)),
              (QStringList{"AL|ALPHA|-|-|-|0|-|-|-|no", "CH|CHOIR|SERVING TEAM|-|JANE WANJIRU|1|SATURDAY|14:00|HALL|yes"}));
    EXPECT_EQ(shownRows(table(QStringLiteral("group-members"), filter)),
              (QStringList{"CH|CHOIR|M-1|JANE WANJIRU|LEADER|2025-01-01 00:00|-", "CH|CHOIR|M-2|PAUL OTIENO|-|2025-02-01 00:00|2026-01-31 00:00"}));
}

TEST_F(LocalExportsTest, AttendanceTotalLeavesOutVisitors)
{
    // The total is men, women, youth and children: 10 + 20 + 5 + 7 = 42. The 4 visitors and 2 new
    // converts have columns of their own and aren't added.
    insert("services", {{"date", "2026-03-08"}, {"service_type_id", lookupId("service_type", "SUNDAY_1")}, {"campus_id", lookupId("campus", "MAIN")},
                        {"theme", "Hope"}, {"preacher", "REV. OTIENO"}, {"men", 10}, {"women", 20}, {"youth", 5}, {"children", 7},
                        {"visitors", 4}, {"new_converts", 2}});
    // Counts that weren't given come out as 0, not as missing, while campus, theme and preacher
    // show "-".
    insert("services", {{"date", "2026-03-01"}, {"service_type_id", lookupId("service_type", "MIDWEEK")}});
    EXPECT_EQ(shownRows(table(QStringLiteral("attendance"), {.from = day(2026, 3, 1)})),
              (QStringList{"2026-03-01 00:00|MIDWEEK SERVICE|-|-|-|0|0|0|0|0|0|0",
                           "2026-03-08 00:00|SUNDAY FIRST SERVICE|MAIN CAMPUS|Hope|REV. OTIENO|10|20|5|7|42|4|2"}));
}

TEST_F(LocalExportsTest, FollowUpsWithTheirMembers)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "M-1"}});
    insert("follow_ups", {{"member_id", jane}, {"type_id", lookupId("follow_up_type", "HOSPITAL")}, {"status", "done"}, {"due_date", "2026-03-02"},
                          {"assigned_to", "ELDER"}, {"completed_on", "2026-03-03"}, {"outcome", "Recovering"}});
    // A follow-up with neither member nor status is still listed, with its status shown as OPEN.
    // Its due date is a day earlier, so it comes before the one stored first.
    insert("follow_ups", {{"due_date", "2026-03-01"}});
    EXPECT_EQ(shownRows(table(QStringLiteral("follow-ups"))),
              (QStringList{"-|-|-|OPEN|2026-03-01 00:00|-|-|-",
                           "M-1|JANE WANJIRU|HOSPITAL VISIT|DONE|2026-03-02 00:00|ELDER|2026-03-03 00:00|Recovering"}));
}

TEST_F(LocalExportsTest, SermonsNewestFirst)
{
    insert("sermons", {{"title", "Faith"}, {"type_id", lookupId("sermon_type", "SERMON")}, {"speaker", "PASTOR"}, {"date", "2026-01-04"},
                       {"youtube_url", "https://youtu.be/abc"}, {"is_published", 0}});
    // Nothing is said about publishing here and the row reads "yes", so a sermon counts as
    // published unless it is marked otherwise. Its date equals the "to" bound used below and has
    // to be kept.
    insert("sermons", {{"title", "Hope"}, {"date", "2026-02-01"}, {"scripture", "Rom 5"}, {"series", "Letters"}, {"summary", "S"}});
    EXPECT_EQ(shownRows(table(QStringLiteral("sermons"), {.to = day(2026, 2, 1)})),
              (QStringList{"Hope|-|-|-|2026-02-01 00:00|Rom 5|Letters|S|-|yes", "Faith|SERMON|-|PASTOR|2026-01-04 00:00|-|-|-|https://youtu.be/abc|no"}));
}

TEST_F(LocalExportsTest, CampaignsWithProgressOnlyWhenActive)
{
    const qint64 jane = member("JANE", "WANJIRU");
    const qint64 building = insert("campaigns", {{"name", "BUILDING"}, {"fund_id", lookupId("fund", "006")}, {"goal", 1000.0},
                                                 {"start_date", "2026-01-01"}, {"end_date", "2026-12-31"}});
    const qint64 old = insert("campaigns", {{"name", "ROOF"}, {"goal", 500.0}, {"start_date", "2025-01-01"}, {"is_active", 0}});
    const qint64 pledge = insert("pledges", {{"campaign_id", building}, {"member_id", jane}, {"amount", 600.0}});
    // The inactive campaign has a pledge of 100 too, so its row of 0.00 pledged and 0 pledgers
    // proves that progress is left out, not that there was none.
    insert("pledges", {{"campaign_id", old}, {"member_id", jane}, {"amount", 100.0}});
    const qint64 id = gift("2026-02-01", {{"006", 250}});
    // gift() is given no pledge, so the line is tied to it afterwards. The building campaign then
    // shows 600.00 pledged and 250.00 received from one pledger.
    sql().exec("UPDATE contribution_lines SET pledge_id = " + std::to_string(pledge) + " WHERE contribution_id = " + std::to_string(id));

    EXPECT_EQ(shownRows(table(QStringLiteral("campaigns"))),
              (QStringList{"ROOF|-|500.00|0.00|0.00|0|2025-01-01 00:00|-|no",
                           "BUILDING|BUILDING FUND|1000.00|600.00|250.00|1|2026-01-01 00:00|2026-12-31 00:00|yes"}));
}

TEST_F(LocalExportsTest, PledgesWithPaymentsFromPostedGiftsOnly)
{
    const qint64 jane = member("JANE", "WANJIRU", {{"member_number", "M-1"}});
    const qint64 building = insert("campaigns", {{"name", "BUILDING"}, {"goal", 1000.0}});
    const qint64 pledge = insert("pledges", {{"number", "PLG-1"}, {"campaign_id", building}, {"member_id", jane}, {"amount", 600.0},
                                             {"pledge_date", "2026-01-10"}, {"frequency_id", lookupId("frequency", "MONTHLY")},
                                             {"start_date", "2026-01-10"}, {"status_id", lookupId("pledge_status", "ACTIVE")}});
    // Two gifts of 250 are tied to the same pledge, but only the posted one counts: paid is 250.00
    // and the balance 600 - 250 = 350.00. Counting the draft as well would give 500.00 and 100.00.
    for (const char* status : {"posted", "draft"}) {
        const qint64 id = gift("2026-02-01", {{"006", 250}}, status);
        sql().exec("UPDATE contribution_lines SET pledge_id = " + std::to_string(pledge) + " WHERE contribution_id = " + std::to_string(id));
    }
    // A range that starts and ends on the pledge date keeps the pledge, and starting one day
    // later, as below, leaves no rows.
    EXPECT_EQ(shownRows(table(QStringLiteral("pledges"), {.from = day(2026, 1, 10), .to = day(2026, 1, 10)})),
              (QStringList{"PLG-1|BUILDING|M-1|JANE WANJIRU|600.00|250.00|350.00|2026-01-10 00:00|MONTHLY|2026-01-10 00:00|-|ACTIVE"}));
    EXPECT_TRUE(table(QStringLiteral("pledges"), {.from = day(2026, 1, 11)}).rows.isEmpty());
}

// Posting times in local time on both sides of a change of the clocks, and a gift's date on
// a day whose midnight the clocks skip.
TEST_F(LocalExportsTest, TimesAndDatesInLocalTimeWhereClocksChange)
{
    {
        // Berlin goes from one to two hours ahead of UTC on 29 March 2026 at 01:00 UTC, so 00:30
        // UTC reads 01:30 but 02:00 UTC reads 04:00. The January stamp crosses midnight: 23:30 on
        // the 15th becomes 00:30 on the 16th. The inner block ends this zone's object before the
        // next one is made.
        const LocalZone zone("Europe/Berlin");
        for (const char* stamp : {"2026-03-29T00:30:00.000Z", "2026-03-29T02:00:00.000Z", "2026-07-01T10:00:00.000Z", "2026-01-15T23:30:00.000Z"})
            gift("2026-03-01", 1, "posted", {{"posted_at", stamp}});
        EXPECT_EQ(column(table(QStringLiteral("contributions")), 12),
                  (QStringList{"2026-03-29 01:30", "2026-03-29 04:00", "2026-07-01 12:00", "2026-01-16 00:30"}));
    }
    const LocalZone zone(LocalZone::midnightGapZone);
    // The skip comes after the Berlin checks, so those have run even on a system that lacks such a
    // zone.
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "this system has no zone whose clocks skip midnight";
    // Removes the Berlin gifts so that row 0 below is the one gift of the day in question.
    sql().exec("DELETE FROM contributions");
    gift("2024-09-08", 1);
    // The cell is copied because the table is a temporary that is gone at the end of this
    // statement; a reference into it would dangle.
    const ExportCell date = table(QStringLiteral("contributions")).rows.at(0).at(1);
    ASSERT_TRUE(std::holds_alternative<QDateTime>(date));
    // That day has no 00:00, so no time of day is expected, only a valid date-time that still
    // falls on the gift's own day and hasn't slipped to the day before. The date given to gift()
    // above must be the same day as midnightGapDay().
    EXPECT_TRUE(std::get<QDateTime>(date).isValid());
    EXPECT_EQ(std::get<QDateTime>(date).date(), LocalZone::midnightGapDay());
}
