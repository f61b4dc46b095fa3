#pragma once
// The account screens' and the profile's `context`: the application makes one for the run and
// hands it to those pages; the view models a page creates take it from there.
#include "ui/features/shared/account/account_context.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Router;

class AccountContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the account pages")
public:
    explicit AccountContextHolder(AccountContext context, QObject* parent = nullptr);

    const AccountContext& context() const { return m_context; }
    // Navigation replaced (the router's, once there is one); the tour's replay is kept.
    void setNavigation(AccountNavigation navigation);
    // The church server without a token, after a change of its address; a page open at that
    // moment keeps the one it started with.
    void setPublicApi(std::shared_ptr<AccountApi> api) { m_context.publicApi = std::move(api); }

    // Navigation over the router: account pages by their file under features/account or
    // features/auth, each handed this as its context; pages above the first one popped,
    // routes pushed. Toasts are signalled.
    AccountNavigation routerNavigation(Router* router);

Q_SIGNALS:
    void toast(const QString& text, int milliseconds);

private:
    AccountContext m_context;
};

// The file of an account page by its name.
QString accountPageUrl(const QString& page);
