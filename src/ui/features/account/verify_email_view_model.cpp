/*
 * Takes a code typed by the user, sends it to the server and completes the sign-in with the
 * answer. setCode() strips the input and calls confirm() when the sixth digit arrives; confirm()
 * and resend() check their guards and hand runConfirm() and runResend() to the error reporter. A
 * one-second timer, first set going by start(), counts down the wait before another code may be
 * requested. Confirming uses the shared busy state and resending its own flag, so a confirmation
 * disables resending but a resend does not make the page busy.
 */
#include "ui/features/account/verify_email_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/utils/guarded_task.h"
#include "data/account_api/account_api.h"
#include "ui/features/shared/account/password_rule.h"
#include "data/auth/auth_controller.h"

#include <cmath>
#include <optional>

namespace {

// "retryAfter" as whole seconds, 60 when absent or not a number.
int retryAfterOf(const Json& answer)
{
    // The number 45.9 gives 45 and -5 gives 0. A string must hold a whole number: " 30 " gives 30,
    // while "45.9" or "soon" gives 60, as does a null.
    const auto it = answer.find("retryAfter");
    if (it == answer.end())
        return VerifyEmailViewModel::waitSeconds;
    if (it->is_number())
        return std::max(0, int(std::trunc(it->get<double>())));
    if (it->is_string()) {
        bool ok = false;
        const int seconds = QString::fromStdString(it->get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            return std::max(0, seconds);
    }
    return VerifyEmailViewModel::waitSeconds;
}

}  // namespace

VerifyEmailViewModel::VerifyEmailViewModel(QObject* parent) : VerifyEmailViewModel(AccountContext{}, parent) {}

VerifyEmailViewModel::VerifyEmailViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent)
{
    m_timer.setInterval(1000);
    // Qt's default coarse timer may be off by 5 percent, about 50 ms a tick here; the precise type
    // keeps the label in step with real seconds.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VerifyEmailViewModel::tick);
    // resendEnabled and infoShown are computed from base class state. Without these three forwards
    // their bindings would keep an old value when only busy, error or info changed.
    connect(this, &AccountViewModel::busyChanged, this, &VerifyEmailViewModel::resendEnabledChanged);
    connect(this, &AccountViewModel::errorChanged, this, &VerifyEmailViewModel::infoShownChanged);
    connect(this, &AccountViewModel::infoChanged, this, &VerifyEmailViewModel::infoShownChanged);
}

void VerifyEmailViewModel::setEmail(const QString& v)
{
    // An equal value emits nothing, which stops a two-way binding from going round in circles.
    // pageChanged also announces title and subtitle, since they are built from the members set
    // here and in setFromRegistration().
    if (m_email != v) {
        m_email = v;
        Q_EMIT pageChanged();
    }
}

void VerifyEmailViewModel::setPassword(const QString& v)
{
    if (m_password != v) {
        m_password = v;
        Q_EMIT pageChanged();
    }
}

void VerifyEmailViewModel::setDevCode(const QString& v)
{
    if (m_devCode != v) {
        m_devCode = v;
        Q_EMIT pageChanged();
    }
}

void VerifyEmailViewModel::setFromRegistration(bool v)
{
    if (m_fromRegistration != v) {
        m_fromRegistration = v;
        Q_EMIT pageChanged();
    }
}

QString VerifyEmailViewModel::title() const
{
    return m_fromRegistration ? QStringLiteral("Almost there") : QStringLiteral("Confirm your email");
}

QString VerifyEmailViewModel::subtitle() const
{
    return QStringLiteral("We sent a 6-digit code to ") + m_email + QStringLiteral(".");
}

QString VerifyEmailViewModel::resendLabel() const
{
    // Follows the countdown alone: 42 gives "Send again in 42s", and 0 gives "Send a new code"
    // even while a confirmation keeps resending disabled.
    return m_secondsLeft > 0 ? QStringLiteral("Send again in %1s").arg(m_secondsLeft) : QStringLiteral("Send a new code");
}

void VerifyEmailViewModel::start()
{
    // A repeated call must neither restart the timer nor write the test line over a newer message.
    if (m_started)
        return;
    m_started = true;
    // Read only here, so the development code has to be set before start(); a later setDevCode()
    // does not reach the information line.
    if (!m_devCode.isEmpty())
        setInfo(QStringLiteral("Test mode (no mail server): your code is ") + m_devCode);
    startCountdown();
}

