/*
 * Shows the resume sheet on a view model made here without a parent, which therefore lives until
 * the sheet has closed.
 */
#include "ui/features/data/resume_sync_view_model.h"

#include "ui/app/app_scope.h"
#include "core/error_reporter/error_reporter.h"
#include "ui/widgets/sheets.h"

#include <QPointer>

QCoro::Task<void> showResumeSyncSheet(AppScope& scope)
{
    QPointer<Sheets> sheets(&scope.sheetsProvider());
    QPointer<ResumeSyncViewModel> model(new ResumeSyncViewModel(&scope));
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.data())}};
    co_await sheets->open(resumeSyncSheetUrl, properties);
    if (model) {
        // A resume still under way changes nothing on a sheet that has gone.
        model->dismissed();
        // No parent would delete the model, so it is done here, once control is back in the event
        // loop.
        model->deleteLater();
    }
}

void openResumeSyncSheet(AppScope& scope)
{
    ErrorReporter::detached(showResumeSyncSheet(scope));
}
