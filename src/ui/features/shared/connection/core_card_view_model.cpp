/*
 * Turns the saved connection, the automatic sync controller and the stored setting into the texts,
 * colours and flags a card binds to. Nothing is cached: each getter reads the controllers and the
 * clock when asked, and the signals only tell QML to ask again. start() does the wiring once, from
 * the constructor that takes a context or from setContextHolder(). After that, changes of
 * connection, run state or controller and the lapse timer lead to changed(), while the setting
 * leads to autoSyncChanged(). Until the context is complete, getters return empty or paused
 * values.
 */
#include "ui/features/shared/connection/core_card_view_model.h"

#include "core/config/app_settings.h"
#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/toaster.h"
#include "data/sync/auto_sync_controller.h"
#include "data/sync/core_connection_controller.h"

#include <exception>

CoreCardViewModel::CoreCardViewModel(QObject* parent) : QObject(parent) {}

CoreCardViewModel::CoreCardViewModel(CoreCardContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void CoreCardViewModel::setContextHolder(CoreCardContextHolder* holder)
{
    // A context given to the constructor also counts as the first one, so a holder set afterwards
    // is ignored.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void CoreCardViewModel::start()
{
    // m_lapse doubles as the mark that start() has run; a second pass would connect every signal
    // twice.
    if (!m_context.isComplete() || m_lapse)
        return;
    m_lapse = std::make_unique<ConnectionLapse>(m_context.clock);
    CoreConnectionController* connection = m_context.connection;
    // Aim the timer at the new connection before QML reads again, so a wait for the previous one
    // cannot fire later.
    connect(connection, &CoreConnectionController::stateChanged, this, [this, connection] {
        m_lapse->follow(connection->state());
        Q_EMIT changed();
    });
    // valid() depends on the clock, so its answer can change with no stateChanged; lapsed() makes
    // QML read the card again at that moment.
    connect(m_lapse.get(), &ConnectionLapse::lapsed, this, &CoreCardViewModel::changed);
    m_lapse->follow(connection->state());
    connect(m_context.settings, &AppSettingsController::stateChanged, this, &CoreCardViewModel::autoSyncChanged);
    m_autoSyncWatch = m_context.autoSync->watch([this](const std::shared_ptr<AutoSyncController>& c) { followAutoSync(c); });
    // The watch reports later controllers and this read takes the present one. Should both deliver
    // the same controller, followAutoSync() drops the repeat.
    followAutoSync(m_context.autoSync->read());
    Q_EMIT changed();
    Q_EMIT autoSyncChanged();
}

void CoreCardViewModel::followAutoSync(const std::shared_ptr<AutoSyncController>& controller)
{
    if (controller == m_autoSync)
        return;
    // The old controller may live on in other hands, and its runs would keep refreshing this card.
    // On the first call the handle is empty and disconnecting it does nothing.
    disconnect(m_autoSyncState);
    m_autoSync = controller;
    if (m_autoSync)
        m_autoSyncState = connect(m_autoSync.get(), &AutoSyncController::stateChanged, this, &CoreCardViewModel::changed);
    Q_EMIT changed();
}

bool CoreCardViewModel::valid() const
{
    if (!m_context.isComplete())
        return false;
    const std::optional<CoreConnection>& c = m_context.connection->state();
    return c && c->isValid(*m_context.clock);
}

QString CoreCardViewModel::statusFor(const std::optional<CoreConnection>& connection, const Clock& clock)
{
    if (!connection || !connection->isValid(clock))
        return QStringLiteral("Sync paused - enter your password to resume");
    return QStringLiteral("Syncing as %1").arg(connection->userName);
}

QString CoreCardViewModel::detailFor(const std::optional<CoreConnection>& connection, const Clock& clock)
{
    if (!connection || !connection->isValid(clock))
        return QStringLiteral("Your work is safe on this phone. Syncing resumes once you sign in again.");
    if (!connection->expiresAt)
        return QStringLiteral("Connected to your church");
    // Stored in UTC, shown in the user's own time.
    return QStringLiteral("Connected \u00B7 session until %1").arg(Fmt::dateTime(connection->expiresAt->toLocalTime()));
}

QString CoreCardViewModel::syncLineOf(const AutoSyncState& s)
{
    if (!s.lastSynced)
        return QString();
    QString line = QStringLiteral("Last sync %1").arg(Fmt::dateTime(*s.lastSynced));
    if (s.summary)
        line += QStringLiteral(": ") + *s.summary;
    return line;
}

// With a last sync at 9:00 and a last run at 10:00 the times differ, so the error is shown as the
// failure of 10:00. A first run that fails is named too, since a set time differs from an empty
// one. Equal times, or no run at all, leave the error alone.
QString CoreCardViewModel::problemLineOf(const AutoSyncState& s)
{
    if (!s.lastError)
        return QString();
    // A run that ended otherwise than the last sync failed.
    if (s.lastRun && s.lastRun != s.lastSynced)
        return QStringLiteral("Sync failed %1: %2").arg(Fmt::dateTime(*s.lastRun), *s.lastError);
    return *s.lastError;
}

QString CoreCardViewModel::statusText() const
{
    return m_context.isComplete() ? statusFor(m_context.connection->state(), *m_context.clock) : QString();
}

QColor CoreCardViewModel::statusColor() const
{
    return valid() ? SyncLook::green : SyncLook::orange;
}

QString CoreCardViewModel::statusIcon() const
{
    return valid() ? QStringLiteral("cloud_done") : QStringLiteral("cloud_sync");
}

QString CoreCardViewModel::detailText() const
{
    return m_context.isComplete() ? detailFor(m_context.connection->state(), *m_context.clock) : QString();
}

bool CoreCardViewModel::running() const
{
    // Having no controller counts as not running: the button then reads "Sync now", though
    // syncNow() returns at once.
    return m_autoSync && m_autoSync->state().running;
}

QString CoreCardViewModel::syncButtonText() const
{
    return running() ? QStringLiteral("Syncing\u2026") : QStringLiteral("Sync now");
}

bool CoreCardViewModel::autoSync() const
{
    return m_context.isComplete() && m_context.settings->state().autoSync;
}

QString CoreCardViewModel::syncLine() const
{
    return m_autoSync ? syncLineOf(m_autoSync->state()) : QString();
}

QString CoreCardViewModel::problemLine() const
{
    return m_autoSync ? problemLineOf(m_autoSync->state()) : QString();
}

void CoreCardViewModel::syncNow()
{
    if (!m_autoSync || running())
        return;
    // The controller is passed as a parameter because a coroutine's frame keeps its parameters,
    // while a capture would vanish with the temporary lambda at the first suspension.
    ErrorReporter::detached([](std::shared_ptr<AutoSyncController> controller) -> QCoro::Task<void> {
        co_await controller->run();
    }(m_autoSync));
}

void CoreCardViewModel::setAutoSync(bool on)
{
    ErrorReporter::detached(runSetAutoSync(on));
}

QCoro::Task<void> CoreCardViewModel::runSetAutoSync(bool on)
{
    if (!m_context.isComplete())
        co_return;
    AppSettingsController* settings = m_context.settings;
    Toaster* toaster = m_context.toaster;
    // The controller that runs next, once the value is stored and the card is still there.
    std::shared_ptr<AutoSyncController> sync;
    // The switch lets go of its binding when toggled: show the stored value again.
    QCoro::Task<void> write = runGuarded(
        this, [settings, on] { return settings->setAutoSync(on); },
        [this, &sync, on] {
            // Writing through the reference is sound because sync lives in this coroutine's frame,
            // which waits for the write to end.
            if (on)
                sync = m_autoSync;
            Q_EMIT autoSyncChanged();
        },
        [this, toaster](const QString& error) {
            if (toaster)
                toaster->show(error, true);
            Q_EMIT autoSyncChanged();
        });
    co_await std::move(write);
    // The card may have gone during the write, so only the local is used from here on; it also
    // keeps the controller alive through the run.
    if (sync)
        co_await sync->maybeRun();
}

void CoreCardViewModel::resume()
{
    // isComplete() does not ask for resumeSync, so it can be empty, and calling an empty
    // std::function throws.
    if (m_context.resumeSync)
        m_context.resumeSync();
}
