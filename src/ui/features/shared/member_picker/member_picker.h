#pragma once
// Choosing one member of the register for a form: the picker sheet over the window.
#include "ui/widgets/sheets.h"
#include "data/models/members.h"
#include "data/repositories/church_repository.h"

#include <QCoro/QCoroTask>

#include <QMetaType>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The picker sheet finishes with the tapped member as QVariant::fromValue(MemberSummary).
Q_DECLARE_METATYPE(MemberSummary)

inline const QUrl memberPickerSheetUrl{QStringLiteral("qrc:/Solvendara/ui/features/shared/member_picker/MemberPickerSheet.qml")};

// The tapped member of `repository`'s register (read at each search); none when the sheet
// was dismissed (or there is no window to show it).
QCoro::Task<std::optional<MemberSummary>> pickMember(QPointer<Sheets> sheets, std::function<std::shared_ptr<ChurchRepository>()> repository);
