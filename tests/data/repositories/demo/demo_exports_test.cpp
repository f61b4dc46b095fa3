/*
 * Exports the seeded church through the demo repository and checks what comes out: the list of
 * kinds, the columns and cell types of the tables, and the effect of date and status filters.
 * Tests read cells by column index, so those indexes rest on the column order checked in
 * ColumnsAndTitlesPerKind. Several tests edit the store through church() and then export, which
 * works because the repository reads the same data. Fixed counts such as 48 members hold only when
 * a test starts from the unchanged seed.
 */
#include "demo_test_kit.h"

#include <algorithm>
#include <functional>

namespace {

class DemoExportsTest : public DemoStoreTest {
protected:
    // Runs the export task to its end, so tests can use the table like the result of a plain call.
    // The default filter sets no date or status limit.
    ExportTable table(const QString& kind, ExportFilter filter = {}) { return runTask(repo.exportTable(kind, filter)); }

    // Local time at the start of the day. A range that ends on such a value shows whether the
    // whole last day counts or just its first instant.
    static QDateTime midnight(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

    // std::get throws std::bad_variant_access when the cell holds another type, so a read also
    // checks that the cell is text. Blank cells hold std::monostate and need holds_alternative
    // instead.
    static QString textAt(const ExportRow& row, int column) { return std::get<QString>(row[column]); }
};

// "title:type" for every column.
QStringList columnsOf(const ExportTable& t)
{
    // With title and type in one string, such as "Total:money", a single list comparison covers
    // names, types, order and number of columns.
    QStringList out;
    for (const ExportColumn& c : t.columns)
        out << c.title + QLatin1Char(':') + c.type;
    return out;
}

}  // namespace

TEST_F(DemoExportsTest, ElevenKindsAllAllowed)
{
    const QList<ExportKind> kinds = runTask(repo.exportKinds());
    QStringList keys;
    for (const ExportKind& k : kinds) {
        keys << k.kind;
        EXPECT_TRUE(k.allowed) << k.kind.toStdString();
    }
    // The comparison depends on order, so it also fixes the positions used below: index 4 is
    // campaigns and index 5 is groups.
    EXPECT_EQ(keys, QStringList({"members", "contributions", "giving-by-fund", "pledges", "campaigns", "groups", "group-members",
                                 "attendance", "follow-ups", "documents", "sermons"}));
    EXPECT_EQ(kinds[4].label, "Pledge campaigns");
    EXPECT_FALSE(kinds[5].dateLabel.has_value());
}

TEST_F(DemoExportsTest, ColumnsAndTitlesPerKind)
{
    // The last entry, tithes, is not among the listed kinds. It still gives a table: the kind
    // itself becomes the title, and the columns are the same three that pledges and follow-ups
    // have.
    struct Case {
        const char* kind;
        const char* title;
        QStringList columns;
    } const cases[] = {
        {"members", "Members",
         {"Member No:text", "First Name:text", "Last Name:text", "Gender:text", "Date of Birth:date", "Phone:text", "Member Status:text",
          "Join Date:date"}},
        {"contributions", "Contributions",
         {"Receipt No:text", "Date:date", "Member No:text", "Giver:text", "Payment Method:text", "Reference:text", "Total:money",
          "Status:text", "Funds:text"}},
        {"giving-by-fund", "Giving by fund", {"Receipt No:text", "Date:date", "Giver:text", "Fund:text", "Amount:money", "Status:text"}},
        {"campaigns", "Pledge campaigns", {"Name:text", "Fund:text", "Goal:money", "Start Date:date", "End Date:date"}},
        {"groups", "Groups", {"Name:text", "Type:text", "Leader:text", "Members:number", "Meeting Day:text", "Location:text"}},
        {"group-members", "Group members", {"Group:text", "Member No:text", "Member:text", "Role:text"}},
        {"attendance", "Attendance (services)",
         {"Date:date", "Service Type:text", "Men:number", "Women:number", "Youth:number", "Children:number", "Total:number",
          "Visitors:number"}},
        {"documents", "Documents",
         {"Title:text", "Category:text", "Member No:text", "Owner:text", "Date:date", "File:text", "Size (KB):number"}},
        {"sermons", "Sermons & devotionals",
         {"Title:text", "Type:text", "Topic:text", "Speaker:text", "Date:date", "Scripture:text", "YouTube:text", "Published:yesno"}},
        {"pledges", "Pledges", {"Member No:text", "Member:text", "Details:text"}},
        {"follow-ups", "Follow-ups", {"Member No:text", "Member:text", "Details:text"}},
        {"tithes", "tithes", {"Member No:text", "Member:text", "Details:text"}},
    };
    for (const Case& c : cases) {
        const ExportTable t = table(c.kind);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(columnsOf(t), c.columns) << c.kind;
        // Every row holds one cell per column; the three-column tables have none.
        const bool empty = c.columns.size() == 3;
        // The column count stands in for "has no rows". Group members, with four columns, is the
        // narrowest table that must have rows, so a three-column kind with rows would break this
        // test.
        EXPECT_EQ(t.rows.isEmpty(), empty) << c.kind;
        for (const ExportRow& row : t.rows)
            ASSERT_EQ(row.size(), c.columns.size()) << c.kind;
    }
}

TEST_F(DemoExportsTest, CellsCarryTheirKinds)
{
    const ExportTable gifts = table("contributions");
    ASSERT_EQ(gifts.rows.size(), church().gifts.size());
    // Rows run from the oldest gift to the newest. Equal dates are allowed, as several gifts can
    // fall on one day.
    for (qsizetype k = 1; k < gifts.rows.size(); ++k)
        EXPECT_LE(std::get<QDateTime>(gifts.rows[k - 1][1]), std::get<QDateTime>(gifts.rows[k][1]));
    const auto visitor = std::find_if(gifts.rows.cbegin(), gifts.rows.cend(), [](const ExportRow& r) { return textAt(r, 3) == kDemoWalkInVisitor; });
    ASSERT_NE(visitor, gifts.rows.cend());
    // A walk-in visitor has no member number, and the cell is then blank rather than an empty
    // string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>((*visitor)[2]));
    EXPECT_EQ(std::get<double>((*visitor)[6]), 1500.0);
    EXPECT_EQ(textAt(*visitor, 7), "POSTED");
    const auto cash = std::find_if(church().gifts.cbegin(), church().gifts.cend(), [](const DemoGift& g) { return !g.reference; });
    ASSERT_NE(cash, church().gifts.cend());
    // The row is looked up by receipt number because rows are ordered by date and need not follow
    // the order of the store.
    const auto cashRow = std::find_if(gifts.rows.cbegin(), gifts.rows.cend(), [&](const ExportRow& r) { return textAt(r, 0) == cash->number; });
    ASSERT_NE(cashRow, gifts.rows.cend());
    EXPECT_TRUE(std::holds_alternative<std::monostate>((*cashRow)[5]));
    EXPECT_EQ(textAt(*cashRow, 2), church().memberOf(*cash)->number);

    const ExportTable groups = table("groups");
    ASSERT_EQ(groups.rows.size(), 8);
    // Member counts are qint64 cells, and the first row belongs to the first group in the store.
    EXPECT_EQ(std::get<qint64>(groups.rows[0][3]), church().groups[0].members.size());

    const ExportTable sermons = table("sermons");
    ASSERT_EQ(sermons.rows.size(), 5);
    EXPECT_TRUE(std::get<bool>(sermons.rows[0][7]));
    // Column 6 is the YouTube cell: the first sermon has one and the second does not, so both
    // forms are covered.
    EXPECT_TRUE(std::holds_alternative<QString>(sermons.rows[0][6]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sermons.rows[1][6]));

    const ExportTable documents = table("documents");
    ASSERT_EQ(documents.rows.size(), 4);
    // A document of the church itself names CHURCH as its owner and has no member number. The
    // fourth row shows the owned case, with the member's name and number.
    EXPECT_EQ(textAt(documents.rows[0], 3), "CHURCH");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(documents.rows[0][2]));
    EXPECT_EQ(textAt(documents.rows[3], 3), church().members[0].fullName());
    EXPECT_EQ(textAt(documents.rows[3], 2), church().members[0].number);
}

