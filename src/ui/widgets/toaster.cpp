/*
 * Announces toasts by signal and works out how much room the bottom bars need. keepClear() ties a
 * bar's visibility, height and destruction to measure(), which signals just when the result
 * differs.
 */
#include "ui/widgets/toaster.h"

#include "ui/engine/engine_instance.h"

#include <QQuickItem>

#include <algorithm>

void Toaster::show(const QString& message, bool error)
{
    m_message = message;
    m_error = error;
    ++m_serial;
    Q_EMIT shown(message, error);
}

void Toaster::keepClear(QQuickItem* bar)
{
    if (!bar)
        return;
    // A bar given twice would otherwise be listed and connected twice.
    for (const QPointer<QQuickItem>& kept : m_bars) {
        if (kept == bar)
            return;
    }
    m_bars.emplace_back(bar);
    connect(bar, &QQuickItem::visibleChanged, this, &Toaster::measure);
    connect(bar, &QQuickItem::heightChanged, this, &Toaster::measure);
    // Queued, so the bar's pointer is already null when measure() drops it.
    connect(bar, &QObject::destroyed, this, &Toaster::measure, Qt::QueuedConnection);
    measure();
}

void Toaster::measure()
{
    std::erase_if(m_bars, [](const QPointer<QQuickItem>& bar) { return bar.isNull(); });
    // Visible bars of 56 and 80 give 80; with none visible it stays 0.
    qreal tallest = 0;
    for (const QPointer<QQuickItem>& bar : m_bars) {
        // isVisible() is false as well inside a hidden page or branch.
        if (bar->isVisible())
            tallest = std::max(tallest, bar->height());
    }
    if (tallest == m_clearance)
        return;
    m_clearance = tallest;
    Q_EMIT clearanceChanged();
}

Toaster* ToasterSingleton::create(QQmlEngine*, QJSEngine* js)
{
    return EngineInstance<Toaster>::create(js, [] { return new Toaster; });
}
