/*
 * Signs the user in by password, as the demo user or through Google, and opens the pages for a
 * forgotten password and for registration. Each button's method checks that it is enabled, then
 * hands its coroutine to the error reporter. The coroutines do their network work under runGuarded
 * and turn a refusal into a message or, for an unverified email, into a further page. Password and
 * Google sign-in share the busy state while the demo has its own flag; either one disables all
 * three sign-in buttons.
 */
#include "ui/features/auth/login_view_model.h"

#include "core/config/app_settings.h"
#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/platform/sign_in_autofill.h"
#include "core/utils/guarded_task.h"
#include "data/account_api/account_api.h"
#include "data/auth/auth_controller.h"
#include "ui/features/auth/google_auth.h"
#include "ui/features/auth/sign_in_options.h"

#include <optional>

namespace {

std::optional<QString> detailText(const ApiException& e, const char* key)
{
    // Missing details, details that are not an object, a missing key and a null all give nullopt,
    // so callers can supply a fallback with value_or. An empty string still counts as a value.
    if (!e.details() || !e.details()->is_object())
        return std::nullopt;
    const auto it = e.details()->find(key);
    if (it == e.details()->end() || it->is_null())
        return std::nullopt;
    return json::textForm(*it);
}

}  // namespace

QString LoginViewModel::noAccountText(const QString& email)
{
    return QStringLiteral("No account uses ") + email + QStringLiteral(" yet. Register your church first.");
}

LoginViewModel::LoginViewModel(QObject* parent) : LoginViewModel(AccountContext{}, parent) {}

LoginViewModel::LoginViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent)
{
    // fieldsEnabled and signInEnabled are computed from busy(); without this forward their
    // bindings would miss its changes.
    connect(this, &AccountViewModel::busyChanged, this, &LoginViewModel::enabledChanged);
}

void LoginViewModel::start()
{
    // A second run would connect to the options again and announce each later change twice.
    if (m_started)
        return;
    m_started = true;
    // A user name set before start() wins over the remembered one.
    if (m_context.settings && m_userName.isEmpty())
        setUserName(m_context.settings->state().lastUserName.value_or(QString()));
    if (m_context.auth) {
        // get_if gives null in any other state, so only a sign-out that left a message shows one.
        if (const auto* out = std::get_if<SignedOut>(&m_context.auth->state()); out && out->message)
            setError(*out->message);
    }
    if (m_context.options) {
        // Connected before load() so that a change announced during the call is not missed. The
        // emit afterwards covers options that were already there and bring no change signal.
        connect(m_context.options, &SignInOptions::changed, this, &LoginViewModel::optionsChanged);
        m_context.options->load();
        Q_EMIT optionsChanged();
    }
}

void LoginViewModel::setUserName(const QString& value)
{
    if (m_userName == value)
        return;
    m_userName = value;
    Q_EMIT userNameChanged();
}

void LoginViewModel::setPassword(const QString& value)
{
    if (m_password == value)
        return;
    m_password = value;
    Q_EMIT passwordChanged();
}

void LoginViewModel::setObscure(bool value)
{
    if (m_obscure == value)
        return;
    m_obscure = value;
    Q_EMIT obscureChanged();
}

QString LoginViewModel::obscureTooltip() const
{
    return m_obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password");
}

Json LoginViewModel::options() const
{
    // An empty object stands in when there is no options source, so the three getters below need
    // no null check.
    return m_context.options ? m_context.options->value() : Json::object();
}

bool LoginViewModel::allowSignup() const
{
    return SignInOptions::allowSignup(options());
}

bool LoginViewModel::requireEmailVerification() const
{
    return SignInOptions::requireEmailVerification(options());
}

bool LoginViewModel::showGoogle() const
{
    return !SignInOptions::googleClientId(options()).isEmpty();
}

void LoginViewModel::setDemoBusy(bool value)
{
    if (m_demoBusy == value)
        return;
    m_demoBusy = value;
    Q_EMIT demoBusyChanged();
    // demoBusy counts in signInEnabled but not in fieldsEnabled, so the fields stay usable during
    // a demo sign-in.
    Q_EMIT enabledChanged();
}

void LoginViewModel::setUserNameError(const QString& value)
{
    if (m_userNameError == value)
        return;
    m_userNameError = value;
    Q_EMIT userNameErrorChanged();
}

void LoginViewModel::signIn()
{
    if (signInEnabled())
        ErrorReporter::detached(runSignIn());
}

void LoginViewModel::demo()
{
    if (signInEnabled())
        ErrorReporter::detached(runDemo());
}

void LoginViewModel::google()
{
    // Checks showGoogle() as well, so a call does nothing while the server names no client id.
    if (signInEnabled() && showGoogle())
        ErrorReporter::detached(runGoogle());
}

void LoginViewModel::openForgotPassword()
{
    // Tests busy() and not signInEnabled(), so both links still open during a demo sign-in.
    if (busy() || !m_context.navigation.open)
        return;
    ErrorReporter::detached(m_context.navigation.open(QStringLiteral("ForgotPasswordScreen"), {{QStringLiteral("email"), m_userName.trimmed()}}));
}

void LoginViewModel::openRegister()
{
    if (busy() || !m_context.navigation.open)
        return;
    ErrorReporter::detached(m_context.navigation.open(QStringLiteral("RegisterChurchScreen"), {}));
}

