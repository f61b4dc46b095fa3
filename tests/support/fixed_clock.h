/*
 * Hands out a stored moment that changes only through its setters, so repeated reads agree.
 */
#pragma once
#include "core/utils/clock.h"

// A clock that stands still until a test moves it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_now(std::move(at)) {}
    FixedClock(int year, int month, int day, int hour = 10, int minute = 0)
        : m_now(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime) {}

    QDateTime now() const override { return m_now; }
    void set(QDateTime at) { m_now = std::move(at); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    // Keeps the local time of day across a daylight-saving change, where advanceMs counts elapsed
    // time.
    void advanceDays(int days) { m_now = m_now.addDays(days); }

private:
    QDateTime m_now;
};
