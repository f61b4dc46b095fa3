#pragma once
// Confirming an e-mail address with the 6-digit code the server mailed, which signs the
// user in; a new code after a countdown.
#include "ui/features/shared/account/account_view_model.h"

#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class VerifyEmailViewModel : public AccountViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY pageChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY pageChanged)
    Q_PROPERTY(QString devCode READ devCode WRITE setDevCode NOTIFY pageChanged)
    Q_PROPERTY(bool fromRegistration READ fromRegistration WRITE setFromRegistration NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY pageChanged)
    // The digits typed or pasted, at most six.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY secondsLeftChanged)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY resendEnabledChanged)
    // The information box shows only while there is no error.
    Q_PROPERTY(bool infoShown READ infoShown NOTIFY infoShownChanged)
public:
    static constexpr int codeLength = 6;
    static constexpr int waitSeconds = 60;
    static inline const QString enterCode = QStringLiteral("Enter the 6-digit code from the email.");
    static inline const QString notSignedIn = QStringLiteral("The server did not sign you in. Try signing in again.");

    explicit VerifyEmailViewModel(QObject* parent = nullptr);
    VerifyEmailViewModel(AccountContext context, QObject* parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString& v);
    QString password() const { return m_password; }
    void setPassword(const QString& v);
    QString devCode() const { return m_devCode; }
    void setDevCode(const QString& v);
    bool fromRegistration() const { return m_fromRegistration; }
    void setFromRegistration(bool v);
    QString title() const;
    QString subtitle() const;

    QString code() const { return m_code; }
    // Keeps the digits, at most six; reaching six by a change confirms at once.
    void setCode(const QString& text);
    int secondsLeft() const { return m_secondsLeft; }
    QString resendLabel() const;
    bool resendEnabled() const { return m_secondsLeft == 0 && !busy(); }
    bool infoShown() const { return error().isEmpty() && !info().isEmpty(); }

    // The test-mode line of a development code, and the countdown.
    void start() override;

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void back();
    // One second of the countdown.
    void tick();
    bool countdownRunning() const { return m_timer.isActive(); }

    QCoro::Task<void> runConfirm();
    QCoro::Task<void> runResend();

Q_SIGNALS:
    void pageChanged();
    void codeChanged();
    void secondsLeftChanged();
    void resendEnabledChanged();
    void infoShownChanged();

private:
    void startCountdown();
    void setSecondsLeft(int seconds);

    QString m_email;
    QString m_password;
    QString m_devCode;
    bool m_fromRegistration = false;
    QString m_code;
    int m_secondsLeft = waitSeconds;
    bool m_resending = false;
    bool m_started = false;
    QTimer m_timer;
};
