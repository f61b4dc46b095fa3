/*
 * Checks how a coroutine that opens a sheet gets its result back. Sheets::open suspends the caller
 * until the sheet is finished, while SheetAnswers stands in for the user, replying from a queue
 * filled beforehand or when a test tells it to. Results must reach the right caller in whatever
 * order sheets close, and a caller must not be left hanging when Sheets is destroyed.
 */
#include "ui/widgets/sheets.h"

#include "run_task.h"
#include "sheet_answers.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>

namespace {

const QUrl kForm(QStringLiteral("qrc:/Solvendara/ui/features/x/Form.qml"));
const QUrl kPicker(QStringLiteral("qrc:/Solvendara/ui/features/x/Picker.qml"));

// The out and done pointers are written after the wait, so the caller's variables must outlive the
// sheet.
QCoro::Task<void> keepResult(Sheets* sheets, QUrl source, QVariant* out, bool* done)
{
    QVariantMap properties{{QStringLiteral("label"), QStringLiteral("x")}};
    *out = co_await sheets->open(source, properties);
    *done = true;
}

}  // namespace

TEST(Sheets, OpenGivesWhatTheSheetFinishedWith)
{
    Sheets sheets;
    SheetAnswers answers(sheets);
    answers.queue(QStringLiteral("saved"));
    answers.queue(QVariant());
    EXPECT_EQ(runTask(sheets.open(kForm, {{QStringLiteral("label"), QStringLiteral("Group")}})), QVariant(QStringLiteral("saved")));
    EXPECT_TRUE(runTask(sheets.open(kForm)).isNull());
    ASSERT_EQ(answers.asked, (QList<QUrl>{kForm, kForm}));
    EXPECT_EQ(answers.properties[0].value(QStringLiteral("label")), QStringLiteral("Group"));
    EXPECT_TRUE(sheets.pending().isEmpty());
}

TEST(Sheets, StackedSheetsFinishInAnyOrder)
{
    Sheets sheets;
    SheetAnswers answers(sheets);
    QVariant form, picker;
    bool formDone = false, pickerDone = false;
    // A QCoro task runs at once up to its first suspension, so both sheets are pending without an
    // event loop.
    auto one = keepResult(&sheets, kForm, &form, &formDone);
    auto two = keepResult(&sheets, kPicker, &picker, &pickerDone);
    ASSERT_EQ(sheets.pending().size(), 2);

    // The picker over the form answers first.
    answers.waiting[1]->finish(7);
    EXPECT_TRUE(pickerDone);
    EXPECT_FALSE(formDone);
    EXPECT_EQ(picker, QVariant(7));
    // With the picker finished, the form is the one left to take this answer.
    ASSERT_TRUE(answers.answer(true));
    EXPECT_TRUE(formDone);
    EXPECT_EQ(form, QVariant(true));

    // Only the first finish counts.
    EXPECT_FALSE(answers.answer(false));
}

TEST(Sheets, SheetsStillOpenWhenTheyGoAreDismissed)
{
    auto sheets = std::make_unique<Sheets>();
    SheetAnswers answers(*sheets);
    // Starts non-null, so a null result at the end proves that dismissal wrote it.
    QVariant result = QStringLiteral("untouched");
    bool done = false;
    auto waiting = keepResult(sheets.get(), kForm, &result, &done);
    // The waiting coroutine has to resume during destruction itself, as no event loop runs before
    // the checks.
    sheets.reset();
    EXPECT_TRUE(done);
    EXPECT_TRUE(result.isNull());
}
