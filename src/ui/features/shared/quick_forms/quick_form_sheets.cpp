#include "ui/features/shared/quick_forms/quick_form_sheets.h"

#include "ui/app/app_scope.h"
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
    const QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue<QObject*>(form)}};
    const QVariant result = co_await sheets->open(source, properties);
    form->dismiss();
    form->deleteLater();
    if (result.toBool())
        co_return true;
    co_return std::nullopt;
}

}  // namespace

FormContext FormContext::of(AppScope& scope, QPointer<Sheets> sheets)
{
    FormContext context;
    context.repository = [&scope] { return scope.repository(); };
    context.lookups = &scope.lookupsProvider();
    context.dataVersion = &scope.dataVersionProvider();
    context.toaster = &scope.toasterProvider();
    context.clock = scope.clock();
    context.pickMember = [sheets] { return ::pickMember(sheets); };
    return context;
}

QCoro::Task<std::optional<bool>> showNewGroupSheet(QPointer<Sheets> sheets, std::optional<ChurchGroup> group)
{
    AppScope* scope = AppScope::current();
    if (!sheets || !scope)
        co_return std::nullopt;
    auto* form = new GroupFormViewModel(FormContext::of(*scope, sheets), std::move(group));
    co_return co_await openForm(sheets, sheetUrl("GroupSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showRecordAttendanceSheet(QPointer<Sheets> sheets, std::optional<ChurchService> service)
{
    AppScope* scope = AppScope::current();
    if (!sheets || !scope)
        co_return std::nullopt;
    auto* form = new AttendanceFormViewModel(FormContext::of(*scope, sheets), std::move(service));
    co_return co_await openForm(sheets, sheetUrl("AttendanceSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showAddGroupMemberSheet(QPointer<Sheets> sheets, ChurchGroup group)
{
    AppScope* scope = AppScope::current();
    if (!sheets || !scope)
        co_return std::nullopt;
    auto* form = new GroupMemberFormViewModel(FormContext::of(*scope, sheets), std::move(group));
    co_return co_await openForm(sheets, sheetUrl("AddGroupMemberSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showNewCampaignSheet(QPointer<Sheets> sheets, std::optional<Campaign> campaign)
{
    AppScope* scope = AppScope::current();
    if (!sheets || !scope)
        co_return std::nullopt;
    auto* form = new CampaignFormViewModel(FormContext::of(*scope, sheets), std::move(campaign));
    co_return co_await openForm(sheets, sheetUrl("CampaignSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showNewPledgeSheet(QPointer<Sheets> sheets, QList<Campaign> campaigns)
{
    AppScope* scope = AppScope::current();
    if (!sheets || !scope)
        co_return std::nullopt;
    auto* form = new PledgeFormViewModel(FormContext::of(*scope, sheets), std::move(campaigns));
    co_return co_await openForm(sheets, sheetUrl("PledgeSheet.qml"), form);
}

QCoro::Task<std::optional<bool>> showEditPledgeSheet(QPointer<Sheets> sheets, Pledge pledge)
{
    AppScope* scope = AppScope::current();
    if (!sheets || !scope)
        co_return std::nullopt;
    auto* form = new PledgeEditFormViewModel(FormContext::of(*scope, sheets), std::move(pledge));
    co_return co_await openForm(sheets, sheetUrl("EditPledgeSheet.qml"), form);
}
