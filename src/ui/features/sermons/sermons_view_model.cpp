/*
 * Drives the sermon list from one key made of search, topic and type. Each change to a part of it
 * ends in follow(), which watches the provider of the new key and emits changed. That signal first
 * rebuilds the cards through showCards() and then reaches the page, whose getters work out their
 * values from the current provider, the lookups and the permissions. Nothing is watched until
 * start() has a complete context.
 */
#include "ui/features/sermons/sermons_view_model.h"

#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/routing/routes.h"
#include "ui/features/sermons/sermon_texts.h"

#include <QVariantMap>

// A missing thumbnail becomes an empty string, so all four keys are present for each sermon.
QVariantMap sermonCoverFields(const Sermon& s)
{
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("hasCover"), s.hasCover},
            {QStringLiteral("isDevotional"), s.isDevotional},
            {QStringLiteral("thumbnailUrl"), s.thumbnailUrl().value_or(QString())}};
}

// These role names are the keys showCards() puts into each row, so a rename has to be made in both
// places.
SermonsViewModel::SermonsViewModel(QObject* parent)
    : QObject(parent), m_cards(new MapRowsModel({"sermonId", "cover", "title", "typeLabel", "draft", "hasVideo", "line", "scripture"}, this))
{
    // First of the listeners, so whoever follows `changed` reads the new cards.
    connect(this, &SermonsViewModel::changed, this, &SermonsViewModel::showCards);
}

SermonsViewModel::SermonsViewModel(ContentContext context, QObject* parent) : SermonsViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void SermonsViewModel::setContextHolder(ContentContextHolder* holder)
{
    // A context given to the constructor leaves m_holder null, so the completeness check is what
    // refuses a holder in that case.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void SermonsViewModel::start()
{
    // With an incomplete context no watch is set up; current() then returns null and state() stays
    // at Loading.
    if (!m_context.isComplete())
        return;
    m_lookups = m_context.lookups->watch([this](const AsyncValue<Lookups>&) { Q_EMIT changed(); });
    // Read only after the watch is in place, so a change that follows from the read is not missed.
    m_context.lookups->read();
    m_permissions = m_context.permissions->watch([this](const Permissions&) { Q_EMIT changed(); });
    follow();
}

bool SermonsViewModel::canManage() const
{
    return m_context.permissions && m_context.permissions->read().canManageSermons;
}

SermonsKey SermonsViewModel::key() const
{
    return SermonsKey{.search = m_search.key(), .topic = m_topic, .type = m_type};
}

void SermonsViewModel::follow()
{
    if (m_context.isComplete())
        m_watches.watch(m_context.providers->sermonsProvider, key(), [this] { Q_EMIT changed(); });
    // Emitted even when the list has sent nothing yet, because the new key alone already changes
    // the chosen type, the selected chip and which cards belong on screen.
    Q_EMIT changed();
}

AsyncProvider<QList<Sermon>>* SermonsViewModel::current() const
{
    if (!m_context.isComplete())
        return nullptr;
    // Looked up from the key on each call, so state, error text, cards, retry and refresh all
    // refer to the combination chosen at that moment.
    return &m_context.providers->sermonsProvider(key());
}

static const Lookups* lookupsOf(const ContentContext& context)
{
    // Null until the lookups have a value. The result points into the provider's own state, so use
    // it at once and don't store it.
    if (!context.lookups || !context.lookups->state().hasValue())
        return nullptr;
    return &context.lookups->state().value();
}

QVariantList SermonsViewModel::segments() const
{
    // "All" carries an invalid key, which codeOf() turns back into no type when the segment is
    // chosen.
    QVariantList out{QVariantMap{{QStringLiteral("label"), SermonText::allTypes}, {QStringLiteral("key"), QVariant()}}};
    if (const Lookups* lookups = lookupsOf(m_context)) {
        for (const SermonTypeItem& t : lookups->sermonTypes)
            out.append(QVariantMap{{QStringLiteral("label"), sermonTypeLabel(t)}, {QStringLiteral("key"), t.code}});
    }
    return out;
}

QVariantList SermonsViewModel::topicChips() const
{
    QVariantList out{QVariantMap{{QStringLiteral("label"), SermonText::allTopics}, {QStringLiteral("key"), QVariant()}, {QStringLiteral("selected"), !m_topic}}};
    if (const Lookups* lookups = lookupsOf(m_context)) {
        // An empty m_topic equals no code, so with no topic chosen only the "All topics" chip is
        // selected.
        for (const LookupItem& t : lookups->sermonTopics)
            out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(t.name)}, {QStringLiteral("key"), t.code}, {QStringLiteral("selected"), m_topic == t.code}});
    }
    return out;
}

