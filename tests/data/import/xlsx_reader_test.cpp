// The workbook reader over files other programs wrote: openpyxl's, and one zipped from
// hand-written XML with what openpyxl never writes (shared strings, custom formats,
// formulas, error and ISO date cells), and files that break the reader's limits.
#include "data/import/xlsx_reader.h"

#include "python_tool.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Run by Python, not C++: the raw string hands its backslashes on untouched, so the escapes are
// Python's. Variants are made by editing SHEET, which must keep the text that replace looks for.
// declare_size rewrites the unpacked size of a zip entry in both places the format stores it, 22
// bytes into the local header and 24 into the central directory record, so that lie.xlsx states
// 200 bytes for a longer sheet and its two records still agree. many.xlsx holds 2,007 entries, the
// seven parts and 2,000 extras.
const QByteArray fixtureScript = R"PY(
import datetime, os, struct, sys, zipfile
from openpyxl import Workbook
from openpyxl.utils.datetime import CALENDAR_MAC_1904

out = sys.argv[1]

# openpyxl writes strings inline; a chart sheet comes first and must be passed over.
wb = Workbook()
ws = wb.active
ws.title = "People"
ws["A1"] = "Text"; ws["B1"] = "Date"; ws["C1"] = "When"; ws["D1"] = "Flag"; ws["E1"] = "Whole"; ws["F1"] = "Real"
ws["A2"] = "  Jane  "; ws["B2"] = datetime.date(2024, 3, 1); ws["C2"] = datetime.datetime(2024, 3, 1, 10, 30)
ws["D2"] = True; ws["E2"] = 42; ws["F2"] = 2.5
ws["A3"] = "\u03a9 \u00fcn\u00efcode"; ws["D3"] = False; ws["E3"] = 12345678901234; ws["F3"] = 1e20
ws["B5"] = datetime.date(1900, 1, 1); ws["H5"] = "far"
ws["A6"] = "=SUM(E2:E3)"
wb.create_chartsheet("Chart", 0)
wb.save(os.path.join(out, "openpyxl.xlsx"))

wb = Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws["A1"] = datetime.date(2024, 3, 1)
ws["A2"] = datetime.datetime(1904, 1, 2, 6, 0)
wb.save(os.path.join(out, "mac1904.xlsx"))

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
parts = {
    "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/></Types>',
    "_rels/.rels": '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" Target="/xl/workbook.xml"/></Relationships>' % (PKG, REL),
    "xl/workbook.xml": '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, REL),
    "xl/_rels/workbook.xml.rels": '<Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/styles" Target="/xl/styles.xml"/>'
        '<Relationship Id="rId3" Type="%s/sharedStrings" Target="../xl/sharedStrings.xml"/></Relationships>' % (PKG, REL, REL, REL),
    "xl/styles.xml": '<styleSheet xmlns="%s"><numFmts count="4">'
        '<numFmt numFmtId="164" formatCode="0.0&quot; d&quot;"/><numFmt numFmtId="165" formatCode="[Red]0.00"/>'
        '<numFmt numFmtId="166" formatCode="&quot;on &quot;dd/mm/yyyy"/><numFmt numFmtId="167" formatCode="\\d0"/></numFmts>'
        '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
        '<cellXfs count="7"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/>'
        '<xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="167"/></cellXfs></styleSheet>' % MAIN,
    "xl/sharedStrings.xml": '<sst xmlns="%s" count="4" uniqueCount="4">'
        '<si><r><t>Hel</t></r><r><rPr><b/></rPr><t>lo</t></r></si>'
        '<si><t>\u6771\u4eac</t><rPh sb="0" eb="2"><t>\u30c8\u30a6\u30ad\u30e7\u30a6</t></rPh><phoneticPr fontId="0"/></si>'
        '<si><t>a_x000D_b_x005F_x0041_</t></si>'
        '<si><t xml:space="preserve">  padded  </t></si></sst>' % MAIN,
}
SHEET = ('<worksheet xmlns="%s"><sheetData>'
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>'
    '<row r="2"><c r="A2" s="1"><v>3.5</v></c><c r="B2" s="2"><v>7</v></c><c r="C2" s="3"><v>45352</v></c>'
    '<c r="D2" s="4"><v>1</v></c><c r="E2" s="5"><v>45352.5</v></c><c r="F2" t="e"><v>#DIV/0!</v></c>'
    '<c r="G2" t="d"><v>2024-03-01T10:00:00</v></c><c r="H2" t="str"><v>cached</v></c>'
    '<c r="I2"><f>SUM(A2:B2)</f><v>10.5</v></c><c r="J2"><f t="shared" ref="J2:J3" si="0">B2*2</f><v>14</v></c>'
    '<c r="K2" t="b"><v>1</v></c><c r="L2" s="6"><v>5</v></c>'
    '<c r="M2" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>'
    '<row><c r="J3"><f t="shared" si="0"/><v>14</v></c><c r="A3" t="d"><v>2024-03-02</v></c></row>'
    '</sheetData></worksheet>') % MAIN

