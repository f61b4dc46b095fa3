#pragma once
// The quick forms: small sheets over the current screen that create or change one record
// and close again. Each opener gives true after a save, none when the sheet was dismissed
// (or the context has no sheets to show it in).
#include "ui/features/shared/quick_forms/form_shell_view_model.h"
#include "ui/widgets/sheets.h"
#include "data/models/community.h"
#include "data/models/members.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>

#include <optional>

// New group when `group` is none, else that group's edit.
QCoro::Task<std::optional<bool>> showNewGroupSheet(FormContext context, std::optional<ChurchGroup> group = std::nullopt);
// New attendance record when `service` is none, else that record's edit.
QCoro::Task<std::optional<bool>> showRecordAttendanceSheet(FormContext context, std::optional<ChurchService> service = std::nullopt);
QCoro::Task<std::optional<bool>> showAddGroupMemberSheet(FormContext context, ChurchGroup group);
// New campaign when `campaign` is none, else that campaign's edit.
QCoro::Task<std::optional<bool>> showNewCampaignSheet(FormContext context, std::optional<Campaign> campaign = std::nullopt);
// `campaigns` is never empty: the caller refuses to open the sheet without one.
QCoro::Task<std::optional<bool>> showNewPledgeSheet(FormContext context, QList<Campaign> campaigns);
QCoro::Task<std::optional<bool>> showEditPledgeSheet(FormContext context, Pledge pledge);
