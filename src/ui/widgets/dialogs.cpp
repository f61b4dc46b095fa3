/*
 * Queues modal questions for the host and lets coroutines wait for the answers. Posting makes a
 * request, and only the head of the queue is current. An answer first runs finished(), which drops
 * the request and announces the next one, and then resumes the waiting asker, because post()
 * connects its slot before the awaiter connects its own. A null answer stands for a dismissal,
 * while a failed request becomes an exception in the asker.
 */
#include "ui/widgets/dialogs.h"

#include "core/network/api_exception.h"
#include "ui/engine/engine_instance.h"

#include <QDir>
#include <QFileInfo>

#include <coroutine>

namespace {

// Waits for a request's answer and resumes right inside answer(), so the asker has its
// answer before the host's click returns.
struct AnswerAwaiter {
    QPointer<DialogRequest> request;
    QVariant value;
    bool failed = false;

    bool await_ready()
    {
        // A request answered during post(), or already gone, must not suspend: its signal will not
        // come again. A vanished request counts as a null answer, not as a failure.
        if (!request || request->isAnswered()) {
            value = request ? request->answerValue() : QVariant();
            failed = request && request->isFailed();
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            request.data(), &DialogRequest::answered, request.data(),
            [this, waiting](const QVariant& answer) {
                // Both results are stored before resuming, and nothing follows resume(): the
                // coroutine may run to its end there and destroy this awaiter with its frame.
                value = answer;
                failed = request && request->isFailed();
                waiting.resume();
            },
            Qt::SingleShotConnection);
    }
    QVariant await_resume()
    {
        // The exception leaves through ask(), so each task that awaits it fails too unless it
        // catches it.
        if (failed)
            throw ApiException(DialogText::fileDialogFailed);
        return value;
    }
};

}  // namespace

QString DialogText::replaceTitle(const QString& fileName)
{
    return QStringLiteral("Replace %1?").arg(fileName);
}

QString DialogText::replaceMessage(const QString& folder)
{
    return QStringLiteral("A file of that name is already in %1. Replacing it writes over what it holds.").arg(folder);
}

DialogRequest::DialogRequest(QString kind, QString title, QString message, QString fileName, QObject* parent)
    : QObject(parent), m_kind(std::move(kind)), m_title(std::move(title)), m_message(std::move(message)), m_fileName(std::move(fileName))
{
}

void DialogRequest::answer(const QVariant& value)
{
    if (m_answered)
        return;
    // The state is set before the signal, so slots already see the request as answered and a
    // nested answer() is ignored.
    m_answered = true;
    m_answer = value;
    Q_EMIT answered(value);
}

void DialogRequest::fail()
{
    if (m_answered)
        return;
    // Set before answer(), because the asker is resumed inside that call and reads the flag there.
    m_failed = true;
    answer(QVariant());
}

Dialogs::Dialogs(QObject* parent) : Dialogs(nullptr, parent) {}

Dialogs::Dialogs(std::shared_ptr<SettingsStore> store, QObject* parent) : QObject(parent), m_folders(std::move(store)) {}

Dialogs::~Dialogs()
{
    // Must come first: it makes finished() return early for the answers below. Askers resume
    // inside answer(), so the loop walks a local list that their code cannot change.
    m_closing = true;
    const QList<QPointer<DialogRequest>> open = std::exchange(m_queue, {});
    for (const QPointer<DialogRequest>& request : open) {
        if (request)
            request->answer(QVariant());
    }
}

DialogRequest* Dialogs::post(const QString& kind, const QString& title, const QString& message, const QString& fileName)
{
    auto* request = new DialogRequest(kind, title, message, fileName, this);
    // Connected before the caller gets the request, so even an answer given during currentChanged
    // takes it off the queue.
    connect(request, &DialogRequest::answered, this, [this, request] { finished(request); });
    m_queue.append(request);
    // With others ahead, the current question is unchanged; finished() announces this one when its
    // turn comes.
    if (m_queue.size() == 1)
        Q_EMIT currentChanged();
    return request;
}

