// The CSV and spreadsheet files of an export table, byte for byte and as our reader and
// openpyxl read them back.
#include "data/exports/export_writers.h"

#include "data/import/xlsx_reader.h"

#include "fixed_clock.h"
#include "python_tool.h"
#include "temp_dir.h"
#include "support/local_day.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <memory>

namespace {

ExportTable sampleTable()
{
    ExportTable t;
    t.kind = QStringLiteral("contributions");
    t.title = QStringLiteral("Contributions");
    t.columns = {{QStringLiteral("Giver"), ExportColumnType::text},     {QStringLiteral("Date"), ExportColumnType::date},
                 {QStringLiteral("Total"), ExportColumnType::money},    {QStringLiteral("Count"), ExportColumnType::number},
                 {QStringLiteral("Posted"), ExportColumnType::yesno},   {QStringLiteral("Notes, \"all\""), ExportColumnType::text}};
    // Cell types deliberately differ from their column's type in places: a qint64 in the money
    // column, a double in the number column, a JSON value under a text column. The last two rows
    // hold two and seven cells against six columns, which fixes how uneven rows are written.
    t.rows = {
        {QStringLiteral("Doe, Jane"), day(2026, 3, 1), 1234.5, qint64(3), true, QStringLiteral("said \"thanks\"")},
        {QStringLiteral("=1+2"), QDateTime(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC), 1500.0, 0.1, false, QStringLiteral("line\nbreak")},
        {std::monostate{}, day(1899, 12, 31), qint64(7), 100000.0, std::monostate{}, ExportJsonValue{Json{{"a", 1}, {"b", Json::array({1, 2})}}}},
        {QStringLiteral("+254700000000"), std::monostate{}},  // shorter than the columns
        {QStringLiteral("x"), std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, QStringLiteral("y"), QStringLiteral("beyond")},
    };
    return t;
}

TEST(ExportToCsv, WritesEveryCellAsTheFileExpects)
{
    // The byte order mark comes first, and CRLF separates lines but does not follow the last one.
    // A real keeps its decimal part (1500.0) while a qint64 has none (7). Rows are neither padded
    // nor cut: the two-cell row ends after one comma, and the seven-cell row keeps "beyond".
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                "Giver,Date,Total,Count,Posted,\"Notes, \"\"all\"\"\"\r\n"
                                "\"Doe, Jane\",2026-03-01,1234.5,3,Yes,\"said \"\"thanks\"\"\"\r\n"
                                "'=1+2,2026-03-02,1500.0,0.1,No,\"line\nbreak\"\r\n"
                                ",1899-12-31,7,100000.0,,\"{\"\"a\"\":1,\"\"b\"\":[1,2]}\"\r\n"
                                "'+254700000000,\r\n"
                                "x,,,,,y,beyond";
    EXPECT_EQ(exportToCsv(sampleTable()), expected);

    // Without rows the header still comes out, and with no line end after it.
    ExportTable empty = sampleTable();
    empty.rows.clear();
    EXPECT_EQ(exportToCsv(empty), QByteArray("\xEF\xBB\xBFGiver,Date,Total,Count,Posted,\"Notes, \"\"all\"\"\""));

    // Reals in their shortest form, never with an exponent; long texts stay whole.
    ExportTable numbers;
    numbers.columns = {{QStringLiteral("n"), ExportColumnType::number}};
    numbers.rows = {{1e20}, {-0.5}, {2.0 / 3.0}, {QString(40000, u'z')}};
    // mid(3) drops the three bytes of the byte order mark. Splitting at the line feed leaves the
    // carriage return on each line but the last, so the 40000-character text, being last, is
    // compared without one.
    const QList<QByteArray> lines = exportToCsv(numbers).mid(3).split('\n');
    EXPECT_EQ(lines.at(1), QByteArray("100000000000000000000.0\r"));
    EXPECT_EQ(lines.at(2), QByteArray("-0.5\r"));
    EXPECT_EQ(lines.at(3), QByteArray("0.6666666666666666\r"));
    EXPECT_EQ(lines.at(4).size(), 40000);
}

// A text a spreadsheet program would run as a formula gets a leading apostrophe, wherever it
// came from (typed, imported, synced); numbers and dates, negative amounts too, stay as they are.
TEST(ExportToCsv, ATextThatBeginsLikeAFormulaNeverRunsAsOne)
{
    ExportTable t;
    t.columns = {{QStringLiteral("Residence"), ExportColumnType::text}, {QStringLiteral("Amount"), ExportColumnType::money},
                 {QStringLiteral("Date"), ExportColumnType::date}};
    // Every case goes into the first column, which is a text column, so the amounts and the date
    // show that the value's own type decides about the apostrophe, not the column's. In the quoted
    // cases the apostrophe stands inside the quotes, because it becomes part of the text before
    // quoting.
    const struct {
        ExportCell cell;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("=1+1"), "'=1+1"},
        {QStringLiteral("=HYPERLINK(\"http://x.example\",\"click\")"), "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"click\"\")\""},
        {QStringLiteral("+254700000000"), "'+254700000000"},
        {QStringLiteral("-2+3"), "'-2+3"},
        {QStringLiteral("@SUM(A1:A2)"), "'@SUM(A1:A2)"},
        {QStringLiteral("\t=1+1"), "'\t=1+1"},
        {QStringLiteral("\r=1+1"), "\"'\r=1+1\""},
        {QStringLiteral("a=1+1"), "a=1+1"},
        {QStringLiteral(" =1"), " =1"},
        {QString(), ""},
        {-1500.5, "-1500.5"},
        {qint64(-3), "-3"},
        {day(2026, 3, 1), "2026-03-01"},
    };
    for (const auto& c : cases) {
        t.rows = {{c.cell}};
        // Index 1 is the line after the header. A case must not contain a line feed, since the
        // split would cut its expected text in two; a carriage return does no harm.
        EXPECT_EQ(exportToCsv(t).mid(3).split('\n').at(1), c.written) << exportToCsv(t).toStdString();
    }
    // A column title from the server is a text like any other.
    t.columns = {{QStringLiteral("=cmd"), ExportColumnType::text}};
    t.rows.clear();
    EXPECT_EQ(exportToCsv(t).mid(3), QByteArray("'=cmd"));
}

