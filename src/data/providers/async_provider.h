#pragma once
// Asynchronous providers: a value computed by a coroutine (one repository operation, most
// of the time), held as an AsyncValue and read again when a dependency changes.
//
// - It computes on its first watch or read. watch() gives a Subscription whose callback sees
//   every change of the AsyncValue; read() gives the current one; future() a task for the
//   next settled value; refresh() computes at once and yields the value that lands (or
//   throws its error).
// - invalidate(), or a change of a dependency, makes the running computation stale at once
//   and is coalesced: on the next turn of the event loop the provider computes once if it is
//   watched (or awaited) then; otherwise it drops its value and computes on its next watch
//   or read.
// - Each computation has a generation; an answer of a computation that is no longer the
//   current one is dropped, so an older answer never overwrites a newer one. A task awaiting
//   a superseded computation completes with the one that replaced it. Awaiting never hangs:
//   a provider dropped while computing leaves its awaiters to that computation's answer.
// - No automatic retry: a failure stays until invalidated or refreshed.
// - Lifetime::kept lives as long as its owner; Lifetime::autoDispose drops its value on the
//   next turn after its last watcher goes (a re-watch in the same turn keeps it).
// - A running computation never touches a dropped provider: it holds what it was handed
//   (the repository among it) and finishes on its own.
#include "data/providers/async_value.h"
#include "data/providers/provider.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum class Lifetime { kept, autoDispose };

// The untyped bookkeeping: watchers, staleness, the turn's coalescing and the disposal.
class AsyncProviderBase : public ProviderNode {
    Q_OBJECT
public:
    Lifetime lifetime() const { return m_lifetime; }
    int watcherCount() const { return m_watchers; }
    // Moves on with every computation started and every invalidation.
    quint64 generation() const { return m_generation; }

    // Makes the value stale; see the top of this file.
    void invalidate();
    // Back to "not computed" unless someone watches it or waits for it: the value and a
    // running computation (which still answers its own awaiters) go, and the next read or
    // watch computes afresh.
    void releaseIfUnused();

protected:
    AsyncProviderBase(Lifetime lifetime, QObject* parent);

    void dependencyChanged() final { invalidate(); }
    void watcherAdded() final;
    void watcherRemoved() final;

    // Computes when nothing was computed yet, or the value was dropped or made stale.
    void ensureStarted();
    // A new computation, now, replacing any that runs.
    void startComputation();
    bool isDirty() const { return m_dirty; }

    // The typed side.
    virtual void beginComputation(quint64 generation) = 0;
    // The running computation is no longer current; its awaiters wait for the next one.
    virtual void supersedeComputation() = 0;
    // Back to "not computed"; a running computation is let go with its own awaiters.
    virtual void releaseValue() = 0;
    virtual bool hasPendingWaiters() const = 0;

private:
    friend class FamilyBase;

    // Nothing holds it: no watcher, nobody awaiting a computation yet to start.
    bool isUnused() const { return m_watchers == 0 && !hasPendingWaiters(); }
    void scheduleFlush();
    void flush();
    void requestDisposal();
    void disposeIfUnused();
    void drop();

    Lifetime m_lifetime;
    int m_watchers = 0;
    bool m_started = false;
    bool m_dirty = false;
    bool m_flushScheduled = false;
    bool m_disposalScheduled = false;
    quint64 m_generation = 0;
    // Set by a family: the family drops its unused entries itself.
    std::function<void()> m_disposalRequest;
};

template <typename T>
class AsyncProvider : public AsyncProviderBase {
public:
    // Starts one computation. It runs synchronously when the provider computes and must not
    // be a coroutine itself: it reads what the computation needs and hands copies of it to a
    // coroutine (parameters by value), so the computation owns everything it touches.
    using Start = std::function<QCoro::Task<T>()>;

    AsyncProvider(Lifetime lifetime, Start start, QObject* parent = nullptr)
        : AsyncProviderBase(lifetime, parent), m_start(std::move(start))
    {
    }

    // The usual form: one coroutine over the value of a plain provider, which it follows.
    // A function pointer, so it cannot capture anything that might go away while it runs.
    template <typename S>
    AsyncProvider(Lifetime lifetime, Provider<S>& source, QCoro::Task<T> (*compute)(S), QObject* parent = nullptr)
        : AsyncProvider(lifetime, [&source, compute] { return compute(source.read()); }, parent)
    {
        dependsOn(source);
    }

