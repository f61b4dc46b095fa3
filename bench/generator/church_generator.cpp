/*
 * Turns a set of generator options into a church database on disk, and reuses that database while
 * the signature stored in it matches the options. Steps register themselves during static
 * initialisation into one shared list; parse fills the options, and openGeneratedChurch opens the
 * file and runs the sorted steps over one shared context in a single transaction. Later steps read
 * what earlier ones left in that context, so their order counts. The signature is written last,
 * before the commit, so an interrupted run is recognised and made again.
 */
#include "generator/church_generator.h"

#include "data/local/local_database.h"
#include "run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <tuple>

namespace {

struct RegisteredStep {
    std::string name;
    int order;
    GeneratorStep run;
};

// Held inside a function so that it exists at the first registration: those run from static
// initialisers of several source files, whose order among each other is not fixed.
std::vector<RegisteredStep>& steps()
{
    static std::vector<RegisteredStep> all;
    return all;
}

std::vector<RegisteredStep> orderedSteps()
{
    // Sorts a copy by order, then name, so the signature and the run come out the same however the
    // registrations were ordered.
    std::vector<RegisteredStep> out = steps();
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return std::tie(a.order, a.name) < std::tie(b.order, b.name); });
    return out;
}

const char* const signatureKey = "bench_generator";

// FNV-1a: the same seed for a step's name on every platform.
std::uint64_t nameHash(const std::string& name)
{
    std::uint64_t h = 1469598103934665603ULL;
    // Unsigned, as a byte above 127 would turn negative where char is signed and change the hash
    // there.
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Accepts the text only if the whole of it is a number: "12x" stops after two characters and
// fails, and empty text makes stod throw, which counts as a failure too. *out may have been
// changed even then.
bool parseNumber(const std::string& text, double* out)
{
    try {
        size_t used = 0;
        *out = std::stod(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool registerGeneratorStep(const char* name, int order, GeneratorStep step)
{
    steps().push_back({name, order, std::move(step)});
    return true;
}

QString GeneratorOptions::tenant() const
{
    // The posted share is left out, so two shares use the same file and the signature tells them
    // apart. The defaults give bench-20000m-500000c-5y-s1.
    return QStringLiteral("bench-%1m-%2c-%3y-s%4").arg(members).arg(contributions).arg(years).arg(seed);
}

const char* GeneratorOptions::help()
{
    return "  --members=N        members of the generated church (20000)\n"
           "  --contributions=N  contributions, one to three fund lines each (500000)\n"
           "  --years=N          years the contributions span, up to today (5)\n"
           "  --posted=X         share of posted contributions (0.85)\n"
           "  --seed=N           generator seed (1)\n"
           "  --dir=DIR          folder of the generated file (church-data)\n"
           "  --admin-password=TEXT  seed the administrator Admin@<church key> with this password\n";
}

bool GeneratorOptions::parse(int argc, char** argv, std::vector<std::string>* rest)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Splits at the first '=', so a password may contain more of them; without one the text is
        // empty, which a number option refuses.
        const auto eq = arg.find('=');
        const std::string key = arg.substr(0, eq);
        const std::string text = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        if (key == "--dir") {
            directory = QString::fromStdString(text);
            continue;
        }
        if (key == "--admin-password") {
            // Refused because an empty adminPassword means no administrator in withAdministrator.
            if (text.empty()) {
                std::fprintf(stderr, "--admin-password needs a password\n");
                return false;
            }
            adminPassword = QString::fromStdString(text);
            continue;
        }
        double v = 0;
        const bool known = key == "--members" || key == "--contributions" || key == "--years" || key == "--posted" || key == "--seed";
        // Passed on before the number is parsed, so another parser's options are not reported as
        // bad.
        if (!known) {
            rest->push_back(arg);
            continue;
        }
        // A span under one year is refused since gifts draw their age from 0 to 365 * years - 1.
        // Fractions are cut off below: 2.9 years become 2.
        if (!parseNumber(text, &v) || v < 0 || (key == "--posted" && v > 1) || (key == "--years" && v < 1)) {
            std::fprintf(stderr, "bad value for %s: '%s'\n", key.c_str(), text.c_str());
            return false;
        }
        if (key == "--members")
            members = int(v);
        else if (key == "--contributions")
            contributions = int(v);
        else if (key == "--years")
            years = int(v);
        else if (key == "--posted")
            posted = v;
        else
            seed = std::uint64_t(v);
    }
    return true;
}

// Throws when the seed lacks the code; inside a step that ends the run before the commit, and the
// transaction rolls back.
std::int64_t GeneratorContext::lookupId(const char* kind, const char* code)
{
    SQLite::Statement q(db, "SELECT id FROM lookups WHERE kind = ? AND code = ?");
    q.bind(1, kind);
    q.bind(2, code);
    if (!q.executeStep())
        throw std::runtime_error(std::string("the seed has no lookup ") + kind + " " + code);
    return q.getColumn(0).getInt64();
}

std::vector<std::int64_t> GeneratorContext::lookupIds(const char* kind)
{
    std::vector<std::int64_t> ids;
    // The sort order is part of the result: callers pick by position, as the fund weights do.
    SQLite::Statement q(db, "SELECT id FROM lookups WHERE kind = ? AND is_active = 1 ORDER BY sort_order");
    q.bind(1, kind);
    while (q.executeStep())
        ids.push_back(q.getColumn(0).getInt64());
    return ids;
}

std::string GeneratorContext::syncId()
{
    std::uint64_t hi = random(), lo = random();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 10
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF), unsigned(hi & 0xFFFF),
                  unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return text;
}

// secondsOfDay has to lie from 0 to 86399; 33000 gives T09:10:00.000Z. No zone conversion takes
// place.
std::string GeneratorContext::stamp(const QDate& d, int secondsOfDay)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", d.year(), d.month(), d.day(), secondsOfDay / 3600, (secondsOfDay / 60) % 60,
                  secondsOfDay % 60);
    return text;
}

