/*
 * Runs the two steps of a password reset against the public account API. run() starts runAction(),
 * which marks the model busy and picks send() or reset() by `m_sent`. A step either refuses bad
 * input on the spot or returns a guarded request whose callbacks set the message and clear the
 * busy mark. A successful send turns the page to its second step; a successful reset shows a toast
 * and goes back.
 */
#include "ui/features/account/forgot_password_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/utils/guarded_task.h"
#include "data/account_api/account_api.h"
#include "ui/features/shared/account/password_rule.h"

#include <optional>

ForgotPasswordViewModel::ForgotPasswordViewModel(QObject* parent) : ForgotPasswordViewModel(AccountContext{}, parent) {}

ForgotPasswordViewModel::ForgotPasswordViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent)
{
    // infoShown() is computed from both the error and the info text, so a change of either has to
    // announce it.
    connect(this, &AccountViewModel::errorChanged, this, &ForgotPasswordViewModel::infoShownChanged);
    connect(this, &AccountViewModel::infoChanged, this, &ForgotPasswordViewModel::infoShownChanged);
}

void ForgotPasswordViewModel::setEmail(const QString& v)
{
    // The reset sends this address again along with the code, so it must stay the one the code was
    // requested for.
    if (m_sent || m_email == v)
        return;
    m_email = v;
    Q_EMIT fieldsChanged();
}

void ForgotPasswordViewModel::setCode(const QString& v)
{
    if (m_code != v) {
        m_code = v;
        Q_EMIT fieldsChanged();
    }
}

void ForgotPasswordViewModel::setNewPassword(const QString& v)
{
    if (m_newPassword != v) {
        m_newPassword = v;
        Q_EMIT fieldsChanged();
    }
}

QString ForgotPasswordViewModel::subtitle() const
{
    return m_sent ? QStringLiteral("Enter the code and choose a new password.") : QStringLiteral("We'll email you a code to set a new one.");
}

QString ForgotPasswordViewModel::actionLabel() const
{
    return m_sent ? QStringLiteral("Set new password") : QStringLiteral("Send code");
}

void ForgotPasswordViewModel::run()
{
    if (!busy())
        ErrorReporter::detached(runAction());
}

void ForgotPasswordViewModel::back()
{
    if (m_context.navigation.back)
        m_context.navigation.back();
}

QCoro::Task<void> ForgotPasswordViewModel::runAction()
{
    setBusy(true);
    setError(QString());
    // send() and reset() are not coroutines themselves: their input checks run during this call,
    // after the busy mark is set and the old error cleared.
    QCoro::Task<void> run = m_sent ? reset() : send();
    co_await std::move(run);
}

// Ends a step that makes no request. It must clear the busy mark itself, since no request callback
// will, and run() does nothing while the mark is set.
void ForgotPasswordViewModel::refuse(const QString& error)
{
    setError(error);
    setBusy(false);
}

QCoro::Task<void> ForgotPasswordViewModel::send()
{
    const QString email = m_email.trimmed();
    if (email.isEmpty()) {
        refuse(enterEmail);
        return noNextStep();
    }
    // The API pointer and address are captured by value, so the request does not depend on the
    // model's fields.
    return runGuarded(
        this, [api = m_context.publicApi, email] { return api->forgotPassword(email); },
        [this, email](Json answer) {
            m_sent = true;
            Q_EMIT sentChanged();
            const auto code = answer.find("devCode");
            // A code that is missing, null or empty as text leads to the general message.
            const bool hasCode = code != answer.end() && !code->is_null() && !json::textForm(*code).isEmpty();
            // The answer does not tell whether the address has an account.
            setInfo(hasCode ? QStringLiteral("Test mode (no mail server): your code is ") + json::textForm(*code)
                            : QStringLiteral("If ") + email + QStringLiteral(" has an account, a code is on its way."));
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
}

QCoro::Task<void> ForgotPasswordViewModel::reset()
{
    const QString digits = digitsOf(m_code);
    // The count is taken after digitsOf(), not on the raw text; five or seven digits are refused
    // without a request.
    if (digits.size() != 6) {
        refuse(enterCode);
        return noNextStep();
    }
    if (!PasswordRule::accepts(m_newPassword)) {
        refuse(PasswordRule::resetText);
        return noNextStep();
    }
    // The address is trimmed as in send(), while the password goes out exactly as typed.
    return runGuarded(
        this, [api = m_context.publicApi, email = m_email.trimmed(), digits, password = m_newPassword] {
            return api->resetPassword(email, digits, password);
        },
        [this](const Json&) {
            // A local copy, so going back does not depend on the model's context after the toast
            // call.
            const AccountNavigation navigation = m_context.navigation;
            if (navigation.toast)
                navigation.toast(changed, changedToastMs);
            if (navigation.back)
                navigation.back();
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
}