    ~AsyncProvider() override
    {
        if (m_current)
            m_current->owner = nullptr;
        // Only possible while the scope itself goes: nobody is left to compute for them.
        failWaiters(std::exchange(m_pending, {}), std::make_exception_ptr(ApiException(ErrorText::cancelled)));
    }

    // The current value; never starts anything.
    const AsyncValue<T>& state() const { return m_state; }

    // The current value, computing first when nothing is computed (or it was dropped or
    // invalidated). An unwatched auto-dispose provider lets it go on the next turn.
    const AsyncValue<T>& read()
    {
        ensureStarted();
        return m_state;
    }

    // onChange gets the new AsyncValue. Read the current one with state() after watching:
    // the callback does not run for the state the watch starts in.
    Subscription watch(std::function<void(const AsyncValue<T>&)> onChange)
    {
        return subscribe([this, onChange = std::move(onChange)] { onChange(m_state); });
    }

    // The next settled value: the current one when it is settled and fresh, else the one
    // the running (or a new) computation lands. Throws the computation's error.
    QCoro::Task<T> future()
    {
        ensureStarted();
        if (!m_state.isLoading())
            return settledTask(m_state);
        auto waiter = std::make_shared<Waiter>();
        (m_current ? m_current->waiters : m_pending).push_back(waiter);
        return awaitWaiter(std::move(waiter));
    }

    // Computes at once, replacing a running computation, and yields what lands.
    QCoro::Task<T> refresh()
    {
        startComputation();
        return future();
    }

    // For the notifiers built on a provider (the paged lists): replaces the settled value.
    // It starts nothing and leaves the generation as it is.
    void setValue(T value)
    {
        m_state = AsyncValue<T>::data(std::move(value));
        Q_EMIT changed();
    }

protected:
    void beginComputation(quint64 generation) override
    {
        auto computation = std::make_shared<Computation>();
        computation->owner = this;
        computation->generation = generation;
        if (m_current) {  // a refresh while one runs: its awaiters wait for this one
            m_current->owner = nullptr;
            computation->waiters = std::exchange(m_current->waiters, {});
        }
        for (auto& waiter : std::exchange(m_pending, {}))
            computation->waiters.push_back(std::move(waiter));
        m_current = computation;
        m_state = AsyncValue<T>::loading(m_state.valueOrNone());

        std::optional<QCoro::Task<T>> task;
        std::exception_ptr startError;
        try {
            task.emplace(m_start());
        } catch (...) {
            startError = std::current_exception();
        }
        drive(computation, std::move(task), std::move(startError));
        // An answer at once has already settled (and signalled) the value.
        if (m_current == computation)
            Q_EMIT changed();
    }

    void supersedeComputation() override
    {
        if (!m_current)
            return;
        m_current->owner = nullptr;
        for (auto& waiter : std::exchange(m_current->waiters, {}))
            m_pending.push_back(std::move(waiter));
        m_current.reset();
    }

    void releaseValue() override
    {
        if (m_current) {
            m_current->owner = nullptr;
            m_current.reset();
        }
        m_state = AsyncValue<T>();
    }

    bool hasPendingWaiters() const override { return !m_pending.empty(); }

private:
    struct Waiter {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> handle;

        void complete(const std::optional<T>& v, std::exception_ptr e)
        {
            if (done)
                return;
            value = v;
            error = std::move(e);
            done = true;
            if (std::coroutine_handle<> h = std::exchange(handle, {}))
                h.resume();
        }
    };

    struct WaiterAwaitable {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
        T await_resume()
        {
            if (waiter->error)
                std::rethrow_exception(waiter->error);
            return std::move(*waiter->value);
        }
    };

    // One computation; it outlives its provider when the provider is dropped first.
    struct Computation {
        AsyncProvider* owner = nullptr;  // none once dropped or superseded
        quint64 generation = 0;
        std::vector<std::shared_ptr<Waiter>> waiters;
    };

    static QCoro::Task<T> settledTask(AsyncValue<T> state)
    {
        if (!state.hasValue())
            std::rethrow_exception(state.error());
        co_return T(state.value());
    }

