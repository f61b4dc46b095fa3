#include "ui/features/shared/connection/connection_lapse.h"

#include <algorithm>

ConnectionLapse::ConnectionLapse(std::shared_ptr<Clock> clock, QObject* parent) : QObject(parent), m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionLapse::aim);
}

void ConnectionLapse::follow(const std::optional<CoreConnection>& connection)
{
    m_timer.stop();
    m_until.reset();
    if (!connection || !m_clock)
        return;
    const std::optional<QDateTime> until = connection->validUntil();
    if (!until || m_clock->nowUtc() >= *until)
        return;
    m_until = until;
    aim();
}

// The timer runs on the machine's time while the clock may be another (a test's): at each
// timeout the clock decides whether the moment has come, else it waits again for what is left.
void ConnectionLapse::aim()
{
    if (!m_until)
        return;
    const qint64 left = m_clock->nowUtc().msecsTo(*m_until);
    if (left <= 0) {
        m_until.reset();
        Q_EMIT lapsed();
        return;
    }
    m_timer.start(int(std::min<qint64>(left, longestWaitMs)));
}
