/*
 * Checks a password change locally, then sends it through the sign-in controller. save() starts
 * runSave() unless the view model is busy; a broken rule or a failed call ends up in the error
 * text, and success emits done() before the toast.
 */
#include "ui/features/profile/change_password_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/utils/guarded_task.h"
#include "ui/features/shared/account/password_rule.h"
#include "data/auth/auth_controller.h"

ChangePasswordViewModel::ChangePasswordViewModel(QObject* parent) : AccountViewModel(parent) {}

ChangePasswordViewModel::ChangePasswordViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent) {}

void ChangePasswordViewModel::setContextHolder(ProfileContextHolder* holder)
{
    if (!holder || m_holder || hasContext())
        return;
    m_holder = holder;
    m_context = holder->context().account;
}

void ChangePasswordViewModel::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

// The order decides which message shows: with current "A", next "A" and confirmation "B", provided
// "A" passes the password rule, the mismatch is reported and not the sameness.
QString ChangePasswordViewModel::ruleFailure(const QString& current, const QString& next, const QString& confirmation)
{
    if (!PasswordRule::accepts(next))
        return PasswordRule::changeText;
    if (next != confirmation)
        return mismatch;
    if (next == current)
        return sameAsCurrent;
    return {};
}

void ChangePasswordViewModel::save()
{
    if (!busy())
        ErrorReporter::detached(runSave());
}

QCoro::Task<void> ChangePasswordViewModel::runSave()
{
    // Copies, so the call sends the texts that were checked even if the fields are edited while it
    // runs.
    const QString current = m_current;
    const QString next = m_next;
    if (const QString failure = ruleFailure(current, next, m_confirmation); !failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    // Copied so that the toast needs nothing from m_context once done() has been emitted.
    const AccountNavigation navigation = m_context.navigation;
    setBusy(true);
    setError(QString());
    QCoro::Task<void> run = runGuarded(
        this, [auth = m_context.auth, current, next] { return auth->changePassword(current, next); },
        [this, navigation] {
            Q_EMIT done();
            if (navigation.toast)
                navigation.toast(changed, changedToastMs);
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
    co_await std::move(run);
}
