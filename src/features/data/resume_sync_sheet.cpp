/*
 * The awaitable opener completes at once, and the plain one starts it detached through
 * ErrorReporter.
 */
#include "features/data/resume_sync_view_model.h"

#include "app/app_scope.h"
#include "core/error_reporter/error_reporter.h"

QCoro::Task<void> showResumeSyncSheet(AppScope&)
{
    co_return;
}

void openResumeSyncSheet(AppScope& scope)
{
    ErrorReporter::detached(showResumeSyncSheet(scope));
}
