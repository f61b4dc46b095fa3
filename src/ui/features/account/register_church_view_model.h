/*
 * Exposes a form to QML as read-write text properties with read-only error texts beside them. The
 * six text properties share one change signal and the four error texts another, so a binding to
 * one of them is evaluated again whenever its group is announced. Each text setter goes through
 * setField, and submit() is the page's way into the coroutine runSubmit(). Phone and country have
 * no error property of their own.
 */
#pragma once
// Registering a new church with its first user, who becomes its administrator.
#include "ui/features/shared/account/account_view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class RegisterChurchViewModel : public AccountViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString churchName READ churchName WRITE setChurchName NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY fieldsChanged)
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY obscureChanged)
    // The field rules' messages after the last submit, "" where a field passed.
    Q_PROPERTY(QString churchNameError READ churchNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
public:
    // Inline gives one object for the whole program, however many files include the header. These
    // strings are built during static initialisation, so another file's static object must not
    // read them in its own constructor.
    static inline const QString title = QStringLiteral("Register your church");
    static inline const QString subtitle = QStringLiteral("Your church gets its own groups, funds and settings, ready to use.");
    static inline const QString churchNameHint = QStringLiteral("e.g. Grace Community Church");
    static inline const QString enterChurchName = QStringLiteral("Enter your church's name");
    static inline const QString enterName = QStringLiteral("Enter your name");
    static inline const QString enterValidEmail = QStringLiteral("Enter a valid email");

    // QML creates a QML_ELEMENT type without arguments, so this constructor must stay callable
    // with none.
    explicit RegisterChurchViewModel(QObject* parent = nullptr);
    RegisterChurchViewModel(AccountContext context, QObject* parent = nullptr);

    QString churchName() const { return m_churchName; }
    void setChurchName(const QString& v) { setField(m_churchName, v); }
    QString name() const { return m_name; }
    void setName(const QString& v) { setField(m_name, v); }
    QString email() const { return m_email; }
    void setEmail(const QString& v) { setField(m_email, v); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) { setField(m_phone, v); }
    QString password() const { return m_password; }
    void setPassword(const QString& v) { setField(m_password, v); }
    QString country() const { return m_country; }
    void setCountry(const QString& v) { setField(m_country, v); }
    bool obscure() const { return m_obscure; }
    void setObscure(bool v);

    QString churchNameError() const { return m_churchNameError; }
    QString nameError() const { return m_nameError; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }

    static bool isValidEmail(const QString& trimmed);

    // Does nothing while busy.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
    // Not invokable, so QML reaches it only through submit(); C++ callers can await the task to
    // learn when the work has ended.
    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void fieldsChanged();
    void obscureChanged();
    void fieldErrorsChanged();

private:
    // Takes the member by reference so that the six text setters can share one body. This fits
    // because their properties share one notify signal, and the helper need not know which field
    // it was given.
    void setField(QString& field, const QString& value);
    bool validate();

    QString m_churchName;
    QString m_name;
    QString m_email;
    QString m_phone;
    QString m_password;
    // The one text field that does not start empty.
    QString m_country = QStringLiteral("Kenya");
    bool m_obscure = true;
    // Empty until set, so a fresh form carries no messages.
    QString m_churchNameError;
    QString m_nameError;
    QString m_emailError;
    QString m_passwordError;
};
