/*
 * Keeps at most one waiting action beside a single-shot timer, whose timeout moves the action out
 * and runs it.
 */
#include "core/utils/debouncer.h"

Debouncer::Debouncer(std::chrono::milliseconds delay) : m_delay(delay)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Taken first: the action may call again (a new search).
        std::function<void()> action = std::exchange(m_action, {});
        if (action)
            action();
    });
}

Debouncer::~Debouncer() = default;

void Debouncer::call(std::function<void()> action)
{
    m_action = std::move(action);
    // Starting a timer that is already running restarts its full interval.
    m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = {};
}

bool Debouncer::isPending() const
{
    // Already false while the action runs, since a single-shot timer stops before it signals.
    return m_timer.isActive();
}

DebouncerFactory timerDebouncers()
{
    return [](std::chrono::milliseconds delay) { return std::make_unique<Debouncer>(delay); };
}
