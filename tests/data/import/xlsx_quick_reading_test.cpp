// The sheet and its shared strings are read by a quick reader of plain XML, which leaves any
// part it does not read itself to QXmlStreamReader. Every workbook here is read both ways and
// must give the same sheet name, the same rows and cells, or the same refusal: the plain XML
// the quick reader takes, with every kind of cell, and what it must leave to the stream reader
// (some of it after rows were already handed on, which must not be handed on twice).
#include "data/import/xlsx_reader.h"

#include "large_workbooks.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include <cstring>

namespace {

// What one read gave: the sheet's name and its rows, or the refusal.
struct QuickReadOutcome {
    // Set only when the read returns. A refused read throws before the assignment is made, so the
    // name stays empty.
    QString name;
    // Rows gathered as they arrive. Those handed on before a refusal stay here, so a filled list
    // does not mean the read succeeded.
    QList<XlsxRow> rows;
    // The reader's reason. Empty stands for success, and the tests below decide by that alone.
    QString refusal;
};

// Runs one of the two readers and turns its result into plain data, so that the tests can compare
// a refusal as they compare rows. Only XlsxReadError is taken as a refusal; an exception of
// another type goes through to GoogleTest and fails the test.
QuickReadOutcome quickReadOutcome(const QByteArray& bytes, bool streamReaderOnly)
{
    QuickReadOutcome out;
    // Appending copies the row, so the outcome does not depend on how long the reader keeps the
    // row it passes.
    const auto onRow = [&out](const XlsxRow& row) { out.rows.append(row); };
    try {
        // Both entry points get the same bytes and the same callback, so a difference in the
        // outcome can come only from the way the XML was read.
        out.name = streamReaderOnly ? xlsx::readFirstWorksheetByStreamReader(bytes, onRow) : xlsx::readFirstWorksheet(bytes, onRow);
    } catch (const XlsxReadError& e) {
        out.refusal = QString::fromUtf8(e.what());
    }
    return out;
}

// Writes a value with its kind as well as its content, because the comparison is made on text: the
// integer 1500 gives "int 1500" and the real gives "real 1500", which would look alike as bare
// numbers.
QString quickCellText(const XlsxValue& v)
{
    // std::visit must find an overload for each alternative of XlsxValue. An alternative added to
    // the variant that fits none of these stops the build here until it is given a text of its
    // own.
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("blank"); }
        // The quotes make blanks at either end visible and keep an empty string, shown as two
        // quotes, apart from a cell without a value, shown as blank.
        QString operator()(const QString& s) const { return u'"' + s + u'"'; }
        QString operator()(qint64 i) const { return QStringLiteral("int %1").arg(i); }
        // Seventeen significant digits tell any two different doubles apart, so readers that
        // differ in the last bit give different texts. The price is that 0.1 is written as
        // 0.10000000000000001.
        QString operator()(double d) const { return QStringLiteral("real %1").arg(d, 0, 'g', 17); }
        QString operator()(bool b) const { return b ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(const QDate& d) const { return d.toString(Qt::ISODate); }
        // Milliseconds are written even when they are zero, so a fraction of a second lost by one
        // reader would show; 45352.75 ends in 18:00:00.000.
        QString operator()(const XlsxDateTime& d) const { return d.date.toString(Qt::ISODate) + u' ' + d.time.toString(Qt::ISODateWithMs); }
        QString operator()(const XlsxFormula& f) const { return QStringLiteral("=") + f.text; }
        QString operator()(const XlsxError& e) const { return QStringLiteral("error ") + e.text; }
    };
    return std::visit(Visitor{}, v);
}

// The rows as text, one line a cell, so a difference shows where it is.
QString quickRowsText(const QuickReadOutcome& o)
{
    // Name and refusal go in with a single arg call, which fills both places at once, so a percent
    // sign in the name is not taken for a place to fill.
    QString out = QStringLiteral("sheet '%1' refusal '%2'\n").arg(o.name, o.refusal);
    for (const XlsxRow& row : o.rows) {
        // The row number is the sheet's own and the column counts from 0, so C1 is 1/2. A row
        // without cells adds no line: the plain sheet's text goes from 3/4 to 7/25, past the empty
        // row 5. The cell's text is filled in last, so a percent sign inside it is left as it is.
        for (const XlsxCell& cell : row.cells)
            out += QStringLiteral("%1/%2: %3\n").arg(row.row).arg(cell.column).arg(quickCellText(cell.value));
    }
    return out;
}

