/*
 * Runs a password reset in two steps behind one button: the first run asks the server to send a
 * code, the second sends that code back with the new password. m_sent chooses the step and with it
 * the subtitle, the button label and whether the email may still change. run() starts runAction(),
 * which holds the busy flag around send() or reset(). Failed input checks are thrown as
 * ApiException, so they become the error text by the same path as a refused call.
 */
#include "features/account/forgot_password_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "data/account_api/account_api.h"
#include "features/account/password_rule.h"

#include <QPointer>

#include <optional>

ForgotPasswordViewModel::ForgotPasswordViewModel(QObject* parent) : ForgotPasswordViewModel(AccountContext{}, parent) {}

ForgotPasswordViewModel::ForgotPasswordViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent)
{
    connect(this, &AccountViewModel::errorChanged, this, &ForgotPasswordViewModel::infoShownChanged);
    connect(this, &AccountViewModel::infoChanged, this, &ForgotPasswordViewModel::infoShownChanged);
}

void ForgotPasswordViewModel::setEmail(const QString& v)
{
    // Once a code is sent the address is frozen, because reset() sends m_email again and it must
    // be the one the code was requested for.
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
    // A QCoro task runs at once up to its first suspension, so busy is already set when this
    // returns and a second click starts nothing.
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
    QPointer<ForgotPasswordViewModel> self(this);
    setBusy(true);
    setError(QString());
    std::optional<ApiException> refused;
    std::exception_ptr other;
    try {
        if (m_sent)
            co_await reset();
        else
            co_await send();
    } catch (const ApiException& e) {
        refused = e;
    } catch (...) {
        // Kept until busy is cleared below, so the form is usable again before the failure is
        // passed on; only an ApiException becomes error text.
        other = std::current_exception();
    }
    if (self && refused)
        setError(refused->message());
    if (self)
        setBusy(false);
    if (other)
        reportUncaught(other);
}

// Both steps run on the view model only until their call, and touch it afterwards only
// while it is alive.
QCoro::Task<void> ForgotPasswordViewModel::send()
{
    QPointer<ForgotPasswordViewModel> self(this);
    const QString email = m_email.trimmed();
    if (email.isEmpty())
        throw ApiException(enterEmail);
    // The local shared_ptr keeps the API object alive during the call even if the view model goes.
    const std::shared_ptr<AccountApi> api = m_context.publicApi;
    const Json answer = co_await api->forgotPassword(email);
    if (!self)
        co_return;
    // Reached only after the call succeeded, so a refused request stays on the first step and can
    // be repeated.
    m_sent = true;
    Q_EMIT sentChanged();
    const auto code = answer.find("devCode");
    // A missing, null or blank devCode counts as no code.
    const bool hasCode = code != answer.end() && !code->is_null() && !json::textForm(*code).isEmpty();
    // The answer does not tell whether the address has an account.
    setInfo(hasCode ? QStringLiteral("Test mode (no mail server): your code is ") + json::textForm(*code)
                    : QStringLiteral("If ") + email + QStringLiteral(" has an account, a code is on its way."));
}

QCoro::Task<void> ForgotPasswordViewModel::reset()
{
    QPointer<ForgotPasswordViewModel> self(this);
    const QString digits = digitsOf(m_code);
    // Exactly six must remain after digitsOf(): five or seven throw before any request is made.
    if (digits.size() != 6)
        throw ApiException(enterCode);
    if (!PasswordRule::accepts(m_newPassword))
        throw ApiException(PasswordRule::resetText);
    const std::shared_ptr<AccountApi> api = m_context.publicApi;
    // Copied because the callbacks may end this view model while they run, and the copies live on
    // in the coroutine frame.
    const AccountNavigation navigation = m_context.navigation;
    co_await api->resetPassword(m_email.trimmed(), digits, m_newPassword);
    if (!self)
        co_return;
    if (navigation.toast)
        navigation.toast(changed, changedToastMs);
    if (navigation.back)
        navigation.back();
}