def write(name, sheet=SHEET, extra=0):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            z.writestr(part, text)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        for i in range(extra):
            z.writestr("extra/%d.txt" % i, "x")

def declare_size(name, part, size):
    path = os.path.join(out, name)
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        offset = z.getinfo(part).header_offset
    struct.pack_into("<I", data, offset + 22, size)
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + length].decode() == part:
            struct.pack_into("<I", data, at + 24, size)
        at = data.find(b"PK\x01\x02", at + 4)
    open(path, "wb").write(data)

write("hand.xlsx")
write("dtd.xlsx", '<!DOCTYPE worksheet [<!ENTITY e "x">]>' + SHEET)
write("badstring.xlsx", SHEET.replace('<c r="A1" t="s"><v>0</v>', '<c r="A1" t="s"><v>9</v>'))
write("rows.xlsx", '<worksheet xmlns="%s"><sheetData><row r="1048577"><c><v>1</v></c></row></sheetData></worksheet>' % MAIN)
write("columns.xlsx", '<worksheet xmlns="%s"><sheetData><row r="1"><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>' % MAIN)
write("lastrow.xlsx", '<worksheet xmlns="%s"><sheetData><row r="1048576"><c r="XFD1048576"><v>1</v></c></row></sheetData></worksheet>' % MAIN)
write("many.xlsx", extra=2000)
write("lie.xlsx")
declare_size("lie.xlsx", "xl/worksheets/sheet1.xml", 200)
)PY";

// Gives each test the script's workbooks as files. GoogleTest makes a new fixture object for each
// TEST_F, so the script runs once per test; the plain TESTs at the end need no files and do
// without it.
class XlsxReaderTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base class must be set up first, because the next line already asks it for paths.
        TempDirTest::SetUp();
        // The directory is passed on as the script's first argument, which it reads as sys.argv[1]
        // and writes all workbooks into.
        runPython(path(QStringLiteral("make.py")), fixtureScript, {dir()});
    }

    // Throws when the file cannot be opened instead of returning nothing: the reader refuses empty
    // input too, so a missing fixture would otherwise look like the refusal a test expects. The
    // exception is not an XlsxReadError, so EXPECT_THROW fails on it.
    QByteArray bytes(const QString& name) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no fixture " + name.toStdString());
        return f.readAll();
    }

    // The value of a 1-based row and 0-based column; monostate when absent.
    static XlsxValue at(const XlsxSheet& sheet, int row, int column)
    {
        // Rows and cells are searched by their stored numbers because the lists are sparse: in
        // openpyxl.xlsx the row at index 3 is row 5.
        for (const XlsxRow& r : sheet.rows) {
            if (r.row != row)
                continue;
            for (const XlsxCell& c : r.cells) {
                if (c.column == column)
                    return c.value;
            }
        }
        // A cell that is absent and one present without a value give the same answer, so an
        // expected monostate does not tell them apart.
        return std::monostate{};
    }
};

