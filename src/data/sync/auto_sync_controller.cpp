/*
 * Runs a sync of the open church file and turns its result into one AutoSyncState, which
 * setState() publishes. maybeRun() checks the setting and the pause, then goes through run(),
 * which callers may also use directly. The running flag keeps runs apart: it is set before the
 * first wait and cleared on each path that ends a run while the controller lives. Since the
 * controller can be destroyed during a wait, run() works on local copies and tests a guarded
 * pointer before it touches members again.
 */
#include "data/sync/auto_sync_controller.h"

#include "core/network/api_exception.h"
#include "data/local/local_database.h"
#include "data/sync/core_connection_controller.h"
#include "data/auth/auth_controller.h"

#include <exception>
#include <stdexcept>

AutoSyncState AutoSyncState::copyWith(std::optional<bool> running, std::optional<QDateTime> lastRun, std::optional<QString> lastError,
                                      bool clearError) const
{
    AutoSyncState next;
    // The parameters hide the fields of the same names, so this-> is needed to reach the current
    // values.
    next.running = running.value_or(this->running);
    next.lastRun = lastRun ? lastRun : this->lastRun;
    next.lastSynced = lastSynced;
    next.summary = summary;
    next.lastError = clearError ? std::nullopt : std::move(lastError);
    return next;
}

AutoSyncController::AutoSyncController(AuthController& auth, CoreConnectionController& connection, AppSettingsController& settings,
                                       AutoSyncOptions options, QObject* parent)
    : QObject(parent), m_auth(&auth), m_connection(&connection), m_settings(&settings), m_options(std::move(options))
{
    Q_ASSERT_X(m_options.clock, "AutoSyncController", "made without a clock");
}

void AutoSyncController::setState(AutoSyncState next)
{
    // An equal state emits no signal, so repeating the same refusal does not make listeners read
    // again.
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

QString AutoSyncController::summaryOf(const SyncOutcome& outcome)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    QString text = QStringLiteral("Sent %1").arg(outcome.sent) + dot + QStringLiteral("received %1").arg(outcome.received) + dot
                 + QStringLiteral("updated %1").arg(outcome.updated);
    if (outcome.deleted != 0)
        text += dot + QStringLiteral("deleted %1").arg(outcome.deleted);
    if (outcome.documents != 0)
        text += dot + QStringLiteral("%1 document file(s) downloaded").arg(outcome.documents);
    if (!outcome.problems.isEmpty())
        text += dot + QStringLiteral("%1 problems").arg(outcome.problems.size());
    if (outcome.report.atPar())
        text += dot + QStringLiteral("at par");
    return text;
}

QCoro::Task<void> AutoSyncController::maybeRun()
{
    if (!m_settings || !m_settings->state().autoSync)
        co_return;
    const std::shared_ptr<Clock> clock = m_options.clock;
    // Failed runs count as well, since they set lastRun too. With the 300 second pause, a run that
    // ended 299 seconds ago stops this one, and one that ended exactly 300 seconds ago does not.
    if (m_state.lastRun && m_state.lastRun->msecsTo(clock->now()) < std::chrono::milliseconds(pause).count())
        co_return;
    co_await run();
}

QCoro::Task<std::optional<SyncOutcome>> AutoSyncController::run(SyncProgress onProgress)
{
    const std::shared_ptr<LocalDatabase> database = m_auth ? localDatabaseOf(m_auth->state()) : nullptr;
    const std::optional<CoreConnection> connection = m_connection ? m_connection->state() : std::nullopt;
    if (m_state.running || !database || !connection)
        co_return std::nullopt;
    const std::shared_ptr<Clock> clock = m_options.clock;
    // An ended session is not tried: the connection stays until a resume replaces it.
    if (!connection->isValid(*clock)) {
        // lastRun stays as it was because no run took place, so this refusal does not start a new
        // pause.
        setState(m_state.copyWith(std::nullopt, std::nullopt, AutoSyncText::sessionEnded));
        co_return std::nullopt;
    }
    // Set before the first wait, so a second call meanwhile returns at once.
    setState(m_state.copyWith(true, std::nullopt, std::nullopt, true));

    // These copies are taken before the wait because members must not be read after it until self
    // has been tested.
    QPointer<AutoSyncController> self(this);
    const QPointer<CoreConnectionController> connections = m_connection;
    const std::function<void()> onSynced = m_options.onSynced;
    // No 401 hook: an ended sync session pauses the sync, it does not sign the user out.
    SyncService service(database, createDio(connection->serverUrl, connection->token, {}, m_options.timeouts), clock,
                        m_options.postReceiveTimeout);

    std::optional<SyncOutcome> outcome;
    std::optional<ApiException> refusal;
    std::exception_ptr failure;
    std::exception_ptr fault;
    // Failures are only stored here, since C++ allows no co_await inside a handler and a 401 needs
    // one below. std::logic_error must be caught before std::exception, its base class, or program
    // faults would pass for ordinary failures.
    try {
        outcome = co_await service.sync(std::move(onProgress));
    } catch (const ApiException& e) {
        refusal = e;
    } catch (const std::logic_error&) {
        fault = std::current_exception();
    } catch (const std::exception&) {
        failure = std::current_exception();
    } catch (...) {
        fault = std::current_exception();
    }

    if (refusal && refusal->unauthorized() && connections) {
        try {
            // Goes through the local pointer, so the connection is dropped even if this controller
            // is gone. The running flag is still set during this wait, which keeps a second run
            // out.
            co_await connections->disconnect();
        } catch (...) {
            // The state is none already; the store keeps the ended connection, which a
            // resume replaces.
        }
    }
    // With the controller gone there is no state left to write; a fault still reaches the caller,
    // and other failures come back as no outcome.
    if (!self) {
        if (fault)
            std::rethrow_exception(fault);
        co_return outcome;
    }

    const QDateTime now = clock->now();
    if (outcome) {
        if (onSynced)
            onSynced();
        // The callback is outside code that may have destroyed this controller, so the pointer is
        // tested once more.
        if (!self)
            co_return outcome;
        // Starts from a fresh state, not copyWith(), which would carry over the old summary and
        // lastSynced; running is false by default.
        AutoSyncState next;
        next.lastRun = now;
        next.lastSynced = now;
        next.summary = summaryOf(*outcome);
        if (!outcome->problems.isEmpty())
            next.lastError = outcome->problems.first();
        setState(std::move(next));
        co_return outcome;
    }
    if (refusal && refusal->unauthorized())
        setState(m_state.copyWith(false, now, AutoSyncText::sessionEnded));
    else if (refusal)
        setState(m_state.copyWith(false, now, refusal->message()));
    else if (failure)
        setState(m_state.copyWith(false, now, describeError(failure)));
    else {
        // The state is reset before the rethrow, because a running flag left set would turn away
        // each later run.
        setState(m_state.copyWith(false, now));
        std::rethrow_exception(fault);
    }
    co_return std::nullopt;
}
