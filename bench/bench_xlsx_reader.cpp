// The workbook reader on files built to press its limits: one within every limit (shared
// strings and a sheet of 250 MiB each from a file of about a megabyte and a half) and the
// hostile ones it must refuse. Each run reports the seconds and the peak resident memory
// above what the process held before the read (Linux only; -1 elsewhere).
#include "bench_support.h"

#include "core/network/api_exception.h"
#include "data/import/excel_import.h"
#include "data/import/xlsx_reader.h"
#include "large_workbooks.h"

#include <QElapsedTimer>

#include <map>

namespace {

constexpr qint64 mib = 1024 * 1024;

const QByteArray& fileNamed(const std::string& name)
{
    static std::map<std::string, QByteArray> files;
    auto it = files.find(name);
    if (it != files.end())
        return it->second;
    // The smoke run reads a hundredth of the parts within the limits; the refusals stay whole.
    const qint64 part = church().smoke ? 5 * mib / 2 : 250 * mib;
    QByteArray bytes;
    if (name == "within_limits")
        bytes = bigxlsx::withinLimits(part, part);
    else if (name == "strings_600MiB")
        bytes = bigxlsx::oversizedStrings(600 * mib);
    else if (name == "rows_1048577")
        bytes = bigxlsx::tooManyRows(xlsx::maxRows + 1);
    else if (name == "entries_2100")
        bytes = bigxlsx::manyEntries(2100);
    else if (name == "entities")
        bytes = bigxlsx::entityExpansion();
    else if (name == "traversal")
        bytes = bigxlsx::pathTraversal();
    else if (name == "truncated") {
        const QByteArray whole = bigxlsx::withinLimits(part, part);
        bytes = whole.left(church().smoke ? whole.size() / 2 : 700 * 1024);
    }
    else if (name == "not_a_zip")
        bytes = QByteArray(1024 * 1024, 'x');
    else if (name == "one_cell_rows")
        bytes = bigxlsx::oneCellRows(church().smoke ? xlsx::maxRows / 100 : xlsx::maxRows - 1);
    else if (name == "one_cell_rows_1048600")
        bytes = bigxlsx::oneCellRows(xlsx::maxRows + 24);
    else if (name == "one_cell_rows_1048600_wide")
        bytes = bigxlsx::oneCellRows(xlsx::maxRows + 24, xlsx::maxColumns);
    return files.emplace(name, bytes).first->second;
}

void readBig(benchmark::State& state, const std::string& name)
{
    const QByteArray& bytes = fileNamed(name);
    for (auto _ : state) {
        bigxlsx::resetPeak();
        const qint64 before = bigxlsx::peakResident();
        QElapsedTimer timer;
        timer.start();
        qint64 rows = 0, cells = 0;
        bool refused = false;
        try {
            xlsx::readFirstWorksheet(bytes, [&](const XlsxRow& row) {
                ++rows;
                cells += row.cells.size();
            });
        } catch (const XlsxReadError&) {
            refused = true;
        }
        state.counters["seconds"] = double(timer.elapsed()) / 1000.0;
        const qint64 peak = bigxlsx::peakResident();
        state.counters["peak_above_start_MB"] = before < 0 || peak < 0 ? -1.0 : double(peak - before) / 1e6;
        state.counters["file_MB"] = double(bytes.size()) / 1e6;
        state.counters["rows"] = double(rows);
        state.counters["cells"] = double(cells);
        state.counters["refused"] = refused ? 1 : 0;
    }
}

// The import's read of the same files: the sheet's rows as the import keeps them.
void readRows(benchmark::State& state, const std::string& name)
{
    const QByteArray& bytes = fileNamed(name);
    for (auto _ : state) {
        bigxlsx::resetPeak();
        const qint64 before = bigxlsx::peakResident();
        QElapsedTimer timer;
        timer.start();
        qint64 rows = 0;
        bool refused = false;
        try {
            rows = readSheet(bytes).size();
        } catch (const ApiException&) {
            refused = true;
        }
        state.counters["seconds"] = double(timer.elapsed()) / 1000.0;
        const qint64 peak = bigxlsx::peakResident();
        state.counters["peak_above_start_MB"] = before < 0 || peak < 0 ? -1.0 : double(peak - before) / 1e6;
        state.counters["file_MB"] = double(bytes.size()) / 1e6;
        state.counters["rows"] = double(rows);
        state.counters["refused"] = refused ? 1 : 0;
    }
}

const bool registered = [] {
    for (const char* name : {"one_cell_rows", "one_cell_rows_1048600", "one_cell_rows_1048600_wide"}) {
        benchmark::RegisterBenchmark((std::string("import/read_sheet/") + name).c_str(), readRows, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    for (const char* name : {"within_limits", "strings_600MiB", "rows_1048577", "entries_2100", "entities", "traversal", "truncated", "not_a_zip"}) {
        benchmark::RegisterBenchmark((std::string("import/xlsx_read/") + name).c_str(), readBig, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
