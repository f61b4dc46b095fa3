#pragma once
// The password change sheet: three fields as typed, the rules in order, then the church
// server through the sign-in controller.
#include "ui/features/shared/account/account_view_model.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ChangePasswordViewModel : public AccountViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY fieldsChanged)
    Q_PROPERTY(QString next READ next WRITE setNext NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
public:
    static inline const QString mismatch = QStringLiteral("The new passwords do not match.");
    static inline const QString sameAsCurrent = QStringLiteral("The new password must be different from the current one.");
    static inline const QString changed = QStringLiteral("Password changed");
    static constexpr int changedToastMs = 3000;

    // Made by QML: changes nothing until its context is set.
    explicit ChangePasswordViewModel(QObject* parent = nullptr);
    ChangePasswordViewModel(AccountContext context, QObject* parent = nullptr);


    QString current() const { return m_current; }
    void setCurrent(const QString& v) { setField(m_current, v); }
    QString next() const { return m_next; }
    void setNext(const QString& v) { setField(m_next, v); }
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString& v) { setField(m_confirmation, v); }

    // The first rule the texts break, "" when none.
    static QString ruleFailure(const QString& current, const QString& next, const QString& confirmation);

    // Nothing while busy.
    Q_INVOKABLE void save();
    QCoro::Task<void> runSave();

Q_SIGNALS:
    void fieldsChanged();
    // The password is changed: the sheet closes.
    void done();

private:
    void setField(QString& field, const QString& value);


    QString m_current;
    QString m_next;
    QString m_confirmation;
};
