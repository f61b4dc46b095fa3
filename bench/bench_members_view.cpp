// The members tab's view model over the generated church, timed from the call to the rows
// in its list model, beside the bare repository call each step wraps: the first page, a
// name search (the debounce fired at once) and a further page with 600 rows held.
#include "bench_support.h"

#include "data/providers/paged_controller.h"
#include "features/members/members_view_model.h"
#include "manual_debouncer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

namespace {

// Turns the event loop until `done` holds.
template <typename Done>
void until(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

struct Screen {
    RepositoryProvider repository{[] { return std::shared_ptr<ChurchRepository>(church().repository); }};
    MembersController members{repository};
    Provider<Permissions> permissions{[] { return Permissions{}; }};
    ManualDebouncer* debounce = nullptr;
    std::unique_ptr<MembersViewModel> vm;

    Screen()
    {
        vm = std::make_unique<MembersViewModel>(MembersContext{.members = &members,
                                                               .repository = &repository,
                                                               .permissions = &permissions,
                                                               .debouncers = [this](std::chrono::milliseconds delay) {
                                                                   auto d = std::make_unique<ManualDebouncer>(delay);
                                                                   debounce = d.get();
                                                                   return d;
                                                               }});
    }
    bool settled() const { return !members.state().isLoading(); }
};

void firstPageModel(benchmark::State& state)
{
    for (auto _ : state) {
        Screen screen;
        until([&] { return screen.vm->rowModel().count() > 0; });
    }
}

void firstPageCall(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(church().repository->members(QStringLiteral("active"), std::nullopt, 30)));
}

void searchModel(benchmark::State& state)
{
    Screen screen;
    until([&] { return screen.settled() && screen.vm->rowModel().count() > 0; });
    bool upper = false;
    for (auto _ : state) {
        // Another spelling each time, so the controller reloads; the store ignores case.
        upper = !upper;
        screen.vm->setSearchText(upper ? QStringLiteral("WANJIRU") : QStringLiteral("wanjiru"));
        screen.debounce->fire();
        until([&] { return screen.settled() && screen.vm->face() == QLatin1String("rows"); });
    }
}

void searchCall(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(church().repository->members(QStringLiteral("active"), QStringLiteral("wanjiru"), 30)));
}

void loadMoreModel(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen.members.refresh();
        until([&] { return screen.settled() && screen.vm->rowModel().count() == 30; });
        while (screen.vm->rowModel().count() < 600) {
            const int before = screen.vm->rowModel().count();
            screen.vm->loadMore();
            until([&] { return screen.vm->rowModel().count() > before; });
        }
        state.ResumeTiming();
        screen.vm->loadMore();
        until([&] { return screen.vm->rowModel().count() > 600; });
    }
}

void loadMoreCall(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(church().repository->members(QStringLiteral("active"), std::nullopt, 30, 600)));
}

struct Timed {
    const char* name;
    void (*body)(benchmark::State&);
};

const bool registered = [] {
    const Timed timed[] = {{"members_view/first_page/model", firstPageModel},     {"members_view/first_page/call", firstPageCall},
                           {"members_view/search_name/model", searchModel},       {"members_view/search_name/call", searchCall},
                           {"members_view/load_more_600/model", loadMoreModel}, {"members_view/load_more_600/call", loadMoreCall}};
    for (const Timed& t : timed)
        benchmark::RegisterBenchmark(t.name, t.body)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    return true;
}();

}  // namespace
