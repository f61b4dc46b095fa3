/*
 * Drives a card that compares or syncs the local data with the server. Both the context
 * constructor and the context setter lead to start(), which subscribes to the connection and to
 * the current auto-sync controller. runRecon() asks a service of its own for a report, while
 * runSync() goes through the shared controller. Both hand their work to runGuarded() with
 * callbacks for the result, the error and the end of the busy state. The getters work out their
 * values on each read, so a change shows only after the matching signal.
 */
#include "ui/features/data/sync_card_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/network/http_client.h"
#include "core/utils/guarded_task.h"
#include "data/local/local_database.h"
#include "data/sync/auto_sync_controller.h"
#include "data/sync/core_connection_controller.h"
#include "ui/features/data/sync_report_text.h"

#include <QPointer>

#include <exception>

SyncCardViewModel::SyncCardViewModel(QObject* parent) : QObject(parent) {}

SyncCardViewModel::SyncCardViewModel(DataContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void SyncCardViewModel::setContextHolder(DataContextHolder* holder)
{
    // A card that got a complete context in its constructor ignores the holder too.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void SyncCardViewModel::start()
{
    // m_lapse doubles as the mark that the card has started: a second pass would connect the
    // signals twice.
    if (!m_context.isComplete() || m_lapse)
        return;
    m_lapse = std::make_unique<ConnectionLapse>(m_context.clock);
    m_database = m_context.database->read();
    CoreConnectionController* connection = m_context.connection;
    connect(connection, &CoreConnectionController::stateChanged, this, [this, connection] {
        m_lapse->follow(connection->state());
        Q_EMIT connectionChanged();
    });
    // connected() depends on the clock, so it can turn false with no new connection state; this
    // signal makes QML read it again.
    connect(m_lapse.get(), &ConnectionLapse::lapsed, this, &SyncCardViewModel::connectionChanged);
    // The connection above reports only later changes, so the present state is handed over here.
    m_lapse->follow(connection->state());
    m_autoSyncWatch = m_context.autoSync->watch([this](const std::shared_ptr<AutoSyncController>& c) { followAutoSync(c); });
    // Takes the controller that exists now. Should the watch deliver the same one,
    // followAutoSync() returns early.
    followAutoSync(m_context.autoSync->read());
    Q_EMIT connectionChanged();
}

void SyncCardViewModel::followAutoSync(const std::shared_ptr<AutoSyncController>& controller)
{
    if (controller == m_autoSync)
        return;
    // A replaced controller that something else still holds would otherwise keep signalling this
    // card.
    disconnect(m_autoSyncState);
    m_autoSync = controller;
    if (m_autoSync)
        m_autoSyncState = connect(m_autoSync.get(), &AutoSyncController::stateChanged, this, &SyncCardViewModel::stateChanged);
    Q_EMIT stateChanged();
}

bool SyncCardViewModel::connected() const
{
    if (!m_context.isComplete())
        return false;
    const std::optional<CoreConnection>& c = m_context.connection->state();
    return c && c->isValid(*m_context.clock);
}

QString SyncCardViewModel::userName() const
{
    if (!m_context.isComplete())
        return QString();
    const std::optional<CoreConnection>& c = m_context.connection->state();
    return c ? c->userName : QString();
}

bool SyncCardViewModel::running() const
{
    return m_autoSync && m_autoSync->state().running;
}

QString SyncCardViewModel::progressText() const
{
    // A run started elsewhere leaves m_progress empty, as only this card's own runs fill it.
    return m_progress.isEmpty() ? QStringLiteral("Syncing in the background\u2026") : m_progress;
}

QString SyncCardViewModel::outcomeLine() const
{
    return m_outcome ? SyncReportText::outcomeLine(*m_outcome) : QString();
}

QStringList SyncCardViewModel::problems() const
{
    return m_outcome ? SyncReportText::problemLines(*m_outcome) : QStringList();
}

QVariantMap SyncCardViewModel::reportView() const
{
    return m_report ? SyncReportText::toVariant(*m_report) : QVariantMap();
}

// Ending a run with setBusy(false) also clears the progress text, through the default argument.
// Unlike the two setters below, it emits even when nothing has changed.
void SyncCardViewModel::setBusy(bool busy, const QString& progress)
{
    m_busy = busy;
    m_progress = progress;
    Q_EMIT stateChanged();
}

void SyncCardViewModel::setProgress(const QString& text)
{
    if (m_progress == text)
        return;
    m_progress = text;
    Q_EMIT stateChanged();
}

void SyncCardViewModel::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT stateChanged();
}

void SyncCardViewModel::recon()
{
    ErrorReporter::detached(runRecon());
}

void SyncCardViewModel::sync()
{
    ErrorReporter::detached(runSync());
}

void SyncCardViewModel::resume()
{
    if (m_context.resumeSync)
        m_context.resumeSync();
}

QCoro::Task<void> SyncCardViewModel::runRecon()
{
    // The checks and setBusy() come before the first co_await, so a later call finds m_busy set
    // and returns.
    if (!m_context.isComplete() || m_busy || running() || !m_database)
        co_return;
    const std::optional<CoreConnection> connection = m_context.connection->state();
    if (!connection)
        co_return;
    setError(QString());
    setBusy(true, QStringLiteral("Comparing with the church database"));

    // The work captures no this: it shares the service and holds the controller by QPointer, so it
    // touches no member of a card deleted meanwhile.
    auto recon = [service = std::make_shared<SyncService>(m_database, createDio(connection->serverUrl, connection->token), m_context.clock),
                  connections = QPointer<CoreConnectionController>(m_context.connection)]() -> QCoro::Task<SyncReport> {
        std::optional<SyncReport> report;
        // co_await is not allowed inside a catch handler, so the refusal is kept here and the
        // disconnect runs after the block. Exceptions of other types pass straight through.
        std::optional<ApiException> refusal;
        try {
            report = co_await service->recon();
        } catch (const ApiException& e) {
            refusal = e;
        }
        if (refusal) {
            // Forgotten first, so the card offers the resume once the error shows.
            if (refusal->unauthorized() && connections) {
                try {
                    co_await connections->disconnect();
                } catch (const std::exception&) {
                    // The state is none all the same; a resume replaces what the store kept.
                }
            }
            // Thrown whether or not the disconnect worked, so the caller learns of the refusal
            // itself and not of a failed clean-up.
            throw *refusal;
        }
        co_return std::move(*report);
    };
    // A new report drops the outcome of the last sync, whose line and problems would not belong to
    // this comparison. After a failure both the old report and the old outcome stay.
    QCoro::Task<void> run = runGuarded(
        this, std::move(recon),
        [this](SyncReport report) {
            m_report = std::move(report);
            m_outcome.reset();
            Q_EMIT resultChanged();
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
    co_await std::move(run);
}

QCoro::Task<void> SyncCardViewModel::runSync()
{
    if (!m_context.isComplete() || m_busy || running())
        co_return;
    setError(QString());
    setBusy(true, QStringLiteral("Connecting to the server"));

    // A local copy, so that the run and its result callback use the same controller even if
    // followAutoSync() replaces m_autoSync meanwhile.
    const std::shared_ptr<AutoSyncController> controller = m_autoSync;
    SyncProgress progress = whileOwnerExists(this, [this](const QString& text) { setProgress(text); });
    auto sync = [controller, progress]() -> QCoro::Task<std::optional<SyncOutcome>> {
        if (!controller)
            co_return std::nullopt;
        std::optional<SyncOutcome> outcome = co_await controller->run(progress);
        co_return outcome;
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(sync),
        [this, controller](std::optional<SyncOutcome> outcome) {
            // An empty outcome clears the former one but leaves m_report, so an earlier comparison
            // stays on the card.
            m_outcome = std::move(outcome);
            if (m_outcome)
                m_report = m_outcome->report;
            Q_EMIT resultChanged();
            if (m_outcome) {
                setError(QString());
            } else {
                // Without a controller the work gives nullopt, last is nullopt too, and the
                // general text is shown. The same text covers a controller whose last error is
                // absent or empty.
                const std::optional<QString> last = controller ? controller->state().lastError : std::nullopt;
                setError(last && !last->isEmpty() ? *last : QStringLiteral("The sync could not run."));
            }
        },
        [this](const QString& error) { setError(error); }, [this] { setBusy(false); });
    co_await std::move(run);
}
