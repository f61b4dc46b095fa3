/*
 * Plays the host that shows questions for Dialogs and checks what the asking coroutines get back.
 * Asking queues a DialogRequest, current() is the one on screen, and answering it resumes the
 * coroutine and brings up the next. Tests that block in runTask must arrange the answer
 * beforehand, by a timer or a currentChanged handler; the others start a coroutine that stores its
 * result and answer by hand. The last tests cover Toaster: its count of messages and the clearance
 * it keeps above visible bars.
 */
#include "ui/widgets/dialogs.h"
#include "ui/widgets/toaster.h"

#include "core/network/api_exception.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Answers the question on screen on the next turn, as a host would after a click.
void answerSoon(Dialogs& dialogs, QVariant value)
{
    // Must be called before runTask, which does not return until the question has its answer. The
    // value is copied because the caller's may be gone by then, and with dialogs as context the
    // timer is dropped if they are destroyed first.
    QTimer::singleShot(0, &dialogs, [&dialogs, value] {
        ASSERT_NE(dialogs.current(), nullptr);
        dialogs.current()->answer(value);
    });
}

// Coroutines that keep what a question answered (a lambda coroutine would outlive its captures).
QCoro::Task<void> keepConfirm(Dialogs* dialogs, QString title, QString message, std::optional<bool>* out)
{
    *out = co_await dialogs->confirmDelete(title, message);
}

// The title is taken by value so that it lives in the coroutine's own frame; what out points to
// must outlive the wait.
QCoro::Task<void> keepShare(Dialogs* dialogs, QString title, QString* out)
{
    *out = co_await dialogs->shareSheet(title);
}

// The outer optional tells whether the coroutine has finished, the inner one whether a path was
// chosen. Without the outer one, a cancel would look the same as a coroutine still waiting.
QCoro::Task<void> keepSave(Dialogs* dialogs, QString title, QString name, std::optional<std::optional<QString>>* out)
{
    *out = co_await dialogs->chooseSaveFile(title, name);
}

TEST(Dialogs, ConfirmDeleteIsTrueOnlyForDelete)
{
    Dialogs dialogs;
    // The text "yes" would be true through QVariant::toBool(), so this row makes sure that only a
    // real true deletes.
    const std::pair<QVariant, bool> cases[] = {{true, true}, {false, false}, {QVariant(), false}, {QStringLiteral("yes"), false}};
    for (const auto& [answer, expected] : cases) {
        answerSoon(dialogs, answer);
        EXPECT_EQ(runTask(dialogs.confirmDelete(QStringLiteral("Delete Ann?"), QStringLiteral("Gone for good."))), expected)
            << answer.toString().toStdString();
        EXPECT_EQ(dialogs.current(), nullptr);
    }
}

TEST(Dialogs, QuestionsWaitInTurnAndTheHostSeesTheirTexts)
{
    Dialogs dialogs;
    QSignalSpy changes(&dialogs, &Dialogs::currentChanged);
    std::optional<bool> first;
    QString second;
    // Both coroutines run at once up to their first wait, so both questions are queued before the
    // next check, without a turn of the event loop.
    auto one = keepConfirm(&dialogs, QStringLiteral("Delete draft?"), QStringLiteral("Draft 7"), &first);
    auto two = keepShare(&dialogs, QStringLiteral("report.pdf"), &second);

    ASSERT_EQ(dialogs.pending(), 2);
    DialogRequest* shown = dialogs.current();
    EXPECT_EQ(shown->kind(), QStringLiteral("confirmDelete"));
    EXPECT_EQ(shown->title(), QStringLiteral("Delete draft?"));
    EXPECT_EQ(shown->message(), QStringLiteral("Draft 7"));
    // Only the first question changed what is current; the second joined the queue silently.
    EXPECT_EQ(changes.count(), 1);

    shown->answer(true);
    shown->answer(false);  // only the first answer counts
    // Set already, because answering resumes the waiting coroutine within the call.
    EXPECT_EQ(first, true);
    ASSERT_NE(dialogs.current(), nullptr);
    EXPECT_EQ(dialogs.current()->kind(), QStringLiteral("share"));
    EXPECT_EQ(dialogs.current()->title(), QStringLiteral("report.pdf"));

    dialogs.current()->answer(QStringLiteral("open"));
    EXPECT_EQ(second, QStringLiteral("open"));
    EXPECT_EQ(dialogs.pending(), 0);
    // Three changes: the first question appears, the second takes its place, then none is left.
    EXPECT_EQ(changes.count(), 3);
}

