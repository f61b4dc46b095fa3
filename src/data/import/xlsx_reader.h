#pragma once
// Reads the typed cells of an .xlsx workbook's first worksheet from the file's bytes:
// minizip over the bytes in memory, every XML part streamed through QXmlStreamReader, but
// for the sheet and its shared strings, which a reader of plain UTF-8 XML takes first as
// long as it meets nothing it does not read itself (the stream reader then reads the part).
// The file is outside input, so its size, its entries, every part's inflated length and
// the sheet's dimensions are capped, and DTDs are refused. The sheet's rows are handed on
// as they are read and the shared strings are kept in one buffer, so what the reader holds
// follows the file's bytes rather than its count of strings and cells.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <stdexcept>
#include <variant>

// A cell whose number format shows a time of day as well as a date.
struct XlsxDateTime {
    QDate date;
    QTime time;
    friend bool operator==(const XlsxDateTime&, const XlsxDateTime&) = default;
};

// A formula cell: its text as the file stores it (without a leading "=").
struct XlsxFormula {
    QString text;
    friend bool operator==(const XlsxFormula&, const XlsxFormula&) = default;
};

// An error cell such as "#DIV/0!".
struct XlsxError {
    QString text;
    friend bool operator==(const XlsxError&, const XlsxError&) = default;
};

// A blank cell holds monostate.
using XlsxValue = std::variant<std::monostate, QString, qint64, double, bool, QDate, XlsxDateTime, XlsxFormula, XlsxError>;

struct XlsxCell {
    int column = 0;  // 0-based
    XlsxValue value;
};

// One row as the file has it: only the cells it holds, in the file's order.
struct XlsxRow {
    int row = 0;  // 1-based sheet row number
    QList<XlsxCell> cells;
};

struct XlsxSheet {
    QString name;
    QList<XlsxRow> rows;  // only rows that hold a cell, in the file's order
};

// Anything that keeps the bytes from being read as a workbook.
class XlsxReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace xlsx {

// Limits on what a file may make the reader do.
inline constexpr qint64 maxFileBytes = 50LL * 1024 * 1024;
inline constexpr int maxEntries = 2000;
inline constexpr qint64 maxPartBytes = 256LL * 1024 * 1024;
inline constexpr int maxRows = 1048576;
inline constexpr int maxColumns = 16384;

// The first worksheet in workbook order (chart sheets are skipped); no rows and no name
// when the workbook has no worksheet. Throws XlsxReadError when the bytes are no
// workbook or break a limit.
XlsxSheet readFirstWorksheet(const QByteArray& bytes);

// The same sheet row by row: each row that holds a cell goes to `onRow` as soon as it is
// read and is not kept. Returns the sheet's name (empty when there is no worksheet).
QString readFirstWorksheet(const QByteArray& bytes, const std::function<void(const XlsxRow&)>& onRow);

// The same with every part read by QXmlStreamReader: what the quicker reading is held to.
QString readFirstWorksheetByStreamReader(const QByteArray& bytes, const std::function<void(const XlsxRow&)>& onRow);

// Whether a number format shows a date: the built-in ids 14-22, 27-36, 45-47 and 50-58,
// or a format code with d, m, y, h or s outside quotes, brackets and escapes. `time` is
// set when it shows a time of day.
bool isDateFormat(int numFmtId, const QString& formatCode, bool* time = nullptr);

// "_x000D_" and the like as their characters ("_x005F_" escapes a literal underscore).
QString decodeEscapes(const QString& text);

// The calendar day and time of a date serial; false when it is no date (negative, past
// 9999-12-31 or not finite). Serials below 61 count from 31 December 1899, as the
// spreadsheet's 1900 calendar does, so 1 is 1 January 1900.
bool serialToDateTime(double serial, bool date1904, QDate* date, QTime* time);

}  // namespace xlsx
