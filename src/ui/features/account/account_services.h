#pragma once
// The account screens' context as an engine's object: the composition root provides one to
// its engine; the view models a page creates take it from there.
#include "ui/features/shared/account/account_context.h"

#include <QObject>

class QQmlEngine;
class Router;

class AccountServices : public QObject {
    Q_OBJECT
public:
    explicit AccountServices(AccountContext context, QObject* parent = nullptr);

    const AccountContext& context() const { return m_context; }
    // Navigation replaced (the router's, once there is one); the tour's replay is kept.
    void setNavigation(AccountNavigation navigation);
    // The church server without a token, after a change of its address; a page open at that
    // moment keeps the one it started with.
    void setPublicApi(std::shared_ptr<AccountApi> api) { m_context.publicApi = std::move(api); }

    // The engine's services, or null.
    static AccountServices* of(QObject* qmlObject);
    static void provide(QQmlEngine* engine, AccountServices* services);

    // Navigation over the router: account pages by their file under features/account or
    // features/auth, pages above the first one popped, routes pushed. Toasts are signalled.
    AccountNavigation routerNavigation(Router* router);

Q_SIGNALS:
    void toast(const QString& text, int milliseconds);

private:
    AccountContext m_context;
};

// The file of an account page by its name.
QString accountPageUrl(const QString& page);