    static QCoro::Task<T> awaitWaiter(std::shared_ptr<Waiter> waiter)
    {
        // A named local: GCC 12 can destroy an aggregate temporary of a co_await twice.
        WaiterAwaitable awaitable{std::move(waiter)};
        co_return co_await awaitable;
    }

    static void failWaiters(std::vector<std::shared_ptr<Waiter>> waiters, std::exception_ptr error)
    {
        for (auto& waiter : waiters)
            waiter->complete(std::nullopt, error);
    }

    // Runs one computation to its end. It touches the provider only while the provider
    // still holds it as current.
    static QCoro::Task<void> drive(std::shared_ptr<Computation> computation, std::optional<QCoro::Task<T>> task, std::exception_ptr error)
    {
        std::optional<T> value;
        if (task) {
            try {
                value.emplace(co_await std::move(*task));
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (AsyncProvider* owner = computation->owner)
            owner->settle(*computation, value, error);
        for (auto& waiter : std::exchange(computation->waiters, {}))
            waiter->complete(value, error);
    }

    void settle(Computation& computation, const std::optional<T>& value, std::exception_ptr error)
    {
        if (computation.generation != generation())
            return;
        computation.owner = nullptr;
        m_current.reset();
        m_state = value ? AsyncValue<T>::data(*value) : AsyncValue<T>::failure(std::move(error));
        Q_EMIT changed();
    }

    Start m_start;
    AsyncValue<T> m_state;
    std::shared_ptr<Computation> m_current;
    // Awaiters of a stale computation, waiting for the next one.
    std::vector<std::shared_ptr<Waiter>> m_pending;
};

// Untyped side of a family: drops its unused entries on the turn after they fall unused.
class FamilyBase : public QObject {
    Q_OBJECT
protected:
    explicit FamilyBase(QObject* parent) : QObject(parent) {}

    // Hands the entry the family's disposal and schedules a sweep (an entry nobody watches
    // goes on the next turn).
    void adopt(AsyncProviderBase& entry);
    static bool isUnused(const AsyncProviderBase& entry) { return entry.isUnused(); }
    virtual void sweep() = 0;

private:
    void scheduleSweep();
    bool m_sweepScheduled = false;
};

// One AsyncProvider per key. Auto-dispose (the usual kind): an entry nobody watches is
// dropped on the next turn and read afresh when watched again. Kept: every entry keeps its
// value, watched or not, until a dependency changes. K needs ==.
template <typename K, typename T>
class Family final : public FamilyBase {
public:
    template <typename S>
    Family(Provider<S>& source, QCoro::Task<T> (*compute)(S, K), QObject* parent = nullptr)
        : Family(Lifetime::autoDispose, source, compute, parent)
    {
    }

    template <typename S>
    Family(Lifetime lifetime, Provider<S>& source, QCoro::Task<T> (*compute)(S, K), QObject* parent = nullptr)
        : FamilyBase(parent),
          m_lifetime(lifetime),
          m_make([&source, compute, lifetime](const K& key) {
              auto entry = std::make_unique<AsyncProvider<T>>(lifetime, [&source, compute, key] { return compute(source.read(), key); });
              entry->dependsOn(source);
              return entry;
          })
    {
    }

    // The key's entry, made when there is none. Keep a Subscription to keep it.
    AsyncProvider<T>& operator()(const K& key)
    {
        for (auto& [k, entry] : m_entries) {
            if (k == key)
                return *entry;
        }
        m_entries.emplace_back(key, m_make(key));
        AsyncProvider<T>& entry = *m_entries.back().second;
        if (m_lifetime == Lifetime::autoDispose)
            adopt(entry);
        return entry;
    }

    // Drops every entry nobody watches or waits for, kept ones too.
    void releaseUnused() { sweep(); }

    bool contains(const K& key) const
    {
        for (const auto& entry : m_entries) {
            if (entry.first == key)
                return true;
        }
        return false;
    }
    qsizetype size() const { return qsizetype(m_entries.size()); }

protected:
    void sweep() override
    {
        std::erase_if(m_entries, [](const auto& entry) { return isUnused(*entry.second); });
    }

private:
    Lifetime m_lifetime;
    std::function<std::unique_ptr<AsyncProvider<T>>(const K&)> m_make;
    std::vector<std::pair<K, std::unique_ptr<AsyncProvider<T>>>> m_entries;
};
