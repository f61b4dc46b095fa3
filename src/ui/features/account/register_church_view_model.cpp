/*
 * Checks the registration form, registers the church and carries on according to the answer.
 * submit() starts runSubmit(), which stops at the first invalid form, then sends a copy of the
 * fields. An answer that signs the user in completes the sign-in; one that names an address opens
 * the code screen. The busy mark is held across both requests, and each way out has to clear it.
 */
#include "ui/features/account/register_church_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/utils/guarded_task.h"
#include "data/account_api/account_api.h"
#include "ui/features/shared/account/password_rule.h"
#include "data/auth/auth_controller.h"

#include <QRegularExpression>

#include <optional>

RegisterChurchViewModel::RegisterChurchViewModel(QObject* parent) : AccountViewModel(parent) {}

RegisterChurchViewModel::RegisterChurchViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent) {}

// Shared by the text fields: `field` refers to the member to change, and an equal value sends no
// signal, which keeps two-way bindings from looping.
void RegisterChurchViewModel::setField(QString& field, const QString& value)
{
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

// Checks all four fields without stopping at the first fault, so their messages appear together. A
// field that is now right gets an empty text, which removes its old message.
bool RegisterChurchViewModel::validate()
{
    // Measured after trimming: " AB " counts as 2 characters and is refused.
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
    // Comes before the busy mark is set, so an invalid form returns with nothing to undo.
    if (!validate())
        co_return;
    // Optional fields of spaces only are sent as absent; " 12 " is sent as "12".
    const auto blankAsNone = [](const QString& text) { return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed()); };
    // A copy taken once: edits made while the request runs cannot change the address or password
    // used for the sign-in that follows.
    const ChurchRegistration registration{.churchName = m_churchName.trimmed(),
                                          .name = m_name.trimmed(),
                                          .email = m_email.trimmed(),
                                          .password = m_password,
                                          .phone = blankAsNone(m_phone),
                                          .country = blankAsNone(m_country)};
    setBusy(true);
    setError(QString());

    auto fail = [this](const QString& error) {
        setError(error);
        setBusy(false);
    };
    // Signed in at once, or on to the code screen; nothing more once this screen has gone.
    auto answered = [this, registration, fail](AuthAnswer answer) -> QCoro::Task<void> {
        const auto idle = [this] { setBusy(false); };
        if (answer.signedIn()) {
            // The password comes from the form's copy; a missing user object is replaced by an
            // empty one.
            const ServerSignIn request{.expiresAt = answer.expiresAt,
                                       .me = answer.me.value_or(Json::object()),
                                       .token = *answer.token,
                                       .userName = registration.email,
                                       .password = registration.password};
            // There is nothing to do on success but clear the busy mark, hence the empty callback
            // before `fail` and `idle`.
            return runGuarded(this, [auth = m_context.auth, request] { return auth->completeServerSignIn(request); }, [] {}, fail, idle);
        }
        const AccountNavigation navigation = m_context.navigation;
        if (answer.email && navigation.open) {
            QVariantMap page{{QStringLiteral("email"), *answer.email},
                             {QStringLiteral("password"), registration.password},
                             {QStringLiteral("fromRegistration"), true}};
            // The key is left out when the answer has no such code.
            if (answer.devCode)
                page.insert(QStringLiteral("devCode"), *answer.devCode);
            return runGuarded(
                this, [open = navigation.open, page] { return open(QStringLiteral("VerifyEmailScreen"), page); }, [] {}, fail, idle);
        }
        idle();
        return noNextStep();
    };
    // No idle callback is passed here, unlike the inner calls: the busy mark must last into
    // `answered`, whose branches clear it themselves.
    QCoro::Task<void> run = runGuarded(
        this, [api = m_context.publicApi, registration] { return api->registerChurch(registration); }, std::move(answered), fail);
    co_await std::move(run);
}
