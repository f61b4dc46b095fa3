/*
 * Builds the context that the sermon and document screens work through and registers one holder
 * factory for four screen names. The context mixes pointers to the scope's providers with
 * callbacks that reach the scope later, when a screen uses them. Callbacks for navigation, sheets
 * and the data version hold guarded pointers, so a late call does nothing once the target is gone.
 */
#include "ui/app/contexts/content_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/routing/router.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"

namespace {

// The arguments come by value because a coroutine moves them into its own frame, where they last
// across the suspension; references could dangle once the calling lambda had returned.
QCoro::Task<QVariant> openContentSheetOn(QPointer<Sheets> sheets, QUrl file, QVariantMap properties)
{
    // With the sheet host gone the caller gets an invalid QVariant.
    if (!sheets)
        co_return QVariant();
    co_return co_await sheets->open(std::move(file), std::move(properties));
}

}  // namespace

ContentContext contentContextOf(AppScope& scope)
{
    ContentContext s;
    s.providers = &scope.sermonDocuments();
    s.lookups = &scope.lookupsProvider();
    s.permissions = &scope.permissionsProvider();
    s.rights = &scope.recordRightsProvider();
    // Asked of the scope on each call, so a screen doesn't hold on to an earlier repository.
    s.repository = [&scope] { return scope.repository(); };
    QPointer<DataVersion> version(&scope.dataVersionProvider());
    s.bumpDataVersion = [version] {
        if (version)
            version->bump();
    };
    s.toaster = &scope.toasterProvider();
    s.deleteFlow = scope.deleteFlow();
    // The scope owns the desktop and outlives every screen.
    s.desktop = std::shared_ptr<Desktop>(&scope.desktopProvider(), [](Desktop*) {});
    s.clock = scope.clock();
    QPointer<Router> router(&scope.routerProvider());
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
    QPointer<Sheets> sheets(&scope.sheetsProvider());
    s.openSheet = [sheets](QUrl file, QVariantMap properties) { return openContentSheetOn(sheets, std::move(file), std::move(properties)); };
    // Only the sheets are guarded here; the scope is held by reference and has to outlive the
    // callback.
    s.pickMember = [sheets, &scope] { return ::pickMember(sheets, [&scope] { return scope.repository(); }); };
    return s;
}

void addContentContexts(ScreenContexts& contexts)
{
    // The member profile's documents section takes the same, by its file's name.
    contexts.add({QStringLiteral("SermonsScreen"), QStringLiteral("SermonDetailScreen"), QStringLiteral("SermonFormScreen"),
                  QStringLiteral("DocumentsScreen")},
                 [](AppScope& scope) { return std::make_unique<ContentContextHolder>(contentContextOf(scope)); });
}
