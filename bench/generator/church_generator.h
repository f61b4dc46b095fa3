#pragma once
// Writes a large church file through the application's own schema and seed, for the
// benchmarks. The data is made by steps; each area adds its own step in a file of this
// folder, registered with GENERATOR_STEP, without touching the others.
#include <SQLiteCpp/SQLiteCpp.h>

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

class LocalDatabase;

struct GeneratorOptions {
    int members = 20000;
    int contributions = 500000;
    int years = 5;           // contributions spread over this many years up to today
    double posted = 0.85;    // share of posted contributions; the rest drafts, voided, refunded
    std::uint64_t seed = 1;  // the same options give the same church
    QString directory;       // where the file lies; empty: church-data in the current folder
    // When set, the file gets (or keeps) the administrator "Admin@<church key>" with this
    // password, so a program can sign in to it offline. Not part of how the church is made.
    QString adminPassword;

    // The church key of the file these options make, so other sizes get their own file.
    QString tenant() const;
    // Parses --members=N, --contributions=N, --years=N, --posted=X, --seed=N, --dir=DIR,
    // --admin-password=TEXT from the command line and hands back the other arguments. On a bad value it prints
    // the problem and returns false.
    bool parse(int argc, char** argv, std::vector<std::string>* rest);
    static const char* help();
};

// What the steps share while the file is written.
struct GeneratorContext {
    SQLite::Database& db;
    const GeneratorOptions& options;
    QDate today;
    std::mt19937_64 random;  // reseeded for every step, so one step's data stays put when another changes

    std::vector<std::int64_t> memberIds;
    std::vector<std::string> memberPhones;  // empty for a member without a phone
    std::int64_t firstContributionId = 0;
    std::int64_t lastContributionId = 0;

    std::int64_t lookupId(const char* kind, const char* code);
    std::vector<std::int64_t> lookupIds(const char* kind);

    // Helpers for realistic values.
    double uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); }
    int between(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    std::string syncId();                       // a version-4 UUID from the step's generator
    static std::string stamp(const QDate& d, int secondsOfDay);  // stored UTC time stamp text
};

using GeneratorStep = std::function<void(GeneratorContext&)>;

// Steps run in ascending order (members 10, contributions 20); returns true for use in a
// static initialiser.
bool registerGeneratorStep(const char* name, int order, GeneratorStep step);
#define GENERATOR_STEP(name, order, fn) static const bool generatorStep_##fn = registerGeneratorStep(name, order, fn)

// The file's description of how it was made; a file made otherwise is made again.
QString generatorSignature(const GeneratorOptions& options);

// Creates the church file of the options in their directory (replacing an incomplete or
// outdated one) and yields it open, with the administrator when the options name a
// password. Prints progress to stderr.
std::shared_ptr<LocalDatabase> openGeneratedChurch(const GeneratorOptions& options);