TEST(Dialogs, SaveDialogAnswersAPathOrNone)
{
    Dialogs dialogs;
    const QString path = QStringLiteral("/home/office/Documents/members.xlsx");
    // The host answers with a file URL, as a QML file dialog does, and the caller gets a local
    // path.
    answerSoon(dialogs, QUrl::fromLocalFile(path));
    EXPECT_EQ(runTask(dialogs.chooseSaveFile(QStringLiteral("Save members.xlsx"), QStringLiteral("members.xlsx"))), path);

    QTimer::singleShot(0, &dialogs, [&dialogs] {
        EXPECT_EQ(dialogs.current()->fileName(), QStringLiteral("members.xlsx"));
        dialogs.current()->answer(QVariant());
    });
    EXPECT_EQ(runTask(dialogs.chooseSaveFile(QStringLiteral("Save members.xlsx"), QStringLiteral("members.xlsx"))), std::nullopt);
}

// As a desktop's save dialog does: a file that is there already is replaced only once the
// user says so; otherwise the dialog comes back with that name, to pick another.
TEST(Dialogs, SavingOverAFileAsksFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString taken = dir.filePath(QStringLiteral("old.xlsx"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Only a path, no file is created: choosing it must end the save without a question.
    const QString fresh = dir.filePath(QStringLiteral("new.xlsx"));

    struct Case {
        const char* name;
        QVariant replace;  // the answer to the question
        std::optional<QString> chosen;
        int saveDialogs;
    };
    const Case cases[] = {
        {"replaced", true, taken, 1},
        {"not replaced, another name", false, fresh, 2},
        {"question dismissed, another name", QVariant(), fresh, 2},
    };
    // The second case runs so: save dialog, old.xlsx chosen, replace refused, save dialog again,
    // new.xlsx chosen. That makes two save dialogs and one replace question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs dialogs;
        QStringList asked;
        QObject::connect(&dialogs, &Dialogs::currentChanged, &dialogs, [&] {
            DialogRequest* r = dialogs.current();
            // The signal also comes when the last question has gone, and then there is nothing to
            // answer.
            if (!r)
                return;
            asked << r->kind();
            // Answers on the next turn and not inside the signal, as a user would. The request is
            // captured by value because r is local to the handler, and as context it cancels the
            // timer if it goes first.
            QTimer::singleShot(0, r, [&, r] {
                if (r->kind() == QLatin1String("confirmReplace")) {
                    EXPECT_EQ(r->title(), QStringLiteral("Replace old.xlsx?"));
                    EXPECT_EQ(r->message(), QStringLiteral("A file of that name is already in %1. Replacing it writes over what it holds.")
                                                .arg(QDir(dir.path()).dirName()));
                    r->answer(c.replace);
                } else if (asked.count(QStringLiteral("save")) == 1) {
                    EXPECT_EQ(r->fileName(), QStringLiteral("members.xlsx"));
                    // The first save dialog picks the existing file, which brings up the replace
                    // question; a later one picks the free name.
                    r->answer(QUrl::fromLocalFile(taken));
                } else {
                    EXPECT_EQ(r->fileName(), QStringLiteral("old.xlsx")) << "the dialog comes back with the name chosen";
                    r->answer(QUrl::fromLocalFile(fresh));
                }
            });
        });
        EXPECT_EQ(runTask(dialogs.chooseSaveFile(QStringLiteral("Save members.xlsx"), QStringLiteral("members.xlsx"))), c.chosen);
        EXPECT_EQ(asked.count(QStringLiteral("confirmReplace")), 1);
        EXPECT_EQ(asked.count(QStringLiteral("save")), c.saveDialogs);
    }
}

// A question on screen when the window's dialogs go is a cancel, not a replace.
TEST(Dialogs, AReplaceQuestionLeftOpenWhenTheHostGoesSavesNothing)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("old.xlsx"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Held by pointer so that the test can destroy it while a question is open.
    auto dialogs = std::make_unique<Dialogs>();
    std::optional<std::optional<QString>> saved;
    auto run = keepSave(dialogs.get(), QStringLiteral("Save a"), QStringLiteral("old.xlsx"), &saved);
    dialogs->current()->answer(QUrl::fromLocalFile(taken));
    // The replace question is up as soon as the save dialog is answered, with no turn of the event
    // loop between.
    ASSERT_NE(dialogs->current(), nullptr);
    EXPECT_EQ(dialogs->current()->kind(), QStringLiteral("confirmReplace"));
    dialogs.reset();
    // The coroutine must have run to its end, not been left suspended when the dialogs went.
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, std::nullopt);
}