QCoro::Task<void> LoginViewModel::runSignIn()
{
    // A name of blanks counts as empty, and a valid one clears the earlier message. The check
    // precedes setBusy(true), so the early return has nothing to undo.
    setUserNameError(m_userName.trimmed().isEmpty() ? enterUserName : QString());
    if (!m_userNameError.isEmpty())
        co_return;
    // Copied so that later edits change neither the running request nor what the code page
    // receives.
    const QString userName = m_userName;
    const QString password = m_password;
    setBusy(true);
    setError(QString());

    // The server's refusal comes back as a value: its code decides what the screen does next.
    // A failure taps whether or not the screen is still there.
    auto signIn = [auth = m_context.auth, userName, password]() -> QCoro::Task<std::optional<ApiException>> {
        std::optional<ApiException> refused;
        try {
            co_await auth->signIn(userName, password);
            SignInAutofill::finished();
        } catch (const ApiException& e) {
            refused = e;
        } catch (...) {
            // Only exceptions other than ApiException tap here, since they leave at once; a
            // refusal taps after the handlers.
            Haptics::mediumTap();
            throw;
        }
        if (refused)
            Haptics::mediumTap();
        co_return refused;
    };
    // Clears busy itself because the outer runGuarded call gets no closing callback: the answered
    // path may have to stay busy for longer.
    auto fail = [this](const QString& error) {
        setError(error);
        setBusy(false);
    };
    // An ordinary function, not a coroutine: it has no co_await and returns either the task that
    // opens the code page or noNextStep().
    auto answered = [this, userName, password, fail](std::optional<ApiException> refused) -> QCoro::Task<void> {
        if (refused && refused->code() == QLatin1String("email_unverified")) {
            const AccountNavigation navigation = m_context.navigation;
            if (navigation.open) {
                // The email in the refusal's details wins; the trimmed user name serves when they
                // hold none.
                QVariantMap page{{QStringLiteral("email"), detailText(*refused, "email").value_or(userName.trimmed())},
                                 {QStringLiteral("password"), password},
                                 {QStringLiteral("fromRegistration"), false}};
                if (const std::optional<QString> code = detailText(*refused, "devCode"))
                    page.insert(QStringLiteral("devCode"), *code);
                // Busy until the code screen closes again.
                return runGuarded(
                    this, [open = navigation.open, page] { return open(QStringLiteral("VerifyEmailScreen"), page); }, [] {}, fail,
                    [this] { setBusy(false); });
            }
        } else if (refused) {
            setError(refused->message());
        }
        // Reached after a success or a refusal that opened no page. The branch above returns
        // before this and leaves busy to its own callbacks.
        setBusy(false);
        return noNextStep();
    };
    QCoro::Task<void> run = runGuarded(this, std::move(signIn), std::move(answered), fail);
    co_await std::move(run);
}

QCoro::Task<void> LoginViewModel::runDemo()
{
    // Only the failure callback resets this, so after a success the sign-in buttons stay disabled.
    setDemoBusy(true);
    setError(QString());
    // Signed in, the page goes; only a failure comes back to it.
    QCoro::Task<void> run = runGuarded(
        this, [auth = m_context.auth] { return auth->signInDemo(); }, [] {},
        [this](const QString& error) {
            setDemoBusy(false);
            setError(error);
        });
    co_await std::move(run);
}

QCoro::Task<void> LoginViewModel::runGoogle()
{
    const Json opts = options();
    std::optional<QString> clientId;
    // operator[] on a const Json needs an existing key, so contains() comes first. A missing or
    // null id stays unset, and GoogleAuth::idToken then fails with its notSetUp text.
    if (opts.contains("googleClientId") && !opts["googleClientId"].is_null())
        clientId = SignInOptions::googleClientId(opts);
    setBusy(true);
    setError(QString());

    auto signIn = [auth = m_context.auth, api = m_context.publicApi, platform = m_context.google,
                   clientId]() -> QCoro::Task<std::optional<ApiException>> {
        std::optional<ApiException> refused;
        try {
            const std::optional<QString> idToken = co_await GoogleAuth::idToken(platform, clientId);
            // No token means the user gave up: nothing is sent, and the result is the same empty
            // refusal as after a success.
            if (idToken) {
                const AuthAnswer answer = co_await api->google(*idToken);
                // An empty token would store a session that cannot work.
                if (!answer.signedIn())
                    throw ApiException(notSignedIn);
                // An answer without a profile becomes an empty object, so the lookup below finds
                // no userName and passes an empty one on.
                const Json me = answer.me.value_or(Json::object());
                const auto name = me.find("userName");
                ServerSignIn request{.expiresAt = answer.expiresAt,
                                    .me = me,
                                    .token = *answer.token,
                                    .userName = name == me.end() || name->is_null() ? QString() : json::textForm(*name),
                                    .password = std::nullopt};
                co_await auth->completeServerSignIn(request);
            }
        } catch (const ApiException& e) {
            refused = e;
        }
        co_return refused;
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(signIn),
        [this](std::optional<ApiException> refused) {
            // Both a completed sign-in and a user who gave up end here, with no message.
            if (!refused)
                return;
            // Without an email in the details the text reads "No account uses this Google email
            // yet. Register your church first."
            if (refused->code() == QLatin1String("no_account"))
                setError(noAccountText(detailText(*refused, "email").value_or(QStringLiteral("this Google email"))));
            else
                setError(refused->message());
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
    co_await std::move(run);
}
