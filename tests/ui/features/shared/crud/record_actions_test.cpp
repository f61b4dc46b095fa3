/*
 * Checks what a signed-in user may do to a record, and how a delete runs once it has been
 * confirmed. The rights tests compare canDo and RecordRights with the answers expected of the Me
 * they read. The delete tests go through deleteWithConfirm: Scope supplies the confirm, bump and
 * toast callbacks and records their calls, while Action supplies the work, which counts its runs
 * and can throw. The tasks are coroutines that wait on timers or dialogs, so runTask has to drive
 * them to their end before the results are compared.
 */
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/crud/record_actions.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

Me signedIn(Permissions permissions)
{
    Me me;
    me.userName = QStringLiteral("ann@church.test");
    me.permissions = permissions;
    return me;
}

TEST(CanDo, NobodySignedInMayDoNothing)
{
    EXPECT_FALSE(canDo(std::nullopt, QStringLiteral("members"), QStringLiteral("read")));
    EXPECT_FALSE(canDo(std::nullopt, QStringLiteral("sermons"), QStringLiteral("read")));
}

TEST(CanDo, ASignedInUserGetsTheAnswerOfTheirRights)
{
    // Only canEditMembers is set, so writing members is allowed while deleting contributions is
    // refused.
    Permissions p;
    p.canEditMembers = true;
    const Me me = signedIn(p);
    EXPECT_TRUE(canDo(me, QStringLiteral("members"), QStringLiteral("write")));
    EXPECT_FALSE(canDo(me, QStringLiteral("contributions"), QStringLiteral("delete")));
    // The same answers as the user's own rule, for every entity and action.
    for (const char* entity : {"members", "contributions", "campaigns", "pledges", "groups", "groupMembers", "services", "documents", "sermons", "other"}) {
        for (const char* action : {"read", "create", "write", "delete"}) {
            EXPECT_EQ(canDo(me, QLatin1String(entity), QLatin1String(action)), me.can(QLatin1String(entity), QLatin1String(action)))
                << entity << " " << action;
        }
    }
}

// Stands in for the sign-in state: who is signed in, and its change signal.
class SignInState : public QObject {
    Q_OBJECT
public:
    std::optional<Me> me;
    void set(std::optional<Me> next)
    {
        // Stored before the signal goes out, because a slot that reads me during changed() must
        // find the new user and not the previous one.
        me = std::move(next);
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();
};

TEST(CanDo, RecordRightsReadTheUserAgainOnASignInChange)
{
    SignInState state;
    // The lambda holds state by reference and the signal comes from it, so state is declared first
    // and outlives rights.
    RecordRights rights([&state] { return state.me; }, &state, &SignInState::changed);
    int changes = 0;
    QObject::connect(&rights, &RecordRights::changed, [&changes] { ++changes; });
    EXPECT_FALSE(rights.can(QStringLiteral("members"), QStringLiteral("read")));

    Permissions editor;
    editor.canEditMembers = true;
    state.set(signedIn(editor));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(rights.can(QStringLiteral("members"), QStringLiteral("write")));

    // The user name is the same as before and only the rights differ; that still has to count as a
    // change and withdraw the write right.
    state.set(signedIn(Permissions{}));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(rights.can(QStringLiteral("members"), QStringLiteral("write")));

    state.set(std::nullopt);
    EXPECT_FALSE(rights.can(QStringLiteral("members"), QStringLiteral("read")));
}

// A composition root to delete with: what it was asked and what it did.
struct Scope {
    // What the next confirmation returns; a test sets it to false before the task starts, because
    // flow() reads it when the question is asked.
    bool confirmAnswer = true;
    QStringList asked;  // "title|message"
    int bumps = 0;
    // Message and error flag of each toast, in the order shown.
    QList<std::pair<QString, bool>> toasts;

