/*
 * Gives the quick form sheets a common awaitable shape. Each coroutine ends without suspending and
 * yields an empty optional, which a caller can tell apart from both true and false. The Sheets
 * pointer is not read, so a null one gives the same result.
 */
#include "features/quick_forms/quick_form_sheets.h"

// The sheets themselves are not built yet: each opener shows nothing and reports a dismissal.

QCoro::Task<std::optional<bool>> showNewGroupSheet(QPointer<Sheets>, std::optional<ChurchGroup>)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> showRecordAttendanceSheet(QPointer<Sheets>, std::optional<ChurchService>)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> showAddGroupMemberSheet(QPointer<Sheets>, ChurchGroup)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> showNewCampaignSheet(QPointer<Sheets>, std::optional<Campaign>)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> showNewPledgeSheet(QPointer<Sheets>, QList<Campaign>)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> showEditPledgeSheet(QPointer<Sheets>, Pledge)
{
    co_return std::nullopt;
}
