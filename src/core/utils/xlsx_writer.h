#pragma once
// Spreadsheets written with libxlsxwriter and handed back as bytes. libxlsxwriter writes
// only files, so each workbook is written into a private temporary directory, read back
// and the directory removed. Every call is checked: what cannot be written throws
// XlsxWriteError, so no cell ever goes missing without a word.
#include "core/utils/own_temp_dir.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XlsxWriter {
public:
    // Constant memory streams each row to disk as soon as the next begins: rows must then
    // be written in order, and a large export never holds its sheet in memory.
    enum class Mode { normal, constantMemory };

    // The cell limits of the file format.
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;
    static constexpr qsizetype maxTextLength = 32767;  // characters in one cell
    static constexpr qsizetype maxSheetNameLength = 31;

    struct Style {
        bool bold = false;
        double fontSize = 0;            // 0 keeps the default
        std::optional<quint32> fill;    // solid background, 0xRRGGBB
        int builtInFormat = 0;          // a built-in number format (4 is "#,##0.00"); 0 for none
        QString numberFormat;           // a format code such as "yyyy-mm-dd"; empty for none
    };
    using Format = lxw_format*;  // made by format(), owned by the workbook

    class Sheet {
    public:
        // A text cell, never a formula; a text over maxTextLength is cut to it.
        void text(int row, int column, const QString& text, Format format = nullptr);
        void number(int row, int column, double value, Format format = nullptr);
        // The date as a day serial of that year, month and day (1900 to 9999).
        void date(int row, int column, const QDate& date, Format format);
        void columnWidth(int column, double width);
        // The sheet the workbook opens on.
        void activate();

    private:
        friend class XlsxWriter;
        explicit Sheet(lxw_worksheet* sheet) : m_sheet(sheet) {}
        lxw_worksheet* m_sheet;
    };

    explicit XlsxWriter(Mode mode = Mode::normal);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Sheets in the order added; the name must be valid (see sheetName).
    Sheet addSheet(const QString& name);
    Format format(const Style& style);
    // Closes the workbook and gives the file's bytes; the writer is done with afterwards.
    QByteArray finish();

    // The text cut to `length` characters, never inside a surrogate pair.
    static QString cut(const QString& text, qsizetype length);

private:
    // Removed when the writer goes; one a crash leaves is removed at the next start.
    OwnTempDir m_directory{QStringLiteral("xlsx")};
    QString m_path;
    QByteArray m_tmpdir;  // kept alive: the workbook holds the pointer
    lxw_workbook* m_workbook = nullptr;
};