    // The three callbacks keep a pointer to this Scope, so it must outlive the flow and every task
    // started with it.
    DeleteFlow flow()
    {
        DeleteFlow f;
        // Not a coroutine itself: it records the question and reads the answer at once, then
        // passes the value to answer(), whose frame keeps its own copy. Nothing is read through
        // the lambda's capture after a suspension.
        f.confirm = [this](QString title, QString message) -> QCoro::Task<bool> {
            asked.append(title + QLatin1Char('|') + message);
            return answer(confirmAnswer);
        };
        f.bumpDataVersion = [this] { ++bumps; };
        f.toast = [this](const QString& message, bool error) { toasts.append({message, error}); };
        return f;
    }

    static QCoro::Task<bool> answer(bool value) { co_return value; }
};

// An action that counts its runs, waits a little like a repository, then fails if told to.
struct Action {
    int runs = 0;
    // Called after the wait; left empty, the action succeeds. It fails by throwing, so the
    // exception travels through the awaited task.
    std::function<void()> fail;

    RecordAction make()
    {
        // A plain lambda again, so the coroutine frame of run() holds the Action pointer itself
        // and does not depend on how long the lambda lives.
        return [this]() -> QCoro::Task<void> { return run(this); };
    }

    static QCoro::Task<void> run(Action* self)
    {
        // Counted before the wait, so a run that later throws is counted too.
        ++self->runs;
        QTimer timer;
        timer.setSingleShot(true);
        // The 5 ms leave a real suspension, in which a shorter timer can destroy the caller while
        // the delete is still under way.
        timer.start(5ms);
        co_await timer;
        if (self->fail)
            self->fail();
    }
};

// Fixes the title, message and success text that the tests below compare with. The caller is
// passed on as a plain pointer, since its lifetime is one of the things tested.
QCoro::Task<bool> remove(Scope* scope, QObject* caller, Action* action)
{
    return deleteWithConfirm(scope->flow(), caller, QStringLiteral("Delete Ann Wanjiru?"), QStringLiteral("Their groups go too."),
                             action->make(), QStringLiteral("Ann Wanjiru deleted"));
}

class DeleteWithConfirm : public ::testing::Test {
protected:
    // The haptic counts are not part of the fixture and would carry over from an earlier test, so
    // they are cleared here.
    void SetUp() override { Haptics::resetCounts(); }

    Scope scope;
    Action action;
    QObject viewModel;
};

TEST_F(DeleteWithConfirm, RefusedDoesNothing)
{
    scope.confirmAnswer = false;
    EXPECT_FALSE(runTask(remove(&scope, &viewModel, &action)));
    EXPECT_EQ(scope.asked, QStringList{QStringLiteral("Delete Ann Wanjiru?|Their groups go too.")});
    EXPECT_EQ(action.runs, 0);
    EXPECT_EQ(scope.bumps, 0);
    EXPECT_TRUE(scope.toasts.isEmpty());
    EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 0);
}

TEST_F(DeleteWithConfirm, SuccessBumpsOnceTapsAndToasts)
{
    EXPECT_TRUE(runTask(remove(&scope, &viewModel, &action)));
    EXPECT_EQ(action.runs, 1);
    EXPECT_EQ(scope.bumps, 1);
    EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 1);
    ASSERT_EQ(scope.toasts.size(), 1);
    EXPECT_EQ(scope.toasts.first(), std::make_pair(QStringLiteral("Ann Wanjiru deleted"), false));
}

TEST_F(DeleteWithConfirm, AFailureToastsItsTextAndBumpsNothing)
{
    // Each case pairs a way to fail with the toast it must give. The text for the runtime_error is
    // taken from describeError, so the test does not repeat its wording.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[] { throw ApiException(QStringLiteral("Members with gifts or pledges cannot be deleted.")); },
         QStringLiteral("Members with gifts or pledges cannot be deleted.")},
        {[] { throw std::runtime_error("disk I/O error"); }, describeError(std::runtime_error("disk I/O error"))},
    };
    for (const auto& [fail, text] : cases) {
        // The scope is shared by both cases, so without this the second would find two toasts. The
        // bumps and taps are not cleared because they must stay at zero throughout.
        scope.toasts.clear();
        action.fail = fail;
        EXPECT_FALSE(runTask(remove(&scope, &viewModel, &action)));
        EXPECT_EQ(scope.bumps, 0);
        EXPECT_EQ(Haptics::count(Haptics::Kind::lightTap), 0);
        ASSERT_EQ(scope.toasts.size(), 1);
        EXPECT_EQ(scope.toasts.first(), std::make_pair(text, true));
    }
}

