#pragma once
// Watches this thread's event loop with a timer: the longest stretch it did not come round.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class LoopWatch {
public:
    // 0 ms turns the probe every time the loop comes round; a precise 1 ms timer leaves the
    // loop idle between turns.
    explicit LoopWatch(int intervalMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }

    // The longest gap so far, the one still open included, in milliseconds.
    double longestMs() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

    // The same, then starts afresh.
    double takeLongestMs()
    {
        tick();
        const double longest = double(m_longest) / 1e6;
        m_longest = 0;
        return longest;
    }

private:
    void tick()
    {
        const qint64 at = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, at - m_last);
        m_last = at;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
