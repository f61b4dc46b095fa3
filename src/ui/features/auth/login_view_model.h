#pragma once
// The sign-in screen: user name and password, the demo church, Google where the server
// offers it, and the ways to the password reset and the church registration.
#include "core/utils/json.h"
#include "ui/features/shared/account/account_view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class LoginViewModel : public AccountViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY obscureChanged)
    Q_PROPERTY(QString obscureTooltip READ obscureTooltip NOTIFY obscureChanged)
    Q_PROPERTY(bool demoBusy READ demoBusy NOTIFY demoBusyChanged)
    Q_PROPERTY(QString userNameError READ userNameError NOTIFY userNameErrorChanged)
    Q_PROPERTY(bool allowSignup READ allowSignup NOTIFY optionsChanged)
    Q_PROPERTY(bool requireEmailVerification READ requireEmailVerification NOTIFY optionsChanged)
    Q_PROPERTY(bool showGoogle READ showGoogle NOTIFY optionsChanged)
    // Busy disables the fields, "Forgot password?" and the register link; busy or demo busy
    // the three sign-in buttons.
    Q_PROPERTY(bool fieldsEnabled READ fieldsEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool signInEnabled READ signInEnabled NOTIFY enabledChanged)
public:
    static inline const QString userNameHint = QStringLiteral("you@yourchurch.org");
    static inline const QString enterUserName = QStringLiteral("Enter your user name");
    static inline const QString notSignedIn = QStringLiteral("The server did not sign you in. Try signing in again.");
    static QString noAccountText(const QString& email);

    explicit LoginViewModel(QObject* parent = nullptr);
    LoginViewModel(AccountContext context, QObject* parent = nullptr);

    QString userName() const { return m_userName; }
    void setUserName(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    bool obscure() const { return m_obscure; }
    void setObscure(bool value);
    QString obscureTooltip() const;
    bool demoBusy() const { return m_demoBusy; }
    QString userNameError() const { return m_userNameError; }

    Json options() const;
    bool allowSignup() const;
    bool requireEmailVerification() const;
    bool showGoogle() const;
    bool fieldsEnabled() const { return !busy(); }
    bool signInEnabled() const { return !busy() && !m_demoBusy; }

    // The user name from the last sign-in, the last sign-out's message, the server's options.
    void start() override;

    // Each does nothing while its button is disabled. The tasks are for tests; the page
    // ignores them.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void demo();
    Q_INVOKABLE void google();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void openRegister();

    QCoro::Task<void> runSignIn();
    QCoro::Task<void> runDemo();
    QCoro::Task<void> runGoogle();

Q_SIGNALS:
    void userNameChanged();
    void passwordChanged();
    void obscureChanged();
    void demoBusyChanged();
    void userNameErrorChanged();
    void optionsChanged();
    void enabledChanged();

private:
    void setDemoBusy(bool value);
    void setUserNameError(const QString& value);

    QString m_userName;
    QString m_password;
    bool m_obscure = true;
    bool m_demoBusy = false;
    bool m_started = false;
    QString m_userNameError;
};
