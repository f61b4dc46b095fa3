/*
 * Declares the QML view model of the password reset page. The page binds its three inputs and
 * calls run() for the single action button, whose label and subtitle follow `sent`. The address is
 * used by both steps, the code and new password only by the second. Messages and the busy mark
 * come from the base class.
 */
#pragma once
// Resetting a forgotten password in two steps: a code by e-mail, then the code and a new
// password.
#include "ui/features/shared/account/account_view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ForgotPasswordViewModel : public AccountViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY sentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY sentChanged)
    Q_PROPERTY(bool infoShown READ infoShown NOTIFY infoShownChanged)
public:
    static inline const QString title = QStringLiteral("Reset your password");
    static inline const QString enterEmail = QStringLiteral("Enter your email address.");
    static inline const QString enterCode = QStringLiteral("Enter the 6-digit code from the email.");
    static inline const QString changed = QStringLiteral("Password changed. Sign in with the new password.");
    static constexpr int changedToastMs = 4000;

    explicit ForgotPasswordViewModel(QObject* parent = nullptr);
    ForgotPasswordViewModel(AccountContext context, QObject* parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString& v);  // fixed once the code is sent
    QString code() const { return m_code; }
    void setCode(const QString& v);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& v);
    bool sent() const { return m_sent; }
    QString subtitle() const;
    QString actionLabel() const;
    // An error hides the info text without erasing it, so the text shows again once the error is
    // cleared.
    bool infoShown() const { return error().isEmpty() && !info().isEmpty(); }

    // Sends the code, or once it is sent sets the new password. Nothing while busy.
    Q_INVOKABLE void run();
    Q_INVOKABLE void back();
    // The awaitable form of run(). It does not test the busy mark, so a direct caller must not
    // start it while a step is under way.
    QCoro::Task<void> runAction();

Q_SIGNALS:
    void fieldsChanged();
    // Also announces the subtitle and the action label, which are computed from `sent`.
    void sentChanged();
    void infoShownChanged();

private:
    void refuse(const QString& error);
    QCoro::Task<void> send();
    QCoro::Task<void> reset();

    QString m_email;
    // Kept as typed; reset() extracts the digits.
    QString m_code;
    QString m_newPassword;
    // Set by a successful send() and not cleared again, so starting over with another address
    // takes a new view model.
    bool m_sent = false;
};