TEST_F(DeleteWithConfirm, AViewModelGoneMeanwhileGetsNoToast)
{
    auto gone = std::make_unique<QObject>();
    // Fires 1 ms into the action's 5 ms wait. Its context is the fixture's viewModel, which stays
    // alive, and not the object being destroyed.
    QTimer::singleShot(1ms, &viewModel, [&gone] { gone.reset(); });  // while the action waits
    EXPECT_TRUE(runTask(remove(&scope, gone.get(), &action)));
    EXPECT_EQ(gone, nullptr);
    // The record was deleted, so the data version still moves on; only the toast depends on the
    // caller being alive.
    EXPECT_EQ(scope.bumps, 1);
    EXPECT_TRUE(scope.toasts.isEmpty());

    auto goneToo = std::make_unique<QObject>();
    QTimer::singleShot(1ms, &viewModel, [&goneToo] { goneToo.reset(); });
    action.fail = [] { throw ApiException(QStringLiteral("Not found.")); };
    // A failure after the caller has gone still returns false, and its text is shown nowhere.
    EXPECT_FALSE(runTask(remove(&scope, goneToo.get(), &action)));
    EXPECT_TRUE(scope.toasts.isEmpty());
}

TEST_F(DeleteWithConfirm, ProgrammingErrorsAreNotCaught)
{
    action.fail = [] { throw std::logic_error("no repository"); };
    EXPECT_THROW(runTask(remove(&scope, &viewModel, &action)), std::logic_error);
    // out_of_range derives from logic_error, so it has to escape in the same way, unlike the
    // runtime_error that is turned into a toast.
    action.fail = [] { throw std::out_of_range("row 3"); };
    EXPECT_THROW(runTask(remove(&scope, &viewModel, &action)), std::out_of_range);
    action.fail = [] { throw 42; };
    EXPECT_THROW(runTask(remove(&scope, &viewModel, &action)), int);
    EXPECT_EQ(scope.bumps, 0);
    EXPECT_TRUE(scope.toasts.isEmpty());
}

TEST_F(DeleteWithConfirm, TheWindowFlowAsksInTheDialogsAndToastsInTheToaster)
{
    Dialogs dialogs;
    Toaster toaster;
    int bumps = 0;
    const DeleteFlow flow = windowDeleteFlow(&dialogs, &toaster, [&bumps] { ++bumps; });
    for (const bool pressedDelete : {false, true}) {
        // Queued before runTask, which blocks until the delete ends. The zero timer fires once the
        // event loop runs, when the dialog is already open and waits for its answer.
        QTimer::singleShot(0, &dialogs, [&dialogs, pressedDelete] {
            ASSERT_NE(dialogs.current(), nullptr);
            EXPECT_EQ(dialogs.current()->title(), QStringLiteral("Delete document?"));
            dialogs.current()->answer(pressedDelete);
        });
        EXPECT_EQ(runTask(deleteWithConfirm(flow, &viewModel, QStringLiteral("Delete document?"), QStringLiteral("minutes.pdf will be deleted."),
                                            action.make(), QStringLiteral("Document deleted"))),
                  pressedDelete);
    }
    // The loop refused once and confirmed once, so the run, the bump and the toast each add up to
    // one.
    EXPECT_EQ(action.runs, 1);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(toaster.serial(), 1);
    EXPECT_EQ(toaster.message(), QStringLiteral("Document deleted"));
    EXPECT_FALSE(toaster.error());

    // With the window gone nothing is confirmed.
    const DeleteFlow orphan = windowDeleteFlow(nullptr, &toaster, [&bumps] { ++bumps; });
    EXPECT_FALSE(runTask(deleteWithConfirm(orphan, &viewModel, QStringLiteral("t"), QStringLiteral("m"), action.make(), QStringLiteral("done"))));
    EXPECT_EQ(action.runs, 1);
}

}  // namespace

#include "record_actions_test.moc"
