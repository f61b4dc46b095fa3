// The reader's limits over files built to press them: each hostile file is refused, with
// its reason, and a file within every limit is read, and none of them makes the process's
// resident memory grow by more than the reader may hold. The peak is Linux's; elsewhere
// only the outcomes are checked.
#include "data/import/excel_import.h"
#include "data/import/xlsx_reader.h"

#include "core/network/api_exception.h"
#include "large_workbooks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>

namespace {

constexpr qint64 readerMib = 1024 * 1024;

// The reader may hold 300 MB above what the process held before. The checked build's
// allocator holds up to 256 MB of freed blocks before it reuses them, so it is given that.
#if defined(__SANITIZE_ADDRESS__)
constexpr double readerBoundMb = 300 + 256;
#else
constexpr double readerBoundMb = 300;
#endif

struct ReaderCase {
    const char* name;
    std::function<QByteArray()> file;
    const char* refusal;  // the reader's reason, or nullptr for a file it reads
    qint64 rows;          // rows handed on when it is read
};

}  // namespace

TEST(XlsxReaderMemory, HostileFilesAreRefusedAndReadableOnesReadWithinTheBound)
{
    const ReaderCase cases[] = {
        {"not a zip", [] { return QByteArray(1024 * 1024, 'x'); }, "not a zip archive", 0},
        {"truncated zip",
         [] {
             const QByteArray whole = bigxlsx::withinLimits(2 * readerMib, 2 * readerMib);
             return whole.left(whole.size() / 2);
         },
         "not a zip archive", 0},
        {"2,100 entries", [] { return bigxlsx::manyEntries(2100); }, "too many entries", 0},
        {"entity expansion", [] { return bigxlsx::entityExpansion(); }, "DTD in part", 0},
        {"sheet outside the package", [] { return bigxlsx::pathTraversal(); }, nullptr, 0},
        {"1,048,577 rows", [] { return bigxlsx::tooManyRows(xlsx::maxRows + 1); }, "too many rows", 0},
        {"shared strings of 300 MiB", [] { return bigxlsx::oversizedStrings(300 * readerMib); }, "part too large", 0},
        // One-letter strings, which each cost four times their bytes when every one was a
        // string of its own, and a sheet of rows of them.
        {"shared strings and a sheet of 12 MiB each", [] { return bigxlsx::withinLimits(12 * readerMib, 12 * readerMib); }, nullptr, 47843},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.file();
        bigxlsx::resetPeak();
        const qint64 before = bigxlsx::peakResident();
        qint64 rows = 0;
        QString refusal;
        try {
            xlsx::readFirstWorksheet(bytes, [&rows](const XlsxRow&) { ++rows; });
        } catch (const XlsxReadError& e) {
            refusal = QString::fromUtf8(e.what());
        }
        const qint64 peak = bigxlsx::peakResident();
        EXPECT_EQ(refusal, c.refusal != nullptr ? QString::fromLatin1(c.refusal) : QString());
        if (c.refusal == nullptr)
            EXPECT_EQ(rows, c.rows);
        if (before >= 0 && peak >= 0)
            EXPECT_LT(double(peak - before) / 1e6, readerBoundMb);
    }
}

// The import's read hands each row on as it comes: a sheet is never held whole beside the
// rows made from it, and every refusal reaches the user as the one text.
TEST(XlsxReaderMemory, TheImportsReadTurnsEveryRefusalIntoTheUsersText)
{
    for (const QByteArray& bytes : {bigxlsx::oversizedStrings(300 * readerMib), bigxlsx::entityExpansion(), bigxlsx::manyEntries(2100)}) {
        try {
            readSheet(bytes);
            ADD_FAILURE() << "read";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), ImportText::unreadableWorkbook);
        }
    }
    try {
        readSheet(bigxlsx::pathTraversal());
        ADD_FAILURE() << "read";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The sheet is empty."));
    }
}

// The import's read of sheets of the smallest rows: each row keeps only its values beside the
// header's keys, shared by all rows, so a sheet of a million one-cell rows is read within the
// bound (a row took about 2.9 KB, three gigabytes for the sheet), and one past the format's
// rows is refused within it, however wide its header.
TEST(XlsxReaderMemory, SheetsOfManySmallRowsAreReadOrRefusedWithinTheBound)
{
    struct Case {
        const char* name;
        int rows;
        int headers;
        qsizetype read;  // rows read, or -1 for a refusal
    };
    const Case cases[] = {
        {"a header and 1,048,575 one-cell rows", xlsx::maxRows - 1, 1, xlsx::maxRows - 1},
        {"1,048,600 one-cell rows", xlsx::maxRows + 24, 1, -1},
        {"16,384 headers and 1,048,600 one-cell rows", xlsx::maxRows + 24, xlsx::maxColumns, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = bigxlsx::oneCellRows(c.rows, c.headers);
        bigxlsx::resetPeak();
        const qint64 before = bigxlsx::peakResident();
        qsizetype read = -1;
        try {
            const QList<SheetRow> rows = readSheet(bytes);
            read = rows.size();
            if (!rows.isEmpty()) {
                EXPECT_EQ(rows.last().row, c.rows + 1);
                EXPECT_EQ(rows.last().values.value(QStringLiteral("h0")), ImportValue(qint64(1)));
                EXPECT_EQ(rows.last().values.keys(), QStringList{QStringLiteral("h0")});
            }
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), ImportText::unreadableWorkbook);
        }
        const qint64 peak = bigxlsx::peakResident();
        EXPECT_EQ(read, c.read);
        if (before >= 0 && peak >= 0) {
            std::printf("%s: peak above start %.1f MB\n", c.name, double(peak - before) / 1e6);
            EXPECT_LT(double(peak - before) / 1e6, readerBoundMb);
        }
    }
}
