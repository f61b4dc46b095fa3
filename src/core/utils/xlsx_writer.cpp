/*
 * Builds a workbook with libxlsxwriter inside a temporary directory and hands it back as bytes.
 * Sheets and formats come first, cells are written through them, and finish() then closes the file
 * and reads it in. The workbook owns what those handles point to, so none may be used after
 * finish() or once the writer is gone. Failures surface as XlsxWriteError.
 */
#include "core/utils/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>

namespace {

void check(lxw_error rc, const char* what)
{
    if (rc != LXW_NO_ERROR)
        throw XlsxWriteError(std::string("spreadsheet: ") + what + ": " + lxw_strerror(rc));
}

// Must run before the casts to the library's unsigned types: column 65536 would wrap to 0 in a
// 16-bit lxw_col_t and overwrite the wrong cell.
void checkCell(int row, int column)
{
    if (row < 0 || row >= XlsxWriter::maxRows || column < 0 || column >= XlsxWriter::maxColumns)
        throw XlsxWriteError("spreadsheet: cell outside the sheet");
}

}  // namespace

XlsxWriter::XlsxWriter(Mode mode)
{
    if (!m_directory.isValid())
        throw XlsxWriteError("spreadsheet: no temporary directory");
    m_path = m_directory.filePath(QStringLiteral("workbook.xlsx"));
    // libxlsxwriter takes UTF-8 paths on every platform.
    m_tmpdir = QDir::toNativeSeparators(m_directory.path()).toUtf8();
    lxw_workbook_options options{};
    // In constant memory mode the library lets go of a row once a later one begins, so cells have
    // to be written row by row from the top.
    options.constant_memory = mode == Mode::constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = m_tmpdir.data();
    options.use_zip64 = LXW_FALSE;
    const QByteArray path = QDir::toNativeSeparators(m_path).toUtf8();
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (m_workbook == nullptr)
        throw XlsxWriteError("spreadsheet: the workbook could not be made");
}

XlsxWriter::~XlsxWriter()
{
    // Unfinished: nothing is written, the memory goes with the directory.
    if (m_workbook != nullptr)
        lxw_workbook_free(m_workbook);
}

XlsxWriter::Sheet XlsxWriter::addSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // Adding a sheet reports failure only as null, while this check gives a reason, such as a name
    // too long or already taken.
    check(workbook_validate_sheet_name(m_workbook, utf8.constData()), "sheet name");
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, utf8.constData());
    if (sheet == nullptr)
        throw XlsxWriteError("spreadsheet: the sheet could not be added");
    return Sheet(sheet);
}

// A field left at zero, empty or unset keeps the library's default. Each call adds another format
// to the workbook, so make one per look and share it between cells.
XlsxWriter::Format XlsxWriter::format(const Style& style)
{
    lxw_format* f = workbook_add_format(m_workbook);
    if (f == nullptr)
        throw XlsxWriteError("spreadsheet: no memory for a format");
    if (style.bold)
        format_set_bold(f);
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(*style.fill));
    }
    if (style.builtInFormat > 0)
        format_set_num_format_index(f, uint8_t(style.builtInFormat));
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    return f;
}

QByteArray XlsxWriter::finish()
{
    if (m_workbook == nullptr)
        throw XlsxWriteError("spreadsheet: already finished");
    // The member is cleared before check() can throw, so the destructor never frees a closed
    // workbook again.
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;  // closing frees it, whatever the outcome
    check(workbook_close(workbook), "saving");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw XlsxWriteError("spreadsheet: the written file could not be read");
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    // readAll() gives empty bytes after a failed read too, so this catches both cases.
    if (bytes.isEmpty())
        throw XlsxWriteError("spreadsheet: the written file is empty");
    return bytes;
}

// Counts a surrogate pair as one character and never splits it: "a😀b" is four units, and cut to 2
// it gives the first three, "a😀".
QString XlsxWriter::cut(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;  // never more characters than UTF-16 units
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (characters == length)
            return text.left(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++characters;
    }
    return text;
}

void XlsxWriter::Sheet::text(int row, int column, const QString& text, Format format)
{
    checkCell(row, column);
    // A text that is too long is shortened silently instead of failing the export.
    const QByteArray utf8 = cut(text, maxTextLength).toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format), "text cell");
}

void XlsxWriter::Sheet::number(int row, int column, double value, Format format)
{
    checkCell(row, column);
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format), "number cell");
}

// The cell holds a day number, 45292 for 1 January 2024, which shows as a date only under a date
// format. A null date throws and leaves no blank cell.
void XlsxWriter::Sheet::date(int row, int column, const QDate& date, Format format)
{
    checkCell(row, column);
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        throw XlsxWriteError("spreadsheet: a date the file cannot hold");
    lxw_datetime day{date.year(), date.month(), date.day(), 0, 0, 0.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &day, format), "date cell");
}

void XlsxWriter::Sheet::columnWidth(int column, double width)
{
    checkCell(0, column);
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr), "column width");
}

void XlsxWriter::Sheet::activate() { worksheet_activate(m_sheet); }
