/*
 * Checks that pickMember returns a member only when its sheet finishes with a MemberSummary, and
 * no value otherwise.
 */
#include "ui/features/shared/member_picker/member_picker.h"

#include "run_task.h"
#include "sheet_answers.h"

#include <gtest/gtest.h>

TEST(MemberPicker, GivesTheTappedMemberAndNoneOtherwise)
{
    const auto noRepository = [] { return std::shared_ptr<ChurchRepository>(); };
    Sheets sheets;
    SheetAnswers answers(sheets);
    MemberSummary ann;
    ann.id = 12;
    ann.fullName = QStringLiteral("Ann Wanjiru");

    // Queued before the task runs, because the sheet that pickMember opens is answered from this
    // queue.
    answers.queue(QVariant::fromValue(ann));
    const std::optional<MemberSummary> picked = runTask(pickMember(&sheets, noRepository));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, 12);
    EXPECT_EQ(picked->fullName, QStringLiteral("Ann Wanjiru"));
    EXPECT_EQ(answers.asked.value(0), memberPickerSheetUrl);

    // Dismissed, or finished with anything but a member.
    for (const QVariant& other : {QVariant(), QVariant(12), QVariant(QStringLiteral("Ann Wanjiru"))}) {
        answers.queue(other);
        EXPECT_FALSE(runTask(pickMember(&sheets, noRepository)).has_value()) << other.toString().toStdString();
    }

    // No window to show it in.
    EXPECT_FALSE(runTask(pickMember(nullptr, noRepository)).has_value());
}
