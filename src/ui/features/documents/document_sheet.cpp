/*
 * Creates the form, hands it to the sheet as its model, waits for the sheet to finish, and then
 * reduces its answer to true or none.
 */
#include "ui/features/documents/document_sheet.h"

#include "ui/features/documents/document_form_view_model.h"

#include <QPointer>

namespace {

const QUrl kSheet(QStringLiteral("qrc:/Solvendara/ui/features/documents/DocumentSheet.qml"));

}  // namespace

QCoro::Task<std::optional<bool>> showDocumentSheet(ContentContext context, std::optional<ChurchDocument> document,
                                                   std::optional<MemberSummary> member)
{
    // With no way to open a sheet the caller gets the same answer as for a dismissal.
    if (!context.openSheet)
        co_return std::nullopt;
    // Owned by nobody while the sheet shows; let go only after the sheet has finished.
    QPointer<DocumentFormViewModel> form = new DocumentFormViewModel(context, std::move(document), std::move(member));
    QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(form.data())}};
    const QVariant result = co_await context.openSheet(kSheet, std::move(properties));
    // The pointer is null if the form was destroyed while the sheet showed.
    if (form)
        form->deleteLater();
    // False also becomes none, so the optional never holds false.
    if (result.isValid() && !result.isNull() && result.toBool())
        co_return true;
    co_return std::nullopt;
}

// Taking the task by value keeps it alive in this frame until it ends.
QCoro::Task<void> discardSheet(QCoro::Task<std::optional<bool>> sheet) { co_await std::move(sheet); }
