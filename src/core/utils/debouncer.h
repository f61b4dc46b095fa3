#pragma once
// A one-shot delay for search boxes: each call cancels the pending one and starts the wait
// again, so only the last text typed within the delay is searched.
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class Debouncer {
public:
    explicit Debouncer(std::chrono::milliseconds delay);
    virtual ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Cancels the pending action, if any, and runs `action` once the delay has passed.
    virtual void call(std::function<void()> action);
    // The pending action never runs.
    virtual void cancel();
    virtual bool isPending() const;

    std::chrono::milliseconds delay() const { return m_delay; }

private:
    std::chrono::milliseconds m_delay;
    QTimer m_timer;
    std::function<void()> m_action;
};

// How a view model makes its debouncers; tests hand in one making manual ones.
using DebouncerFactory = std::function<std::unique_ptr<Debouncer>(std::chrono::milliseconds)>;

// Debouncers on a real timer.
DebouncerFactory timerDebouncers();
