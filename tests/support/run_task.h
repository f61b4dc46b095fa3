#pragma once
// Runs a coroutine to its end inside a Qt event loop. Unlike QCoro::waitFor in this QCoro
// version it does not hang when the task throws: the exception is caught inside the
// coroutine and rethrown here once the loop has ended.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testing_support {

inline constexpr int kDefaultTaskTimeoutMs = 30000;

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void spin(bool* done, QEventLoop& loop, int timeoutMs)
{
    if (*done)
        return;
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    guard.start(timeoutMs);
    loop.exec();
    if (timedOut && !*done)
        throw std::runtime_error("task did not finish in time");
}
}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = kDefaultTaskTimeoutMs)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive<T>(std::move(task), &result, &error, &done, &loop);
    detail::spin(&done, loop, timeoutMs);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = kDefaultTaskTimeoutMs)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::driveVoid(std::move(task), &error, &done, &loop);
    detail::spin(&done, loop, timeoutMs);
    if (error)
        std::rethrow_exception(error);
}

}  // namespace testing_support

using testing_support::runTask;
