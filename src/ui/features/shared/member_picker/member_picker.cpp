#include "ui/features/shared/member_picker/member_picker.h"

QCoro::Task<std::optional<MemberSummary>> pickMember(QPointer<Sheets> sheets)
{
    if (!sheets)
        co_return std::nullopt;
    const QVariant result = co_await sheets->open(memberPickerSheetUrl);
    if (result.metaType() != QMetaType::fromType<MemberSummary>())
        co_return std::nullopt;
    co_return result.value<MemberSummary>();
}
