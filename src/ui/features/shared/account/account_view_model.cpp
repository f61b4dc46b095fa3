/*
 * Base behaviour of the account view models: taking the context, starting, and the busy, error and
 * info values, whose setters signal only real changes. start() needs both the holder and the
 * completed component, and whichever arrives second triggers it.
 */
#include "ui/features/shared/account/account_view_model.h"


AccountViewModel::AccountViewModel(QObject* parent) : QObject(parent) {}

AccountViewModel::AccountViewModel(AccountContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {}

QString AccountViewModel::footer() const
{
    // Nothing until the context (and its clock) arrives.
    if (!m_context.clock)
        return QString();
    return QStringLiteral("© %1 %2").arg(m_context.clock->today().year()).arg(appTitle);
}

void AccountViewModel::setContextHolder(AccountContextHolder* holder)
{
    // Only the first holder is taken, so the toast connection is made once and start() can't run
    // again from here.
    if (!holder || m_holder)
        return;
    m_holder = holder;
    m_context = holder->context();
    connect(holder, &AccountContextHolder::toast, this, &AccountViewModel::toastShown);
    Q_EMIT contextChanged();
    // Before completion QML may still be assigning properties, so the start is left to
    // componentComplete().
    if (m_complete)
        start();
}

void AccountViewModel::componentComplete()
{
    m_complete = true;
    if (m_holder)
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
