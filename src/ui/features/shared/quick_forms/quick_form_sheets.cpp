/*
 * Opens each quick form in its QML sheet and waits for the result. Every opener checks that the
 * context still has sheets, creates the matching form, and passes both to openForm, which shows
 * the sheet, waits for it to close and then disposes of the form. Callers therefore get either
 * true or none, never false. The forms are created without a parent here, so openForm is what
 * frees them.
 */
#include "ui/features/shared/quick_forms/quick_form_sheets.h"

#include "ui/widgets/toaster.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/features/shared/quick_forms/attendance_form_view_model.h"
#include "ui/features/shared/quick_forms/campaign_form_view_model.h"
#include "ui/features/shared/quick_forms/group_form_view_model.h"
#include "ui/features/shared/quick_forms/group_member_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_edit_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_form_view_model.h"

#include <QUrl>

namespace {

QUrl sheetUrl(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Solvendara/ui/features/shared/quick_forms/") + QLatin1String(file));
}

// Shows the form's sheet and lets the form go once it has closed: true after a save,
// none when dismissed. A save still running finishes on its own.
QCoro::Task<std::optional<bool>> openForm(QPointer<Sheets> sheets, QUrl source, FormShellViewModel* form)
{
    // Stored as QObject* so that one function serves all six form types.
    const QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue<QObject*>(form)}};
    const QVariant result = co_await sheets->open(source, properties);
    form->dismiss();
    // Deletion waits for the event loop, so calls still on the stack when the sheet closes can
    // finish with the form. It comes after dismiss(), which needs the object alive.
    form->deleteLater();
    // An invalid QVariant converts to false, so a sheet closed without a result counts as
    // dismissed.
    if (result.toBool())
        co_return true;
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<bool>> showNewGroupSheet(FormContext context, std::optional<ChurchGroup> group)
{
    // Read before the context is moved into the form, as a moved-from context can't be relied on.
    // The QPointer turns null if the sheets are destroyed.
    const QPointer<Sheets> sheets = context.sheets;
    // Returning before the form is created leaves nothing to clean up.
    if (!sheets)
        co_return std::nullopt;
    auto* form = new GroupFormViewModel(std::move(context), std::move(group));
    co_return co_await openForm(sheets, sheetUrl("GroupSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showRecordAttendanceSheet(FormContext context, std::optional<ChurchService> service)
{
    const QPointer<Sheets> sheets = context.sheets;
    if (!sheets)
        co_return std::nullopt;
    auto* form = new AttendanceFormViewModel(std::move(context), std::move(service));
    co_return co_await openForm(sheets, sheetUrl("AttendanceSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showAddGroupMemberSheet(FormContext context, ChurchGroup group)
{
    const QPointer<Sheets> sheets = context.sheets;
    if (!sheets)
        co_return std::nullopt;
    auto* form = new GroupMemberFormViewModel(std::move(context), std::move(group));
    co_return co_await openForm(sheets, sheetUrl("AddGroupMemberSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showNewCampaignSheet(FormContext context, std::optional<Campaign> campaign)
{
    const QPointer<Sheets> sheets = context.sheets;
    if (!sheets)
        co_return std::nullopt;
    auto* form = new CampaignFormViewModel(std::move(context), std::move(campaign));
    co_return co_await openForm(sheets, sheetUrl("CampaignSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showNewPledgeSheet(FormContext context, QList<Campaign> campaigns)
{
    const QPointer<Sheets> sheets = context.sheets;
    if (!sheets)
        co_return std::nullopt;
    auto* form = new PledgeFormViewModel(std::move(context), std::move(campaigns));
    co_return co_await openForm(sheets, sheetUrl("PledgeSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showEditPledgeSheet(FormContext context, Pledge pledge)
{
    const QPointer<Sheets> sheets = context.sheets;
    if (!sheets)
        co_return std::nullopt;
    // The form takes over both the context and the pledge, so neither may be used after this line.
    auto* form = new PledgeEditFormViewModel(std::move(context), std::move(pledge));
    co_return co_await openForm(sheets, sheetUrl("EditPledgeSheet.qml"), form);
}
