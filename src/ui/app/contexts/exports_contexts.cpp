/*
 * Builds the exports screen's context and registers its holder factory; the export tables, looked
 * up by key, and the current user are fetched from the scope on demand rather than when the
 * context is built.
 */
#include "ui/app/contexts/exports_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"

ExportsContext exportsContextOf(AppScope& scope)
{
    ExportsContext context;
    context.kinds = &scope.exportKindsProvider();
    context.table = [&scope](const ExportKey& key) -> AsyncProvider<ExportTable>& { return scope.exportProvider(key); };
    // Reads the provider at each call, so a later change of user is seen.
    context.me = [&scope] { return scope.meProvider().read(); };
    context.toaster = &scope.toasterProvider();
    context.desktop = scope.desktop();
    context.clock = scope.clock();
    return context;
}

void addExportsContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("ExportsScreen")}, [](AppScope& scope) { return std::make_unique<ExportsContextHolder>(exportsContextOf(scope)); });
}
