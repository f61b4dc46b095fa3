#include "ui/app/closed_pages_release.h"

#include "core/utils/free_memory.h"
#include "ui/routing/router.h"

#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>

ClosedPagesRelease::ClosedPagesRelease(Router& router, std::function<void()> release, int delayMs, QObject* parent)
    : QObject(parent), m_router(router), m_release(std::move(release))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_release)
            m_release();
    });
    connect(&router, &Router::stackChanged, this, &ClosedPagesRelease::stackChanged);
    // Another branch hides the screens of the one left, which keep what they drew with.
    connect(&router, &Router::currentBranchChanged, this, [this] {
        m_pageShown = true;
        stackChanged();
    });
}

void ClosedPagesRelease::stackChanged()
{
    const QVariantList entries = m_router.entries();
    const bool shellAlone = entries.size() == 1 && entries.first().toMap().value(QStringLiteral("kind")).toString() == QLatin1String("shell");
    if (!shellAlone) {
        // Only a page above the shell counts: the sign-in page and the splash are no day's work.
        m_pageShown = m_pageShown || (!entries.isEmpty() && entries.first().toMap().value(QStringLiteral("kind")).toString() == QLatin1String("shell"));
        m_timer.stop();
        return;
    }
    if (m_pageShown) {
        m_pageShown = false;
        m_timer.start();
    }
}

std::function<void()> ClosedPagesRelease::releaseOf(QQuickWindow* window)
{
    return [window = QPointer<QQuickWindow>(window)] {
        // Only what the scene can make again: the shown pages keep everything they draw with.
        if (window)
            window->releaseResources();
        returnFreedMemory();
    };
}