// Holds what shapes the data; directory and password are left out. A step counts by its name, so
// new code under an old name does not by itself have a file made again.
QString generatorSignature(const GeneratorOptions& options)
{
    QStringList names;
    for (const RegisteredStep& s : orderedSteps())
        names << QString::fromStdString(s.name);
    return QStringLiteral("members=%1;contributions=%2;years=%3;posted=%4;seed=%5;steps=%6")
        .arg(options.members)
        .arg(options.contributions)
        .arg(options.years)
        .arg(options.posted)
        .arg(options.seed)
        .arg(names.join(u','));
}

namespace {

// The account is written over an existing one of that name, so a file made earlier gets it
// without being made again.
std::shared_ptr<LocalDatabase> withAdministrator(std::shared_ptr<LocalDatabase> database, const GeneratorOptions& options)
{
    if (!options.adminPassword.isEmpty())
        runTask(database->saveUser({.userName = QStringLiteral("Admin@") + options.tenant(),
                                    .displayName = QStringLiteral("Admin"),
                                    .password = options.adminPassword,
                                    .isAdministrator = true}));
    return database;
}

}  // namespace

std::shared_ptr<LocalDatabase> openGeneratedChurch(const GeneratorOptions& options)
{
    LocalDatabaseRegistry registry(options.directory.isEmpty() ? QDir::current().filePath(QStringLiteral("church-data")) : options.directory,
                                   PresetChurches{});
    // The generated file is only copied: the copies get their search index where they run.
    registry.setGivingSearchIndex(false);
    const QString tenant = options.tenant();
    const QString path = registry.pathFor(tenant);
    const QString signature = generatorSignature(options);
    if (QFile::exists(path)) {
        bool current = false;
        try {
            // Opened inside the try so that it is closed again before the file is reopened or
            // removed. A damaged file or a missing meta table throws, and current stays false.
            SQLite::Database check(path.toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement q(check, "SELECT value FROM meta WHERE key = ?");
            q.bind(1, signatureKey);
            current = q.executeStep() && QString::fromStdString(q.getColumn(0).getString()) == signature;
        } catch (const std::exception&) {
        }
        if (current)
            return withAdministrator(runTask(registry.open(tenant)), options);
        std::fprintf(stderr, "generator: %s is incomplete or made otherwise; making it again\n", qPrintable(path));
        // The side files of SQLite go too: a journal or log left from the old file could be
        // applied to the new one.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }

    QElapsedTimer timer;
    timer.start();
    std::fprintf(stderr, "generator: writing %s (%s)\n", qPrintable(path), qPrintable(signature));
    std::shared_ptr<LocalDatabase> database = runTask(registry.open(tenant));
    // The whole church is one job on the file's worker, in one transaction.
    runTask(database->run([&](SQLite::Database& db) {
        // today is taken once, so a run past midnight keeps to one date.
        GeneratorContext context{.db = db, .options = options, .today = QDate::currentDate()};
        SQLite::Transaction transaction(db);
        for (const RegisteredStep& step : orderedSteps()) {
            // Seeding from the step's name gives each step its own sequence, however much the
            // steps before it drew.
            context.random.seed(options.seed * 1000003ULL + nameHash(step.name));
            step.run(context);
            std::fprintf(stderr, "generator: %s done after %.1f s\n", step.name.c_str(), timer.elapsed() / 1000.0);
        }
        SQLite::Statement mark(db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
        mark.bind(1, signatureKey);
        mark.bind(2, signature.toStdString());
        mark.exec();
        transaction.commit();
    }), std::numeric_limits<int>::max());
    std::fprintf(stderr, "generator: finished in %.1f s\n", timer.elapsed() / 1000.0);
    return withAdministrator(std::move(database), options);
}