TEST(ExportDay, KeepsTheDateTimesOwnDay)
{
    // Half an hour before midnight UTC is already 3 March in zones east of UTC, such as 02:30 at
    // UTC+3, so a conversion to local time would show there.
    EXPECT_EQ(exportDay(QDateTime(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC)), QStringLiteral("2026-03-02"));
    // The opposite trap: 00:30 at UTC+14 is 10:30 on 1 March in UTC, so converting to UTC would
    // give the day before.
    EXPECT_EQ(exportDay(QDateTime(QDate(2026, 3, 2), QTime(0, 30), QTimeZone(14 * 3600))), QStringLiteral("2026-03-02"));
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(exportDay(day(812, 7, 1)), QStringLiteral("0812-07-01"));
}

class ExportToXlsxTest : public TempDirTest {
protected:
    // The export time is printed in the sheet's second row, so a fixed clock is needed for that
    // text to be the same on each run.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 5, 14, 7);
};

// Rows count from 1 as in a spreadsheet, columns from 0, so cell B5 is (5, 1). The lookup compares
// the stored numbers, not list positions. An absent row, an absent cell and an empty cell all give
// monostate, and a test cannot tell them apart through this function.
XlsxValue cellAt(const XlsxSheet& sheet, int row, int column)
{
    for (const XlsxRow& r : sheet.rows) {
        if (r.row != row)
            continue;
        for (const XlsxCell& c : r.cells) {
            if (c.column == column)
                return c.value;
        }
    }
    return std::monostate{};
}

