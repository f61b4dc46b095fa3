// The giving tab's first page: its view model over the generated church, signed in to the
// church file as the application is, timed from the call to the day groups in its model,
// beside the bare repository call it wraps.
#include "bench_support.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/giving_contexts.h"
#include "data/auth/auth_controller.h"
#include "ui/features/giving/contributions_view_model.h"
#include "ui/features/giving/giving_context.h"
#include "manual_debouncer.h"
#include "memory_secure_store.h"
#include "memory_settings_store.h"

#include <QCoreApplication>
#include <QMetaEnum>

#include <memory>
#include <stdexcept>
#include <variant>

namespace {

const QString kPassword = QStringLiteral("Bench#2026");

// A composition root signed in offline to the run copy of the church, through the same
// registry (so the same open file) as the rest of the benchmarks.
struct SignedInScope {
    std::unique_ptr<AppScope> scope;

    SignedInScope()
    {
        static const bool account = [] {
            runTask(church().database->saveUser(LocalUserInput{.userName = church().userName, .displayName = QStringLiteral("Clerk"), .password = kPassword}));
            return true;
        }();
        (void)account;
        scope = std::make_unique<AppScope>(AppScopeOptions{.settingsStore = std::make_shared<MemorySettingsStore>(),
                                                           .secureStore = std::make_shared<MemorySecureStore>(),
                                                           .databases = church().registry,
                                                           .clock = Clock::system(),
                                                           .serverUrl = QStringLiteral("http://127.0.0.1:9"),
                                                           .demoWait = std::chrono::milliseconds(0)});
        AuthController& auth = scope->authControllerProvider();
        untilTrue([&] { return !std::holds_alternative<AuthRestoring>(auth.state()); });
        runTask(auth.signInLocal(church().userName, kPassword));
        if (!std::dynamic_pointer_cast<LocalChurchRepository>(scope->repository()))
            throw std::logic_error("bench: the signed-in scope does not read the church file");
    }
    ~SignedInScope()
    {
        // Lets what the sign-in left queued finish before the scope goes.
        QCoreApplication::processEvents();
    }
};

DebouncerFactory manualDebouncers()
{
    return [](std::chrono::milliseconds delay) { return std::make_unique<ManualDebouncer>(delay); };
}

void firstPageModel(benchmark::State& state)
{
    SignedInScope signedIn;
    ContributionsController& list = signedIn.scope->contributionsControllerProvider();
    for (auto _ : state) {
        state.PauseTiming();
        // Nobody watches the kept list now: made stale, it lets its page go on the next turn,
        // and the next tab loads the first page again.
        list.invalidate();
        untilTrue([&] { return !list.state().hasValue(); });
        state.ResumeTiming();
        GivingContext context = givingContextOf(*signedIn.scope);
        context.debouncers = manualDebouncers();
        ContributionsViewModel tab(std::move(context));
        untilTrue([&] { return tab.state() != ContributionsViewModel::State::Loading; });
        if (tab.state() != ContributionsViewModel::State::List)
            throw std::runtime_error(std::string("bench: the giving tab shows ") + QMetaEnum::fromType<ContributionsViewModel::State>().valueToKey(int(tab.state())) + ", not its list");
        benchmark::DoNotOptimize(tab.groups()->rowCount());
    }
}

void firstPageCall(benchmark::State& state)
{
    SignedInScope signedIn;
    const std::shared_ptr<ChurchRepository> repository = signedIn.scope->repository();
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(repository->contributions(std::nullopt, 0, QStringLiteral("all"), 30)));
}

const bool registered = [] {
    registerViewPair("giving_view/first_page", firstPageModel, firstPageCall);
    return true;
}();

}  // namespace