TEST_F(DemoExportsTest, DateFiltersTakeWholeDaysAtBothEnds)
{
    // Gifts fall on today's weekday every seven days; the range ends on one of those days at midnight.
    const QDateTime lastWeek = midnight(2025, 3, 5);
    const QDateTime weekBefore = midnight(2025, 2, 26);
    const ExportTable t = table("contributions", ExportFilter{.from = weekBefore, .to = lastWeek});
    // Counts by calendar day, so the time of a gift does not matter. With gifts seven days apart,
    // 26 February and 5 March are the two gift days in the range.
    qsizetype expected = 0;
    for (const DemoGift& g : church().gifts)
        expected += g.date.date() == weekBefore.date() || g.date.date() == lastWeek.date() ? 1 : 0;
    // Without a gift on those days, the next check would compare 0 with 0 and prove nothing.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(t.rows.size(), expected);

    // A member added today is not in a range that ends yesterday.
    runTask(repo.createMember(NewMember{.firstName = "New", .lastName = "Comer", .genderId = 1, .maritalStatusId = 1}));
    // The newcomer joins on the test clock's day, 12 March 2025. Ending on the 11th leaves the 48
    // seeded members, ending on the 12th gives 48 + 1 = 49, and starting on the 12th leaves the
    // newcomer alone.
    EXPECT_EQ(table("members", ExportFilter{.to = midnight(2025, 3, 11)}).rows.size(), 48);
    EXPECT_EQ(table("members", ExportFilter{.to = midnight(2025, 3, 12)}).rows.size(), 49);
    EXPECT_EQ(table("members", ExportFilter{.from = midnight(2025, 3, 12)}).rows.size(), 1);
}

