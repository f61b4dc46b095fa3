// A first sync of a new church file against a large church, and a second with nothing
// changed, timed with the peak memory of each. The church server runs in a child process
// (sync_church_server, beside this program), so the time and memory are the client's.
//
//   bench_sync [--repetitions=3] [--dir=<folder for the church files>] [sizes of sync_church_server]
// Prints each run and the medians; fails when a run reports problems, ends off par, or the
// second run pushes or fetches anything.
#include "core/network/http_client.h"
#include "core/utils/clock.h"
#include "data/local/local_database.h"
#include "data/sync/sync_service.h"
#include "run_task.h"
#include "core/utils/free_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr int kNoLimitMs = 30 * 60 * 1000;

// The process's peak resident memory in MB since the last reset; none where the system
// does not tell.
std::optional<double> memoryMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return std::nullopt;
}
std::optional<double> peakMb() { return memoryMb("VmHWM"); }
// The resident memory now, in MB.
std::optional<double> residentMb() { return memoryMb("VmRSS"); }

// Starts the next peak from the memory in use now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Run {
    double seconds = 0;
    std::optional<double> start;  // resident when it began
    std::optional<double> peak;
    SyncOutcome outcome;
};

Run timedSync(SyncService& service)
{
    resetPeak();
    Run out;
    out.start = residentMb();
    QElapsedTimer timer;
    timer.start();
    out.outcome = runTask(service.sync(), kNoLimitMs);
    out.seconds = double(timer.elapsed()) / 1000.0;
    out.peak = peakMb();
    return out;
}

QString mb(const std::optional<double>& value) { return value ? QString::number(*value, 'f', 0) + QStringLiteral(" MB") : QStringLiteral("n/a"); }

}  // namespace

int main(int argc, char** argv)
{
    // As the application sets its allocator up.
    tuneAllocator();
    QCoreApplication app(argc, argv);
    int repetitions = 3;
    QString dir;
    QStringList serverArguments;
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith(QLatin1String("--repetitions=")))
            repetitions = std::max(1, a.mid(14).toInt());
        else if (a.startsWith(QLatin1String("--dir=")))
            dir = a.mid(6);
        else if (!a.startsWith(QLatin1String("--benchmark_")))  // run-bench.sh hands every program the same flags
            serverArguments << a;
    }
    QTemporaryDir scratch;
    if (dir.isEmpty())
        dir = scratch.path();
    QDir().mkpath(dir);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_church_server"), serverArguments);
    QByteArray ready;
    while (!ready.contains('\n') && server.waitForReadyRead(120000))
        ready += server.readAll();
    const QList<QByteArray> words = ready.trimmed().split(' ');
    if (words.size() != 3 || words.at(0) != "READY") {
        std::fprintf(stderr, "the church server did not start: %s\n", ready.constData());
        server.kill();
        return 2;
    }
    const QString baseUrl = QString::fromLatin1(words.at(1));
    const QString token = QString::fromLatin1(words.at(2));
    const std::shared_ptr<HttpClient> control = createDio(baseUrl, token);

    std::printf("machine: %s, %d threads\n", qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount());
    std::printf("%-4s %12s %10s %10s %12s %10s %10s %9s %9s\n", "run", "first sync", "start", "peak", "second sync", "start", "peak",
                "records", "files");
    std::vector<double> firstTimes, secondTimes, firstPeaks, secondPeaks;
    int failures = 0;
    for (int i = 1; i <= repetitions; ++i) {
        LocalDatabaseRegistry registry(dir, PresetChurches{});
        const QString tenant = QStringLiteral("bench-sync-%1").arg(i);
        QFile::remove(registry.pathFor(tenant));
        const std::shared_ptr<LocalDatabase> database = runTask(registry.open(tenant));
        SyncService service(database, createDio(baseUrl, token), Clock::system(), kLongReceiveTimeout);

        const Run first = timedSync(service);
        runTask(control->post(QStringLiteral("/bench/clear"), HttpBody(Json::object())));
        const Run second = timedSync(service);
        const Json log = runTask(control->get(QStringLiteral("/bench/requests"))).body["data"];

        std::printf("%-4d %10.1f s %10s %10s %10.1f s %10s %10s %9d %9d\n", i, first.seconds, qPrintable(mb(first.start)),
                    qPrintable(mb(first.peak)), second.seconds, qPrintable(mb(second.start)), qPrintable(mb(second.peak)),
                    first.outcome.received, first.outcome.documents);
        firstTimes.push_back(first.seconds);
        secondTimes.push_back(second.seconds);
        if (first.peak && second.peak) {
            firstPeaks.push_back(*first.peak);
            secondPeaks.push_back(*second.peak);
        }
        for (const Run* run : {&first, &second}) {
            for (const QString& problem : run->outcome.problems) {
                std::fprintf(stderr, "problem: %s\n", qPrintable(problem));
                ++failures;
            }
            if (!run->outcome.report.atPar()) {
                std::fprintf(stderr, "run %d ended off par\n", i);
                ++failures;
            }
        }
        for (const Json& request : log) {
            const std::string text = request.get<std::string>();
            if (text.find("/sync/push") != std::string::npos || text.find("/sync/fetch") != std::string::npos) {
                std::fprintf(stderr, "the second run sent %s\n", text.c_str());
                ++failures;
            }
        }
        QFile::remove(registry.pathFor(tenant));
    }
    runTask(control->post(QStringLiteral("/bench/quit"), HttpBody(Json::object())));
    server.waitForFinished(5000);

    std::printf("median: first sync %.1f s (goal under 60 s), second %.1f s; peak %s first, %s second (goal under 300 MB, "
                "the second no higher)\n",
                median(firstTimes), median(secondTimes), qPrintable(mb(firstPeaks.empty() ? std::nullopt : std::optional(median(firstPeaks)))),
                qPrintable(mb(secondPeaks.empty() ? std::nullopt : std::optional(median(secondPeaks)))));
    return failures == 0 ? 0 : 1;
}
