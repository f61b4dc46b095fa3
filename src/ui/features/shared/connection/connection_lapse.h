#pragma once
// The moment a saved connection stops counting as valid (60 seconds before its expiry),
// told by a timer aimed at it on the cards' clock, so a card that shows the connection
// turns to its paused face then, not at the next click.
#include "core/auth/core_connection.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class ConnectionLapse : public QObject {
    Q_OBJECT
public:
    // The longest wait before the clock is read again: a computer that slept past the
    // moment is caught up within it.
    static constexpr int longestWaitMs = 60 * 1000;

    explicit ConnectionLapse(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    // Aims at the end of `connection`; none, one without an expiry or one already ended
    // leaves nothing to wait for.
    void follow(const std::optional<CoreConnection>& connection);
    bool waiting() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The connection followed has just stopped counting as valid.
    void lapsed();

private:
    void aim();

    std::shared_ptr<Clock> m_clock;
    std::optional<QDateTime> m_until;
    QTimer m_timer;
};
