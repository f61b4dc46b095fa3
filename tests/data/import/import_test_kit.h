#pragma once
// Sheets and rows for the import tests: workbooks written with the project's own writer,
// sheet rows made by hand, and readable prints of the records.
#include "core/utils/xlsx_writer.h"
#include "data/import/excel_import.h"
#include "data/local/local_db_fixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <variant>

inline QString text(const char* s) { return QString::fromUtf8(s); }

// A cell of a test workbook: blank, text, number or date.
using TestCell = std::variant<std::monostate, QString, double, QDate>;

// A one-sheet workbook; rows.first() is sheet row `firstRow` (1-based).
inline QByteArray workbook(const QList<QList<TestCell>>& rows, int firstRow = 1)
{
    XlsxWriter writer;
    XlsxWriter::Sheet sheet = writer.addSheet(QStringLiteral("Sheet1"));
    const XlsxWriter::Format day = writer.format({.numberFormat = QStringLiteral("yyyy-mm-dd")});
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const TestCell& cell = rows.at(r).at(c);
            const int row = firstRow - 1 + r;
            if (const QString* s = std::get_if<QString>(&cell))
                sheet.text(row, c, *s);
            else if (const double* d = std::get_if<double>(&cell))
                sheet.number(row, c, *d);
            else if (const QDate* d = std::get_if<QDate>(&cell))
                sheet.date(row, c, *d, day);
        }
    }
    return writer.finish();
}

// A sheet row as readSheet yields one: header keys and plain values.
inline SheetRow sheetRow(int row, std::initializer_list<std::pair<const char*, ImportValue>> values)
{
    SheetRow out;
    out.row = row;
    for (const auto& [key, value] : values)
        out.values.insert(QString::fromLatin1(key), value);
    return out;
}

// A text field of a row's data; none for null.
inline std::optional<QString> field(const ImportRow& row, const char* key)
{
    const auto it = row.data.find(key);
    if (it == row.data.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

inline const char* statusName(ImportStatus s)
{
    switch (s) {
    case ImportStatus::ok:
        return "ok";
    case ImportStatus::duplicate:
        return "duplicate";
    case ImportStatus::error:
        return "error";
    case ImportStatus::created:
        return "created";
    }
    return "?";
}

// "ok", "duplicate: <message>", "error: <message>" or "created <number>".
inline QString verdict(const ImportRow& row)
{
    QString out = QString::fromLatin1(statusName(row.status));
    if (row.status == ImportStatus::created)
        return out + u' ' + row.number.value_or(QString());
    if (row.message)
        out += QStringLiteral(": ") + *row.message;
    return out;
}
