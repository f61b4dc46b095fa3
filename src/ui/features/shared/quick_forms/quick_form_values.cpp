/*
 * Supplies date limits and text conversions for form fields, keeping no state: the date limits
 * that depend on today take the time as an argument.
 */
#include "ui/features/shared/quick_forms/quick_form_values.h"

#include "core/utils/fmt.h"

namespace QuickFormValues {

QDateTime defaultFirstDate()
{
    return QDate(2000, 1, 1).startOfDay();
}

QDateTime defaultLastDate(const QDateTime& now)
{
    // Ten times 365 days, leap days not counted: 1 January 2024 gives 29 December 2033.
    return now.addSecs(qint64(3650) * 24 * 60 * 60);
}

QDateTime attendanceLastDate(const QDateTime& now)
{
    return now.addSecs(qint64(30) * 24 * 60 * 60);
}

qint64 count(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString countText(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

QString memberText(const std::optional<MemberSummary>& member)
{
    if (!member)
        return QString();
    return Fmt::title(member->fullName) + QStringLiteral(" · ") + member->memberNumber;
}

}  // namespace QuickFormValues
