#pragma once
// Starting a task from a view model (or any QObject) and forgetting it safely.
//
//   void MembersModel::reload()
//   {
//       if (m_busy)
//           return;  // a second tap while busy does nothing
//       setBusy(true);
//       runGuarded(this, [repo = m_repository, query = m_query] { return repo->members(query); },
//                  [this](MemberPage page) { setPage(std::move(page)); },
//                  [this](const QString& error) { setErrorText(error); },
//                  [this] { setBusy(false); });
//   }
//
// - `work` is called once, at once, and returns the QCoro::Task. It is kept until the task
//   has finished, so whatever it captures by value (the repository's shared_ptr, copies of
//   the query) stays alive as long as the task runs. Capture what the task uses, not `this`.
// - When the task ends and `owner` still exists, `onSettled` runs first (clear `busy` there,
//   so a follow-up action started from `onDone` is not refused as a second tap), then either
//   `onDone` with the result or `onError` with the failure's user text from describeError.
//   A failure of any kind, even one that is no std::exception, or one thrown by `onDone`,
//   reaches `onError`: nothing is lost in the discarded task.
// - When `owner` has been deleted meanwhile, none of the callbacks run.
// - A flow of several waits hands back its next step from `onDone`: a QCoro::Task<void>, made by
//   another runGuarded on the same owner, so the step runs only while the owner exists and touches
//   it only through its own callbacks. The run ends when that step does; a failure the step lets
//   escape reaches `onError` while the owner is still there. With no next step it hands back
//   noNextStep().
// - It hands back the whole run's task: drop it (the run goes on and frees itself), or await it
//   where the caller must know the run has ended, as a view model's run* coroutine does after
//   its checks: such a coroutine touches `this` only before it awaits the run.
// The callbacks run on the thread the task resumes on, which for a view model is its own.
#include "core/network/api_exception.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace guarded_task_detail {

struct NothingToSettle {
    void operator()() const {}
};

template <typename Work>
using ResultOf = typename std::invoke_result_t<Work&>::value_type;

template <typename OnDone, typename T>
struct DoneResult {
    using type = std::invoke_result_t<OnDone&, T&&>;
};
template <typename OnDone>
struct DoneResult<OnDone, void> {
    using type = std::invoke_result_t<OnDone&>;
};

// Whether `onDone` hands back a next step to await.
template <typename OnDone, typename T>
inline constexpr bool handsBackStep = std::is_same_v<typename DoneResult<OnDone, T>::type, QCoro::Task<void>>;

// Every parameter is taken by value so it lives in the coroutine's frame until the end.
template <typename Work, typename OnDone, typename OnError, typename OnSettled>
QCoro::Task<void> drive(QPointer<QObject> owner, Work work, OnDone onDone, OnError onError, OnSettled onSettled)
{
    using T = ResultOf<Work>;
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await work();
            result.emplace(true);
        } else {
            result.emplace(co_await work());
        }
    } catch (...) {
        error = std::current_exception();
    }

    if (!owner)
        co_return;
    onSettled();
    if (!owner)
        co_return;
    if (!error) {
        try {
            if constexpr (handsBackStep<OnDone, T>) {
                // A named local: GCC 12 can destroy a temporary of a co_await expression twice.
                QCoro::Task<void> step = [&] {
                    if constexpr (std::is_void_v<T>)
                        return onDone();
                    else
                        return onDone(std::move(*result));
                }();
                co_await std::move(step);
            } else if constexpr (std::is_void_v<T>) {
                onDone();
            } else {
                onDone(std::move(*result));
            }
            co_return;
        } catch (...) {
            error = std::current_exception();
        }
        if (!owner)
            co_return;
    }
    const QString text = describeError(error);
    try {
        onError(text);
    } catch (...) {
        // Nobody is left to tell; at least leave a trace.
        qWarning("runGuarded: the error handler failed while reporting \"%s\"", qPrintable(text));
    }
}

}  // namespace guarded_task_detail

// What `onDone` hands back when the flow has no next step.
inline QCoro::Task<void> noNextStep()
{
    co_return;
}

template <typename Work, typename OnDone, typename OnError,
          typename OnSettled = guarded_task_detail::NothingToSettle>
QCoro::Task<void> runGuarded(QObject* owner, Work work, OnDone onDone, OnError onError, OnSettled onSettled = {})
{
    if (!owner)
        return []() -> QCoro::Task<void> { co_return; }();
    // A caller may drop the task: its frame frees itself when it ends.
    return guarded_task_detail::drive(QPointer<QObject>(owner), std::move(work), std::move(onDone),
                                      std::move(onError), std::move(onSettled));
}

// A callback a running task calls on the way (progress, say): it reaches the owner only while the
// owner exists, the same guard the run holds.
template <typename Callback>
auto whileOwnerExists(QObject* owner, Callback callback)
{
    return [owner = QPointer<QObject>(owner), callback = std::move(callback)](auto&&... args) {
        if (owner)
            callback(std::forward<decltype(args)>(args)...);
    };
}

// A run whose result nobody reads, as a task of no result (for ErrorReporter::detached).
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}
