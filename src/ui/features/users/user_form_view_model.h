#pragma once
// The sheet that adds a user account or changes one: its fields, the rules checked when the
// button is pressed, and the save. Outside the local mode it also offers the must-change
// flag and a link to a member of the register.
#include "data/models/models.h"
#include "ui/features/shared/map_rows_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Sheets;

// What the form stands on; everything outlives the view models made on it. The application
// fills it when the sheet opens (userFormContextOf).
struct UserFormContext {
    // The repository's saveUser, taken at the moment of the save.
    std::function<QCoro::Task<void>(std::optional<AppUser> existing, UserSave save)> saveUser;
    std::optional<QString> signedInUserName;
    // The open church file's key; none in the demo and server modes.
    std::optional<QString> localKey;
    // After a save: the users and the roles read again.
    std::function<void()> invalidateLists;
    std::function<void(QString text, bool error)> toast;
    // The member picker: the chosen member, none when it was dismissed.
    std::function<QCoro::Task<std::optional<MemberSummary>>()> pickMember;
    // Where the sheet is shown.
    QPointer<Sheets> sheets;
};

class UserFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showUserSheet")
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString emailHint READ emailHint CONSTANT)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY messagesChanged)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY messagesChanged)
    // One row per role of the list, in its order: "name", "subtitle", "checked".
    Q_PROPERTY(MapRowsModel* roleRows READ roleRowsModel CONSTANT)
    Q_PROPERTY(QString roleError READ roleError NOTIFY messagesChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY fieldsChanged)
    // The must-change switch and the member link: only without a church file.
    Q_PROPERTY(bool showServerFields READ showServerFields CONSTANT)
    Q_PROPERTY(bool mustChange READ mustChange WRITE setMustChange NOTIFY fieldsChanged)
    Q_PROPERTY(QString memberText READ memberText NOTIFY fieldsChanged)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    UserFormViewModel(UserFormContext context, QList<AppRole> roles, std::optional<AppUser> user, QObject* parent = nullptr);

    bool isNew() const { return !m_user.has_value(); }
    QString heading() const;
    // The domain of the hint and of the e-mail message.
    QString domain() const;
    QString emailHint() const { return QStringLiteral("jane@") + domain(); }
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString emailError() const { return m_emailError; }
    QString passwordLabel() const;
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString passwordError() const { return m_passwordError; }
    MapRowsModel* roleRowsModel() const { return m_roleRows; }
    QVariantList roleRows() const { return m_roleRows->rows(); }
    QStringList chosenRoles() const { return m_roles; }
    QString roleError() const;
    bool active() const { return m_active; }
    void setActive(bool active);
    bool showServerFields() const { return !m_context.localKey.has_value(); }
    bool mustChange() const { return m_mustChange; }
    void setMustChange(bool mustChange);
    QString memberText() const;
    QString buttonText() const;
    bool saving() const { return m_saving; }

    // A role's box ticked or cleared.
    Q_INVOKABLE void toggleRole(const QString& name);
    // The member picker over this sheet; a dismissed picker keeps the earlier pick.
    Q_INVOKABLE void pickMember();
    QCoro::Task<void> runPickMember();
    // The button: the rules, then the save.
    Q_INVOKABLE void save();
    QCoro::Task<void> runSave();

    // The sheet is gone (closed or dismissed): nothing more is shown for it.
    void setShown(bool shown) { m_shown = shown; }

    // What a save sends now, or none while a rule fails (marking the form as submitted).
    std::optional<UserSave> validated();

Q_SIGNALS:
    void fieldsChanged();
    void messagesChanged();
    void savingChanged();
    // The save is done: the sheet closes with true.
    void saved();

private:
    void setSaving(bool saving);
    void showRoleRows();

    UserFormContext m_context;
    QList<AppRole> m_roleList;
    std::optional<AppUser> m_user;
    QString m_email;
    QString m_password;
    QString m_emailError;
    QString m_passwordError;
    QStringList m_roles;  // in the order they were chosen
    bool m_active = true;
    bool m_mustChange = true;
    std::optional<MemberSummary> m_picked;
    bool m_saving = false;
    bool m_submitted = false;
    bool m_shown = true;
    MapRowsModel* m_roleRows = new MapRowsModel({"name", "subtitle", "checked"}, this);
};

// Opens the user sheet on the context's sheets over the role list (the account to change, or
// none for a new one); true once it saved, none when dismissed.
QCoro::Task<std::optional<bool>> showUserSheet(UserFormContext context, QList<AppRole> roles, std::optional<AppUser> user = std::nullopt);
