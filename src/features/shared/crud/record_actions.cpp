/*
 * Holds the shared rules for acting on records: who may do what, and how a deletion is confirmed,
 * run and reported. deleteWithConfirm() hands over to runDelete(), which calls the hooks of a
 * DeleteFlow in order; windowDeleteFlow() builds those hooks from the window's dialogs and
 * toaster.
 */
#include "features/shared/crud/record_actions.h"

#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/toaster.h"

#include <QPointer>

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
    // Nobody signed in means no rights at all.
    return me.has_value() && me->can(entity, action);
}

RecordRights::RecordRights(MeSource source, QObject* parent) : QObject(parent), m_source(std::move(source))
{
    if (m_source)
        m_me = m_source();
}

void RecordRights::refresh()
{
    // The answer is cached until the next refresh(), so can-do checks see a change of user only
    // after this call.
    m_me = m_source ? m_source() : std::nullopt;
    Q_EMIT changed();
}

DeleteFlow windowDeleteFlow(Dialogs* dialogs, Toaster* toaster, std::function<void()> bumpDataVersion)
{
    DeleteFlow flow;
    // Not a coroutine itself: everything moves into the frame of confirmThrough(), so the task
    // does not depend on this lambda staying alive.
    flow.confirm = [dialogs = QPointer<Dialogs>(dialogs)](QString title, QString message) -> QCoro::Task<bool> {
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

// The whole flow with the caller already watched: every argument lives in this frame.
QCoro::Task<bool> runDelete(DeleteFlow flow, QPointer<QObject> caller, QString title, QString message, RecordAction action,
                            QString doneMessage)
{
    const bool confirmed = co_await flow.confirm(title, message);
    if (!confirmed)
        co_return false;
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (const std::logic_error&) {
        // A logic_error is a programming mistake and goes to the caller instead of a toast.
        throw;
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (failure) {
        if (caller && flow.toast)
            flow.toast(*failure, true);
        co_return false;
    }
    // Done even when the caller is gone, because the record is deleted and other screens must
    // reload; only the toast needs a living caller.
    if (flow.bumpDataVersion)
        flow.bumpDataVersion();
    Haptics::lightTap();
    if (caller && flow.toast)
        flow.toast(doneMessage, false);
    co_return true;
}

}  // namespace

QCoro::Task<bool> deleteWithConfirm(DeleteFlow flow, QObject* caller, QString title, QString message, RecordAction action,
                                    QString doneMessage)
{
    // The caller is wrapped before anything suspends, so its destruction during the dialog is
    // noticed.
    return runDelete(std::move(flow), QPointer<QObject>(caller), std::move(title), std::move(message), std::move(action),
                     std::move(doneMessage));
}
