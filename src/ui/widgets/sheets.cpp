/*
 * Lets a coroutine wait for a sheet to close. open() posts a SheetRequest and suspends on its
 * finished signal; finish() stores the result and emits, which takes the request off m_open and
 * resumes the opener within the same call.
 */
#include "ui/widgets/sheets.h"

#include "ui/engine/engine_instance.h"

#include <coroutine>

namespace {

// Resumes the opener right inside finish(), so it has the result before the host's close
// handler returns.
struct FinishAwaiter {
    QPointer<SheetRequest> request;
    QVariant value;

    bool await_ready()
    {
        // A handler of requested may finish the request before post() returns. The signal has then
        // already gone out, so waiting for it would never end.
        if (!request || request->isFinished()) {
            value = request ? request->result() : QVariant();
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            request.data(), &SheetRequest::finished, request.data(),
            [this, waiting](const QVariant& result) {
                value = result;
                // The opener may run to its end in here and free this awaiter, so the value is set
                // before and nothing is touched after.
                waiting.resume();
            },
            Qt::SingleShotConnection);
    }
    QVariant await_resume() { return value; }
};

}  // namespace

SheetRequest::SheetRequest(QUrl source, QVariantMap properties, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_properties(std::move(properties))
{
}

void SheetRequest::finish(const QVariant& result)
{
    if (m_finished)
        return;
    // Set before the signal, as resumed openers may read the state or call finish() again.
    m_finished = true;
    m_result = result;
    Q_EMIT finished(result);
}

Sheets::Sheets(QObject* parent) : QObject(parent) {}

Sheets::~Sheets()
{
    m_closing = true;
    // The list is moved out and m_closing set first, so the finished handlers leave it alone
    // during the loop.
    const QList<QPointer<SheetRequest>> open = std::exchange(m_open, {});
    for (const QPointer<SheetRequest>& request : open) {
        if (request)
            request->finish(QVariant());
    }
}

QList<SheetRequest*> Sheets::pending() const
{
    QList<SheetRequest*> list;
    for (const QPointer<SheetRequest>& request : m_open) {
        if (request && !request->isFinished())
            list.append(request.data());
    }
    return list;
}

SheetRequest* Sheets::post(const QUrl& source, const QVariantMap& properties)
{
    auto* request = new SheetRequest(source, properties, this);
    connect(request, &SheetRequest::finished, this, [this, request] {
        if (m_closing)
            return;
        m_open.removeAll(request);
        // Deleted later, because the request is still emitting its signal here.
        request->deleteLater();
    });
    m_open.append(request);
    Q_EMIT requested(request);
    return request;
}

QCoro::Task<QVariant> Sheets::open(QUrl source, QVariantMap properties)
{
    // Only the request is touched after this: the result may come while this object goes.
    FinishAwaiter awaiter{QPointer<SheetRequest>(post(source, properties)), QVariant()};
    const QVariant result = co_await awaiter;
    co_return result;
}

Sheets* SheetsSingleton::create(QQmlEngine*, QJSEngine* js)
{
    return EngineInstance<Sheets>::create(js, [] { return new Sheets; });
}