QCoro::Task<QVariant> Dialogs::ask(QString kind, QString title, QString message, QString fileName)
{
    // The host may answer at once, before this waits. Only the request is touched from here
    // on: the answer may come while this object goes.
    AnswerAwaiter awaiter{QPointer<DialogRequest>(post(kind, title, message, fileName)), QVariant()};
    const QVariant answer = co_await awaiter;
    co_return answer;
}

void Dialogs::finished(DialogRequest* request)
{
    if (m_closing)
        return;
    // Read before the removal, which changes what current() returns. A request answered while
    // still waiting in the queue leaves silently.
    const bool wasCurrent = current() == request;
    m_queue.removeAll(request);
    // Deletion is deferred because this runs inside the request's own signal, and the awaiter's
    // slot still reads the request afterwards.
    request->deleteLater();
    if (wasCurrent)
        Q_EMIT currentChanged();
}

QCoro::Task<bool> Dialogs::confirmDelete(QString title, QString message)
{
    const QVariant answer = co_await ask(QStringLiteral("confirmDelete"), std::move(title), std::move(message), QString());
    // The type is checked because toBool() alone would accept other values, such as the string
    // "no".
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

QCoro::Task<std::optional<QString>> Dialogs::chooseSaveFile(QString title, QString suggestedName)
{
    // The answers may come while this object goes (its questions are then dismissed).
    const QPointer<Dialogs> self(this);
    QString name = std::move(suggestedName);
    for (;;) {
        const QVariant answer = co_await ask(QStringLiteral("save"), title, QString(), name);
        const QUrl url = answer.toUrl();
        if (answer.isNull() || !url.isValid() || url.isEmpty())
            co_return std::nullopt;
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        const QFileInfo chosen(path);
        // The window's own dialog never asks before a file is replaced, and the desktop's
        // are told not to, so the question is the same everywhere.
        if (!chosen.exists() || chosen.isDir() || !self)
            co_return path;
        // The root folder has no name, so its full path is shown: a file in /home/docs gives
        // "docs", one in / gives "/".
        QString folder = chosen.dir().dirName();
        if (folder.isEmpty())
            folder = QDir::toNativeSeparators(chosen.absolutePath());
        const QVariant replace =
            co_await self->ask(QStringLiteral("confirmReplace"), DialogText::replaceTitle(chosen.fileName()), DialogText::replaceMessage(folder), QString());
        if (replace.typeId() == QMetaType::Bool && replace.toBool())
            co_return path;
        // A question dismissed because the window's dialogs go is a cancel.
        if (!self || self->m_closing)
            co_return std::nullopt;
        // A refusal or a plain dismissal asks again, now suggesting the name just chosen. The
        // check above also ensures that this object still exists for the next ask().
        name = chosen.fileName();
    }
}

QCoro::Task<QString> Dialogs::shareSheet(QString title)
{
    const QVariant answer = co_await ask(QStringLiteral("share"), std::move(title), QString(), QString());
    const QString choice = answer.toString();
    // Anything but the two known choices, a null answer included, counts as closing the sheet.
    co_return choice == QLatin1String("save") || choice == QLatin1String("open") ? choice : QString();
}

QUrl Dialogs::startFolder(const QString& kind) const
{
    return QUrl::fromLocalFile(m_folders.startFolder(kind));
}

void Dialogs::leftFolder(const QString& kind, const QUrl& place)
{
    // Other URLs have no local folder to reopen, so what was remembered before stays.
    if (place.isLocalFile())
        m_folders.remember(kind, place.toLocalFile());
}

Dialogs* DialogsSingleton::create(QQmlEngine*, QJSEngine* js)
{
    // The instance made here has no settings store.
    return EngineInstance<Dialogs>::create(js, [] { return new Dialogs; });
}
