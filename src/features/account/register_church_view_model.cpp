/*
 * Collects the registration form, checks it locally and sends it, then follows the server's
 * answer. submit() starts runSubmit(), which stops at validate() while a field is wrong and
 * otherwise holds the busy flag until the whole follow-up is done. An answer that signs the user
 * in goes on to AuthController; one that carries an email opens the verification page instead.
 * Failures of any type end as the form's error text.
 */
#include "features/account/register_church_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "data/account_api/account_api.h"
#include "features/account/password_rule.h"
#include "features/auth/auth_controller.h"

#include <QPointer>
#include <QRegularExpression>

#include <optional>

RegisterChurchViewModel::RegisterChurchViewModel(QObject* parent) : AccountViewModel(parent) {}

RegisterChurchViewModel::RegisterChurchViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent) {}

void RegisterChurchViewModel::setField(QString& field, const QString& value)
{
    // An equal value emits nothing, so a two-way binding settles instead of looping.
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void RegisterChurchViewModel::setObscure(bool v)
{
    if (m_obscure == v)
        return;
    m_obscure = v;
    Q_EMIT obscureChanged();
}

bool RegisterChurchViewModel::isValidEmail(const QString& trimmed)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
    return pattern.match(trimmed).hasMatch();
}

bool RegisterChurchViewModel::validate()
{
    // All four errors are set before the result is formed, so each wrong field is marked in one
    // pass and a corrected one is cleared. Sizes count after trimming: " ab " has 2 characters and
    // is refused. An empty error means the field is accepted.
    m_churchNameError = m_churchName.trimmed().size() < 3 ? enterChurchName : QString();
    m_nameError = m_name.trimmed().isEmpty() ? enterName : QString();
    m_emailError = isValidEmail(m_email.trimmed()) ? QString() : enterValidEmail;
    m_passwordError = PasswordRule::accepts(m_password) ? QString() : PasswordRule::registrationText;
    Q_EMIT fieldErrorsChanged();
    return m_churchNameError.isEmpty() && m_nameError.isEmpty() && m_emailError.isEmpty() && m_passwordError.isEmpty();
}

void RegisterChurchViewModel::submit()
{
    if (!busy())
        ErrorReporter::detached(runSubmit());
}

void RegisterChurchViewModel::back()
{
    if (m_context.navigation.back)
        m_context.navigation.back();
}

QCoro::Task<void> RegisterChurchViewModel::runSubmit()
{
    // Checked before busy is set, so leaving here has nothing to undo.
    if (!validate())
        co_return;
    QPointer<RegisterChurchViewModel> self(this);
    AuthController* auth = m_context.auth;
    const std::shared_ptr<AccountApi> api = m_context.publicApi;
    const AccountNavigation navigation = m_context.navigation;
    // Optional fields are left out rather than sent blank: "  " gives nullopt, " 123 " gives
    // "123".
    const auto blankAsNone = [](const QString& text) { return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed()); };
    // A snapshot of the form: edits made during the request do not reach the sign-in or the
    // verification page below. The password alone is sent untrimmed, since spaces may belong to
    // it.
    const ChurchRegistration registration{.churchName = m_churchName.trimmed(),
                                          .name = m_name.trimmed(),
                                          .email = m_email.trimmed(),
                                          .password = m_password,
                                          .phone = blankAsNone(m_phone),
                                          .country = blankAsNone(m_country)};
    setBusy(true);
    setError(QString());

    std::exception_ptr failure;
    try {
        const AuthAnswer answer = co_await api->registerChurch(registration);
        if (self) {
            if (answer.signedIn()) {
                // Uses the email and password just registered, so the user does not type them
                // again.
                const ServerSignIn request{.expiresAt = answer.expiresAt,
                                           .me = answer.me.value_or(Json::object()),
                                           .token = *answer.token,
                                           .userName = registration.email,
                                           .password = registration.password};
                co_await auth->completeServerSignIn(request);
            } else if (answer.email && navigation.open) {
                QVariantMap page{{QStringLiteral("email"), *answer.email},
                                 {QStringLiteral("password"), registration.password},
                                 {QStringLiteral("fromRegistration"), true}};
                if (answer.devCode)
                    page.insert(QStringLiteral("devCode"), *answer.devCode);
                // Awaited inside the try, so the form stays busy until this task ends and its
                // failure is shown like a failed request.
                co_await navigation.open(QStringLiteral("VerifyEmailScreen"), page);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception was only stored in the handler; the screen may have closed during an await,
    // and then it is dropped.
    if (self && failure)
        setError(describeError(failure));
    if (self)
        setBusy(false);
}
