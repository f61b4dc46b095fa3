#include "ui/features/shared/account/account_view_model.h"

#include "ui/features/account/account_services.h"

AccountViewModel::AccountViewModel(QObject* parent) : QObject(parent) {}

AccountViewModel::AccountViewModel(AccountContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {}

QString AccountViewModel::footer() const
{
    // A page not yet given its context still shows a year.
    Q_ASSERT_X(m_context.clock || !hasContext(), "AccountViewModel", "context without a clock");
    const std::shared_ptr<Clock> clock = m_context.clock ? m_context.clock : Clock::system();
    return QStringLiteral("© %1 %2").arg(clock->today().year()).arg(appTitle);
}

void AccountViewModel::componentComplete()
{
    AccountServices* services = AccountServices::of(this);
    if (services)
        connect(services, &AccountServices::toast, this, &AccountViewModel::toastShown);
    if (!hasContext() && services) {
        m_context = services->context();
        Q_EMIT contextChanged();
    }
    if (hasContext())
        start();
}

void AccountViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AccountViewModel::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void AccountViewModel::setInfo(const QString& info)
{
    if (m_info == info)
        return;
    m_info = info;
    Q_EMIT infoChanged();
}
