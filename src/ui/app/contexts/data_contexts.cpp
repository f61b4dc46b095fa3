/*
 * Builds the contexts for the data and import screens, the connection card and the resume sheet
 * from the run's scope. The card's context and the data context both carry a callback that ends in
 * the same sheet opener, which takes the sheet's own context at that moment. The import and export
 * callbacks also do their work late: the importer is made from the sign-in state found when it is
 * asked for.
 */
#include "ui/app/contexts/data_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"
#include "core/network/http_client.h"
#include "data/import/excel_import.h"
#include "ui/features/data/database_copy_share.h"
#include "ui/features/shared/connection/resume_sync_view_model.h"
#include "ui/routing/router.h"
#include "ui/widgets/sheets.h"

ResumeSyncContext resumeSyncContextOf(AppScope& scope)
{
    return ResumeSyncContext{.auth = &scope.authControllerProvider(),
                             .connection = &scope.coreConnectionProvider(),
                             .autoSync = &scope.autoSyncProvider(),
                             .toaster = &scope.toasterProvider()};
}

// Goes through the scope at call time, so the card and the data screen need only keep a reference
// to it. Whatever the opener returns is dropped here.
void openResumeSyncSheetOf(AppScope& scope)
{
    openResumeSyncSheet(&scope.sheetsProvider(), resumeSyncContextOf(scope));
}

CoreCardContext coreCardContextOf(AppScope& scope)
{
    // The callback captures the scope by reference, so the card's context must not be used after
    // the scope is gone.
    return CoreCardContext{.connection = &scope.coreConnectionProvider(),
                           .autoSync = &scope.autoSyncProvider(),
                           .settings = &scope.appSettingsProvider(),
                           .toaster = &scope.toasterProvider(),
                           .clock = scope.clock(),
                           .resumeSync = [&scope] { openResumeSyncSheetOf(scope); }};
}

DataContext dataContextOf(AppScope& scope)
{
    DataContext c;
    c.database = &scope.localDatabaseProvider();
    c.permissions = &scope.permissionsProvider();
    c.isDemo = &scope.isDemoProvider();
    c.auth = &scope.authControllerProvider();
    c.connection = &scope.coreConnectionProvider();
    c.autoSync = &scope.autoSyncProvider();
    c.toaster = &scope.toasterProvider();
    c.clock = scope.clock();
    // A plain lambda: the copy's coroutine keeps its own arguments, whatever becomes of this one.
    c.exportCopy = [clock = scope.clock(), desktop = scope.desktop()](std::shared_ptr<LocalDatabase> database) {
        return exportDatabaseCopy(std::move(database), clock, desktop);
    };
    // A plain pointer without a null guard, unlike the content screens' navigation: the router
    // must live as long as this context is used.
    Router* router = &scope.routerProvider();
    c.push = [router](QString location) { router->push(location); };
    c.resumeSync = [&scope] { openResumeSyncSheetOf(scope); };
    // The importer of the present sign-in: the server's sync push in the server mode.
    c.importer = [&scope] {
        // Stays null unless the state holds a SignedIn whose mode is server; the importer then
        // gets the repository and the clock but no client.
        std::shared_ptr<HttpClient> client;
        // get_if gives null when the state holds another alternative, and the mode is read only
        // after that check. Address and token are read on each call, so an importer made after a
        // new sign-in carries the new token, while one made earlier keeps its old client.
        if (const SignedIn* signedIn = std::get_if<SignedIn>(&scope.authControllerProvider().state());
            signedIn && signedIn->session.mode == SessionMode::server)
            client = createDio(scope.appSettingsProvider().state().serverUrl, signedIn->session.token);
        return std::make_shared<ExcelImporter>(scope.repository(), client, scope.clock());
    };
    c.dataVersion = &scope.dataVersionProvider();
    c.desktop = scope.desktop();
    return c;
}

void addDataContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("DataScreen"), QStringLiteral("ImportScreen")},
                 [](AppScope& scope) { return std::make_unique<DataContextHolder>(dataContextOf(scope)); });
}
