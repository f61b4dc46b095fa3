// Prints the resident memory of the whole application, window included, at three points on
// the generated church: the sign-in page, home after an offline sign-in as the church's
// administrator, and the giving list. The window opens as main opens it, over a copy of
// the generated file in a private data directory, with settings and secrets in memory.
//
//   resident_memory [generator options] [--settle-ms=N] [--end-at-giving] [--office-day[=N]]
//
// --end-at-giving ends the process at the giving list without freeing anything, so what a
// heap profiler (heaptrack) lists as never freed is what the window held there.
// --office-day goes on from the giving list through an office day (bench/tools/office_day.h):
// N gifts (50 unless given) typed into the gift form and saved as drafts, each posted from
// the drafts list, and home again (with 0, the giving list and home again alone); it prints the memory after the last gift, after the last
// post and at home. --end-at-gifts, --end-at-posted and --end-at-home end the process at
// that point without freeing anything, as --end-at-giving does.
//
// Linux only: resident memory is read from /proc/self/status (bench/resident-memory.sh runs
// it under Xvfb with software rendering).
#include "generator/church_generator.h"

#include "ui/app/app_scope.h"
#include "ui/app/main_window.h"
#include "data/local/local_database.h"
#include "data/auth/auth_controller.h"
#include "memory_secure_store.h"
#include "memory_settings_store.h"
#include "ui/routing/router.h"
#include "core/utils/free_memory.h"
#include "office_day.h"
#include "run_task.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(SolvendaraPlugin)

namespace {

const QString kPassword = QStringLiteral("Bench#Memory1");

// The resident memory of this process, in MB: all of it, its peak, and the part that is
// anonymous (heap, the renderer's buffers) rather than mapped files (code, fonts).
struct Resident {
    double rss = 0, peak = 0, anon = 0, file = 0;
};

Resident residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    Resident r;
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        const double mb = parts[1].toDouble() / 1024.0;
        if (parts[0] == "VmRSS:")
            r.rss = mb;
        else if (parts[0] == "VmHWM:")
            r.peak = mb;
        else if (parts[0] == "RssAnon:")
            r.anon = mb;
        else if (parts[0] == "RssFile:")
            r.file = mb;
    }
    return r;
}

// Runs the event loop until the condition holds; false after the time-out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void idle(int ms)
{
    waitFor([] { return false; }, ms);
}

// A visible item of that object name under the item, or null. Pages and delegates are not
// the QObject children of the items they show in, so the walk follows the visual tree.
QQuickItem* shown(QQuickItem* item, const char* name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = shown(child, name))
            return found;
    }
    return nullptr;
}

// 1 once signed in, -1 when the sign-in failed.
QCoro::Task<void> signInAs(AuthController* auth, QString user, QString password, int* outcome)
{
    try {
        co_await auth->signIn(std::move(user), std::move(password));
        *outcome = 1;
    } catch (...) {
        *outcome = -1;
    }
}

// The window's items, shown or not, and those that render into a layer of their own, with
// what their textures hold at four bytes a sample.
struct ItemCount {
    int items = 0;
    int layers = 0;
    double layerMb = 0;
};

void countItems(QQuickItem* item, ItemCount& count)
{
    ++count.items;
    if (auto* layer = item->property("layer").value<QObject*>(); layer && layer->property("enabled").toBool()) {
        ++count.layers;
        const int samples = std::max(1, layer->property("samples").toInt());
        // A multisampled layer resolves into a texture of its own.
        count.layerMb += item->width() * item->height() * 4.0 * (samples + (samples > 1 ? 1 : 0)) / 1048576.0;
        if (qEnvironmentVariableIsSet("RESIDENT_MEMORY_LAYERS")) {
            QString path;
            for (QQuickItem* p = item; p; p = p->parentItem()) {
                if (!p->objectName().isEmpty() || p == item)
                    path += QStringLiteral(" < ") + QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(' ') + p->objectName();
            }
            std::printf("    layer %4.0fx%-4.0f x%d %s%s\n", item->width(), item->height(), samples, item->isVisible() ? "shown " : "hidden", qPrintable(path));
        }
    }
    for (QQuickItem* child : item->childItems())
        countItems(child, count);
}

