/*
 * Runs the picker sheet over a view model made for this one call and turns what the sheet finishes
 * with into a member or none.
 */
#include "ui/features/shared/member_picker/member_picker.h"

#include "ui/features/shared/member_picker/member_picker_view_model.h"

QCoro::Task<std::optional<MemberSummary>> pickMember(QPointer<Sheets> sheets, std::function<std::shared_ptr<ChurchRepository>()> repository)
{
    if (!sheets)
        co_return std::nullopt;
    auto* picker = new MemberPickerViewModel(std::move(repository), timerDebouncers());
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(picker)}};
    const QVariant result = co_await sheets->open(memberPickerSheetUrl, properties);
    picker->deleteLater();
    // The type must match exactly, so any other result, an invalid QVariant included, counts as
    // nobody chosen.
    if (result.metaType() != QMetaType::fromType<MemberSummary>())
        co_return std::nullopt;
    co_return result.value<MemberSummary>();
}
