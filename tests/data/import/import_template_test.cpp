// The import templates as the reader and openpyxl see them, and a filled template read
// back into import rows.
#include "import_test_kit.h"

#include "data/import/xlsx_reader.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/repositories/local/local_repo_fixture.h"

#include "fixed_clock.h"
#include "python_tool.h"
#include "run_task.h"

#include <QFile>

#include <chrono>

namespace {

// The reference points into the workbook passed in, so the caller must keep that object alive. A
// missing sheet throws with its name, which ends the test with a clear reason.
const Json& sheetOf(const Json& workbook, const char* name)
{
    for (const Json& sheet : workbook.at("sheets")) {
        if (sheet.at("name") == name)
            return sheet;
    }
    throw std::runtime_error(std::string("no sheet ") + name);
}

// A cell that is not in the sheet reads as an empty string, so a test can check that a cell is
// blank without knowing whether it exists. The cell must hold text: asking JSON for a string when
// the value is a number throws.
std::string valueAt(const Json& sheet, const char* cell)
{
    const auto it = sheet.at("cells").find(cell);
    return it == sheet.at("cells").end() ? std::string() : it->at("value").get<std::string>();
}

class TemplateTest : public LocalRepoTest {
protected:
    QByteArray templateOf(std::shared_ptr<ChurchRepository> repository, ImportKind kind)
    {
        // The importer is local, so the task is run to its end here and only the finished bytes
        // leave the method.
        ExcelImporter importer(std::move(repository), nullptr, clock);
        return runTask(importer.templateFile(kind));
    }
};

TEST_F(TemplateTest, ContributionsTemplateAsTheSpreadsheetShowsIt)
{
    // The demo church has seven funds.
    const QByteArray bytes = templateOf(std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0)), ImportKind::contributions);
    const Json wb = inspectWorkbook(dir(), bytes);
    EXPECT_EQ(wb.at("active"), "Contributions");
    std::vector<std::string> names;
    for (const Json& sheet : wb.at("sheets"))
        names.push_back(sheet.at("name").get<std::string>());
    // The order matters as well as the names: the import reads the first worksheet, so the data
    // sheet has to come before the other two.
    EXPECT_EQ(names, (std::vector<std::string>{"Contributions", "Instructions", "Allowed values"}));

    const Json& data = sheetOf(wb, "Contributions");
    const char* headers[] = {"Date*", "Member No", "Giver Name", "Anonymous", "Payment Method*", "Reference", "Currency", "Fund*", "Amount*", "Status", "Receipt Group"};
    for (int c = 0; c < 11; ++c) {
        // One letter per column is enough for the eleven headers, A to K.
        const std::string cell = std::string(1, char('A' + c)) + "1";
        const Json& header = data.at("cells").at(cell);
        EXPECT_EQ(header.at("value"), headers[c]);
        EXPECT_TRUE(header.at("bold").get<bool>());
        EXPECT_EQ(header.at("fill"), "FFE8F3EC");
        // libxlsxwriter's width N reads back as N + 0.7109375.
        EXPECT_DOUBLE_EQ(data.at("widths").at(std::string(1, char('A' + c))).get<double>(), double(std::strlen(headers[c])) + 6 + 0.7109375) << cell;
    }
    EXPECT_EQ(data.at("cells").size(), 11u);  // no data rows

    const Json& instructions = sheetOf(wb, "Instructions");
    EXPECT_EQ(valueAt(instructions, "A1"), "Contributions import");
    EXPECT_EQ(valueAt(instructions, "A6"), "Receipt Group: rows with the same value become ONE receipt split across several funds.");
    EXPECT_FALSE(instructions.at("cells").at("A1").at("bold").get<bool>());
    EXPECT_DOUBLE_EQ(instructions.at("widths").at("A").get<double>(), 110 + 0.7109375);

    const Json& allowed = sheetOf(wb, "Allowed values");
    EXPECT_EQ(valueAt(allowed, "A1"), "Payment Method");
    EXPECT_TRUE(allowed.at("cells").at("A1").at("bold").get<bool>());
    // Each list takes two columns, code and name, followed by an empty one, so the titles stand in
    // A, D and G. Row 1 has the title, row 2 the headers, and the values start in row 3.
    EXPECT_EQ(valueAt(allowed, "D1"), "Fund");
    EXPECT_EQ(valueAt(allowed, "G1"), "Currency");
    EXPECT_EQ(valueAt(allowed, "D2"), "Code");
    EXPECT_EQ(valueAt(allowed, "E2"), "Name");
    // The code has to be stored as text; as a number it would lose its leading zeros.
    EXPECT_EQ(valueAt(allowed, "D3"), "001");
    EXPECT_EQ(valueAt(allowed, "E3"), "TITHE");
    // The seven funds fill rows 3 to 9, so E9 holds the last one and E10 must be blank.
    EXPECT_FALSE(valueAt(allowed, "E9").empty());
    EXPECT_TRUE(valueAt(allowed, "E10").empty());
    EXPECT_EQ(valueAt(allowed, "G5"), "GBP");
    for (const char* column : {"B", "E", "H"})
        EXPECT_DOUBLE_EQ(allowed.at("widths").at(column).get<double>(), 28 + 0.7109375) << column;
    EXPECT_FALSE(allowed.at("widths").contains("D"));  // code columns keep the default
}

