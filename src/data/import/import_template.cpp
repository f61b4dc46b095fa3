// The template users fill for an import: the data sheet's headers, the instructions and
// the church's current codes and names for every coded column.
#include "data/import/excel_import.h"

#include "core/utils/xlsx_writer.h"
#include "data/repositories/church_repository.h"

namespace {

// The position in this list is the column on the Members sheet, and the star is part of the header
// text written there. Moving or renaming an entry changes the sheet the user gets.
const QStringList memberHeaders = {
    QStringLiteral("Member No"),      QStringLiteral("First Name*"),     QStringLiteral("Middle Name"),  QStringLiteral("Last Name*"),
    QStringLiteral("Gender*"),        QStringLiteral("Date of Birth*"),  QStringLiteral("Marital Status*"), QStringLiteral("Phone"),
    QStringLiteral("Alternate Phone"), QStringLiteral("Email"),          QStringLiteral("ID Number"),    QStringLiteral("Address"),
    QStringLiteral("Residence"),      QStringLiteral("Occupation"),      QStringLiteral("Member Status"), QStringLiteral("Membership Type"),
    QStringLiteral("Campus"),         QStringLiteral("Join Date"),       QStringLiteral("Baptised"),     QStringLiteral("Baptism Date"),
};

// Used the same way for the Contributions sheet: entry 0, "Date*", lands in the first column.
const QStringList contributionHeaders = {
    QStringLiteral("Date*"),   QStringLiteral("Member No"), QStringLiteral("Giver Name"), QStringLiteral("Anonymous"),
    QStringLiteral("Payment Method*"), QStringLiteral("Reference"), QStringLiteral("Currency"), QStringLiteral("Fund*"),
    QStringLiteral("Amount*"), QStringLiteral("Status"),    QStringLiteral("Receipt Group"),
};

// Each entry becomes one row of the Instructions sheet. The sheet names quoted in the text have to
// stay equal to the names templateFile passes to addSheet.
const QStringList memberInstructions = {
    QStringLiteral("Members import"),
    QStringLiteral("Fill one member per row on the Members sheet. Columns marked * are required."),
    QStringLiteral("Gender, Marital Status, Member Status, Membership Type and Campus take a code or a name from the 'Allowed values' sheet."),
    QStringLiteral("Dates: 2026-03-01, 01/03/2026 (1 March) or 01-Mar-2026. Phone numbers in any format."),
    QStringLiteral("Baptised: Yes or No. Leave Member No empty for new members; existing numbers are skipped as duplicates."),
};

const QStringList contributionInstructions = {
    QStringLiteral("Contributions import"),
    QStringLiteral("One gift per row on the Contributions sheet. Columns marked * are required."),
    QStringLiteral("Giver: a Member No, or a Giver Name (visitors), or Anonymous = Yes."),
    QStringLiteral("Payment Method, Fund and Currency take a code or a name from the 'Allowed values' sheet."),
    QStringLiteral("Reference is required for methods that need one. Status: Posted (default) or Draft."),
    QStringLiteral("Receipt Group: rows with the same value become ONE receipt split across several funds."),
};

// The permitted values of one coded column, laid out as a pair of columns on the 'Allowed values'
// sheet.
struct Block {
    QString title;
    QList<std::pair<QString, QString>> items;  // code, name
};

// Works for any lookup type with `code` and `name` members that convert to QString. The order of
// the list is kept, and an empty list gives a block with a title and no items.
template <typename T>
Block block(const QString& title, const QList<T>& items)
{
    Block b{title, {}};
    for (const T& item : items)
        b.items.append({item.code, item.name});
    return b;
}

constexpr quint32 headerFill = 0xE8F3EC;
constexpr double instructionsWidth = 110;
constexpr double nameWidth = 28;
// Added to a header's character count to get its column width.
constexpr double headerPadding = 6;

}  // namespace

// Builds three sheets in one workbook and returns its bytes. The data sheet gets a header row
// only; the rows beneath it are left to the user.
QCoro::Task<QByteArray> ExcelImporter::templateFile(ImportKind kind)
{
    // Has to finish before the m_lookups lists are copied into blocks below.
    co_await load();
    // Any kind other than members takes the contributions branch throughout.
    const bool members = kind == ImportKind::members;
    QList<Block> blocks;
    if (members) {
        // Each title repeats a header of the data sheet without its star, so users can match the
        // two. The order here is the order from left to right.
        blocks = {block(QStringLiteral("Gender"), m_lookups.genders), block(QStringLiteral("Marital Status"), m_lookups.maritalStatuses),
                  block(QStringLiteral("Member Status"), m_lookups.memberStatuses), block(QStringLiteral("Membership Type"), m_lookups.membershipTypes),
                  block(QStringLiteral("Campus"), m_lookups.campuses)};
    } else {
        blocks = {block(QStringLiteral("Payment Method"), m_lookups.paymentMethods), block(QStringLiteral("Fund"), m_lookups.funds),
                  block(QStringLiteral("Currency"), m_lookups.currencies)};
    }

    XlsxWriter writer(XlsxWriter::Mode::normal);
    const XlsxWriter::Format header = writer.format({.bold = true, .fill = headerFill});
    const XlsxWriter::Format bold = writer.format({.bold = true});

    // Added first because xlsx::readFirstWorksheet takes the first worksheet of a workbook; with
    // another sheet in front, the filled rows would not be the ones read.
    XlsxWriter::Sheet data = writer.addSheet(members ? QStringLiteral("Members") : QStringLiteral("Contributions"));
    const QStringList& headers = members ? memberHeaders : contributionHeaders;
    for (int c = 0; c < headers.size(); ++c) {
        data.text(0, c, headers.at(c), header);
        // "Member No" has 9 characters, so its column is 15 wide.
        data.columnWidth(c, double(headers.at(c).size()) + headerPadding);
    }

    XlsxWriter::Sheet instructions = writer.addSheet(QStringLiteral("Instructions"));
    const QStringList& lines = members ? memberInstructions : contributionInstructions;
    for (int r = 0; r < lines.size(); ++r)
        instructions.text(r, 0, lines.at(r));
    instructions.columnWidth(0, instructionsWidth);

    XlsxWriter::Sheet allowed = writer.addSheet(QStringLiteral("Allowed values"));
    for (int i = 0; i < blocks.size(); ++i) {
        // Two columns for code and name, then an empty one as a gap: block 1 starts at column 3,
        // fills 3 and 4, and leaves 5 blank.
        const int c = 3 * i;
        allowed.text(0, c, blocks.at(i).title, bold);
        allowed.text(1, c, QStringLiteral("Code"));
        allowed.text(1, c + 1, QStringLiteral("Name"));
        // Items start at row 2, below the title and the Code/Name row. A block without items still
        // shows both heading rows.
        for (int r = 0; r < blocks.at(i).items.size(); ++r) {
            allowed.text(r + 2, c, blocks.at(i).items.at(r).first);
            allowed.text(r + 2, c + 1, blocks.at(i).items.at(r).second);
        }
        allowed.columnWidth(c + 1, nameWidth);
    }

    data.activate();
    co_return writer.finish();
}