QPointer<QQuickWindow> g_window;

void report(const char* point)
{
    const Resident r = residentMb();
    std::printf("%-12s  resident %7.1f MB  (anonymous %6.1f, files %6.1f; peak %7.1f)", point, r.rss, r.anon, r.file, r.peak);
#if defined(__GLIBC__)
    // What the allocator hands out against what it holds from the system: the gap is
    // memory freed but kept in its arenas.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  heap in use %6.1f of %6.1f MB", double(heap.uordblks + heap.hblkhd) / 1048576.0,
                double(heap.arena + heap.hblkhd) / 1048576.0);
#endif
    if (g_window) {
        ItemCount count;
        countItems(g_window->contentItem(), count);
        std::printf("  items %5d, layers %3d (%4.1f MB)", count.items, count.layers, count.layerMb);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// The child's work for the office day: the copy's search index built and recorded as whole,
// as an office computer keeps it from one day to the next, outside the measured process.
int buildSearchIndex(const QString& directory, const QString& tenant)
{
    LocalDatabaseRegistry files(directory, PresetChurches{});
    std::shared_ptr<LocalDatabase> db = testing_support::runTask(files.open(tenant), 60000);
    QDeadlineTimer deadline(600000);
    while (testing_support::runTask(db->givingSearchStatus()) == GivingSearchIndex::Status::building && !deadline.hasExpired())
        idle(200);
    const bool ready = testing_support::runTask(db->givingSearchStatus()) == GivingSearchIndex::Status::ready;
    db.reset();
    return ready ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the application sets its allocator up.
    tuneAllocator();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    GeneratorOptions options;
    std::vector<std::string> rest;
    if (!options.parse(argc, argv, &rest))
        return 2;
    int settleMs = 3000;
    bool endAtGiving = false;
    std::string endAt;
    int officeGifts = -1;  // no office day
    for (const std::string& arg : rest) {
        if (arg.rfind("--settle-ms=", 0) == 0)
            settleMs = std::stoi(arg.substr(12));
        else if (arg == "--end-at-giving")
            endAtGiving = true;
        else if (arg.rfind("--build-index=", 0) == 0)
            return buildSearchIndex(QString::fromStdString(arg.substr(14)), options.tenant());
        else if (arg == "--end-at-home")
            endAt = "home again";
        else if (arg == "--end-at-first-home")
            endAt = "home";
        else if (arg == "--end-at-posted")
            endAt = "posted";
        else if (arg == "--end-at-gifts")
            endAt = "gifts";
        else if (arg == "--office-day")
            officeGifts = 50;
        else if (arg.rfind("--office-day=", 0) == 0)
            officeGifts = std::max(0, std::stoi(arg.substr(13)));
        else if (arg.rfind("--benchmark", 0) != 0) {
            std::fprintf(stderr, "usage: resident_memory [options] [--settle-ms=N] [--end-at-giving] [--office-day[=N]] [--end-at-gifts|posted|home]\n%s",
                         GeneratorOptions::help());
            return 2;
        }
    }

    // The generated file is copied, so the shared one is never written; the copy gets the
    // administrator through the generator, which finds it current and only adds the account.
    QTemporaryDir data;
    QString source;
    {
        GeneratorOptions plain = options;
        plain.adminPassword.clear();
        source = openGeneratedChurch(plain)->path();
    }
    auto registry = std::make_shared<LocalDatabaseRegistry>(data.filePath(QStringLiteral("churches")), PresetChurches{});
    const QString copy = registry->pathFor(options.tenant());
    QDir().mkpath(registry->directory());
    if (!QFile::copy(source, copy)) {
        std::fprintf(stderr, "resident_memory: could not copy %s\n", qPrintable(source));
        return 1;
    }
    {
        GeneratorOptions withAdmin = options;
        withAdmin.directory = registry->directory();
        if (withAdmin.adminPassword.isEmpty())
            withAdmin.adminPassword = kPassword;
        options.adminPassword = withAdmin.adminPassword;
        openGeneratedChurch(withAdmin);
    }
    if (officeGifts >= 0) {
        QStringList childArgs;
        for (int i = 1; i < argc; ++i)
            childArgs.append(QString::fromLocal8Bit(argv[i]));
        childArgs.append(QStringLiteral("--build-index=") + registry->directory());
        if (QProcess::execute(QCoreApplication::applicationFilePath(), childArgs) != 0) {
            std::fprintf(stderr, "resident_memory: the copy's search index was not built\n");
            return 1;
        }
    }

    auto settings = std::make_shared<MemorySettingsStore>();
    // The office day types into the form: the first-run tour must not lie over it.
    if (officeGifts >= 0)
        settings->values.insert(QStringLiteral("tour_done:admin@") + options.tenant().toLower(), true);
    {
        AppScope scope(AppScopeOptions{.settingsStore = settings,
                                       .secureStore = std::make_shared<MemorySecureStore>(),
                                       .databases = registry,
                                       .clock = Clock::system(),
                                       // Nobody answers there: the sign-in stays on this machine.
                                       .serverUrl = QStringLiteral("http://127.0.0.1:9")});
        std::unique_ptr<QQmlApplicationEngine> engine = openMainWindow(scope, nullptr);
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        if (!window) {
            std::fprintf(stderr, "resident_memory: no window\n");
            return 1;
        }
        g_window = window;
        Router& router = scope.routerProvider();
        const auto at = [&](const char* location) { return router.location() == QLatin1String(location); };

        bool ok = waitFor([&] { return at("/login"); }, 20000);
        idle(settleMs);
        report(ok ? "sign-in" : "sign-in (never shown)");

        const QString user = QStringLiteral("Admin@") + options.tenant();
        int outcome = 0;
        QCoro::Task<void> signing = signInAs(&scope.authControllerProvider(), user, options.adminPassword, &outcome);
        if (!waitFor([&] { return outcome != 0; }, 60000) || outcome < 0) {
            std::fprintf(stderr, "resident_memory: the sign-in as %s failed\n", qPrintable(user));
            return 1;
        }
        ok = waitFor([&] { return at("/home") && shown(window->contentItem(), "kpiCarousel"); }, 60000);
        idle(settleMs);
        report(ok ? "home" : "home (never loaded)");
        if (endAt == "home") {
            data.remove();
            std::_Exit(ok ? 0 : 1);
        }

        router.go(QStringLiteral("/giving"));
        ok = waitFor(
            [&] {
                QQuickItem* list = shown(window->contentItem(), "contributionGroups");
                return list && list->property("count").toInt() > 0;
            },
            60000);
        idle(settleMs);
        report(ok ? "giving list" : "giving list (never loaded)");
        if (endAtGiving) {
            data.remove();  // the copy of the church file, which nothing closes now
            std::_Exit(ok ? 0 : 1);
        }

        if (officeGifts >= 0) {
            const std::string last = "gift " + std::to_string(officeGifts);
            const auto point = [&](const char* name, const char* end) {
                return [&, name, end] {
                    idle(settleMs);
                    report(name);
                    if (endAt == end) {
                        data.remove();
                        std::_Exit(0);
                    }
                };
            };
            OfficeDayPoints points{.afterGifts = point(last.c_str(), "gifts"),
                                   .afterPosting = point("posted", "posted"),
                                   .afterClosing = point("home again", "home again")};
            if (!runOfficeDay(window, officeGifts, points))
                return 1;
#if defined(__GLIBC__)
            // What is left once the allocator hands back every free page: the floor under
            // "home again" that no letting go in the program could go below.
            malloc_trim(0);
            report("trimmed");
#endif
        }

        engine.reset();  // the pages go before the objects they use
    }
    return 0;
}