TEST_F(ExportToXlsxTest, TheReaderSeesTheCellsWithTheirTypes)
{
    const XlsxSheet sheet = xlsx::readFirstWorksheet(exportToXlsx(sampleTable(), QStringLiteral("Grace Church"), QStringLiteral("All dates"), clock));
    EXPECT_EQ(sheet.name, QStringLiteral("Contributions"));
    EXPECT_EQ(cellAt(sheet, 1, 0), XlsxValue(QString::fromUtf8("Grace Church · Contributions")));
    // The count is that of the data rows, without the header, and the time is the fixture's clock.
    EXPECT_EQ(cellAt(sheet, 2, 0), XlsxValue(QString::fromUtf8("5 rows · All dates · exported 5 Mar 2026 14:07")));
    EXPECT_EQ(cellAt(sheet, 3, 0), XlsxValue());
    EXPECT_EQ(cellAt(sheet, 4, 5), XlsxValue(QStringLiteral("Notes, \"all\"")));
    // Data starts at row 5, below two heading rows, a blank row and the column titles. The
    // comparison includes the value's type: 1500.0 went in as a double but reads back as qint64,
    // since a whole number in the sheet carries no trace of its former type. Unlike in the CSV,
    // "=1+2" and "+254700000000" get no apostrophe here.
    const struct {
        int row, column;
        XlsxValue value;
    } cells[] = {
        {5, 0, QStringLiteral("Doe, Jane")},
        {5, 1, QDate(2026, 3, 1)},
        {5, 2, 1234.5},
        {5, 3, qint64(3)},
        {5, 4, QStringLiteral("Yes")},
        {6, 0, QStringLiteral("=1+2")},  // a text, never a formula
        {6, 1, QDate(2026, 3, 2)},       // the date-time's own day, not moved to local time
        {6, 2, qint64(1500)},
        {6, 3, 0.1},
        {6, 4, QStringLiteral("No")},
        {6, 5, QStringLiteral("line\nbreak")},
        {7, 0, std::monostate{}},
        {7, 1, QStringLiteral("1899-12-31")},  // before the spreadsheet's calendar: text
        {7, 2, qint64(7)},
        {7, 5, QStringLiteral("{\"a\":1,\"b\":[1,2]}")},
        {8, 0, QStringLiteral("+254700000000")},
        {9, 5, QStringLiteral("y")},
        {9, 6, std::monostate{}},  // beyond the last column
    };
    for (const auto& c : cells)
        EXPECT_EQ(cellAt(sheet, c.row, c.column), c.value) << "row " << c.row << " column " << c.column;
}

TEST_F(ExportToXlsxTest, EarlyDatesReadBackAsThemselves)
{
    // libxlsxwriter keeps the spreadsheet's 1900 calendar, whose day numbers below 61 count
    // from 31 December 1899.
    ExportTable t;
    t.title = QStringLiteral("Days");
    t.columns = {{QStringLiteral("Day"), ExportColumnType::date}};
    // The calendar counts a 29 February 1900 that never existed, as day 60. So 28 February is day
    // 59 and 1 March is day 61, and these two dates catch a reader that uses a single starting day
    // for both sides of the gap.
    for (const QDate& d : {QDate(1900, 1, 1), QDate(1900, 2, 28), QDate(1900, 3, 1), QDate(9999, 12, 31)})
        t.rows.append({QDateTime(d, QTime(0, 0))});
    const XlsxSheet sheet = xlsx::readFirstWorksheet(exportToXlsx(t, QStringLiteral("C"), QStringLiteral("S"), clock));
    EXPECT_EQ(cellAt(sheet, 5, 0), XlsxValue(QDate(1900, 1, 1)));
    EXPECT_EQ(cellAt(sheet, 6, 0), XlsxValue(QDate(1900, 2, 28)));
    EXPECT_EQ(cellAt(sheet, 7, 0), XlsxValue(QDate(1900, 3, 1)));
    EXPECT_EQ(cellAt(sheet, 8, 0), XlsxValue(QDate(9999, 12, 31)));
}

