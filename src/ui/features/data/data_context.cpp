/*
 * Gathers the application scope's providers and services into one DataContext for the data pages.
 * The providers are handed over as plain addresses, so they must outlive the context and every
 * view model made on it.
 */
#include "ui/features/data/data_context.h"

#include "ui/app/app_scope.h"
#include "ui/features/data/database_copy_share.h"
#include "ui/routing/router.h"

DataContext dataContextOf(AppScope& scope)
{
    DataContext c;
    c.database = &scope.localDatabaseProvider();
    c.permissions = &scope.permissionsProvider();
    c.isDemo = &scope.isDemoProvider();
    c.auth = &scope.authControllerProvider();
    c.connection = &scope.coreConnectionProvider();
    c.autoSync = &scope.autoSyncProvider();
    c.settings = &scope.appSettingsProvider();
    c.toaster = &scope.toasterProvider();
    c.sheets = &scope.sheetsProvider();
    c.clock = scope.clock();
    // A plain lambda: the copy's coroutine keeps its own arguments, whatever becomes of this one.
    c.exportCopy = [clock = scope.clock(), desktop = scope.desktop()](std::shared_ptr<LocalDatabase> database) {
        return exportDatabaseCopy(std::move(database), clock, desktop);
    };
    Router* router = &scope.routerProvider();
    // Keeps only the router's address, so it must not be called once the router has gone.
    c.push = [router](QString location) { router->push(location); };
    return c;
}
