// The spreadsheet writers on the generated church: the contributions export as a
// spreadsheet against libxlsxwriter writing the same cells itself, and the memory that
// export takes above its table. The importer's figures are in bench_import_rows.cpp.
#include "bench_support.h"
#include "large_workbooks.h"

#include "core/utils/number_text.h"
#include "core/utils/xlsx_writer.h"
#include "data/exports/export_writers.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

namespace {

// Times exportToXlsx and a hand-written libxlsxwriter writer on one shared contributions table,
// then measures the memory exportToXlsx takes. The table comes from the repository on first use,
// before a timed loop starts, and is only read afterwards. widthsOf prepares the column widths for
// rawXlsx, which writes the cells into a temporary file, closes it and returns its bytes. The
// benchmarks register themselves through the static initialiser at the end.
LocalChurchRepository& repo() { return *church().repository; }

// The table both sides write, built once and never timed.
const ExportTable& contributionsTable()
{
    static const ExportTable table = runTask(repo().exportTable(QStringLiteral("contributions"), {}));
    return table;
}

// Both writers get the same heading texts, so their first two rows carry the same words.
const QString churchName = QStringLiteral("Bench Church");
const QString subtitle = QStringLiteral("All dates");

// The widths exportToXlsx gives this table, worked out once for the floor.
std::vector<double> widthsOf(const ExportTable& t)
{
    // Samples at most the first 300 rows, so a longer text further down does not widen its column.
    std::vector<double> widths;
    for (qsizetype c = 0; c < t.columns.size(); ++c) {
        qsizetype longest = t.columns.at(c).title.size();
        for (qsizetype r = 0; r < std::min<qsizetype>(t.rows.size(), 300); ++r) {
            // A row may hold fewer cells than there are columns; the missing ones do not count.
            if (c >= t.rows.at(r).size())
                continue;
            const ExportCell& cell = t.rows.at(r).at(c);
            if (std::holds_alternative<QDateTime>(cell))
                longest = std::max<qsizetype>(longest, 23);
            else if (const QString* s = std::get_if<QString>(&cell))
                longest = std::max(longest, s->size());
            else if (const double* d = std::get_if<double>(&cell))
                longest = std::max(longest, shortestFixed(*d).size() + (shortestFixed(*d).contains(u'.') ? 0 : 2));
            else if (const qint64* i = std::get_if<qint64>(&cell))
                longest = std::max(longest, QString::number(*i).size());
            else if (const bool* b = std::get_if<bool>(&cell))
                longest = std::max<qsizetype>(longest, *b ? 4 : 5);
        }
        // Three characters of margin, then the limits: a longest text of 12 gives 15, one of 4
        // gives 7 and is raised to 10, one of 60 gives 63 and is cut to 50.
        widths.push_back(std::clamp(double(longest) + 3, 10.0, 50.0));
    }
    return widths;
}

// Turns a libxlsxwriter error code into an exception, so a failed write cannot pass for a fast
// one.
void check(lxw_error rc)
{
    if (rc != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(rc));
}

// The floor: the same cells, formats and widths straight through libxlsxwriter in constant
// memory, and the file read back.
QByteArray rawXlsx(const ExportTable& t, const std::vector<double>& widths, const QString& exported)
{
    // Holds the library's temporary files and the workbook, and is removed on return.
    QTemporaryDir dir;
    const QByteArray tmp = dir.path().toUtf8();
    const QByteArray path = dir.filePath(QStringLiteral("raw.xlsx")).toUtf8();
    lxw_workbook_options options{};
    // Constant memory flushes a row once a later one is begun, so the cells below must be written
    // in rising row order.
    options.constant_memory = LXW_TRUE;
    // The option is a plain char pointer into tmp, so tmp has to outlive the library's use of it.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Contributions");
    lxw_format* heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_font_size(heading, 13);
    lxw_format* titles = workbook_add_format(wb);
    format_set_bold(titles);
    format_set_pattern(titles, LXW_PATTERN_SOLID);
    format_set_bg_color(titles, 0xEEF1F6);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format_index(money, 4);
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    const int columns = int(t.columns.size());
    for (int c = 0; c < columns; ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], nullptr));
    check(worksheet_write_string(ws, 0, 0, (churchName + QStringLiteral(" · ") + t.title).toUtf8().constData(), heading));
    check(worksheet_write_string(ws, 1, 0, QStringLiteral("%1 rows · %2 · exported %3").arg(t.rows.size()).arg(subtitle, exported).toUtf8().constData(), nullptr));
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(ws, 3, lxw_col_t(c), t.columns.at(c).title.toUtf8().constData(), titles));
    // Indexed by column, so the row loop tests a flag instead of the column's type for each cell.
    std::vector<bool> isMoney;
    for (const ExportColumn& column : t.columns)
        isMoney.push_back(column.type == ExportColumnType::money);
    for (qsizetype n = 0; n < t.rows.size(); ++n) {
        const ExportRow& row = t.rows.at(n);
        // Rows 0 and 1 hold the headings, row 2 stays blank and row 3 has the titles, so record 0
        // lands on row 4.
        const lxw_row_t r = lxw_row_t(n + 4);
        for (int c = 0; c < std::min<int>(columns, int(row.size())); ++c) {
            const ExportCell& cell = row.at(c);
            // A cell holding none of the types tested here is left blank.
            if (const QString* s = std::get_if<QString>(&cell)) {
                check(worksheet_write_string(ws, r, lxw_col_t(c), s->toUtf8().constData(), nullptr));
            } else if (const double* d = std::get_if<double>(&cell)) {
                check(worksheet_write_number(ws, r, lxw_col_t(c), *d, isMoney[size_t(c)] ? money : nullptr));
            } else if (const qint64* i = std::get_if<qint64>(&cell)) {
                // Spreadsheet numbers are doubles, so a whole number is exact up to 2^53.
                check(worksheet_write_number(ws, r, lxw_col_t(c), double(*i), isMoney[size_t(c)] ? money : nullptr));
            } else if (const QDateTime* when = std::get_if<QDateTime>(&cell)) {
                const QDate date = when->date();
                // Only the date is kept; the time of day is written as zero.
                lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0.0};
                check(worksheet_write_datetime(ws, r, lxw_col_t(c), &value, day));
            } else if (const bool* b = std::get_if<bool>(&cell)) {
                check(worksheet_write_string(ws, r, lxw_col_t(c), *b ? "Yes" : "No", nullptr));
            }
        }
    }
    // Closing is what assembles the file, so it must come before the read.
    check(workbook_close(wb));
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

