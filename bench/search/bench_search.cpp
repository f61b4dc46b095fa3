// The giving list's search on the generated church: the search index's build (time, size,
// the longest the UI thread's event loop could not run, how long a list page queued behind
// one of its steps waited for the worker, median and worst), then a table of terms, each
// one's page plus total answered with the index beside the scan on the same file.
//
//   bench_search [generator options] [--repetitions=15] [--scan-repetitions=3]
// Fails when the index and the scan answer a term differently.
#include "data/local/local_database.h"
#include "data/local/local_worker.h"
#include "data/repositories/local/local_church_repository.h"
#include "generator/church_generator.h"
#include "loop_watch.h"
#include "run_task.h"
#include "core/utils/free_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double elapsedMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Turns the event loop for about `ms`.
void turnLoop(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

std::string sample(const std::shared_ptr<LocalDatabase>& db, const char* sql)
{
    return runTask(db->run([sql](SQLite::Database& c) {
        SQLite::Statement q(c, sql);
        return q.executeStep() && !q.getColumn(0).isNull() ? q.getColumn(0).getString() : std::string("none");
    }));
}

// Mixed case, as a clerk may type a code read off a phone.
std::string mixed(std::string s)
{
    for (size_t i = 0; i < s.size(); i += 2)
        s[i] = char(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

struct Term {
    std::string text;
    const char* what;
};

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
    int repetitions = 15;
    int scanRepetitions = 3;
    for (const std::string& a : rest) {
        if (a.rfind("--repetitions=", 0) == 0) {
            repetitions = std::max(1, std::atoi(a.c_str() + std::strlen("--repetitions=")));
        } else if (a.rfind("--scan-repetitions=", 0) == 0) {
            scanRepetitions = std::max(1, std::atoi(a.c_str() + std::strlen("--scan-repetitions=")));
        } else {
            std::fprintf(stderr, "usage: bench_search [options] [--repetitions=N] [--scan-repetitions=N]\n%s", GeneratorOptions::help());
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }

    // A copy of the generated church, without any index, in a folder of its own.
    const QString generated = openGeneratedChurch(options)->path();
    const QString runDir = QFileInfo(generated).dir().filePath(QStringLiteral("search-run"));
    QDir().mkpath(runDir);
    const QString tenant = options.tenant();
    QString copy;
    {
        LocalDatabaseRegistry probe(runDir, PresetChurches{});
        copy = probe.pathFor(tenant);
    }
    const auto removeCopy = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm", "-search"})
            QFile::remove(copy + QLatin1String(suffix));
    };
    removeCopy();
    if (!QFile::copy(generated, copy)) {
        std::fprintf(stderr, "bench_search: could not copy %s\n", qPrintable(generated));
        return 1;
    }
    const QString user = QStringLiteral("clerk@") + tenant;
    int failures = 0;
    {
        // ---- the build ----
        struct Build {
            double ms = 0;
            double longestStallMs = 0;
            int pages = 0;
            double longestPageMs = 0;
            // From a page's query to the moment the worker took it up: the rest of the step it
            // was queued behind.
            std::vector<double> waitsMs;
            bool ready = false;
        };
        // Opens the copy without an index file and waits for the index; with `pages`, a list
        // page now and then, as a clerk would open one meanwhile.
        const auto build = [&](bool pages) {
            QFile::remove(GivingSearchIndex::pathFor(copy));
            Build out;
            LocalDatabaseRegistry files(runDir, PresetChurches{});
            const LoopWatch watch(0);
            QElapsedTimer took;
            took.start();
            const std::shared_ptr<LocalDatabase> db = runTask(files.open(tenant));
            const auto repo = std::make_shared<LocalChurchRepository>(db, user);
            while (runTask(db->givingSearchStatus()) == GivingSearchIndex::Status::building) {
                if (pages) {
                    // A job of nothing queued with the page, just before it: it starts the
                    // moment the worker is free for the page.
                    const auto queued = std::chrono::steady_clock::now();
                    QCoro::Task<std::chrono::steady_clock::time_point> taken =
                        db->run([](SQLite::Database&) { return std::chrono::steady_clock::now(); });
                    QElapsedTimer page;
                    page.start();
                    runTask(repo->contributions(std::nullopt, 0, QStringLiteral("all"), 30));
                    out.longestPageMs = std::max(out.longestPageMs, elapsedMs(page));
                    out.waitsMs.push_back(std::chrono::duration<double, std::milli>(runTask(std::move(taken)) - queued).count());
                    ++out.pages;
                }
                // Every look at the status is a job queued, which ends the step under way.
                turnLoop(100);
            }
            out.ms = elapsedMs(took);
            out.longestStallMs = watch.longestMs();
            out.ready = runTask(db->givingSearchStatus()) == GivingSearchIndex::Status::ready;
            return out;
        };
        const Build quiet = build(false);
        const Build busy = build(true);

        // The next start finds the index kept.
        LocalDatabaseRegistry indexedFiles(runDir, PresetChurches{});
        QElapsedTimer reopening;
        reopening.start();
        const std::shared_ptr<LocalDatabase> indexed = runTask(indexedFiles.open(tenant));
        const bool kept = runTask(indexed->givingSearchStatus()) == GivingSearchIndex::Status::ready;
        const double reopenMs = elapsedMs(reopening);
        const auto indexedRepo = std::make_shared<LocalChurchRepository>(indexed, user);
        // The same pages with nothing being built: what the machine gives anyway.
        std::vector<double> quietPages;
        double baselineStallMs = 0;
        {
            const LoopWatch watch(0);
            for (int i = 0; i < 20; ++i) {
                QElapsedTimer page;
                page.start();
                runTask(indexedRepo->contributions(std::nullopt, 0, QStringLiteral("all"), 30));
                quietPages.push_back(elapsedMs(page));
                turnLoop(100);
            }
            baselineStallMs = watch.longestMs();
        }
        const bool ready = quiet.ready && busy.ready && runTask(indexed->givingSearchStatus()) == GivingSearchIndex::Status::ready;

        LocalDatabaseRegistry scannedFiles(runDir, PresetChurches{});
        scannedFiles.setGivingSearchIndex(false);
        const std::shared_ptr<LocalDatabase> scanned = runTask(scannedFiles.open(tenant));
        const auto scanRepo = std::make_shared<LocalChurchRepository>(scanned, user);
        const auto count = [&](const char* sql) { return sample(scanned, sql); };

        std::printf("church: %s members, %s contributions, %.0f MB; %s, %d cores, SQLite %s\n", count("SELECT COUNT(*) FROM members").c_str(),
                    count("SELECT COUNT(*) FROM contributions").c_str(), QFileInfo(copy).size() / 1048576.0,
                    qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount(), sqlite3_libversion());
        std::printf("index %s, %.0f MB: built in %.1f s on the worker (%.1f s with a list page every 100 ms)\n", ready ? "ready" : "NOT READY",
                    QFileInfo(GivingSearchIndex::pathFor(copy)).size() / 1048576.0, quiet.ms / 1000.0, busy.ms / 1000.0);
        std::printf("opened again: %s after %.0f ms\n", kept ? "index kept, ready" : "INDEX NOT KEPT", reopenMs);
        std::printf("longest UI event loop stall: %.1f ms and %.1f ms during the builds, %.1f ms with nothing being built\n", quiet.longestStallMs,
                    busy.longestStallMs, baselineStallMs);
        std::printf("list pages during the build: %d, the longest %.1f ms (once built: median %.1f ms, longest %.1f ms)\n", busy.pages,
                    busy.longestPageMs, median(quietPages), *std::max_element(quietPages.begin(), quietPages.end()));
        std::printf("a page queued behind a build step waited for the worker: median %.1f ms, worst %.1f ms\n\n", median(busy.waitsMs),
                    busy.waitsMs.empty() ? 0.0 : *std::max_element(busy.waitsMs.begin(), busy.waitsMs.end()));
        if (!ready || !kept)
            ++failures;

        // ---- the terms ----
        const std::string reference = sample(scanned, "SELECT reference FROM contributions WHERE reference LIKE 'S%K' ORDER BY id LIMIT 1 OFFSET 4321");
        const std::string cheque = sample(scanned, "SELECT reference FROM contributions WHERE reference LIKE 'CHQ%' ORDER BY id LIMIT 1 OFFSET 77");
        const std::string number = sample(scanned, "SELECT number FROM contributions WHERE number LIKE 'PMT/%' ORDER BY id LIMIT 1 OFFSET 12345");
        const std::string draft = sample(scanned, "SELECT number FROM contributions WHERE number LIKE 'APP-PMT/%' ORDER BY id DESC LIMIT 1");
        const std::vector<Term> terms = {
            {"j", "1 character"},
            {"k", "1 character, ends most codes"},
            {"jo", "2 characters"},
            {"/2", "2 characters, punctuation"},
            {"zq", "2 characters, rare"},
            {"%", "1 character, a percent sign"},
            {"joh", "3 characters"},
            {"pmt", "3 characters, in every number"},
            {"smith", "frequent last name"},
            {"mary", "frequent first name"},
            {"john smith", "frequent full name"},
            {"eunice wekesa", "rarer full name"},
            {"nice wek", "part of a rarer name"},
            {"rotich", "last name"},
            {"ndungu", "last name, mixed in"},
            {number, "whole number"},
            {number.substr(0, number.size() - 2), "number less two digits"},
            {"pmt/2024/", "numbers of a year"},
            {draft, "whole device number"},
            {"app-pmt", "device prefix"},
            {mixed(reference), "whole code, mixed case"},
            {mixed(reference.substr(0, 6)), "start of a code"},
            {reference.substr(3, 5), "middle of a code"},
            {mixed(cheque), "cheque reference"},
            {"ft9000", "transfer prefix"},
            {"2024", "digits only"},
            {"12345", "digits only"},
            {"000", "digits, everywhere"},
            {"/2024/0", "punctuation and digits"},
            {"50%", "a percent sign"},
            {"a_b", "an underscore"},
            {"zzqx", "matches nothing"},
        };

        std::printf("%-20s %-30s %9s %12s %12s %12s %8s\n", "term", "kind", "total", "index med", "index worst", "scan med", "scan/idx");
        std::vector<double> indexedRuns;
        double indexedWorst = 0;
        // Terms of one or two characters, compared with the index's copy of the texts.
        std::vector<double> shortRuns;
        std::vector<double> shortScanRuns;
        double shortWorst = 0;
        for (const Term& term : terms) {
            const QString text = QString::fromStdString(term.text);
            const bool trigrams = GivingSearchIndex::answers(text.trimmed().toUpper());
            const auto search = [&](LocalChurchRepository& repo) { return runTask(repo.contributions(text, 0, QStringLiteral("all"), 30)); };
            // Once each first, which also proves both sides agree.
            const Paged<ContributionSummary> a = search(*indexedRepo);
            const Paged<ContributionSummary> b = search(*scanRepo);
            bool same = a.total == b.total && a.items.size() == b.items.size();
            for (qsizetype i = 0; same && i < a.items.size(); ++i)
                same = a.items.at(i).id == b.items.at(i).id;
            if (!same) {
                ++failures;
                std::fprintf(stderr, "bench_search: index and scan differ for \"%s\"\n", term.text.c_str());
            }
            // The two sides take turns, so a busy moment of the machine does not fall on one only.
            std::vector<double> indexSide;
            std::vector<double> scanSide;
            const int indexRuns = repetitions;
            for (int i = 0; i < std::max(indexRuns, scanRepetitions); ++i) {
                for (auto [repo, times, runs] : {std::tuple{indexedRepo.get(), &indexSide, indexRuns}, std::tuple{scanRepo.get(), &scanSide, scanRepetitions}}) {
                    if (i >= runs)
                        continue;
                    QElapsedTimer t;
                    t.start();
                    search(*repo);
                    times->push_back(elapsedMs(t));
                }
            }
            const double worst = *std::max_element(indexSide.begin(), indexSide.end());
            if (trigrams) {
                indexedRuns.insert(indexedRuns.end(), indexSide.begin(), indexSide.end());
                indexedWorst = std::max(indexedWorst, worst);
            } else {
                shortRuns.insert(shortRuns.end(), indexSide.begin(), indexSide.end());
                shortScanRuns.insert(shortScanRuns.end(), scanSide.begin(), scanSide.end());
                shortWorst = std::max(shortWorst, worst);
            }
            std::printf("%-20s %-30s %9lld %9.2f ms %9.2f ms %9.1f ms %8.1f%s\n", ("\"" + term.text + "\"").c_str(), term.what,
                        static_cast<long long>(a.total), median(indexSide), worst, median(scanSide), median(scanSide) / std::max(median(indexSide), 1e-3),
                        trigrams ? "" : "  (index's texts)");
        }
        std::printf("\nterms of 3 characters or more, page plus total with the index: median %.2f ms, worst %.2f ms over %zu runs\n",
                    median(indexedRuns), indexedWorst, indexedRuns.size());
        if (!shortRuns.empty())
            std::printf("terms of 1 or 2 characters, page plus total from the index's texts: median %.1f ms, worst %.1f ms over %zu runs "
                        "(the scan: median %.1f ms)\n",
                        median(shortRuns), shortWorst, shortRuns.size(), median(shortScanRuns));

        // ---- a search typed past a slow one ----
        // "k", a pause of 400 ms, then "kip", both queued as the giving list queues them; "kip"
        // is timed from its query (the debounce firing) to its answer. Without the list's scope
        // each search waits for the one before it, as they all did before.
        static const int givingList = 0;
        const auto typedPast = [&](LocalChurchRepository& repo, bool superseding) {
            const auto query = [&](const char* term) {
                std::optional<local_worker::Superseding> scope;
                if (superseding)
                    scope.emplace(&givingList);
                return repo.contributions(QString::fromLatin1(term), 0, QStringLiteral("all"), 30);
            };
            QCoro::Task<Paged<ContributionSummary>> first = query("k");
            turnLoop(400);
            QElapsedTimer took;
            took.start();
            QCoro::Task<Paged<ContributionSummary>> second = query("kip");
            const qint64 total = runTask(std::move(second)).total;
            const double ms = elapsedMs(took);
            try {
                runTask(std::move(first));
            } catch (const local_worker::Superseded&) {
                // Stopped for "kip": its answer is dropped, as the list drops it.
            }
            return std::pair{ms, total};
        };
        std::printf("\n\"kip\" typed 400 ms after \"k\", from its query to its answer (median of %d):\n", scanRepetitions);
        for (auto [side, repo] : {std::pair{"index", indexedRepo.get()}, std::pair{"scan", scanRepo.get()}}) {
            std::vector<double> stopping;
            std::vector<double> waiting;
            qint64 totals[2] = {-1, -1};
            for (int i = 0; i < scanRepetitions; ++i) {
                const auto [a, ta] = typedPast(*repo, true);
                const auto [b, tb] = typedPast(*repo, false);
                stopping.push_back(a);
                waiting.push_back(b);
                totals[0] = ta;
                totals[1] = tb;
            }
            if (totals[0] != totals[1]) {
                ++failures;
                std::fprintf(stderr, "bench_search: \"kip\" answered differently after a stopped search\n");
            }
            std::printf("  %-5s: %8.1f ms with the older search stopped, %8.1f ms waiting behind it\n", side, median(stopping), median(waiting));
        }
    }
    removeCopy();
    return failures == 0 ? 0 : 1;
}
