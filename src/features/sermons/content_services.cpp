/*
 * Bundles what the content screens need from the application scope into one value of pointers and
 * callbacks, so a model can be given other services in its constructor. fromScope() fills it from
 * the current scope.
 */
#include "features/sermons/content_services.h"

#include "app/app_scope.h"
#include "core/widgets/toaster.h"
#include "routing/router.h"

void ContentServices::toast(const QString& message, bool error) const
{
    if (toaster)
        toaster->show(message, error);
}

ContentServices ContentServices::fromScope()
{
    ContentServices s;
    AppScope* scope = AppScope::current();
    // Without a scope the members keep their defaults, which is why toast() tests its pointer.
    if (!scope)
        return s;
    s.providers = &scope->sermonDocuments();
    s.lookups = &scope->lookupsProvider();
    s.permissions = &scope->permissionsProvider();
    s.rights = &scope->recordRightsProvider();
    s.repository = [scope] { return scope->repository(); };
    DataVersion* version = &scope->dataVersionProvider();
    // Callbacks can be copied and outlive their target, so this one holds a QPointer and does
    // nothing once the object is gone; the router callbacks below do the same.
    s.bumpDataVersion = [version = QPointer<DataVersion>(version)] {
        if (version)
            version->bump();
    };
    s.toaster = &scope->toasterProvider();
    s.deleteFlow = scope->deleteFlow();
    // The scope owns the desktop and outlives every screen.
    s.desktop = std::shared_ptr<Desktop>(&scope->desktopProvider(), [](Desktop*) {});
    s.clock = scope->clock();
    QPointer<Router> router(&scope->routerProvider());
    s.push = [router](const QString& location) {
        if (router)
            router->push(location);
    };
    s.pop = [router] {
        if (router)
            router->pop();
    };
    s.pushPage = [router](const QVariant& component, const QVariantMap& properties) {
        if (router)
            router->pushPage(component, properties);
    };
    return s;
}
