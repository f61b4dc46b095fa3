#pragma once
// What every account page's view model has: the context, busy, an error and an information
// text, and the frame's footer. A page hands its view model the context it was given; the
// view model starts once QML has set all its properties (a page's fields come with it). A
// test hands the context in and calls start().
#include "ui/features/shared/account/account_context.h"
#include "ui/features/shared/account/account_context_holder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class AccountViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(AccountContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString info READ info NOTIFY infoChanged)
    Q_PROPERTY(QString footer READ footer NOTIFY contextChanged)
public:
    static inline const QString appTitle = QStringLiteral("Solvendara: Offerdane");

    explicit AccountViewModel(QObject* parent = nullptr);
    AccountViewModel(AccountContext context, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }  // "" for none
    QString info() const { return m_info; }    // "" for none
    // The current year (local time) and the application's title.
    QString footer() const;

    const AccountContext& context() const { return m_context; }
    AccountContextHolder* contextHolder() const { return m_holder; }
    // Takes the page's context once (a later one is ignored) and its toasts.
    void setContextHolder(AccountContextHolder* holder);

    // What the page does once it is shown (options, countdown); the page's view model runs it
    // when its component is complete.
    virtual void start() {}

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void busyChanged();
    void errorChanged();
    void infoChanged();
    void contextChanged();
    // A message of the engine's services (a toast asked for by any page) for this page to show.
    void toastShown(const QString& text, int milliseconds);

protected:
    void setBusy(bool busy);
    void setError(const QString& error);
    void setInfo(const QString& info);

    AccountContext m_context;

private:
    QPointer<AccountContextHolder> m_holder;
    bool m_complete = false;
    bool m_busy = false;
    QString m_error;
    QString m_info;
};