TEST_F(DemoExportsTest, ARangeBackwardsEmptiesTheDatedKindsOnly)
{
    const ExportFilter backwards{.from = midnight(2025, 3, 12), .to = midnight(2024, 1, 1)};
    for (const char* kind : {"members", "contributions", "giving-by-fund", "campaigns", "attendance", "documents", "sermons"})
        EXPECT_TRUE(table(kind, backwards).rows.isEmpty()) << kind;
    // The two group tables ignore the date range, so they must match their unfiltered size. The
    // last check makes sure that size is not zero.
    EXPECT_EQ(table("groups", backwards).rows.size(), 8);
    EXPECT_EQ(table("group-members", backwards).rows.size(), table("group-members").rows.size());
    EXPECT_FALSE(table("group-members").rows.isEmpty());
}

TEST_F(DemoExportsTest, StatusFilterOfTheGivingKinds)
{
    // Must come before the cases, whose counts are taken as the array is built. It also guarantees
    // a refunded gift for the REFUNDED check below.
    church().gifts[10].status = ContributionStatusKind::refunded;
    const auto count = [&](const std::function<bool(const DemoGift&)>& pred) {
        return std::count_if(church().gifts.cbegin(), church().gifts.cend(), pred);
    };
    // "voided" takes refunded gifts as well, "draft" and "posted" match just themselves, and "all"
    // lets through the same gifts as no status.
    struct Case {
        std::optional<QString> status;
        qsizetype rows;
    } const cases[] = {
        {"voided", count([](const DemoGift& g) { return g.status == "voided" || g.status == "refunded"; })},
        {"draft", count([](const DemoGift& g) { return g.status == "draft"; })},
        {"posted", count([](const DemoGift& g) { return g.status == "posted"; })},
        {"all", church().gifts.size()},
        {std::nullopt, church().gifts.size()},
    };
    for (const Case& c : cases) {
        const ExportTable t = table("contributions", ExportFilter{.status = c.status});
        EXPECT_EQ(t.rows.size(), c.rows) << c.status.value_or("none").toStdString();
    }
    const ExportTable voided = table("contributions", ExportFilter{.status = "voided"});
    QStringList statuses;
    for (const ExportRow& r : voided.rows)
        statuses << textAt(r, 7);
    EXPECT_TRUE(statuses.contains("VOIDED"));
    EXPECT_TRUE(statuses.contains("REFUNDED"));

    // The other kinds never look at the status.
    EXPECT_EQ(table("members", ExportFilter{.status = "draft"}).rows.size(), 48);
}

