/*
 * Holds what is typed into one user sheet, checks it and sends it through the callbacks of its
 * context. showUserSheet makes the form, waits for the sheet to close and then disposes of the
 * form. A press of the button goes through save to runSave, where validated either fills the error
 * texts or builds the UserSave to send. Two facts steer most of the branches: whether an account
 * was passed in (change or add), and whether a church file key is present (which names fit, and
 * whether the server fields apply).
 */
#include "ui/features/users/user_form_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "data/repositories/local/local_user_names.h"

#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace {

// Used in the hint and the message when nobody is signed in.
const QString kExampleDomain = QStringLiteral("example.org");

}  // namespace

UserFormViewModel::UserFormViewModel(UserFormContext context, QList<AppRole> roles, std::optional<AppUser> user, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_roleList(std::move(roles)), m_user(std::move(user))
{
    // A new account skips this and keeps the member defaults: active, must change the password, no
    // roles.
    if (m_user) {
        m_roles = m_user->roles;
        m_roles.removeDuplicates();
        m_active = m_user->isActive;
        m_mustChange = m_user->changePasswordOnFirstLogon;
    }
    showRoleRows();
}

QString UserFormViewModel::heading() const
{
    return m_user ? m_user->userName : QStringLiteral("Add a user");
}

// The key of a numbered church file comes first, then the signed-in user's own domain, then the
// fixed example.
QString UserFormViewModel::domain() const
{
    // A church file numbered by the server takes only names at its key, so that is the example.
    if (m_context.localKey && !isEmailDomainKey(*m_context.localKey))
        return *m_context.localKey;
    if (!m_context.signedInUserName)
        return kExampleDomain;
    const QString& name = *m_context.signedInUserName;
    const qsizetype at = name.lastIndexOf(u'@');
    return at < 0 ? name : name.mid(at + 1);
}

void UserFormViewModel::setEmail(const QString& email)
{
    // Only a real change is signalled. An error text already shown stays until validated runs
    // again.
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT fieldsChanged();
}

QString UserFormViewModel::passwordLabel() const
{
    return m_user ? QStringLiteral("New password (leave empty to keep)") : QStringLiteral("Password");
}

void UserFormViewModel::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT fieldsChanged();
}

// Ticks are derived from m_roles, so this has to run after each change to it. A role the account
// holds that is missing from m_roleList gets no row but stays in m_roles and is sent with the
// save.
void UserFormViewModel::showRoleRows()
{
    QList<QVariantMap> out;
    for (const AppRole& role : m_roleList) {
        out.append(QVariantMap{{QStringLiteral("name"), role.name},
                               {QStringLiteral("subtitle"), role.isAdministrative ? QStringLiteral("Full access") : QString()},
                               {QStringLiteral("checked"), m_roles.contains(role.name)}});
    }
    m_roleRows->setRows(out);
}

QString UserFormViewModel::roleError() const
{
    // Computed on each read, unlike the stored e-mail and password errors, so ticking a role
    // clears it without another press. That is why toggleRole emits messagesChanged.
    return m_submitted && m_roles.isEmpty() ? QStringLiteral("Choose at least one role") : QString();
}

void UserFormViewModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT fieldsChanged();
}

void UserFormViewModel::setMustChange(bool mustChange)
{
    if (mustChange == m_mustChange)
        return;
    m_mustChange = mustChange;
    Q_EMIT fieldsChanged();
}

QString UserFormViewModel::memberText() const
{
    // A pick made in this sheet hides the link the account came with.
    if (m_picked)
        return Fmt::title(m_picked->fullName) + QStringLiteral(" · ") + m_picked->memberNumber;
    if (m_user && m_user->memberName)
        return QStringLiteral("Linked to ") + Fmt::title(*m_user->memberName);
    return QStringLiteral("Link to a member (optional)");
}

QString UserFormViewModel::buttonText() const
{
    return m_user ? QStringLiteral("Save") : QStringLiteral("Create user");
}

void UserFormViewModel::toggleRole(const QString& name)
{
    if (m_roles.contains(name))
        m_roles.removeAll(name);
    else
        m_roles.append(name);
    showRoleRows();
    Q_EMIT fieldsChanged();
    Q_EMIT messagesChanged();
}

void UserFormViewModel::pickMember()
{
    if (!showServerFields())
        return;
    ErrorReporter::detached(runPickMember());
}

