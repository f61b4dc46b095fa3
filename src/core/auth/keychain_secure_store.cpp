/*
 * Reads, writes and deletes secrets as one-shot keychain jobs. Each operation builds a configured
 * job, waits for it in runJob() and only then looks at its error, turning failures into an
 * ApiException. The job is owned by the calling coroutine's frame, so it outlives the wait and its
 * result can still be read.
 */
#include "core/auth/keychain_secure_store.h"

#include "core/network/api_exception.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// The coroutine may be resumed from inside the job's own finished signal; deleting the job
// directly there would destroy the sender while it is still emitting.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename J>
std::unique_ptr<J, DeleteLater> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<J, DeleteLater> job(new J(service));
    // Otherwise the job would delete itself after finishing, while the caller still reads its
    // error and text and the unique_ptr still owns it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // secrets never go to a plain settings file
    job->setKey(key);
    return job;
}

// Starts the job and waits for it; some back ends finish inside start() already.
QCoro::Task<void> runJob(QKeychain::Job* job)
{
    // Must be connected before start(): awaiting a signal that has already fired would never
    // resume. The lambda writes to this local, hence the disconnect before the frame ends.
    bool finished = false;
    const auto early = QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(early);
}

ApiException storeFailure(const QKeychain::Job& job)
{
    QString reason = job.errorString().trimmed();
    if (!reason.endsWith(u'.'))
        reason += u'.';
    // What to do about it: with no plain-text fallback, a desktop without a keyring
    // service cannot keep a sign-in until it has one.
    return ApiException(QStringLiteral("The system keychain could not be used: %1 Sign-ins are kept only there. On a desktop without a "
                                       "keyring service, install and start one (such as GNOME Keyring or KWallet), then sign in again.")
                            .arg(reason));
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw storeFailure(*job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        throw storeFailure(*job);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runJob(job.get());
    // A missing entry counts as success, so removing the same key twice is fine.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw storeFailure(*job);
}