// Variants are equal only when they hold the same alternative, so an integer 42 does not match a
// real 42.0. The expected values must therefore be written with their exact type, as in
// qint64(42).
bool sameValue(const XlsxValue& a, const XlsxValue& b) { return a == b; }

// Names the kind along with the value, since a mismatch may lie in the kind alone. It is used only
// for failure messages; sameValue decides.
std::string describeValue(const XlsxValue& v)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return "<none>"; }
        std::string operator()(const QString& s) const { return "text \"" + s.toStdString() + "\""; }
        std::string operator()(qint64 i) const { return "integer " + std::to_string(i); }
        // std::to_string writes six decimals, so two reals that differ by less can look the same
        // in a message although they were found unequal.
        std::string operator()(double d) const { return "real " + std::to_string(d); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const QDate& d) const { return "date " + d.toString(Qt::ISODate).toStdString(); }
        std::string operator()(const XlsxDateTime& d) const
        {
            return "date-time " + d.date.toString(Qt::ISODate).toStdString() + " " + d.time.toString(Qt::ISODateWithMs).toStdString();
        }
        std::string operator()(const XlsxFormula& f) const { return "formula " + f.text.toStdString(); }
        std::string operator()(const XlsxError& e) const { return "error " + e.text.toStdString(); }
    };
    return std::visit(Visitor{}, v);
}

// One cell to look up. The row counts from 1 as in the sheet and the column from 0, so {2, 5} is
// F2.
struct Expected {
    int row;
    int column;
    XlsxValue value;
};