QCoro::Task<void> UserFormViewModel::runPickMember()
{
    // The picker callback is captured by value, so the task itself does not read the form while
    // the picker is open.
    QCoro::Task<void> run = runGuarded(
        this, [pick = m_context.pickMember]() -> QCoro::Task<std::optional<MemberSummary>> {
            if (!pick)
                co_return std::nullopt;
            co_return co_await pick();
        },
        [this](std::optional<MemberSummary> picked) {
            if (!picked)
                return;
            m_picked = std::move(picked);
            Q_EMIT fieldsChanged();
        },
        [toast = m_context.toast](const QString& error) {
            if (toast)
                toast(error, true);
        });
    co_await std::move(run);
}

std::optional<UserSave> UserFormViewModel::validated()
{
    // Turns on roleError from the first press onwards. All the rules run before the return below,
    // so every failing field gets its message at once.
    m_submitted = true;
    const QString trimmed = m_email.trimmed();
    m_emailError.clear();
    // An existing account's name is neither checked nor sent.
    if (isNew()) {
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
        const bool numberedFile = m_context.localKey && !isEmailDomainKey(*m_context.localKey);
        const bool fits = numberedFile ? isLocalUserName(trimmed, *m_context.localKey) : email.match(trimmed).hasMatch();
        if (!fits)
            m_emailError = QStringLiteral("Enter an email address, e.g. jane@") + domain();
    }
    m_passwordError.clear();
    // An empty password passes only for an existing account, where it means keep the old one. Five
    // characters fail in both cases, six pass.
    if (!(m_user && m_password.isEmpty()) && m_password.size() < 6)
        m_passwordError = QStringLiteral("At least 6 characters");
    // Emitted on success too, so that messages from an earlier attempt disappear.
    Q_EMIT messagesChanged();
    if (!m_emailError.isEmpty() || !m_passwordError.isEmpty() || m_roles.isEmpty())
        return std::nullopt;

    UserSave save;
    if (isNew())
        save.userName = trimmed;
    // Left unset when empty, so a save that keeps the password carries none.
    if (!m_password.isEmpty())
        save.password = m_password;
    save.roles = m_roles;
    save.isActive = m_active;
    if (showServerFields())
        save.changePasswordOnFirstLogon = m_mustChange;
    if (m_picked)
        save.memberId = m_picked->id;  // an existing link is not sent again
    return save;
}

void UserFormViewModel::save()
{
    // Stops a second save from a double press. A QCoro task starts running at once and runSave
    // reaches setSaving(true) before its first co_await, so the flag is already set when this
    // method returns.
    if (m_saving)
        return;
    ErrorReporter::detached(runSave());
}

QCoro::Task<void> UserFormViewModel::runSave()
{
    const std::optional<UserSave> save = validated();
    if (!save) {
        Haptics::mediumTap();
        co_return;
    }
    setSaving(true);
    // The callbacks below hold their own copy, so saving and refreshing the lists do not depend on
    // the form still existing.
    const UserFormContext context = m_context;
    // The lists follow a saved user whether or not the sheet is still there.
    auto saveUser = [context, existing = m_user, save = *save]() -> QCoro::Task<void> {
        co_await context.saveUser(existing, save);
        // Reached only when saveUser finished without an exception.
        context.invalidateLists();
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(saveUser),
        [this, context, created = isNew()] {
            // showUserSheet clears m_shown when the sheet closes, so a save that ends later stays
            // silent.
            if (!m_shown)
                return;
            Q_EMIT saved();
            context.toast(created ? QStringLiteral("User created") : QStringLiteral("User updated"), false);
        },
        [this, context](const QString& error) {
            if (m_shown)
                context.toast(error, true);  // the sheet stays with everything typed
        },
        [this] { setSaving(false); });
    co_await std::move(run);
}

void UserFormViewModel::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

QCoro::Task<std::optional<bool>> showUserSheet(UserFormContext context, QList<AppRole> roles, std::optional<AppUser> user)
{
    // Taken out before the context is moved into the form. Without sheets the function ends before
    // a form is made.
    const QPointer<Sheets> sheets = context.sheets;
    if (!sheets)
        co_return std::nullopt;
    // Has no parent, so it lives until the deleteLater below; the guard covers the case that it is
    // destroyed while the sheet is open.
    auto* form = new UserFormViewModel(std::move(context), std::move(roles), std::move(user));
    QPointer<UserFormViewModel> guard(form);
    QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(form)}};
    const QUrl sheet(QStringLiteral("qrc:/Solvendara/ui/features/users/UserSheet.qml"));
    const QVariant result = co_await sheets->open(sheet, properties);
    if (guard) {
        // Silences a save still under way before the form is handed to the event loop for
        // deletion.
        guard->setShown(false);
        guard->deleteLater();
    }
    // An invalid, null or false result counts as dismissed.
    if (result.isValid() && !result.isNull() && result.toBool())
        co_return true;
    co_return std::nullopt;
}