// Gives the fixed moment 5 March 2026 14:07, the same one xlsxRaw passes as text.
class StillClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 5), QTime(14, 7)); }
};

void xlsxOurs(benchmark::State& state)
{
    const ExportTable& t = contributionsTable();
    const auto clock = std::make_shared<StillClock>();
    for (auto _ : state)
        benchmark::DoNotOptimize(exportToXlsx(t, churchName, subtitle, clock).size());
}

void xlsxRaw(benchmark::State& state)
{
    const ExportTable& t = contributionsTable();
    const std::vector<double> widths = widthsOf(t);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawXlsx(t, widths, QStringLiteral("5 Mar 2026 14:07")).size());
}

// What exportToXlsx needs above its table, the file's own bytes left out.
void xlsxMemory(benchmark::State& state)
{
    const ExportTable& all = contributionsTable();
    ExportTable t;
    t.kind = all.kind;
    t.title = all.title;
    t.columns = all.columns;
    // With fewer rows than asked for, the whole table is taken; the rows counter shows the real
    // number.
    t.rows = all.rows.mid(0, std::min<qsizetype>(all.rows.size(), state.range(0)));
    const auto clock = std::make_shared<StillClock>();
    double above = 0;
    for (auto _ : state) {
        bigxlsx::resetPeak();
        // The table already exists here, so its memory is part of the baseline.
        const qint64 before = bigxlsx::peakResident();
        const QByteArray bytes = exportToXlsx(t, churchName, subtitle, clock);
        const qint64 peak = bigxlsx::peakResident();
        // The peak is read while the file's bytes are still held, so they are taken off: 400 MB
        // before, a peak of 520 and a file of 30 leave 90.
        above = double(peak - before - bytes.size()) / 1048576.0;
        state.counters["file_MB"] = double(bytes.size()) / 1048576.0;
    }
    state.counters["above_table_MB"] = above;
    state.counters["rows"] = double(t.rows.size());
}

const bool registered = [] {
    benchmark::RegisterBenchmark("exports/xlsx_contributions/repository", xlsxOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    // The name ends in sqlite as the floor's name, but what is timed is rawXlsx, not a query.
    benchmark::RegisterBenchmark("exports/xlsx_contributions/sqlite", xlsxRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("exports/xlsx_memory", xlsxMemory)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    return true;
}();

}  // namespace