// Checks chosen cells, not whole sheets: a cell that is not listed is not looked at, so cells that
// must be absent are listed with monostate.
TEST_F(XlsxReaderTest, ReadsTheCellsOtherProgramsWrite)
{
    // In hand.xlsx the style list holds a trap: cellStyleXfs comes before cellXfs and has an xf of
    // its own. Were it counted, each style would shift by one, and C2 with s="3" would get format
    // 165, a plain number, instead of the date format 166. Its references have gaps too: B1 and C1
    // carry none and take the next columns, the last row has no number and follows row 2, and
    // there J3 is written before A3. In openpyxl.xlsx the sheet expected is People, though a chart
    // sheet comes first.
    const struct {
        const char* file;
        const char* sheet;
        std::vector<Expected> cells;
    } cases[] = {
        {"openpyxl.xlsx",
         "People",
         {{1, 0, QStringLiteral("Text")},
          {2, 0, QStringLiteral("  Jane  ")},
          {2, 1, QDate(2024, 3, 1)},
          {2, 2, XlsxDateTime{QDate(2024, 3, 1), QTime(10, 30)}},
          {2, 3, true},
          {2, 4, qint64(42)},
          {2, 5, 2.5},
          {3, 0, QString::fromUtf8("\u03a9 \u00fcn\u00efcode")},
          {3, 1, std::monostate{}},
          {3, 3, false},
          {3, 4, qint64(12345678901234)},
          {3, 5, 1e20},  // whole, but beyond the 64-bit range: stays a real
          {4, 0, std::monostate{}},
          {5, 1, QDate(1900, 1, 1)},
          {5, 7, QStringLiteral("far")},
          {6, 0, XlsxFormula{QStringLiteral("SUM(E2:E3)")}}}},
        {"mac1904.xlsx", "Sheet", {{1, 0, QDate(2024, 3, 1)}, {2, 0, XlsxDateTime{QDate(1904, 1, 2), QTime(6, 0)}}}},
        {"hand.xlsx",
         "Data",
         {{1, 0, QStringLiteral("Hello")},
          {1, 1, QString::fromUtf8("\u6771\u4eac")},
          {1, 2, QStringLiteral("a\rb_x0041_")},
          {1, 3, QStringLiteral("  padded  ")},
          {2, 0, 3.5},                    // 0.0" d": the quoted d is no day
          {2, 1, qint64(7)},              // [Red]0.00
          {2, 2, QDate(2024, 3, 1)},      // "on "dd/mm/yyyy
          {2, 3, QDate(1900, 1, 1)},      // built-in 14, serial 1
          {2, 4, XlsxDateTime{QDate(2024, 3, 1), QTime(12, 0)}},  // built-in 22
          {2, 5, XlsxError{QStringLiteral("#DIV/0!")}},
          {2, 6, XlsxDateTime{QDate(2024, 3, 1), QTime(10, 0)}},
          {2, 7, QStringLiteral("cached")},
          {2, 8, XlsxFormula{QStringLiteral("SUM(A2:B2)")}},
          {2, 9, XlsxFormula{QStringLiteral("B2*2")}},
          {2, 10, true},
          {2, 11, qint64(5)},  // \d0: an escaped d
          {2, 12, QStringLiteral("inline")},
          {3, 9, qint64(14)},  // a shared formula's cell without text: its cached value
          {3, 0, QDate(2024, 3, 2)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Without a callback the reader returns the whole sheet, which the lookups below need
        // because they go to cells in any order.
        const XlsxSheet sheet = xlsx::readFirstWorksheet(bytes(QString::fromLatin1(c.file)));
        EXPECT_EQ(sheet.name, QString::fromLatin1(c.sheet));
        for (const Expected& e : c.cells) {
            const XlsxValue got = at(sheet, e.row, e.column);
            // A failed check does not stop the loop, so one run reports all cells that differ,
            // each with the value found and the one expected.
            EXPECT_TRUE(sameValue(got, e.value)) << "row " << e.row << " column " << e.column << ": " << describeValue(got) << ", expected "
                                            << describeValue(e.value);
        }
    }
}

// Rows must keep the numbers they have in the file, not their position in the list; only then can
// something said about a row point to the right line of the sheet.
TEST_F(XlsxReaderTest, KeepsRowsSparseWithTheirSheetNumbers)
{
    const XlsxSheet sheet = xlsx::readFirstWorksheet(bytes(QStringLiteral("openpyxl.xlsx")));
    QList<int> rows;
    for (const XlsxRow& r : sheet.rows)
        rows << r.row;
    // The script puts nothing in row 4, so 4 is missing here and the row after 3 keeps its number
    // 5.
    EXPECT_EQ(rows, (QList<int>{1, 2, 3, 5, 6}));
    const XlsxSheet last = xlsx::readFirstWorksheet(bytes(QStringLiteral("lastrow.xlsx")));
    // Must stop the test if it fails, since first() below needs a list that is not empty.
    ASSERT_EQ(last.rows.size(), 1);
    EXPECT_EQ(last.rows.first().row, xlsx::maxRows);
    // XFD is 24 * 676 + 6 * 26 + 4 = 16,384 counted from 1, the last column there is, and so
    // 16,383 counted from 0. Together with the refused files one step further on, this fixes the
    // limits from both sides.
    EXPECT_EQ(last.rows.first().cells.first().column, xlsx::maxColumns - 1);
}

// Each kind of refusal must come as XlsxReadError, the one type callers need to catch.
TEST_F(XlsxReaderTest, RefusesWhatItCannotReadSafely)
{
    // Each file has one thing wrong: a DTD, the string index 9 where only 0 to 3 exist, row
    // 1,048,577, column XFE, too many zip entries, and a sheet longer than the 200 bytes its zip
    // records state.
    for (const char* file : {"dtd.xlsx", "badstring.xlsx", "rows.xlsx", "columns.xlsx", "many.xlsx", "lie.xlsx"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(xlsx::readFirstWorksheet(bytes(QString::fromLatin1(file))), XlsxReadError);
    }
    EXPECT_THROW(xlsx::readFirstWorksheet(QByteArray("not a workbook at all")), XlsxReadError);
    // No bytes at all is a refusal as well, not a sheet without rows.
    EXPECT_THROW(xlsx::readFirstWorksheet(QByteArray()), XlsxReadError);
    // Too large to be looked at: refused before anything is unpacked.
    QByteArray huge = bytes(QStringLiteral("hand.xlsx"));
    // Starts from a workbook that can be read and adds the full limit in zeros, so the total
    // exceeds the limit by exactly the size of hand.xlsx.
    huge.append(QByteArray(xlsx::maxFileBytes, '\0'));
    EXPECT_THROW(xlsx::readFirstWorksheet(huge), XlsxReadError);
}

// The function's result covers dates and times alike, and its flag tells whether a time is shown:
// [h]:mm has no day in it, yet both are true.
TEST(XlsxNumberFormats, TellDatesFromOtherNumbers)
{
    // Below 164 the code is empty and the number alone decides. From 164 on the code is read, and
    // a letter counts only where it stands for a part of the date: not the d in [Red], in quoted
    // "days", after a backslash or after an underscore. Brackets cannot simply be dropped, though,
    // as [h] is elapsed hours and makes a time.
    const struct {
        int id;
        const char* code;
        bool date;
        bool time;
    } cases[] = {
        {14, "", true, false},   {22, "", true, true},    {13, "", false, false},    {37, "", false, false},   {45, "", true, true},
        {58, "", true, false},   {59, "", false, false},  {164, "yyyy-mm-dd", true, false}, {164, "[$-409]d-mmm-yy", true, false},
        {164, "[h]:mm", true, true}, {164, "[Red]#,##0.00", false, false}, {164, "0 \"days\"", false, false},
        {164, "\\D0", false, false}, {164, "_d0", false, false}, {164, "General", false, false}, {164, "0.00E+00", false, false},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so a flag left true by an earlier format cannot carry over.
        bool time = false;
        EXPECT_EQ(xlsx::isDateFormat(c.id, QString::fromLatin1(c.code), &time), c.date) << c.id << " " << c.code;
        EXPECT_EQ(time, c.time) << c.id << " " << c.code;
    }
}

// Serials count days, with the time of day as the fraction, from a start that depends on the
// workbook's calendar.
TEST(XlsxSerials, FollowTheSpreadsheetCalendars)
{
    // The 1900 calendar counts a 29 February 1900 that did not exist, as serial 60, so 59 is 28
    // February and 61 is 1 March. The 1904 calendar starts at 0 and runs 1,462 days behind: 43890
    // there and 45352 in the other are both 1 March 2024. 0.9999999999 lies less than 9
    // microseconds before midnight and must round up to the next day at 0:00, not give a time at
    // the end of the day before.
    const struct {
        double serial;
        bool date1904;
        QDate date;
        QTime time;
    } cases[] = {
        {1, false, QDate(1900, 1, 1), QTime(0, 0)},     {59, false, QDate(1900, 2, 28), QTime(0, 0)},
        {61, false, QDate(1900, 3, 1), QTime(0, 0)},    {45352.75, false, QDate(2024, 3, 1), QTime(18, 0)},
        {0.9999999999, false, QDate(1900, 1, 1), QTime(0, 0)}, {2958465, false, QDate(9999, 12, 31), QTime(0, 0)},
        {0, true, QDate(1904, 1, 1), QTime(0, 0)},      {43890, true, QDate(2024, 3, 1), QTime(0, 0)},
    };
    for (const auto& c : cases) {
        QDate d;
        QTime t;
        // Stops on failure, because the date and time compared below mean nothing unless the
        // conversion succeeded.
        ASSERT_TRUE(xlsx::serialToDateTime(c.serial, c.date1904, &d, &t)) << c.serial;
        EXPECT_EQ(d, c.date) << c.serial;
        EXPECT_EQ(t, c.time) << c.serial;
    }
    QDate d;
    QTime t;
    // Outside the calendar the function answers false instead of giving a date: a negative serial
    // lies before its start.
    EXPECT_FALSE(xlsx::serialToDateTime(-1, false, &d, &t));
    // One day past 2958465, the serial of 31 December 9999 in the table above, which is still
    // accepted.
    EXPECT_FALSE(xlsx::serialToDateTime(2958466, false, &d, &t));
}

}  // namespace
