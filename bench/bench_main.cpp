// The benchmark program: makes (or reuses) the generated church, works on a fresh copy of
// it so write benchmarks leave the generated file as it was, times every registered pair
// and ends with a table of medians and ratios.
#include "bench_support.h"
#include "core/utils/free_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr double allowedRatio = 1.5;
// A view model's step may add this much to the repository call it wraps, its model update included.
constexpr double allowedViewRatio = 1.2;
// An import reads the workbook and builds its rows besides the SQL its floor runs.
constexpr double allowedImportRatio = 3.0;

// The console output plus a summary of the medians of each pair.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!r.error_occurred && (median || single)) {
                m_ms[r.run_name.function_name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1000.0;
                const auto pages = r.counters.find("fresh_pages");
                if (pages != r.counters.end())
                    m_pages[r.run_name.function_name] = pages->second.value;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // The repository beside its SQLite floor, then each view model's step beside the
        // repository call it wraps.
        const auto pairs = [this](const char* first, const char* second) {
            std::map<std::string, std::pair<double, double>> out;
            for (const auto& [name, ms] : m_ms) {
                const auto slash = name.rfind('/');
                if (slash == std::string::npos)
                    continue;
                const std::string op = name.substr(0, slash), side = name.substr(slash + 1);
                if (side == first)
                    out[op].first = ms;
                else if (side == second)
                    out[op].second = ms;
            }
            return out;
        };
        // Fresh pages: what the repository's side was given by the system in a run; the
        // floor builds nothing and takes none.
        std::printf("\n%-44s %14s %14s %8s %16s %12s\n", "operation (median)", "repository", "sqlite floor", "ratio", "longest UI block",
                    "fresh pages");
        for (const auto& [op, t] : pairs("repository", "sqlite")) {
            const double ratio = t.second > 0 ? t.first / t.second : 0;
            const auto pages = m_pages.find(op + "/repository");
            std::printf("%-44s %11.3f ms %11.3f ms %8.2f %13.3f ms %12.0f%s\n", op.c_str(), t.first, t.second, ratio, longestBlockMs(op),
                        pages == m_pages.end() ? 0.0 : pages->second, ratio > allowedRatio ? "  over 1.5x" : "");
        }
        const auto imports = pairs("importer", "floor");
        if (!imports.empty()) {
            std::printf("\n%-44s %14s %14s %8s\n", "import (median)", "read+check+save", "sqlite floor", "ratio");
            for (const auto& [op, t] : imports) {
                const double ratio = t.second > 0 ? t.first / t.second : 0;
                std::printf("%-44s %11.3f ms %11.3f ms %8.2f%s\n", op.c_str(), t.first, t.second, ratio, ratio > allowedImportRatio ? "  over 3x" : "");
            }
        }
        const auto views = pairs("model", "call");
        if (views.empty())
            return;
        std::printf("\n%-44s %14s %14s %8s\n", "view model step (median)", "to its model", "bare call", "ratio");
        for (const auto& [op, t] : views) {
            const double ratio = t.second > 0 ? t.first / t.second : 0;
            std::printf("%-44s %11.3f ms %11.3f ms %8.2f%s\n", op.c_str(), t.first, t.second, ratio, ratio > allowedViewRatio ? "  over 1.2x" : "");
        }
    }

private:
    std::map<std::string, double> m_ms;
    std::map<std::string, double> m_pages;
};

qint64 scalar(const char* text)
{
    qint64 value = 0;
    onFile([&] {
        Sql q(text);
        value = q.step() ? q.integer(0) : 0;
    });
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the application sets its allocator up.
    tuneAllocator();
    QCoreApplication app(argc, argv);

    GeneratorOptions options;
    std::vector<std::string> rest;
    if (!options.parse(argc, argv, &rest))
        return 2;
    const auto smoke = std::find(rest.begin(), rest.end(), std::string("--smoke"));
    const bool smokeRun = smoke != rest.end();
    if (smokeRun)
        rest.erase(smoke);
    for (const std::string& a : rest) {
        if (a == "--help" || a == "-h") {
            std::printf("bench_local [generator options] [benchmark options]\n%s", GeneratorOptions::help());
            benchmark::PrintDefaultHelp();
            return 0;
        }
    }

    // The generated file stays where it is; the benchmarks run on a copy in run/ beside it.
    QString generated;
    // Opening adds the repository's speed indexes, as the application's first opening does.
    generated = openGeneratedChurch(options)->path();
    const QString runDir = QFileInfo(generated).dir().filePath(QStringLiteral("run"));
    // The generated file is closed by now: the benchmarks work on a copy of it.
    BenchChurch& c = church();
    c.registry = std::make_shared<LocalDatabaseRegistry>(runDir, PresetChurches{});
    QDir().mkpath(runDir);
    const QString copy = c.registry->pathFor(options.tenant());
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-search"})
        QFile::remove(copy + QLatin1String(suffix));
    if (!QFile::copy(generated, copy)) {
        std::fprintf(stderr, "bench: could not copy %s\n", qPrintable(generated));
        return 1;
    }

    c.options = options;
    c.smoke = smokeRun;
    c.database = runTask(c.registry->open(options.tenant()));
    c.userName = QStringLiteral("clerk@") + options.tenant();
    c.repository = std::make_shared<LocalChurchRepository>(c.database, c.userName);
    // The benchmarks see the file as the application does once its search index is built.
    QElapsedTimer building;
    building.start();
    while (runTask(c.database->givingSearchStatus()) == GivingSearchIndex::Status::building)
        QThread::msleep(20);
    std::printf("giving search index ready after %.1f s\n", building.elapsed() / 1000.0);

    std::printf("church: %lld members, %lld contributions, %lld lines, %.0f MB; %s, %d cores, %s\n", scalar("SELECT COUNT(*) FROM members"),
                scalar("SELECT COUNT(*) FROM contributions"), scalar("SELECT COUNT(*) FROM contribution_lines"),
                QFileInfo(copy).size() / 1048576.0, qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount(), sqlite3_libversion());
    if (!checkComparisons())
        std::fprintf(stderr, "bench: the ratios of the pairs above compare different work\n");
    measureBlocking();

    // Medians of several repetitions unless the caller says otherwise, the repetitions of
    // all benchmarks interleaved so that a busy moment of the machine does not fall on one
    // side of a pair only.
    bool repetitionsGiven = false;
    for (const std::string& a : rest)
        repetitionsGiven = repetitionsGiven || a.rfind("--benchmark_repetitions", 0) == 0;
    if (!repetitionsGiven) {
        rest.push_back("--benchmark_repetitions=5");
        rest.push_back("--benchmark_report_aggregates_only=true");
        rest.push_back("--benchmark_enable_random_interleaving=true");
    }
    std::vector<char*> benchArgs{argv[0]};
    for (std::string& a : rest)
        benchArgs.push_back(a.data());
    int benchArgc = int(benchArgs.size());
    benchmark::Initialize(&benchArgc, benchArgs.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, benchArgs.data()))
        return 2;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The copy holds what the write benchmarks added; only the generated file is kept.
    c.repository.reset();
    c.database.reset();
    c.registry.reset();
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-search"})
        QFile::remove(copy + QLatin1String(suffix));
    return 0;
}
