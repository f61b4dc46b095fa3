#include "ui/routing/page_handle.h"

#include <QCoro/QCoroSignal>

QCoro::Task<QVariant> PageHandle::whenClosed()
{
    if (m_closed)
        co_return QVariant(m_result);
    const QVariant result = co_await qCoro(this, &PageHandle::closed);
    co_return result;
}

void PageHandle::close(const QVariant& result)
{
    if (m_closed)
        return;
    m_closed = true;
    m_result = result;
    Q_EMIT closed(m_result);
    // Whoever awaits the page resumes by a queued call to this object: the deletion is queued
    // behind it, or a flush of deferred deletes (a nested event loop) could drop that call
    // and leave the awaiting coroutine hanging.
    QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
}