// A cell's s attribute is an index into cellXfs, so the order of the three xf elements matters: 0
// is a plain number, 1 is the built-in format 14, which needs no code in the file, and 2 is the
// custom format 164, known as a date and time only from its formatCode. Moving an entry changes
// what E2 and F2 of the plain sheet mean.
const QByteArray quickStyles = "<styleSheet xmlns=\"" + bigxlsx::mainNs +
                               "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
                               "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";

// A workbook of this sheet part and shared strings part, with date styles 1 (a day) and 2 (a moment).
QByteArray quickWorkbook(const QByteArray& sheet, const QByteArray& strings)
{
    using namespace bigxlsx;
    // The parts are found by following relationships: _rels/.rels leads to the workbook, the
    // sheet's r:id of rId1 leads through the workbook's own relationships to sheet1.xml, and
    // strings and styles are found there by type. Only the strings and the sheet vary between
    // cases; everything else is fixed, so a case that is refused is refused for one of those two.
    return zipOf({
        textPart("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"),
        textPart("_rels/.rels", "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs +
                                    "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"),
        textPart("xl/workbook.xml", "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs +
                                        "\"><sheets><sheet name=\"Tricky &amp; plain\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"),
        textPart("xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs +
                                                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + relNs +
                                                   "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" +
                                                   relNs + "/styles\" Target=\"styles.xml\"/></Relationships>"),
        textPart("xl/styles.xml", quickStyles),
        textPart("xl/sharedStrings.xml", strings),
        textPart("xl/worksheets/sheet1.xml", sheet),
    });
}

// Must stand above quickStrings, which is built from it: constants of one source file are
// initialized in the order they are written. The UTF-16 and Latin-1 cases search for the encoding
// exactly as it is spelled here, so a change of quotes or case has to be made there too.
const QByteArray quickDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Rich text runs, a phonetic reading, escapes, entities and characters of one to four bytes.
const QByteArray quickStrings = quickDeclaration + "\n<sst xmlns=\"" + bigxlsx::mainNs + "\" count=\"8\" uniqueCount=\"8\">" +
                                "<si><t>First Name*</t></si>"
                                "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>Ka</t></r><r><t xml:space=\"preserve\"> mau </t></r></si>"
                                "<si><t>\xE6\x9D\xB1\xE4\xBA\xAC</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x83\x88\xE3\x82\xA6</t></rPh>"
                                "<phoneticPr fontId=\"1\"/></si>"
                                "<si><t>a_x000D_b_x005F_x0041_ &amp; &lt;tag&gt; &quot;q&quot; &apos;s&apos; &#65;&#x42;&#xe9;</t></si>"
                                "<si><t>\xCE\xA9 \xC3\xBC \xF0\x9F\x98\x80 ]] > end</t></si>"
                                "<si><t/></si>"
                                "<si><t>  spaced\n\tout  </t></si>"
                                "<si>\n  <t>between elements</t>\n</si>"
                                "</sst>";

// Every kind of cell, sparse columns and rows, empty cells and rows, and the ways a tag may be written.
const QByteArray quickSheetBody =
    "<sheetData>"
    "<row r=\"1\" spans=\"1:6\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c>"
    "<c r=\"D1\" t=\"s\"><v>2</v></c><c r=\"E1\" t=\"s\"><v>3</v></c><c r=\"F1\" t=\"s\"><v>4</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>42</v></c><c r=\"B2\"><v>-2.5</v></c><c r=\"C2\"><v>1.5E3</v></c><c r=\"D2\"><v> 7 </v></c>"
    "<c r=\"E2\" s=\"1\"><v>45352</v></c><c r=\"F2\" s=\"2\"><v>45352.75</v></c><c r=\"G2\" t=\"b\"><v>1</v></c>"
    "<c r=\"H2\" t=\"b\"><v>0</v></c><c r=\"I2\" t=\"e\"><v>#N/A</v></c><c r=\"J2\"><f>SUM(A2:B2)&amp;\"x\"</f><v>39.5</v></c>"
    "<c r=\"K2\" t=\"str\"><v>cached &lt;text&gt;</v></c><c r=\"L2\" t=\"d\"><v>2024-03-01T10:15:00Z</v></c>"
    "<c r=\"M2\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><i/></rPr><t xml:space='preserve'> line_x0009_</t></r></is></c>"
    "<c r=\"N2\" t=\"s\"><v>5</v></c><c r=\"O2\" t=\"s\"><v>6</v></c><c r=\"P2\" t=\"s\"><v>7</v></c></row>"
    "<row r=\"3\"><c r=\"B3\"/><c r=\"C3\"><v></v></c><c r=\"D3\" t=\"s\"/><c r=\"E3\" t=\"inlineStr\"><is><t/></is></c></row>"
    "<row r=\"5\"/>"
    "<row r='7' ht = '20' customHeight=\"1\" ><c r = 'Z7'  t = \"s\" ><v>1</v ></c\n><c t=\"b\"><v>true</v></c><c><v>12345678901234567890</v></c></row>"
    "<row><c r=\"XFD8\"><v>0.1</v></c></row>"
    "<row r=\"9\"><c r=\"A9\" t=\"s\" s=\"0\"><v>2</v></c><c r=\"B9\" t=\"n\"><v>abc</v></c><c r=\"C9\" t=\"s\"><v>\n 3 \n</v></c></row>"
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "<extLst><ext uri=\"{x}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings/></ext></extLst>";

