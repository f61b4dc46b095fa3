/*
 * Holds the typed password and the busy and error state of the resume sheet, and renews the
 * connection with them. resume() starts runResume() without waiting; its callbacks report success,
 * failure and the end of the attempt. Each of them checks m_shown first, which dismissed() clears,
 * so a late answer leaves a closed sheet alone.
 */
#include "ui/features/shared/connection/resume_sync_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "data/auth/auth_controller.h"
#include "core/network/api_exception.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/toaster.h"
#include "data/sync/auto_sync_controller.h"
#include "data/sync/core_connection_controller.h"

ResumeSyncViewModel::ResumeSyncViewModel(ResumeSyncContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {}

QString ResumeSyncViewModel::message() const
{
    // With nobody signed in the sentence is still built, with an empty user name.
    const Session* session = m_context.auth ? sessionOf(m_context.auth->state()) : nullptr;
    const QString user = session ? session->userName : QString();
    return QStringLiteral("Your sync session with the church server has ended. Enter the password of %1 to continue.").arg(user);
}

void ResumeSyncViewModel::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void ResumeSyncViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void ResumeSyncViewModel::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void ResumeSyncViewModel::resume()
{
    ErrorReporter::detached(runResume());
}

// The password is copied into the task when the attempt begins, so typing meanwhile does not
// change what is sent. m_busy is set before the first wait, which turns away a second click.
QCoro::Task<void> ResumeSyncViewModel::runResume()
{
    if (!m_context.connection || m_busy)
        co_return;
    setBusy(true);
    setError(QString());
    // A resume still under way changes nothing on a sheet that has been dismissed.
    QCoro::Task<void> run = runGuarded(
        this, [connection = m_context.connection, password = m_password] { return connection->resume(password); },
        [this] {
            // If the sheet was dismissed first, the connection has been renewed all the same, but
            // no toast appears and no sync is started from here.
            if (!m_shown)
                return;
            Q_EMIT finished();
            if (m_context.toaster)
                m_context.toaster->show(QStringLiteral("Syncing resumed"));
            // Not awaited: the sheet is gone, the cards follow the run.
            if (const std::shared_ptr<AutoSyncController> sync = m_context.autoSync ? m_context.autoSync->read() : nullptr)
                ErrorReporter::detached([](std::shared_ptr<AutoSyncController> controller) -> QCoro::Task<void> {
                    co_await controller->run();
                }(sync));
        },
        [this](const QString& error) {
            if (m_shown)
                setError(error);
        },
        [this] {
            if (m_shown)
                setBusy(false);
        });
    co_await std::move(run);
}
