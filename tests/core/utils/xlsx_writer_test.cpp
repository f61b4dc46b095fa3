// The spreadsheet writer's own promises: bytes of a zip archive, and an error for anything
// it cannot write instead of a missing cell.
#include "core/utils/xlsx_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(XlsxWriter, HandsBackTheWorkbookAsBytes)
{
    XlsxWriter writer(XlsxWriter::Mode::constantMemory);
    XlsxWriter::Sheet sheet = writer.addSheet(QStringLiteral("Data"));
    sheet.columnWidth(0, 20);
    sheet.text(0, 0, QStringLiteral("hello"));
    sheet.number(1, 0, 2.5);
    sheet.date(2, 0, QDate(2026, 3, 1), writer.format({.numberFormat = QStringLiteral("yyyy-mm-dd")}));
    const QByteArray bytes = writer.finish();
    // A zip archive opens with this local file header signature, so the result is a package and
    // not bare XML.
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    // finish() works once per writer; a second call is refused instead of returning bytes again.
    EXPECT_THROW(writer.finish(), XlsxWriteError);
}

TEST(XlsxWriter, RefusesWhatTheFileCannotHold)
{
    XlsxWriter writer;
    EXPECT_THROW(writer.addSheet(QString(32, u'a')), XlsxWriteError);
    EXPECT_THROW(writer.addSheet(QStringLiteral("a/b")), XlsxWriteError);
    XlsxWriter::Sheet sheet = writer.addSheet(QStringLiteral("Data"));
    EXPECT_THROW(writer.addSheet(QStringLiteral("data")), XlsxWriteError);  // names differ by more than case
    // Indexes count from zero, so maxRows and maxColumns are the first ones outside, and the cell
    // accepted below is the last one inside.
    EXPECT_THROW(sheet.text(XlsxWriter::maxRows, 0, QStringLiteral("x")), XlsxWriteError);
    EXPECT_THROW(sheet.number(0, XlsxWriter::maxColumns, 1), XlsxWriteError);
    EXPECT_THROW(sheet.date(0, 0, QDate(1899, 12, 31), nullptr), XlsxWriteError);
    EXPECT_NO_THROW(sheet.text(XlsxWriter::maxRows - 1, XlsxWriter::maxColumns - 1, QStringLiteral("the last cell")));
    // The refusals above must leave the writer usable: the same workbook still finishes.
    EXPECT_FALSE(writer.finish().isEmpty());
}

TEST(XlsxWriter, CutsBetweenCharacters)
{
    // One character of four UTF-8 bytes, which QString holds as a surrogate pair of two units.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(XlsxWriter::cut(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    // A cut after the third unit would split the pair; the smile stays whole, giving 3 characters
    // in 4 units.
    EXPECT_EQ(XlsxWriter::cut(QStringLiteral("ab") + smile + QStringLiteral("cd"), 3), QStringLiteral("ab") + smile);
    EXPECT_EQ(XlsxWriter::cut(smile + smile, 1), smile);
    EXPECT_EQ(XlsxWriter::cut(QStringLiteral("ab"), 5), QStringLiteral("ab"));
}

}  // namespace
