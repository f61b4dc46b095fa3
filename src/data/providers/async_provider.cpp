/*
 * Decides when a provider computes, goes stale and lets its value go, while the typed subclass
 * holds the value itself. Flushes, disposals and family sweeps are queued behind a scheduled flag,
 * and each checks the state again when it runs, since a read or a watch may have come between. The
 * flags and counters have no lock, so calls belong on the object's own thread.
 */
#include "data/providers/async_provider.h"

AsyncProviderBase::AsyncProviderBase(Lifetime lifetime, QObject* parent) : ProviderNode(parent), m_lifetime(lifetime) {}

void AsyncProviderBase::invalidate()
{
    if (!m_started && !hasPendingWaiters())
        return;  // nothing computed: the next watch or read computes afresh anyway
    ++m_generation;
    // Its awaiters become pending ones, so flush() computes again for them even with no watcher
    // left.
    supersedeComputation();
    m_dirty = true;
    scheduleFlush();
}

void AsyncProviderBase::releaseIfUnused()
{
    if (m_started && isUnused())
        drop();
}

void AsyncProviderBase::watcherAdded()
{
    // Counted first: startComputation() would otherwise see no watcher and request disposal of an
    // auto-dispose provider.
    ++m_watchers;
    ensureStarted();
}

void AsyncProviderBase::watcherRemoved()
{
    --m_watchers;
    if (m_watchers == 0 && m_lifetime == Lifetime::autoDispose)
        requestDisposal();
}

void AsyncProviderBase::ensureStarted()
{
    if (!m_started || m_dirty)
        startComputation();
}

void AsyncProviderBase::startComputation()
{
    m_started = true;
    m_dirty = false;
    // Raised before beginComputation(), because a computation can finish at once and settle()
    // compares generations.
    ++m_generation;
    // Read without a watcher: an auto-dispose provider lets the value go on the next turn.
    if (m_watchers == 0 && m_lifetime == Lifetime::autoDispose)
        requestDisposal();
    beginComputation(m_generation);
}

void AsyncProviderBase::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void AsyncProviderBase::flush()
{
    m_flushScheduled = false;
    if (!m_dirty)
        return;  // computed meanwhile (a read, a refresh)
    if (m_watchers > 0 || hasPendingWaiters())
        startComputation();
    else
        drop();
}

void AsyncProviderBase::requestDisposal()
{
    if (m_disposalRequest) {
        m_disposalRequest();
        return;
    }
    if (m_disposalScheduled)
        return;
    m_disposalScheduled = true;
    QMetaObject::invokeMethod(this, [this] { disposeIfUnused(); }, Qt::QueuedConnection);
}

void AsyncProviderBase::disposeIfUnused()
{
    m_disposalScheduled = false;
    if (m_started && isUnused())
        drop();
}

void AsyncProviderBase::drop()
{
    ++m_generation;
    releaseValue();
    m_started = false;
    // A flush still queued finds this cleared and does nothing.
    m_dirty = false;
}

void FamilyBase::adopt(AsyncProviderBase& entry)
{
    entry.m_disposalRequest = [this] { scheduleSweep(); };
    scheduleSweep();
}

// Waiting a turn leaves the caller time to watch an entry the family just returned, and keeps an
// entry from being destroyed inside its own watcherRemoved().
void FamilyBase::scheduleSweep()
{
    if (m_sweepScheduled)
        return;
    m_sweepScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sweepScheduled = false;
            sweep();
        },
        Qt::QueuedConnection);
}
