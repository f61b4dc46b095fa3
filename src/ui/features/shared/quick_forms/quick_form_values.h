#pragma once
// Small readings shared by the quick forms: head counts, the date picker's bounds and the
// member chooser's text.
#include "data/models/members.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace QuickFormValues {

// The first day the date picker offers unless a form says otherwise.
QDateTime defaultFirstDate();
// The last day the date picker offers unless a form says otherwise: ten years ahead.
QDateTime defaultLastDate(const QDateTime& now);
// The attendance sheet's last day: a service at most 30 days ahead.
QDateTime attendanceLastDate(const QDateTime& now);

// A typed head count: the trimmed text as a whole number; 0 when it is empty, no whole
// number, or more than a signed 64-bit number holds.
qint64 count(const QString& text);
// A stored head count for its field: empty for 0, so the field shows its label.
QString countText(qint64 value);

// The chooser's text: "<full name in title case> · <member number>", "" for nobody.
QString memberText(const std::optional<MemberSummary>& member);

}  // namespace QuickFormValues
