/*
 * Pairs repository operations with the same SQL run straight through SQLite, and does the checks
 * and measurements around the timed runs. A registered comparison goes both to the benchmark
 * library and to a shared list, which the SQL check and the blocking measurement walk later. Raw
 * SQL runs as a job on the file's worker, which publishes the connection in a thread-local handle
 * while the body runs; prepared statements and direct execution take it from there, so they must
 * be used inside such a job. View-model pairs stay outside the list and turn the event loop until
 * their result shows.
 */
#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace {

// The pages the process has been given since it started (minor faults): a body that
// builds a large result in memory the allocator has just handed back to the system pays
// for each page again, and on some virtual machines that costs more than the work.
double pagesTaken()
{
#if defined(Q_OS_UNIX)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        return double(usage.ru_minflt);
#endif
    // With no reading to be had, both readings around a body are 0, and so is the difference.
    return 0;
}

// The sqlite side is stored already wrapped in a job on the file, so both bodies can be called
// from the same outside thread.
struct Comparison {
    std::string name;
    std::function<void()> repository;
    std::function<void()> sqlite;
};

std::vector<Comparison>& comparisons()
{
    // Comparisons are registered from static initialisers in other source files, whose order is
    // not fixed; a local static exists by the first call, whichever file comes first.
    static std::vector<Comparison> all;
    return all;
}

int traceStatement(unsigned type, void* context, void* statement, void* sqlText)
{
    // The text comes from the statement itself, with its placeholders unfilled, so two runs that
    // bind different values still compare equal.
    if (type == SQLITE_TRACE_STMT) {
        const char* text = static_cast<const char*>(sqlText);
        // Trigger programs report themselves as comments; the statement text is what counts.
        if (text && !(text[0] == '-' && text[1] == '-'))
            static_cast<std::vector<std::string>*>(context)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    }
    return 0;
}

// The connection of the job that runs now on this thread, if any.
thread_local sqlite3* t_handle = nullptr;

// SQLite keeps the pointer until tracing is switched off, so the vector has to outlive it. Null
// switches tracing off through an empty event mask.
void setTrace(std::vector<std::string>* texts)
{
    onFile([&] {
        if (texts)
            sqlite3_trace_v2(fileHandle(), SQLITE_TRACE_STMT, traceStatement, texts);
        else
            sqlite3_trace_v2(fileHandle(), 0, nullptr, nullptr);
    });
}

std::vector<std::string> traced(const std::function<void()>& body)
{
    std::vector<std::string> texts;
    setTrace(&texts);
    try {
        body();
    } catch (...) {
        // The trace must go on this path too, since the callback would otherwise write into the
        // local vector after it is gone.
        setTrace(nullptr);
        throw;
    }
    setTrace(nullptr);
    return texts;
}

std::map<std::string, double>& blocks()
{
    static std::map<std::string, double> all;
    return all;
}

// The longest stretch in which a zero-time timer of this thread could not fire while
// `body` ran, the stretches before its first and after its last firing included.
double longestStretchMs(const std::function<void()>& body)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(0);
    // Firings at 2 ms and 9 ms in a body that ends at 10 ms give stretches of 2, 7 and 1, so the
    // result is 7. A body that never turns the event loop counts as one stretch of its full
    // length.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 at = clock.nsecsElapsed();
        longest = std::max(longest, at - last);
        last = at;
    });
    probe.start();
    clock.start();
    body();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

}  // namespace

BenchChurch& church()
{
    static BenchChurch instance;
    return instance;
}

void onFile(const std::function<void()>& body)
{
    // A nested call is already on the worker, so it runs in place instead of queueing a job behind
    // the one that would wait for it.
    if (t_handle != nullptr) {
        body();
        return;
    }
    // Capturing the body by reference is enough because runTask does not return before the job is
    // done.
    runTask(church().database->run([&body](SQLite::Database& db) {
        t_handle = db.getHandle();
        try {
            body();
        } catch (...) {
            // A handle left behind would let later code on this thread use the connection outside
            // a job, and would make the next onFile skip its queueing.
            t_handle = nullptr;
            throw;
        }
        t_handle = nullptr;
    }));
}

sqlite3* fileHandle()
{
    if (t_handle == nullptr)
        throw std::logic_error("bench: the church file is read only inside onFile");
    return t_handle;
}