TEST(Dialogs, ASaveDialogThatCannotBeShownIsAFailure)
{
    Dialogs dialogs;
    // Failing differs from dismissing: a dismissed save returns no path, while this one must
    // throw, so the caller can tell the user.
    QTimer::singleShot(0, &dialogs, [&dialogs] { dialogs.current()->fail(); });
    try {
        runTask(dialogs.chooseSaveFile(QStringLiteral("Save members.xlsx"), QStringLiteral("members.xlsx")));
        // Reached only if nothing was thrown.
        ADD_FAILURE() << "no failure";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The file dialog could not be opened."));
    }
    EXPECT_EQ(dialogs.current(), nullptr) << "the next question may be shown";
}

TEST(Dialogs, ShareSheetKnowsOnlyItsTwoChoices)
{
    Dialogs dialogs;
    // An answer the sheet does not know, such as "print", counts as dismissed and gives an empty
    // string.
    const std::pair<QVariant, QString> cases[] = {
        {QStringLiteral("save"), QStringLiteral("save")}, {QStringLiteral("open"), QStringLiteral("open")},
        {QVariant(), QString()}, {QStringLiteral("print"), QString()}};
    for (const auto& [answer, expected] : cases) {
        answerSoon(dialogs, answer);
        EXPECT_EQ(runTask(dialogs.shareSheet(QStringLiteral("a.pdf"))), expected);
    }
}

TEST(Dialogs, AHostAnsweringAtOnceIsNotMissed)
{
    Dialogs dialogs;
    // The answer comes inside the signal, possibly before the asking coroutine has begun to wait,
    // and must be kept for it. The check for null is needed because the signal comes again once
    // the question is gone.
    QObject::connect(&dialogs, &Dialogs::currentChanged, &dialogs, [&dialogs] {
        if (dialogs.current())
            dialogs.current()->answer(true);
    });
    EXPECT_TRUE(runTask(dialogs.confirmDelete(QStringLiteral("t"), QStringLiteral("m"))));
}

TEST(Dialogs, QuestionsStillOpenWhenTheHostGoesAreDismissed)
{
    auto dialogs = std::make_unique<Dialogs>();
    std::optional<bool> confirmed;
    std::optional<std::optional<QString>> saved;
    // One question is on screen and one still queued, so this covers both. Each gets its cancel
    // value: false for the delete, no path for the save.
    auto one = keepConfirm(dialogs.get(), QStringLiteral("t"), QStringLiteral("m"), &confirmed);
    auto two = keepSave(dialogs.get(), QStringLiteral("Save a"), QStringLiteral("a"), &saved);
    dialogs.reset();
    EXPECT_EQ(confirmed, false);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, std::nullopt);
}

TEST(Toaster, CountsEveryToastAndKeepsTheNewest)
{
    Toaster toaster;
    QSignalSpy shown(&toaster, &Toaster::shown);
    toaster.show(QStringLiteral("Member saved"));
    // The same text again is a new toast, so the serial must rise even though the message stays
    // equal.
    toaster.show(QStringLiteral("Member saved"));
    toaster.show(QStringLiteral("Could not save"), true);
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(toaster.serial(), 3);
    EXPECT_EQ(toaster.message(), QStringLiteral("Could not save"));
    EXPECT_TRUE(toaster.error());
    // The signal's second argument is the error flag; the first toast was shown without it.
    EXPECT_FALSE(shown.at(0).at(1).toBool());
}

// The bars kept clear lift a toast by the tallest that shows; a hidden one (its page under
// another, the wide window's rail in place of the bar) or one gone lifts nothing.
TEST(Toaster, StandsAboveTheTallestBarShowing)
{
    Toaster toaster;
    QSignalSpy changes(&toaster, &Toaster::clearanceChanged);
    QQuickItem page;
    auto* saveBar = new QQuickItem(&page);
    saveBar->setHeight(72);
    auto* navigation = new QQuickItem(&page);
    navigation->setHeight(80);
    toaster.keepClear(saveBar);
    toaster.keepClear(navigation);
    // Registering a bar twice must change nothing; the signal count at the end would show an extra
    // change.
    toaster.keepClear(navigation);
    EXPECT_EQ(toaster.clearance(), 80);

    navigation->setVisible(false);
    EXPECT_EQ(toaster.clearance(), 72);
    // Hiding the page hides its children too, so the save bar stops counting although its own
    // visibility was not set.
    page.setVisible(false);
    EXPECT_EQ(toaster.clearance(), 0);
    // The navigation bar was hidden by its own setting and stays so, which brings the clearance
    // back to 72 and not 80.
    page.setVisible(true);
    saveBar->setHeight(96);
    EXPECT_EQ(toaster.clearance(), 96);

    delete saveBar;
    // Gives work posted to the event loop by the deletion its turn before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(toaster.clearance(), 0);
    // The values in order are 72, 80, 72, 0, 72, 96 and 0.
    EXPECT_EQ(changes.count(), 7) << "each change of the clearance is signalled once";
}

}  // namespace
