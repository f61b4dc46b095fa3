#include "data/exports/export_writers.h"

#include "core/utils/number_text.h"
#include "core/utils/xlsx_writer.h"
#include "data/models/json.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A real's shortest form that reads back the same, keeping ".0" when whole (1500.0).
QString realText(double value)
{
    QString text = shortestFixed(value);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString jsonText(const ExportJsonValue& v) { return QString::fromUtf8(json::dump(v.value)); }

// A spreadsheet program opening the file runs a text that begins like a formula ("=1+1",
// "@SUM(…)", "-2+3"): such a text goes with a leading apostrophe, which the program shows as
// text. Numbers and dates are other cells and never get one.
QString csvSafeText(const QString& s)
{
    if (s.isEmpty())
        return s;
    switch (s.front().unicode()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return u'\'' + s;
    default:
        return s;
    }
}

// A cell as the CSV file writes it.
QString csvText(const ExportCell& cell)
{
    struct Visitor {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(const QString& s) const { return s; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return realText(v); }
        QString operator()(bool v) const { return v ? QStringLiteral("Yes") : QStringLiteral("No"); }
        QString operator()(const QDateTime& d) const { return exportDay(d); }
        QString operator()(const ExportJsonValue& v) const { return jsonText(v); }
    };
    return std::visit(Visitor{}, cell);
}

void appendCsvField(QString& out, const QString& text)
{
    const bool quote = text.contains(u'"') || text.contains(u',') || text.contains(u'\n') || text.contains(u'\r');
    if (!quote) {
        out += text;
        return;
    }
    out += u'"';
    QString inner = text;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    out += inner;
    out += u'"';
}

// How many characters a cell's value takes, for the column widths: the CSV form, but
// "true" and "false" for yes/no and 23 for a date.
qsizetype widthOf(const ExportCell& cell)
{
    if (const bool* b = std::get_if<bool>(&cell))
        return *b ? 4 : 5;
    if (std::holds_alternative<QDateTime>(cell))
        return 23;
    return csvText(cell).size();
}

constexpr int widthRows = 300;
constexpr double minWidth = 10, maxWidth = 50, widthPadding = 3;
constexpr quint32 titleFill = 0xEEF1F6;
constexpr int moneyFormat = 4;  // the built-in "#,##0.00"
constexpr int firstDataRow = 4;  // sheet row 5

// The table's title as a sheet name: no \ / ? * [ ] :, at most 31 characters.
QString sheetName(const QString& title)
{
    QString name = title;
    for (const QChar c : {u'\\', u'/', u'?', u'*', u'[', u']', u':'})
        name.replace(c, u' ');
    name = XlsxWriter::cut(name, XlsxWriter::maxSheetNameLength);
    // A sheet must have a name for the file to open at all.
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

}  // namespace

QString exportDay(const QDateTime& date) { return dateOnly(date); }

QByteArray exportToCsv(const ExportTable& table)
{
    QString text;
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        if (c > 0)
            text += u',';
        appendCsvField(text, csvSafeText(table.columns.at(c).title));
    }
    for (const ExportRow& row : table.rows) {
        text += QStringLiteral("\r\n");
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += u',';
            const ExportCell& cell = row.at(c);
            const QString* s = std::get_if<QString>(&cell);
            appendCsvField(text, s != nullptr ? csvSafeText(*s) : csvText(cell));
        }
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray exportToXlsx(const ExportTable& table, const QString& churchName, const QString& subtitle, std::shared_ptr<Clock> clock)
{
    XlsxWriter writer(XlsxWriter::Mode::constantMemory);
    XlsxWriter::Sheet sheet = writer.addSheet(sheetName(table.title));
    const XlsxWriter::Format heading = writer.format({.bold = true, .fontSize = 13});
    const XlsxWriter::Format titles = writer.format({.bold = true, .fill = titleFill});
    const XlsxWriter::Format money = writer.format({.builtInFormat = moneyFormat});
    const XlsxWriter::Format day = writer.format({.numberFormat = QStringLiteral("yyyy-mm-dd")});

    const int columns = int(std::min<qsizetype>(table.columns.size(), XlsxWriter::maxColumns));
    // Widths come first: the rows are written out as they go.
    for (int c = 0; c < columns; ++c) {
        qsizetype longest = table.columns.at(c).title.size();
        for (qsizetype r = 0; r < std::min<qsizetype>(table.rows.size(), widthRows); ++r) {
            const ExportRow& row = table.rows.at(r);
            if (c < row.size())
                longest = std::max(longest, widthOf(row.at(c)));
        }
        sheet.columnWidth(c, std::clamp(double(longest) + widthPadding, minWidth, maxWidth));
    }

    sheet.text(0, 0, churchName + QStringLiteral(" · ") + table.title, heading);
    const QString exported = QLocale(QLocale::English).toString(clock->now(), QStringLiteral("d MMM yyyy HH:mm"));
    sheet.text(1, 0, QStringLiteral("%1 rows · %2 · exported %3").arg(table.rows.size()).arg(subtitle, exported));
    for (int c = 0; c < columns; ++c)
        sheet.text(3, 0 + c, table.columns.at(c).title, titles);

    std::vector<bool> isMoney(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        isMoney[size_t(c)] = table.columns.at(c).type == ExportColumnType::money;

    for (qsizetype n = 0; n < table.rows.size(); ++n) {
        const ExportRow& row = table.rows.at(n);
        const int r = int(std::min<qsizetype>(n + firstDataRow, XlsxWriter::maxRows));
        const int cells = int(std::min<qsizetype>(row.size(), columns));
        for (int c = 0; c < cells; ++c) {
            const ExportCell& cell = row.at(c);
            if (const QString* s = std::get_if<QString>(&cell)) {
                sheet.text(r, c, *s);
            } else if (const double* d = std::get_if<double>(&cell)) {
                sheet.number(r, c, *d, isMoney[size_t(c)] ? money : nullptr);
            } else if (const qint64* i = std::get_if<qint64>(&cell)) {
                sheet.number(r, c, double(*i), isMoney[size_t(c)] ? money : nullptr);
            } else if (const QDateTime* t = std::get_if<QDateTime>(&cell)) {
                const QDate date = t->date();
                // Before 1900 the spreadsheet has no day number: the date goes as text.
                if (date.isValid() && date.year() >= 1900 && date.year() <= 9999)
                    sheet.date(r, c, date, day);
                else
                    sheet.text(r, c, exportDay(*t));
            } else if (const bool* b = std::get_if<bool>(&cell)) {
                sheet.text(r, c, *b ? QStringLiteral("Yes") : QStringLiteral("No"));
            } else if (const ExportJsonValue* j = std::get_if<ExportJsonValue>(&cell)) {
                sheet.text(r, c, jsonText(*j));
            }
        }
    }
    return writer.finish();
}
