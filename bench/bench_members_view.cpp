// The members tab's view model over the generated church, timed from the call to the rows
// in its list model, beside the bare repository call each step wraps: the first page, a
// name search (the debounce fired at once) and a further page with 600 rows held.
#include "bench_support.h"

#include "data/providers/paged_controller.h"
#include "ui/features/members/members_view_model.h"
#include "manual_debouncer.h"

#include <algorithm>
#include <memory>

namespace {

// The names searched, in turn: each search reloads and replaces the rows, on both sides.
const QString kSearches[] = {QStringLiteral("wanjiru"), QStringLiteral("otieno")};

// The view model is declared last, so it is destroyed first, while the controller, repository and
// permissions whose addresses it was given still exist. The debounce pointer owns nothing: it
// points at the debouncer handed to the view model.
struct Screen {
    RepositoryProvider repository{[] { return std::shared_ptr<ChurchRepository>(church().repository); }};
    MembersController members{repository};
    Provider<Permissions> permissions{[] { return Permissions{}; }};
    ManualDebouncer* debounce = nullptr;
    std::unique_ptr<MembersViewModel> vm;

    Screen()
    {
        vm = std::make_unique<MembersViewModel>(MemberListContext{.members = &members,
                                                               .repository = &repository,
                                                               .permissions = &permissions,
                                                               .debouncers = [this](std::chrono::milliseconds delay) {
                                                                   // The factory captures this Screen and notes the
                                                                   // debouncer before giving it away, so that a search
                                                                   // can fire it by hand. A second call would make the
                                                                   // pointer follow the newer debouncer.
                                                                   auto d = std::make_unique<ManualDebouncer>(delay);
                                                                   debounce = d.get();
                                                                   return d;
                                                               }});
    }
    bool settled() const { return !members.state().isLoading(); }
    int rows() const { return vm->rowModel().count(); }
};

// 600 rows, or on a small church the most whole pages that still leave one to load.
int heldRows()
{
    // With pages of 30 and 95 active members, 94 / 30 * 30 holds 90 rows and leaves 5 to load;
    // with exactly 90 it holds 60, since the minus one keeps the last full page free. The lower
    // bound still gives one page on a tiny church, so the load-more pair needs more than a page of
    // active members. The total is asked for once, and both sides get the same figure.
    static const int held = [] {
        const qint64 total = runTask(church().repository->members(QStringLiteral("active"), std::nullopt, 1)).total;
        const int page = MembersController::pageSize;
        return int(std::clamp<qint64>((total - 1) / page * page, page, 600));
    }();
    return held;
}

void firstPageModel(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, so the time covers setting up the controller and view model, the
        // first load, and taking them down again.
        Screen screen;
        untilTrue([&] { return screen.rows() > 0; });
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
    // The first page has to arrive before timing starts, or the first search would also pay for
    // it.
    untilTrue([&] { return screen.settled() && screen.rows() > 0; });
    size_t next = 0;
    for (auto _ : state) {
        // Alternating the names means the text differs from the one before, so an iteration never
        // repeats the search it already shows.
        const QString name = kSearches[next++ % std::size(kSearches)];
        screen.vm->setSearchText(name);
        screen.debounce->fire();
        untilTrue([&] { return screen.settled() && screen.vm->state() == MembersViewModel::State::Rows; });
    }
}

void searchCall(benchmark::State& state)
{
    size_t next = 0;
    for (auto _ : state) {
        const QString name = kSearches[next++ % std::size(kSearches)];
        benchmark::DoNotOptimize(runTask(church().repository->members(QStringLiteral("active"), name, 30)));
    }
}

void loadMoreModel(benchmark::State& state)
{
    const int held = heldRows();
    Screen screen;
    for (auto _ : state) {
        state.PauseTiming();
        // The timed step leaves one page too many, so the list goes back to its first page and is
        // filled up to the held count again, with the clock stopped.
        runTask(screen.members.refresh());
        untilTrue([&] { return screen.settled() && screen.rows() == MembersController::pageSize; });
        while (screen.rows() < held) {
            const int before = screen.rows();
            screen.vm->loadMore();
            // Waiting for the count to grow keeps the loads one after another; the next one is
            // asked for only when the last has reached the list model.
            untilTrue([&] { return screen.rows() > before; });
        }
        state.ResumeTiming();
        screen.vm->loadMore();
        untilTrue([&] { return screen.rows() > held; });
    }
}

void loadMoreCall(benchmark::State& state)
{
    const int held = heldRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(church().repository->members(QStringLiteral("active"), std::nullopt, 30, held)));
}

// The constant exists for its initialiser, which registers the pairs before main runs. Nothing
// here opens the church; the bodies do that when they run.
const bool registered = [] {
    registerViewPair("members_view/first_page", firstPageModel, firstPageCall);
    registerViewPair("members_view/search_name", searchModel, searchCall);
    registerViewPair("members_view/load_more_600", loadMoreModel, loadMoreCall);
    return true;
}();

}  // namespace
