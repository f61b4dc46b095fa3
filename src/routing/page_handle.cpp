/*
 * Delivers a page's result once: the first close stores and signals it, and a waiter from before
 * or after gets that value.
 */
#include "routing/page_handle.h"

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
    deleteLater();
}