TEST_F(TemplateTest, AnEmptyListKeepsItsTitleAndHeaders)
{
    // Done before the template is made, so that the campus list is already empty when its values
    // are looked up.
    exec("DELETE FROM lookups WHERE kind = 'campus'");
    const Json wb = inspectWorkbook(dir(), templateOf(repository(QString::fromLatin1(adminName)), ImportKind::members));
    const Json& allowed = sheetOf(wb, "Allowed values");
    // Campus is the fifth list, and at three columns per list it starts in M. The empty list must
    // keep this place.
    EXPECT_EQ(valueAt(allowed, "M1"), "Campus");
    EXPECT_EQ(valueAt(allowed, "M2"), "Code");
    EXPECT_EQ(valueAt(allowed, "N2"), "Name");
    EXPECT_TRUE(valueAt(allowed, "M3").empty());
    EXPECT_EQ(valueAt(allowed, "A3"), "M");
    EXPECT_EQ(valueAt(allowed, "B4"), "FEMALE");
}

TEST_F(TemplateTest, AFilledMembersTemplateMapsEveryColumn)
{
    const QByteArray bytes = templateOf(repository(QString::fromLatin1(adminName)), ImportKind::members);
    // Our reader sees the data sheet first, headers only.
    const XlsxSheet sheet = xlsx::readFirstWorksheet(bytes);
    EXPECT_EQ(sheet.name, QStringLiteral("Members"));
    // Must hold before first() is called on the rows below.
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.rows.first().cells.size(), 20);

    // Filled in by another program, one value per column.
    QFile file(path(QStringLiteral("template.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; the script opens the file by its name and has to
    // find the whole template there.
    file.close();
    // The script puts its 20 values in row 2, directly under the headers and in column order, then
    // saves over the same file. The list must be kept in step with the template's columns.
    runPython(path(QStringLiteral("fill.py")), R"PY(
import sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
ws = wb["Members"]
values = ["M-9", "Jane", "Wanjiku", "Doe", "F", "1990-03-07", "SINGLE", "0712345678", "0733000111", "jane@example.org",
          "12345678", "P.O. Box 1", "Kasarani", "Teacher", "ACTIVE", "MEMBER", "MAIN", "2020-01-05", "Yes", "2001-06-07"]
for i, v in enumerate(values):
    ws.cell(row=2, column=i + 1, value=v)
wb.save(sys.argv[1])
)PY",
              {file.fileName()});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<ImportRow> rows = parseRows(ImportKind::members, readSheet(file.readAll()));
    ASSERT_EQ(rows.size(), 1);
    // A header that the import does not recognise would leave its field null, so this loop finds
    // any template column whose heading and reader no longer agree, and names the field.
    for (auto it = rows.first().data.begin(); it != rows.first().data.end(); ++it)
        EXPECT_FALSE(it->is_null()) << it.key();
    EXPECT_EQ(field(rows.first(), "memberNumber"), QStringLiteral("M-9"));
    EXPECT_EQ(field(rows.first(), "baptismDate"), QStringLiteral("2001-06-07"));
    EXPECT_TRUE(rows.first().errors.isEmpty());
}

}  // namespace