// Without arguments this is the plain sheet with every kind of cell. The body is what stands
// inside the root element. The head is what stands before it, so an empty head gives a part
// without a declaration, which also lets the DTD case put its DOCTYPE first.
QByteArray quickSheet(const QByteArray& body = quickSheetBody, const QByteArray& head = quickDeclaration)
{
    // The x14ac prefix has to be declared on the root because row 1 carries x14ac:dyDescent; with
    // an undeclared prefix the sheet would be malformed, as one of the refused cases shows.
    return head + "\n<worksheet xmlns=\"" + bigxlsx::mainNs + "\" xmlns:r=\"" + bigxlsx::relNs +
           "\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">" + body + "</worksheet>\n";
}

// Makes a changed copy of a part; the text is taken by value, so the shared constants stay as they
// are. Each occurrence of the searched text is replaced, so it must be long enough to hit only the
// intended place.
QByteArray quickReplaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    // Without this check a search text that no longer occurs would leave the part unchanged, and a
    // case meant to be read would then pass while testing only the plain workbook.
    EXPECT_TRUE(text.contains(from)) << from.constData();
    return text.replace(from, to);
}

}  // namespace

// A table of workbooks, each read by the quick reader and by the stream reader alone.
TEST(XlsxQuickReading, GivesWhatTheStreamReaderGivesOrTheSameRefusal)
{
    using namespace bigxlsx;
    // Here the spreadsheet namespace is bound to x instead of being the default, so elements must
    // be known by their local names. The declaration also uses single quotes and a lower-case
    // encoding name.
    const QByteArray prefixed = "<?xml version='1.0' encoding='utf-8'?><x:worksheet xmlns:x=\"" + mainNs +
                                "\"><x:sheetData><x:row r=\"1\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>prefixed</x:t></x:is></x:c>"
                                "<x:c r=\"C1\"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    // The declaration will say only UTF-16, which leaves the byte order open; the byte order mark
    // written first tells it.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The declaration is changed before the text is encoded, so that the encoding it names agrees
    // with the bytes that follow.
    const QByteArray utf16 = toUtf16(QString::fromUtf8(quickReplaced(quickSheet(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\"")));
    // Each row is 47 bytes, so 3000 of them make 141,000 bytes of sheet. Neither rows nor cells
    // carry a reference, so their places follow from counting, and a row lost or repeated at a
    // chunk's edge would shift all that come after it.
    const QByteArray manyRows = QByteArray("<row><c t=\"s\"><v>1</v></c><c><v>2</v></c></row>").repeated(3000);
    // Balanced tags, so the XML is well formed however deep it goes. They are put in front of the
    // sheet's rows, which must still be read once the nesting is closed.
    const QByteArray deep = QByteArray("<x>").repeated(5000) + QByteArray("</x>").repeated(5000);

    struct Case {
        // Printed with a failure, and also compared below to find the one case without rows, so
        // "an empty sheet" must be renamed in both places.
        const char* name;
        QByteArray sheet;
        QByteArray strings;
        bool refused;  // by both readers
    };
    // Most cases change one place in the plain workbook, and the place matters: an edit at row 5
    // or 9 comes after rows that can already have been handed on. The limits are tried one step
    // beyond: the strings have indexes 0 to 7, so 8 is the first that is missing, and XFE is
    // column 16,385, one past XFD. Cutting 40 bytes off the sheet ends it inside extLst, after the
    // last row, so complete rows alone do not make a part readable.
    const Case cases[] = {
        // Plain XML the quick reader reads itself.
        {"every kind of cell", quickSheet(), quickStrings, false},
        {"no declaration", quickSheet(quickSheetBody, ""), quickReplaced(quickStrings, quickDeclaration, ""), false},
        {"a byte order mark", "\xEF\xBB\xBF" + quickSheet(), "\xEF\xBB\xBF" + quickStrings, false},
        {"prefixed elements", prefixed, quickStrings, false},
        {"rows past a part's first chunk", quickSheet("<sheetData>" + manyRows + "</sheetData>"), quickStrings, false},
        {"an empty sheet", quickSheet("<sheetData/>"), quickStrings, false},
        {"nesting deeper than the quick reader goes", quickSheet(deep + quickSheetBody), quickStrings, false},
        // What the quick reader leaves to the stream reader: read all the same.
        {"a comment after rows", quickSheet(quickReplaced(quickSheetBody, "<row r=\"9\">", "<!-- note --><row r=\"9\">")), quickStrings, false},
        {"a comment in the strings", quickSheet(), quickReplaced(quickStrings, "<si><t/></si>", "<si><!--x--><t/></si>"), false},
        {"CDATA in a value", quickSheet(quickReplaced(quickSheetBody, "<v>-2.5</v>", "<v><![CDATA[-2.5]]></v>")), quickStrings, false},
        {"a processing instruction", quickSheet(quickReplaced(quickSheetBody, "<row r=\"5\"/>", "<?pi data?><row r=\"5\"/>")), quickStrings, false},
        {"line ends of Windows", quickSheet(quickSheetBody).replace('\n', "\r\n"), QByteArray(quickStrings).replace('\n', "\r\n"), false},
        {"a carriage return in a string", quickSheet(), quickReplaced(quickStrings, "spaced\n", "spaced\r"), false},
        {"Latin-1", quickSheet(), quickReplaced(quickReplaced(quickStrings, "UTF-8", "ISO-8859-1"), "\xCE\xA9 \xC3\xBC \xF0\x9F\x98\x80", "\xE9t\xE9"), false},
        {"UTF-16", utf16, quickStrings, false},
        {"a name beyond ASCII", quickSheet(quickReplaced(quickSheetBody, "<pageMargins", "<n\xC3\xA9/><pageMargins")), quickStrings, false},
        {"a long element name", quickSheet(quickSheetBody + "<" + QByteArray(100, 'q') + "/>"), quickStrings, false},
        // Malformed: refused both ways, rows handed on or not.
        {"a DTD", "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>" + quickSheet(quickSheetBody, ""), quickStrings, true},
        {"an undeclared entity", quickSheet(), quickReplaced(quickStrings, "&amp; &lt;", "&nbsp;"), true},
        {"an end tag that does not match", quickSheet(quickReplaced(quickSheetBody, "<v>42</v>", "<v>42</w>")), quickStrings, true},
        {"an undeclared prefix", quickSheet(quickReplaced(quickSheetBody, "<row r=\"5\"/>", "<row r=\"5\" q:a=\"1\"/>")), quickStrings, true},
        {"an attribute twice", quickSheet(quickReplaced(quickSheetBody, "<c r=\"A2\">", "<c r=\"A2\" r=\"A2\">")), quickStrings, true},
        {"attributes run together", quickSheet(quickReplaced(quickSheetBody, "<c r=\"B2\">", "<c r=\"B2\"t=\"n\">")), quickStrings, true},
        {"'<' in an attribute", quickSheet(quickReplaced(quickSheetBody, "<c r=\"B2\">", "<c r=\"B<2\">")), quickStrings, true},
        {"broken UTF-8", quickSheet(), quickReplaced(quickStrings, "\xCE\xA9", "\xCE("), true},
        {"a control character", quickSheet(), quickReplaced(quickStrings, "First", "Fi\x01rst"), true},
        {"']]>' in text", quickSheet(), quickReplaced(quickStrings, "]] > end", "]]> end"), true},
        {"a reference to no character", quickSheet(), quickReplaced(quickStrings, "&#65;", "&#0;"), true},
        {"text after the root", quickSheet() + "tail", quickStrings, true},
        {"a second root", quickSheet() + "<worksheet/>", quickStrings, true},
        {"a part cut short", quickSheet().chopped(40), quickStrings, true},
        {"a shared string that is not there", quickSheet(quickReplaced(quickSheetBody, "<v>7</v></c></row>", "<v>8</v></c></row>")), quickStrings,
         true},
        {"a column past the last", quickSheet(quickReplaced(quickSheetBody, "XFD8", "XFE8")), quickStrings, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built once for both reads, so the two readers get identical bytes.
        const QByteArray bytes = quickWorkbook(c.sheet, c.strings);
        const QuickReadOutcome quick = quickReadOutcome(bytes, false), stream = quickReadOutcome(bytes, true);
        // Holds the stream reader to the table first. Were the readers only compared with each
        // other, both accepting a malformed part would pass.
        EXPECT_EQ(stream.refusal.isEmpty(), !c.refused) << qPrintable(stream.refusal);
        // Compares only whether each reader refused. The wording of the two reasons is not
        // compared.
        EXPECT_EQ(quick.refusal.isEmpty(), stream.refusal.isEmpty()) << qPrintable(quick.refusal);
        if (c.refused)
            continue;  // where it stops handing rows on may differ; the read is refused either way
        // Two readers that both handed on nothing would agree in the comparison below, so each
        // readable case except the empty sheet must have given at least one row.
        EXPECT_EQ(stream.rows.isEmpty(), std::strcmp(c.name, "an empty sheet") == 0);
        EXPECT_EQ(quickRowsText(quick), quickRowsText(stream));
    }
}

// The cells of the plain workbook as they are meant to be read, so both readers are right and
// not only alike.
TEST(XlsxQuickReading, ReadsTheTrickyCellsAsTheyAreMeant)
{
    // Only the default entry point is read here. The first case of the table above ties the stream
    // reader to the same text for the same workbook.
    const QuickReadOutcome o = quickReadOutcome(quickWorkbook(quickSheet(), quickStrings), false);
    // Ends the test on a refusal, since the comparison below would then only repeat the failure at
    // length.
    ASSERT_TRUE(o.refusal.isEmpty()) << qPrintable(o.refusal);
    EXPECT_EQ(o.name, QStringLiteral("Tricky & plain"));
    // Some values differ from their XML by rule. 1.5E3 is whole and becomes the integer 1500,
    // while 12345678901234567890 exceeds 64 bits and stays a real. In D1's string _x005F_ stands
    // for an underscore, so the _x0041_ after it remains text. The phonetic reading is dropped.
    // The row without a number follows row 7 and is 8, and the cells after Z7 take columns 26 and
    // 27. XFD is 16383 counted from 0, and the letters in the numeric cell B9 are kept as text.
    const QString expected = QString::fromUtf8(
        "sheet 'Tricky & plain' refusal ''\n"
        "1/0: \"First Name*\"\n"
        "1/2: \"Ka mau \"\n"
        "1/3: \"\xE6\x9D\xB1\xE4\xBA\xAC\"\n"
        "1/4: \"a\rb_x0041_ & <tag> \"q\" 's' AB\xC3\xA9\"\n"
        "1/5: \"\xCE\xA9 \xC3\xBC \xF0\x9F\x98\x80 ]] > end\"\n"
        "2/0: int 42\n"
        "2/1: real -2.5\n"
        "2/2: int 1500\n"
        "2/3: int 7\n"
        "2/4: 2024-03-01\n"
        "2/5: 2024-03-01 18:00:00.000\n"
        "2/6: true\n"
        "2/7: false\n"
        "2/8: error #N/A\n"
        "2/9: =SUM(A2:B2)&\"x\"\n"
        "2/10: \"cached <text>\"\n"
        "2/11: 2024-03-01 10:15:00.000\n"
        "2/12: \"in line\t\"\n"
        "2/13: \"\"\n"
        "2/14: \"  spaced\n\tout  \"\n"
        "2/15: \"between elements\"\n"
        "3/4: \"\"\n"
        "7/25: \"Ka mau \"\n"
        "7/26: true\n"
        "7/27: real 1.2345678901234567e+19\n"
        "8/16383: real 0.10000000000000001\n"
        "9/0: \"\xE6\x9D\xB1\xE4\xBA\xAC\"\n"
        "9/1: \"abc\"\n"
        "9/2: \"a\rb_x0041_ & <tag> \"q\" 's' AB\xC3\xA9\"\n");
    // The whole text is compared, so a cell too many fails as well: the empty cells B3, C3 and D3
    // must give no line.
    EXPECT_EQ(quickRowsText(o), expected);
}
