/*
 * Supplies the account pages with their context and ties its navigation to the router. The
 * functions built by routerNavigation() hold guarded pointers, so they do nothing once the router
 * is gone. Opening a page hands it this holder as its "context" and finishes when the page closes.
 */
#include "ui/features/shared/account/account_context_holder.h"

#include "core/utils/guarded_task.h"
#include "ui/routing/page_handle.h"
#include "ui/routing/router.h"

#include <QPointer>
#include <QUrl>

AccountContextHolder::AccountContextHolder(AccountContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    // A toast function supplied by the maker is kept; only a missing one is replaced by the
    // signal.
    if (!m_context.navigation.toast)
        m_context.navigation.toast = [this](QString text, int ms) { Q_EMIT toast(text, ms); };
}

void AccountContextHolder::setNavigation(AccountNavigation navigation)
{
    // Has to happen before the move below, which overwrites the old navigation and its replayTour.
    if (!navigation.replayTour)
        navigation.replayTour = m_context.navigation.replayTour;
    m_context.navigation = std::move(navigation);
}

QString accountPageUrl(const QString& page)
{
    const QString folder = page == QLatin1String("LoginScreen") ? QStringLiteral("auth") : QStringLiteral("account");
    return QStringLiteral("qrc:/Solvendara/ui/features/%1/%2.qml").arg(folder, page);
}

namespace {

// Parameters by value: the coroutine outlives the call that started it.
QCoro::Task<void> openPage(QPointer<Router> router, QPointer<AccountContextHolder> context, QString page, QVariantMap properties)
{
    if (!router || !context)
        co_return;
    // Replaces any "context" the caller may have put among the properties.
    properties.insert(QStringLiteral("context"), QVariant::fromValue<QObject*>(context.data()));
    // Without a handle there is nothing to wait for, and the task completes at once.
    QPointer<PageHandle> handle = router->pushPage(QVariant(QUrl(accountPageUrl(page))), properties);
    if (handle)
        co_await handle->whenClosed();
}

}  // namespace

AccountNavigation AccountContextHolder::routerNavigation(Router* router)
{
    QPointer<Router> r(router);
    AccountNavigation nav;
    nav.open = [r, self = QPointer<AccountContextHolder>(this)](QString page, QVariantMap properties) {
        return openPage(r, self, std::move(page), std::move(properties));
    };
    nav.back = [r] {
        if (r)
            r->pop();
    };
    nav.closeAboveFirst = [r] {
        // Pops until the router refuses; the pointer is tested again on each turn because a pop
        // may run other code.
        while (r && r->pop()) {
        }
    };
    nav.push = [r](QString location) {
        if (r)
            r->push(location);
    };
    nav.toast = whileOwnerExists(this, [this](const QString& text, int ms) { Q_EMIT toast(text, ms); });
    return nav;
}