void VerifyEmailViewModel::setCode(const QString& text)
{
    // The digits are taken before the cut to six: a pasted "12-34 56" becomes "123456", where
    // cutting first would leave only "1234".
    const QString digits = digitsOf(text).left(codeLength);
    // With "123" stored, "123a" yields the same digits and changes nothing. Entering a refused
    // six-digit code again also ends here, so sending it once more takes an explicit confirm().
    if (digits == m_code) {
        if (text != digits)
            Q_EMIT codeChanged();  // the field shows the stripped text again
        return;
    }
    // Stored before confirm() is called, because runConfirm() reads the member and not the
    // argument.
    m_code = digits;
    Q_EMIT codeChanged();
    if (m_code.size() == codeLength)
        confirm();
}

void VerifyEmailViewModel::confirm()
{
    // A call while busy is dropped, not queued.
    if (!busy())
        ErrorReporter::detached(runConfirm());
}

void VerifyEmailViewModel::resend()
{
    // The countdown stays at 0 until the answer arrives, so resendEnabled() alone would let a
    // second press through during the request; m_resending closes that gap.
    if (resendEnabled() && !m_resending)
        ErrorReporter::detached(runResend());
}

void VerifyEmailViewModel::back()
{
    if (m_context.navigation.back)
        m_context.navigation.back();
}

void VerifyEmailViewModel::startCountdown()
{
    m_timer.stop();
    m_timer.start();
}

void VerifyEmailViewModel::tick()
{
    // The tick that reaches 0 leaves the timer running and the next one stops it. From 60,
    // resending opens at the sixtieth tick and countdownRunning() turns false at the sixty-first.
    if (m_secondsLeft <= 0) {
        m_timer.stop();
        return;
    }
    setSecondsLeft(m_secondsLeft - 1);
}

void VerifyEmailViewModel::setSecondsLeft(int seconds)
{
    if (m_secondsLeft == seconds)
        return;
    // Read before the member changes, since resendEnabled() is computed from it. Going from 2 to 1
    // announces only the seconds; going from 1 to 0 while not busy announces both.
    const bool wasEnabled = resendEnabled();
    m_secondsLeft = seconds;
    Q_EMIT secondsLeftChanged();
    if (wasEnabled != resendEnabled())
        Q_EMIT resendEnabledChanged();
}

QCoro::Task<void> VerifyEmailViewModel::runConfirm()
{
    const QString digits = digitsOf(m_code);
    // The button can get here with a short code; returning before setBusy(true) leaves no busy
    // state to undo.
    if (digits.size() != codeLength) {
        setError(enterCode);
        co_return;
    }
    setBusy(true);
    setError(QString());

    // Captures copies and not this, so the request does not depend on the view model staying
    // alive. A coroutine lambda reads its captures from the lambda object, which must therefore
    // outlive the task.
    auto confirm = [auth = m_context.auth, api = m_context.publicApi, email = m_email, password = m_password,
                    digits]() -> QCoro::Task<std::optional<ApiException>> {
        std::optional<ApiException> refused;
        try {
            const AuthAnswer answer = co_await api->verifyEmail(email, digits);
            // Thrown inside the try, so the handler below turns it into a refusal like one from
            // the server, and the token is not dereferenced.
            if (!answer.signedIn())
                throw ApiException(notSignedIn);
            const ServerSignIn request{.expiresAt = answer.expiresAt,
                                       .me = answer.me.value_or(Json::object()),
                                       .token = *answer.token,
                                       .userName = email,
                                       .password = password};
            co_await auth->completeServerSignIn(request);
        } catch (const ApiException& e) {
            refused = e;
        }
        if (refused)
            Haptics::mediumTap();
        co_return refused;
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(confirm),
        [this](std::optional<ApiException> refused) {
            if (refused) {
                setError(refused->message());
            } else if (m_context.navigation.closeAboveFirst) {
                // Reached only without a refusal; a refused code leaves the page as it is, with
                // the message shown.
                m_context.navigation.closeAboveFirst();
            }
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
    co_await std::move(run);
}

QCoro::Task<void> VerifyEmailViewModel::runResend()
{
    m_resending = true;
    QCoro::Task<void> run = runGuarded(
        this, [api = m_context.publicApi, email = m_email] { return api->resendCode(email); },
        [this](Json answer) {
            // startCountdown() only runs the timer, so the new count is set separately. A
            // retryAfter of 0 allows another resend at once, and the first tick stops the timer.
            setSecondsLeft(retryAfterOf(answer));
            const auto code = answer.find("devCode");
            // A null or empty devCode counts as none, so the ordinary message is shown.
            const bool hasCode = code != answer.end() && !code->is_null() && !json::textForm(*code).isEmpty();
            setInfo(hasCode ? QStringLiteral("Test mode: your code is ") + json::textForm(*code) : QStringLiteral("A new code is on its way."));
            startCountdown();
        },
        [this](const QString& error) { setError(error); }, [this] { m_resending = false; });
    co_await std::move(run);
}