bool registerComparison(const std::string& name, std::function<void()> repository, std::function<void()> floor)
{
    // The wrapped floor serves the timed run, the trace check and the stored comparison alike, so
    // the trip to the worker is part of its time as well.
    const std::function<void()> sqlite = [floor] { onFile(floor); };
    comparisons().push_back({name, repository, sqlite});
    for (const auto& [side, body] : {std::pair{"repository", repository}, std::pair{"sqlite", sqlite}}) {
        // The body is copied into the benchmark, because the temporary list of pairs is gone after
        // this loop while the benchmark runs much later.
        benchmark::RegisterBenchmark((name + "/" + side).c_str(),
                                     [body = body](benchmark::State& state) {
                                         double pages = 0;
                                         for (auto _ : state) {
                                             const double before = pagesTaken();
                                             body();
                                             pages += pagesTaken() - before;
                                             // A large export table let go is freed on a pool
                                             // thread. Run straight after, the next export
                                             // would build its table while that free holds
                                             // the allocator's lock, which an export the user
                                             // starts does not meet; the free is not timed.
                                             state.PauseTiming();
                                             QThreadPool::globalInstance()->waitForDone();
                                             state.ResumeTiming();
                                         }
                                         // The sum is divided by the iterations: 300 pages over 3
                                         // runs shows as 100.
                                         state.counters["fresh_pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}

void registerViewPair(const std::string& name, void (*model)(benchmark::State&), void (*call)(benchmark::State&))
{
    // Wall time is what counts, since the calling thread spends much of a step waiting for the
    // worker and its processor time would leave that out.
    for (const auto& [side, body] : {std::pair{"model", model}, std::pair{"call", call}})
        benchmark::RegisterBenchmark((name + "/" + side).c_str(), body)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void untilTrue(const std::function<bool()>& done)
{
    if (done())
        return;
    // Blocks between events, as the application's loop does; the heartbeat only makes sure
    // the wait ends if nothing else comes.
    QTimer heartbeat;
    // One wake-up a second lets the loop look at the limit even when no event comes, so a stuck
    // wait ends about a second late at most if no single handler holds the thread.
    heartbeat.start(1000);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000)
            throw std::runtime_error("bench: a view model did not get there in 30 s");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool checkComparisons()
{
    bool same = true;
    for (const Comparison& c : comparisons()) {
        // Once untraced first, so lookups, caches and samples are loaded on both sides.
        c.repository();
        c.sqlite();
        // Both bodies run twice in this check, so one that writes, such as recording a gift, adds
        // its rows here too. Order and number of statements count as well as their text.
        const std::vector<std::string> a = traced(c.repository);
        const std::vector<std::string> b = traced(c.sqlite);
        if (a == b)
            continue;
        same = false;
        std::fprintf(stderr, "bench: %s runs other SQL than its floor\n", c.name.c_str());
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            const std::string x = i < a.size() ? a[i] : "<none>", y = i < b.size() ? b[i] : "<none>";
            if (x != y)
                std::fprintf(stderr, "  #%zu repository: %s\n  #%zu sqlite:     %s\n", i, x.c_str(), i, y.c_str());
        }
    }
    return same;
}

void measureBlocking()
{
    for (const Comparison& c : comparisons()) {
        double longest = 0;
        for (int i = 0; i < 3; ++i)
            longest = std::max(longest, longestStretchMs(c.repository));
        // The worst of three runs is kept, under the pair's name; two pairs sharing a name would
        // share this entry.
        blocks()[c.name] = longest;
    }
}

double longestBlockMs(const std::string& name)
{
    const auto it = blocks().find(name);
    return it == blocks().end() ? -1.0 : it->second;
}

Sql::Sql(const char* text)
{
    // A failed prepare leaves the statement null, so nothing is left to finalise when the
    // constructor throws and the destructor does not run.
    if (sqlite3_prepare_v2(fileHandle(), text, -1, &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(fileHandle()) + " in " + text);
}

Sql::~Sql() { sqlite3_finalize(m_statement); }

Sql& Sql::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Sql& Sql::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

Sql& Sql::bind(int index, const std::string& value)
{
    // SQLite makes its own copy of the text, so a temporary string can be bound and dropped before
    // the step. Parameters count from 1, while result columns count from 0.
    sqlite3_bind_text(m_statement, index, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Sql& Sql::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool Sql::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(fileHandle()));
    return false;
}

void Sql::run()
{
    while (step()) {
    }
    // Resetting keeps the bound values; a parameter that is not bound again keeps its last one.
    sqlite3_reset(m_statement);
}

void Sql::reset() { sqlite3_reset(m_statement); }

bool Sql::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
std::int64_t Sql::integer(int column) const { return sqlite3_column_int64(m_statement, column); }
double Sql::real(int column) const { return sqlite3_column_double(m_statement, column); }

std::string Sql::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // NULL gives an empty string, so callers that must tell the two apart ask isNull. The length
    // is taken after the text call, as it then counts the bytes of that text, embedded zeros
    // included.
    return p ? std::string(p, size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
}

void Sql::readRow()
{
    const int columns = sqlite3_column_count(m_statement);
    for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(m_statement, i));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(m_statement, i));
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            benchmark::DoNotOptimize(sqlite3_column_blob(m_statement, i));
            benchmark::DoNotOptimize(sqlite3_column_bytes(m_statement, i));
            break;
        // NULL has no value to fetch; its type check is the whole read.
        default:
            break;
        }
    }
}

void sqlExec(const char* text)
{
    char* error = nullptr;
    if (sqlite3_exec(fileHandle(), text, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before SQLite's buffer is freed, because the exception needs it
        // afterwards.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(std::string("exec: ") + message);
    }
}

// The order of the four reads matters: the check compares statement lists position by position, so
// swapping the users read with a meta read would report a mismatch. The three meta reads share one
// text and differ in the key alone.
void userRightsFloor()
{
    // Steps until SQLite reports the end, so even a single-row lookup pays for the last step.
    const auto readAll = [](Sql& q) {
        while (q.step())
            q.readRow();
    };
    Sql profile("SELECT value FROM meta WHERE key = ?");
    profile.bind(1, LocalChurchRepository::profileKey(church().userName).toStdString());
    readAll(profile);
    Sql account("SELECT * FROM users WHERE user_name = ? LIMIT 1");
    account.bind(1, church().userName.toStdString());
    readAll(account);
    Sql name("SELECT value FROM meta WHERE key = ?");
    name.bind(1, std::string("church_name"));
    readAll(name);
    Sql base("SELECT value FROM meta WHERE key = ?");
    base.bind(1, std::string("base_currency"));
    readAll(base);
}