TEST_F(ExportToXlsxTest, OpenpyxlSeesTheStylesFormatsAndWidths)
{
    ExportTable t = sampleTable();
    t.columns.append({QStringLiteral("Long"), ExportColumnType::text});
    t.columns.append({QStringLiteral("Late notes"), ExportColumnType::text});
    // These rows follow the five of the sample, so i == 0 is the sixth data row and counts towards
    // the widths, while i == 345 is the 351st and does not.
    for (int i = 0; i < 400; ++i)
        t.rows.append({QStringLiteral("r"), std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
                       QString(i == 0 ? 70 : 1, u'w'), i == 345 ? QString(200, u'n') : QString()});
    const Json wb = inspectWorkbook(dir(), exportToXlsx(t, QStringLiteral("Grace"), QStringLiteral("All"), clock));
    const Json& sheet = wb.at("sheets")[0];
    const Json& cells = sheet.at("cells");
    EXPECT_TRUE(cells.at("A1").at("bold").get<bool>());
    EXPECT_EQ(cells.at("A1").at("size").get<double>(), 13.0);
    EXPECT_FALSE(cells.at("A2").at("bold").get<bool>());
    // The first, a middle and the last column, so that the title style is seen to reach the added
    // columns too.
    for (const char* title : {"A4", "C4", "H4"}) {
        EXPECT_TRUE(cells.at(title).at("bold").get<bool>()) << title;
        EXPECT_EQ(cells.at(title).at("fill"), "FFEEF1F6") << title;
    }
    EXPECT_EQ(cells.at("C5").at("format"), "#,##0.00");
    EXPECT_EQ(cells.at("C5").at("value").get<double>(), 1234.5);
    // A whole amount still shows two decimals, whereas the plain number column beside it keeps the
    // General format.
    EXPECT_EQ(cells.at("C6").at("format"), "#,##0.00");
    EXPECT_EQ(cells.at("D6").at("format"), "General");
    EXPECT_TRUE(cells.at("B5").at("date").get<bool>());
    EXPECT_EQ(cells.at("B5").at("format"), "yyyy-mm-dd");
    EXPECT_EQ(cells.at("B5").at("value"), "2026-03-01T00:00:00");
    // openpyxl reports "s" for a string and "f" for a formula, so this tells the two apart even
    // though the value would look the same.
    EXPECT_EQ(cells.at("A6").at("type"), "s");
    EXPECT_EQ(cells.at("A6").at("value"), "=1+2");

    // Longest of the title and the first 300 values, plus 3, within 10 to 50.
    const Json& widths = sheet.at("widths");
    // The file holds a width larger than the chosen one by this fixed amount; 16.7109375 in the
    // file stands for 16.
    const auto width = [&](const char* column) { return widths.at(column).get<double>() - 0.7109375; };
    EXPECT_DOUBLE_EQ(width("A"), 16);  // "+254700000000" is 13 characters
    EXPECT_DOUBLE_EQ(width("B"), 26);  // a date counts 23
    // Six characters plus 3 make 9, which the lower bound raises to 10.
    EXPECT_DOUBLE_EQ(width("C"), 10);  // "1234.5" and "Total" are short
    EXPECT_DOUBLE_EQ(width("E"), 10);  // "false"
    EXPECT_DOUBLE_EQ(width("G"), 50);  // a 70-character value
    // The title's 10 characters plus 3 decide the width; had the long value counted, it would be
    // 50.
    EXPECT_DOUBLE_EQ(width("H"), 13);  // the 200-character value lies beyond row 300
}

TEST_F(ExportToXlsxTest, NamesTheSheetWithinTheLimits)
{
    // Each character a sheet name may not hold becomes one space, with no trimming or merging,
    // hence the double spaces and the one at the end. The limit is 31 characters: 30 letters and
    // the emoji fit exactly, though they take 32 UTF-16 units, and "bc" is dropped.
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("Giving: 2026/03 [draft]"), QStringLiteral("Giving  2026 03  draft ")},
        {QString(40, u'a'), QString(31, u'a')},
        // Cut between characters: the emoji (two UTF-16 units) counts as one.
        {QString(30, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("bc"), QString(30, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80")},
        {QString(), QStringLiteral("Sheet1")},
    };
    for (const auto& c : cases) {
        ExportTable t;
        t.title = c.title;
        t.columns = {{QStringLiteral("A"), ExportColumnType::text}};
        EXPECT_EQ(xlsx::readFirstWorksheet(exportToXlsx(t, QStringLiteral("C"), QStringLiteral("S"), clock)).name, c.name);
    }
}

TEST_F(ExportToXlsxTest, CutsTextsToTheCellLimit)
{
    ExportTable t;
    t.title = QStringLiteral("Notes");
    t.columns = {{QStringLiteral("Note"), ExportColumnType::text}};
    // The cut falls after 32,766 characters and one emoji, never inside it.
    t.rows = {{QString(32766, u'n') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail")}};
    const XlsxSheet sheet = xlsx::readFirstWorksheet(exportToXlsx(t, QStringLiteral("C"), QStringLiteral("S"), clock));
    // std::get throws when the cell is missing or not a text, which fails the test here.
    const QString read = std::get<QString>(cellAt(sheet, 5, 0));
    // size() counts UTF-16 units: 32,766 letters plus two for the emoji. In characters that is
    // 32,767, the most a cell may hold, so "tail" is gone.
    EXPECT_EQ(read.size(), 32768);
    EXPECT_TRUE(read.endsWith(QString::fromUtf8("\xF0\x9F\x98\x80")));
}

}  // namespace