SermonsViewModel::State SermonsViewModel::state() const
{
    const AsyncProvider<QList<Sermon>>* p = current();
    if (!p)
        return State::Loading;
    const AsyncValue<QList<Sermon>>& v = p->state();
    // The error is tested first, so it wins even if the provider still holds a list.
    if (v.hasError())
        return State::Error;
    if (!v.hasValue())
        return State::Loading;
    return v.value().isEmpty() ? State::Empty : State::List;
}

QString SermonsViewModel::errorText() const
{
    const AsyncProvider<QList<Sermon>>* p = current();
    return p ? p->state().errorText() : QString();
}

QString SermonsViewModel::emptyMessage() const
{
    return canManage() ? SermonText::emptyForManagers : SermonText::emptyForMembers;
}

void SermonsViewModel::showCards()
{
    const AsyncProvider<QList<Sermon>>* p = current();
    if (!p || !p->state().hasValue()) {
        // Clearing keeps the cards of the previous combination from showing under a new one that
        // is still loading.
        m_cards->clear();
        return;
    }
    QList<QVariantMap> out;
    for (const Sermon& s : p->state().value()) {
        QVariantMap card;
        card.insert(QStringLiteral("sermonId"), s.id);
        card.insert(QStringLiteral("cover"), sermonCoverFields(s));
        card.insert(QStringLiteral("title"), s.title);
        card.insert(QStringLiteral("typeLabel"), Fmt::title(s.type));
        card.insert(QStringLiteral("draft"), !s.isPublished);
        card.insert(QStringLiteral("hasVideo"), s.videoId().has_value());
        card.insert(QStringLiteral("line"), sermonCardLine(s));
        card.insert(QStringLiteral("scripture"), s.scripture.value_or(QString()));
        out.append(card);
    }
    m_cards->setRows(out);
}

void SermonsViewModel::submitSearch(const QString& text)
{
    if (m_search.submit(text))
        follow();
}

void SermonsViewModel::searchEdited(const QString& text)
{
    if (m_search.edited(text))
        follow();
}

static std::optional<QString> codeOf(const QVariant& v)
{
    // Null and invalid both mean "All". An empty string does not: it would be kept as a code.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

void SermonsViewModel::chooseType(const QVariant& code)
{
    m_type = codeOf(code);
    follow();
}

void SermonsViewModel::chooseTopic(const QVariant& code)
{
    m_topic = codeOf(code);
    follow();
}

void SermonsViewModel::retry()
{
    // Invalidates only the list of the current key; other combinations are left alone.
    if (AsyncProvider<QList<Sermon>>* p = current())
        p->invalidate();
}

void SermonsViewModel::refresh()
{
    refreshList(this, current(), m_refreshing, [this] { Q_EMIT changed(); });
}

void SermonsViewModel::openSermon(qint64 id)
{
    if (m_context.push)
        m_context.push(Routes::sermon(id));
}

void SermonsViewModel::add()
{
    // The permission is checked here as well, so a call made without it opens nothing.
    if (canManage() && m_context.push)
        m_context.push(QStringLiteral("/sermons/new"));
}
