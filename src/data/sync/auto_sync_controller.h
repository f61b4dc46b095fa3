#pragma once
// Starts sync runs of the open church file over its saved connection, one at a time, and
// keeps their state (running, last run, summary, last error) for the data screen and the
// profile's connection card.
#include "core/config/app_settings.h"
#include "core/network/http_client.h"
#include "core/utils/clock.h"
#include "data/sync/sync_service.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AuthController;
class CoreConnectionController;

// The state of automatic and manual sync runs; it lives while the application runs.
struct AutoSyncState {
    bool running = false;
    std::optional<QDateTime> lastRun;    // when the last run ended, well or not (local time)
    std::optional<QDateTime> lastSynced; // when the last successful run ended; a failed run keeps it
    std::optional<QString> summary;      // of the last successful run; a failed run keeps it
    std::optional<QString> lastError;    // the failure of the last run, or its first problem

    // `running` and `lastRun` keep their values when not given, `summary` and `lastSynced` are
    // always kept,
    // `lastError` becomes the given value (none when not given), and `clearError` makes it none.
    AutoSyncState copyWith(std::optional<bool> running = std::nullopt, std::optional<QDateTime> lastRun = std::nullopt,
                           std::optional<QString> lastError = std::nullopt, bool clearError = false) const;

    bool operator==(const AutoSyncState&) const = default;
};

namespace AutoSyncText {
inline const QString sessionEnded = QStringLiteral("Your sync session has ended. Enter your password to resume syncing.");
}  // namespace AutoSyncText

// What the runs are made with besides the sign-in state, the saved connection and the
// settings.
struct AutoSyncOptions {
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    // Called after every successful run, before the state changes (the data version's bump,
    // so every list and dashboard reads again).
    std::function<void()> onSynced;
    // The limits of the run's client and the receive limit of the sync's POSTs.
    HttpTimeouts timeouts;
    std::chrono::milliseconds postReceiveTimeout = kLongReceiveTimeout;
};

class AutoSyncController : public QObject {
    Q_OBJECT
public:
    // A due automatic run waits at least this long after the end of the last one.
    static constexpr std::chrono::seconds pause{300};

    AutoSyncController(AuthController& auth, CoreConnectionController& connection, AppSettingsController& settings,
                       AutoSyncOptions options, QObject* parent = nullptr);

    const AutoSyncState& state() const { return m_state; }

    // Runs when automatic sync is on (read now: a caller that has just switched it on
    // awaits the setting's write first) and no run ended in the last five minutes. Never
    // queues: a due run that meets a running one is skipped.
    QCoro::Task<void> maybeRun();
    // One sync run of the open church file with its saved connection; the outcome, or none
    // when no run took place (one is under way, no church file or connection, a connection
    // whose session has ended) or the run failed. A 401 forgets the connection. Failures
    // are kept in the state, but a fault of the program (std::logic_error, or a throw of no
    // std::exception) goes on to the caller once the state is reset.
    QCoro::Task<std::optional<SyncOutcome>> run(SyncProgress onProgress = {});

    // "Sent 3 · received 0 · updated 2", then the deletions, files and problems when there
    // are any, and " · at par" when the report is at par.
    static QString summaryOf(const SyncOutcome& outcome);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(AutoSyncState next);

    QPointer<AuthController> m_auth;
    QPointer<CoreConnectionController> m_connection;
    QPointer<AppSettingsController> m_settings;
    AutoSyncOptions m_options;
    AutoSyncState m_state;
};
