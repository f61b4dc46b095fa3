#pragma once
// What every benchmark file shares: the generated church, the repository over it, and
// the pairing of a repository operation with the same SQL run straight through SQLite
// (its floor). Add benchmarks in a new bench/*.cpp file with BENCH_COMPARE.
#include "data/local/local_database.h"
#include "data/repositories/local/local_church_repository.h"
#include "generator/church_generator.h"
#include "run_task.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

struct BenchChurch {
    GeneratorOptions options;
    // The run copy's church files; a scope made by a benchmark opens the same file through it.
    std::shared_ptr<LocalDatabaseRegistry> registry;
    std::shared_ptr<LocalDatabase> database;
    std::shared_ptr<LocalChurchRepository> repository;
    QString userName;
    // --smoke (the test build's quick run): the workloads of fixed size, such as the large
    // workbooks, shrink to a small fraction; the figures then mean nothing.
    bool smoke = false;
};

// Open before the first benchmark runs.
BenchChurch& church();

// Runs `body` as one job on the church file's connection and waits for it; inside a job it
// runs at once. The floors and the samples read the file only this way: the connection
// belongs to the file's worker.
void onFile(const std::function<void()>& body);
// The connection's handle while `onFile` runs its body; throws anywhere else.
sqlite3* fileHandle();

// Registers "<name>/repository" and "<name>/sqlite"; the summary prints their medians and
// ratio. The floor runs on the file's worker: it reads through Sql only, never through the
// repository, whose jobs must be queued from the thread that opened the file. Before timing, both bodies run once with the statements traced, and a pair whose
// SQL differs is reported, so the floor stays the same SQL as the repository's. The floor
// runs as one job on the file's connection, so both sides pay the trip to the worker.
bool registerComparison(const std::string& name, std::function<void()> repository, std::function<void()> sqlite);
// Runs every pair once with tracing; false when some floor runs other SQL. main calls it.
bool checkComparisons();
// Runs each repository body a few times while a zero-time timer watches the event loop, and
// keeps per pair the longest time the loop did not come round (the longest the UI thread
// would have been blocked). main calls it before the timed runs.
void measureBlocking();
// The longest block measured for a pair, in milliseconds; negative when not measured.
double longestBlockMs(const std::string& name);
// Registers "<name>/model" (a view model's step, timed until its model shows the result)
// and "<name>/call" (the bare repository call the step wraps); the summary prints their
// medians and ratio. Both run on the thread that opened the file, through its event loop.
void registerViewPair(const std::string& name, void (*model)(benchmark::State&), void (*call)(benchmark::State&));
// Turns this thread's event loop until `done` holds; throws after 30 s.
void untilTrue(const std::function<bool()>& done);

#define BENCH_COMPARE_JOIN2(a, b) a##b
#define BENCH_COMPARE_JOIN(a, b) BENCH_COMPARE_JOIN2(a, b)
// BENCH_COMPARE(name, repositoryBody, sqliteBody), the bodies as lambdas.
#define BENCH_COMPARE(name, ...) static const bool BENCH_COMPARE_JOIN(benchComparison_, __LINE__) = registerComparison(name, __VA_ARGS__)

// One prepared statement straight on the church's connection, finalised when it goes.
class Sql {
public:
    explicit Sql(const char* text);
    explicit Sql(const std::string& text) : Sql(text.c_str()) {}
    ~Sql();
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    Sql& bind(int index, std::int64_t value);
    Sql& bind(int index, int value) { return bind(index, std::int64_t(value)); }
    Sql& bind(int index, double value);
    Sql& bind(int index, const std::string& value);
    Sql& bindNull(int index);

    bool step();  // true while there is a row
    void run();   // steps to the end and resets, so the statement can be bound again
    void reset();  // back to before its first step, its values still bound
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    // Reads every column of the row the way a row reader must (type, then value).
    void readRow();

private:
    sqlite3_stmt* m_statement = nullptr;
};

void sqlExec(const char* text);

// What the repository reads for the signed-in user's rights, inside the caller's read
// transaction (on the file, in a floor): a local profile, as the bench user has no kept one.
void userRightsFloor();
