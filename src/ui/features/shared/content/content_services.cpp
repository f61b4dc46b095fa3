/*
 * Gathers what the content screens need from the current application scope into one struct of
 * pointers and functions. Navigation, sheets and the data version are held through QPointers, so a
 * call after their object has gone does nothing or gives an empty result. Without a scope only the
 * clock is set, and isReady() stays false.
 */
#include "ui/features/shared/content/content_services.h"

#include "ui/app/app_scope.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/routing/router.h"

namespace {

QCoro::Task<QVariant> openOn(QPointer<Sheets> sheets, QUrl file, QVariantMap properties)
{
    // Gone sheets give the same null result as a dismissed one, so callers need no separate case.
    if (!sheets)
        co_return QVariant();
    co_return co_await sheets->open(std::move(file), std::move(properties));
}

}  // namespace

void ContentServices::toast(const QString& message, bool error) const
{
    if (toaster)
        toaster->show(message, error);
}

ContentServices ContentServices::fromScope()
{
    ContentServices s;
    AppScope* scope = AppScope::current();
    if (!scope) {
        s.clock = Clock::system();  // a model made with no application around it
        return s;
    }
    s.providers = &scope->sermonDocuments();
    s.lookups = &scope->lookupsProvider();
    s.permissions = &scope->permissionsProvider();
    s.rights = &scope->recordRightsProvider();
    // The repository is asked for at each call, not stored here; the scope is held as a plain
    // pointer and must outlive this function.
    s.repository = [scope] { return scope->repository(); };
    DataVersion* version = &scope->dataVersionProvider();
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
    QPointer<Sheets> sheets(&scope->sheetsProvider());
    s.openSheet = [sheets](QUrl file, QVariantMap properties) { return openOn(sheets, std::move(file), std::move(properties)); };
    // The leading :: reaches the free function; without it the name would find this struct's own
    // member.
    s.pickMember = [sheets, scope] { return ::pickMember(sheets, [scope] { return scope->repository(); }); };
    return s;
}
