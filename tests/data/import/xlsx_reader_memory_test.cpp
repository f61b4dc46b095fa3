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
