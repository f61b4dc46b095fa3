#pragma once
// The upload and edit sheet of a document: true after a save, none when dismissed.
#include "data/models/models.h"
#include "ui/features/shared/content/content_context.h"

#include <QCoro/QCoroTask>

#include <optional>

QCoro::Task<std::optional<bool>> showDocumentSheet(ContentContext context, std::optional<ChurchDocument> document,
                                                   std::optional<MemberSummary> member);
// For callers that do not wait for the answer.
QCoro::Task<void> discardSheet(QCoro::Task<std::optional<bool>> sheet);