TEST_F(DemoExportsTest, OneGivingByFundRowPerLine)
{
    // A reference into the store, so the new lines are what gets exported. With tithe on two
    // lines, merging by fund would show up in the results.
    DemoGift& gift = church().gifts[0];
    const LookupItem tithe = DemoChurch::lookups().funds[0];
    const LookupItem building = DemoChurch::lookups().funds[3];
    gift.lines = {DemoFundLine{tithe, 1000}, DemoFundLine{building, 200}, DemoFundLine{tithe, 300}};

    const ExportTable byFund = table("giving-by-fund");
    qsizetype lines = 0;
    for (const DemoGift& g : church().gifts)
        lines += g.lines.size();
    EXPECT_EQ(byFund.rows.size(), lines);
    QList<double> amounts;
    for (const ExportRow& r : byFund.rows) {
        if (textAt(r, 0) == gift.number)
            amounts << std::get<double>(r[4]);
    }
    // The lines keep their order and stay separate. Summed by fund, the amounts would be 1300 and
    // 200.
    EXPECT_EQ(amounts, QList<double>({1000, 200, 300}));

    const ExportTable gifts = table("contributions");
    const auto row = std::find_if(gifts.rows.cbegin(), gifts.rows.cend(), [&](const ExportRow& r) { return textAt(r, 0) == gift.number; });
    ASSERT_NE(row, gifts.rows.cend());
    // Here the same gift is one row: a fund is named once, where it first appears, and the total
    // is 1000 + 200 + 300 = 1500.
    EXPECT_EQ(textAt(*row, 8), "TITHE, BUILDING FUND");
    EXPECT_EQ(std::get<double>((*row)[6]), 1500.0);
}

TEST_F(DemoExportsTest, DocumentSizesInWholeKilobytesRoundedUp)
{
    // The sizes sit around the 1024-byte steps: 1 byte already counts as 1 KB, 1024 stays at 1 and
    // 1025 becomes 2, while an empty file shows 0.
    const qint64 sizes[] = {0, 1, 1024, 1025, 2048};
    const qint64 kilobytes[] = {0, 1, 1, 2, 2};
    // The seeded documents have to go so that row k belongs to sizes[k]. The five new ones share a
    // date, so the export must keep them in the order they were added.
    church().documents.clear();
    for (const qint64 size : sizes)
        church().documents << ChurchDocument{.id = size + 1, .title = "x", .category = "OTHER", .date = midnight(2025, 1, 1), .size = size};
    const ExportTable t = table("documents");
    ASSERT_EQ(t.rows.size(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(std::get<qint64>(t.rows[k][6]), kilobytes[k]) << sizes[k];
}

TEST_F(DemoExportsTest, GroupMembersLeaveOutPairsWithoutAMember)
{
    const qsizetype before = table("group-members").rows.size();
    // No member has the id 4242, so the pair has no number or name to show. It goes to the end of
    // the group's list, which leaves row 0 as it was.
    church().groups[0].members << DemoGroupMembership{4242, "MEMBER"};
    const ExportTable t = table("group-members");
    EXPECT_EQ(t.rows.size(), before);
    // Taken after the append, since a growing list may move its elements and leave an earlier
    // reference dangling.
    const DemoGroupMembership& first = church().groups[0].members[0];
    EXPECT_EQ(textAt(t.rows[0], 0), church().groups[0].name);
    EXPECT_EQ(textAt(t.rows[0], 1), church().memberById(first.memberId).number);
    EXPECT_EQ(textAt(t.rows[0], 3), "LEADER");
}
