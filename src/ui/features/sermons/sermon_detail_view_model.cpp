/*
 * Follows one sermon by id and offers editing, deleting and watching it. Loading starts once both
 * the context and a positive id are there, in whichever order they come, since start() and
 * setSermonId() both end in followSermon(). The getters look up the provider's state on each call,
 * and a single changed signal covers the sermon, its errors and the permissions. The menu's
 * actions test the permission again themselves instead of relying on a hidden menu.
 */
#include "ui/features/sermons/sermon_detail_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/sermons/sermon_texts.h"
#include "ui/features/sermons/sermons_view_model.h"
#include "ui/routing/routes.h"

namespace {

// Owns the repository and the sermon as parameters, so both live in the coroutine's frame until
// the delete has ended.
QCoro::Task<void> deleteSermonOn(std::shared_ptr<ChurchRepository> repository, Sermon sermon)
{
    co_await repository->deleteSermon(std::move(sermon));
}

}  // namespace

SermonDetailViewModel::SermonDetailViewModel(QObject* parent) : QObject(parent) {}

SermonDetailViewModel::SermonDetailViewModel(ContentContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void SermonDetailViewModel::setContextHolder(ContentContextHolder* holder)
{
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void SermonDetailViewModel::start()
{
    if (!m_context.isComplete())
        return;
    m_permissions = m_context.permissions->watch([this](const Permissions&) { Q_EMIT changed(); });
    followSermon();
}

void SermonDetailViewModel::setSermonId(qint64 id)
{
    if (id == m_id)
        return;
    m_id = id;
    followSermon();
}

void SermonDetailViewModel::followSermon()
{
    // The old watch goes first, so a sermon left behind no longer signals this page. The new one
    // is set before read(), so that a change caused by the read is seen.
    m_watch.reset();
    if (AsyncProvider<Sermon>* p = provider()) {
        m_watch = p->watch([this](const AsyncValue<Sermon>&) { Q_EMIT changed(); });
        p->read();
    }
    // Also sent without a provider: going back to id 0 has to empty the page.
    Q_EMIT changed();
}

AsyncProvider<Sermon>* SermonDetailViewModel::provider() const
{
    if (!m_context.isComplete() || m_id <= 0)
        return nullptr;
    return &m_context.providers->sermonProvider(m_id);
}

// A value that stands beside an error is not handed out, so after a failed reload the body, the
// menu and the delete are gone until a retry succeeds.
std::optional<Sermon> SermonDetailViewModel::loaded() const
{
    const AsyncProvider<Sermon>* p = provider();
    if (!p || !p->state().hasValue() || p->state().hasError())
        return std::nullopt;
    return p->state().value();
}

QString SermonDetailViewModel::title() const { return sermonDetailTitle(loaded()); }

SermonDetailViewModel::State SermonDetailViewModel::state() const
{
    // The error is tested before the value, in step with loaded(); a missing provider counts as
    // loading.
    const AsyncProvider<Sermon>* p = provider();
    if (p && p->state().hasError())
        return State::Error;
    return loaded() ? State::Ready : State::Loading;
}

QString SermonDetailViewModel::errorText() const
{
    const AsyncProvider<Sermon>* p = provider();
    return p ? p->state().errorText() : QString();
}

bool SermonDetailViewModel::showMenu() const
{
    return loaded() && m_context.permissions && m_context.permissions->read().canManageSermons;
}

QVariantMap SermonDetailViewModel::sermon() const
{
    const std::optional<Sermon> s = loaded();
    if (!s)
        return {};
    QVariantMap out = sermonCoverFields(*s);
    out.insert(QStringLiteral("heading"), s->title);
    out.insert(QStringLiteral("typeLabel"), Fmt::title(s->type));
    out.insert(QStringLiteral("topicLabel"), s->topic && !s->topic->isEmpty() ? Fmt::title(*s->topic) : QString());
    out.insert(QStringLiteral("draft"), !s->isPublished);
    out.insert(QStringLiteral("line"), sermonDetailLine(*s));
    out.insert(QStringLiteral("hasWatch"), youTubeVideoId(s->youTubeUrl).has_value());
    out.insert(QStringLiteral("scripture"), s->scripture.value_or(QString()).trimmed());
    out.insert(QStringLiteral("summary"), s->summary.value_or(QString()).trimmed());
    out.insert(QStringLiteral("notes"), s->notes.value_or(QString()).trimmed());
    return out;
}

// The watch stays in place, so the reloaded state arrives through the same changed signal.
void SermonDetailViewModel::retry()
{
    if (AsyncProvider<Sermon>* p = provider())
        p->invalidate();
}

void SermonDetailViewModel::edit()
{
    if (showMenu() && m_context.push)
        m_context.push(Routes::editSermon(m_id));
}

void SermonDetailViewModel::remove()
{
    ErrorReporter::detached(discard(runRemove()));
}

QCoro::Task<bool> SermonDetailViewModel::runRemove()
{
    const std::optional<Sermon> s = loaded();
    if (!s || !showMenu())
        co_return false;
    // Copies taken before the wait: the delete keeps to the sermon the user was asked about, even
    // if the id changes meanwhile.
    std::function<std::shared_ptr<ChurchRepository>()> repository = m_context.repository;
    Sermon sermon = *s;
    // The repository is fetched only when the action runs. The lambda is no coroutine itself; it
    // passes its captures on as arguments, so the running delete does not depend on the lambda
    // staying alive.
    RecordAction action = [repository, sermon] { return deleteSermonOn(repository(), sermon); };
    QCoro::Task<bool> deleting = deleteWithConfirm(m_context.deleteFlow, this, sermonDeleteTitle(sermon), sermonDeleteMessage(sermon),
                                                   std::move(action), SermonText::deleted, m_context.pop);
    const bool done = co_await std::move(deleting);
    co_return done;
}

void SermonDetailViewModel::watch()
{
    const std::optional<Sermon> s = loaded();
    if (!s || !m_context.desktop)
        return;
    if (const std::optional<QString> id = youTubeVideoId(s->youTubeUrl))
        m_context.desktop->openUrl(sermonWatchUrl(*id));  // the outcome is not shown
}
