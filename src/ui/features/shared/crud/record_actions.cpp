/*
 * Answers what the signed-in user may do and runs the confirmed delete of a record.
 * windowDeleteFlow ties the flow to a window through weak pointers, and deleteWithConfirm hands it
 * to runDelete. There the work runs under runGuarded and leaves its outcome in a shared DeleteRun,
 * from which both the toast callback and the final answer are taken.
 */
#include "ui/features/shared/crud/record_actions.h"

#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/toaster.h"

#include <QPointer>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// No window to ask in: nothing is confirmed.
QCoro::Task<bool> confirmThrough(QPointer<Dialogs> dialogs, QString title, QString message)
{
    if (!dialogs)
        co_return false;
    const bool confirmed = co_await dialogs->confirmDelete(std::move(title), std::move(message));
    co_return confirmed;
}

}  // namespace

bool canDo(const std::optional<Me>& me, const QString& entity, const QString& action)
{
    // The user is tested first, so can() isn't called on an empty optional.
    return me.has_value() && me->can(entity, action);
}

RecordRights::RecordRights(MeSource source, QObject* parent) : QObject(parent), m_source(std::move(source))
{
    // Without a source m_me stays empty and can() refuses everything. changed() isn't signalled
    // here, so the first state is read directly.
    if (m_source)
        m_me = m_source();
}

void RecordRights::refresh()
{
    // Signals even when the same user comes back, so listeners must bear a rebuild without a
    // difference.
    m_me = m_source ? m_source() : std::nullopt;
    Q_EMIT changed();
}

DeleteFlow windowDeleteFlow(Dialogs* dialogs, Toaster* toaster, std::function<void()> bumpDataVersion)
{
    DeleteFlow flow;
    flow.confirm = [dialogs = QPointer<Dialogs>(dialogs)](QString title, QString message) -> QCoro::Task<bool> {
        // The lambda is no coroutine itself: its captured pointer is copied into confirmThrough's
        // frame, so the running task doesn't depend on the lambda staying alive.
        return confirmThrough(dialogs, std::move(title), std::move(message));
    };
    flow.bumpDataVersion = std::move(bumpDataVersion);
    flow.toast = [toaster = QPointer<Toaster>(toaster)](const QString& message, bool error) {
        if (toaster)
            toaster->show(message, error);
    };
    return flow;
}

namespace {

// What a delete found out, read by the flow whether or not its caller is still there.
struct DeleteRun {
    // Set only after the action has finished without throwing.
    bool deleted = false;
    std::exception_ptr programmingError;
};

// Every argument lives in this frame; the caller is touched only through the guarded run.
QCoro::Task<bool> runDelete(DeleteFlow flow, QObject* caller, QString title, QString message, RecordAction action, QString doneMessage,
                            std::function<void()> afterDeleted)
{
    // Shared by this frame and the lambdas given to runGuarded, so it lives as long as the last of
    // them.
    const auto run = std::make_shared<DeleteRun>();
    // Hands back the failure to toast, if any.
    auto work = [flow, title, message, action, run]() -> QCoro::Task<std::optional<QString>> {
        const bool confirmed = co_await flow.confirm(title, message);
        if (!confirmed)
            co_return std::nullopt;
        std::optional<QString> failure;
        try {
            co_await action();
        } catch (const std::logic_error&) {
            // This handler must stand before the one for std::exception, the base class, or a
            // programming error would end up as a toast. It is kept here and thrown again once the
            // guarded run is over.
            run->programmingError = std::current_exception();
        } catch (const std::exception& error) {
            failure = describeError(error);
        } catch (...) {
            run->programmingError = std::current_exception();
        }
        // After a programming error `failure` is empty and `deleted` still false, so the callback
        // below shows nothing.
        if (failure || run->programmingError)
            co_return failure;
        // Done within the work, not in the callback, so the bump doesn't hang on the caller still
        // being there to see the toast.
        if (flow.bumpDataVersion)
            flow.bumpDataVersion();
        Haptics::lightTap();
        run->deleted = true;
        co_return std::nullopt;
    };
    const std::function<void(const QString&, bool)> toast = flow.toast;
    QCoro::Task<void> guarded = runGuarded(
        caller, std::move(work),
        [run, toast, doneMessage, afterDeleted](std::optional<QString> failure) {
            // Neither branch runs when the user declined.
            if (failure) {
                if (toast)
                    toast(*failure, true);
            } else if (run->deleted) {
                if (toast)
                    toast(doneMessage, false);
                if (afterDeleted)
                    afterDeleted();
            }
        },
        [toast](const QString& error) {
            if (toast)
                toast(error, true);
        });
    co_await std::move(guarded);
    // Waits until the guarded run has ended, so the error reaches whoever awaits the delete.
    if (run->programmingError)
        std::rethrow_exception(run->programmingError);
    co_return run->deleted;
}

}  // namespace

QCoro::Task<bool> deleteWithConfirm(DeleteFlow flow, QObject* caller, QString title, QString message, RecordAction action,
                                    QString doneMessage, std::function<void()> afterDeleted)
{
    return runDelete(std::move(flow), caller, std::move(title), std::move(message), std::move(action), std::move(doneMessage),
                     std::move(afterDeleted));
}
