// The export screen's table over the generated church, held as the screen holds it (a watch
// on its provider): the longest the event loop of the window's thread goes without a turn,
// seen by a 1 ms timer, while the gifts register loads, while a change of the file loads it
// again beside the one shown (the new table replaces the old), and after the watch has gone
// and the table is let go of. Beside them, what letting go of the same rows
// as a plain list on this thread takes, which is what the window waited for when the last
// copy of a table went there.
#include "bench_support.h"
#include "loop_watch.h"

#include "data/providers/data_providers.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

void turnFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    untilTrue([&] { return waited.elapsed() >= ms; });
}

void exportScreenStalls(benchmark::State& state)
{
    double loading = 0, reloading = 0, letGo = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        RepositoryProvider repository{[] { return std::shared_ptr<ChurchRepository>(church().repository); }};
        DataProviders data(repository);
        const ExportKey key{.kind = ExportKindKey::contributions, .status = QStringLiteral("all")};
        AsyncProvider<ExportTable>& table = data.exportProvider(key);
        // The rows shown, told apart by where they are: a table loaded again is made while
        // the one before is still held, so it never has the same address.
        const auto shownRows = [&]() -> const ExportRow* {
            const AsyncValue<ExportTable>& now = table.state();
            return !now.isLoading() && now.hasValue() ? now.value().rows.constData() : nullptr;
        };

        LoopWatch watch(1);
        auto screen = std::make_unique<Subscription>(table.watch([](const AsyncValue<ExportTable>&) {}));
        untilTrue([&] { return shownRows() != nullptr; });
        loading = std::max(loading, watch.takeLongestMs());
        rows = table.state().value().rows.size();

        // A write to the file while the screen shows the table: it loads again, and the new
        // table replaces the one shown.
        const ExportRow* before = shownRows();
        repository.invalidate();
        untilTrue([&] { return shownRows() != nullptr && shownRows() != before; });
        turnFor(200);
        reloading = std::max(reloading, watch.takeLongestMs());

        // The screen goes, and the table with it; a change meanwhile reads nothing.
        screen.reset();
        repository.invalidate();
        turnFor(500);
        letGo = std::max(letGo, watch.takeLongestMs());
        if (data.exportProvider(key).state().hasValue()) {
            state.SkipWithError("the unwatched table was kept");
            break;
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["loading_ms"] = loading;
    state.counters["reloading_ms"] = reloading;
    state.counters["after_ms"] = letGo;
}

// The same rows let go of as a plain list on this thread, the table's own copy emptied
// first so nothing else holds them.
void plainListDrop(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ExportTable table = runTask(church().repository->exportTable(ExportKindKey::contributions, {}));
        QList<ExportRow> plain = std::move(static_cast<QList<ExportRow>&>(table.rows));
        if (!table.rows.isEmpty() || plain.isEmpty())
            throw std::logic_error("bench: the rows did not move to the plain list");
        state.ResumeTiming();
        plain = QList<ExportRow>();
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("exports_screen/contributions_stalls", exportScreenStalls)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark("exports_screen/contributions_plain_drop", plainListDrop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    return true;
}();

}  // namespace
