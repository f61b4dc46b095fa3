/*
 * Makes the sheet's view model, waits in a coroutine until the sheet closes, then marks the model
 * dismissed and leaves its deletion to the event loop.
 */
#include "ui/features/shared/connection/resume_sync_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "ui/widgets/sheets.h"

#include <QPointer>

QCoro::Task<void> showResumeSyncSheet(QPointer<Sheets> sheets, ResumeSyncContext context)
{
    if (!sheets)
        co_return;
    // The model has no parent, so it is deleted below; the QPointer turns null if something else
    // destroys it first.
    QPointer<ResumeSyncViewModel> model(new ResumeSyncViewModel(std::move(context)));
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.data())}};
    co_await sheets->open(resumeSyncSheetUrl, properties);
    if (model) {
        // A resume still under way changes nothing on a sheet that has gone.
        model->dismissed();
        model->deleteLater();
    }
}

void openResumeSyncSheet(QPointer<Sheets> sheets, ResumeSyncContext context)
{
    ErrorReporter::detached(showResumeSyncSheet(std::move(sheets), std::move(context)));
}
