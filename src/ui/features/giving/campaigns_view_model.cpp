/*
 * Turns the watched campaigns into card rows and runs the edit, delete and reload actions on them.
 * Any change of the campaigns or of the signed-in user emits changed(), and showCards(), connected
 * first, rebuilds all the rows before other listeners read them. Rows keep the order of the
 * provider's list, so the index a card passes to edit() or runRemove() finds the same campaign
 * there. Both actions check the index and the user's rights again before they start.
 */
#include "ui/features/giving/campaigns_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "data/repositories/church_repository.h"
#include "ui/widgets/sheets.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const QString kCampaignsEntity = QStringLiteral("campaigns");

// Keeps a fraction drawable: 1.3 becomes 1, -0.2 becomes 0. NaN and infinity are caught first and
// give 0, because std::clamp would let NaN through.
double clamped(double fraction)
{
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

}  // namespace

CampaignsViewModel::CampaignsViewModel(QObject* parent)
    : QObject(parent),
      m_cards(new MapRowsModel({"title", "subtitle", "canEdit", "canDelete", "ring", "percentText", "received", "pledged", "goal",
                                "pledgedTrack", "receivedTrack", "footer", "entrance"},
                               this))
{
    // First of the listeners, so whoever follows `changed` reads the new cards.
    connect(this, &CampaignsViewModel::changed, this, &CampaignsViewModel::showCards);
}

// Delegating first creates the card model and connects showCards(), both of which must exist
// before start() emits changed().
CampaignsViewModel::CampaignsViewModel(GivingContext context, QObject* parent) : CampaignsViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void CampaignsViewModel::setContextHolder(GivingContextHolder* holder)
{
    // Once a complete context is held, a new holder is refused even if the first one has been
    // destroyed and m_holder is null again.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void CampaignsViewModel::start()
{
    if (!m_context.isComplete())
        return;
    m_watch = m_context.campaigns->watch([this](const auto&) { Q_EMIT changed(); });
    // The user is watched too because the edit and delete rights on the cards are asked for at
    // each rebuild.
    m_me = m_context.me->watch([this](const auto&) { Q_EMIT changed(); });
    // Read only after both watches stand, so a change it causes is noticed. The emit that follows
    // shows whatever is already there.
    m_context.campaigns->read();
    Q_EMIT changed();
}

const QList<Campaign>* CampaignsViewModel::campaigns() const
{
    if (!m_context.campaigns)
        return nullptr;
    const AsyncValue<QList<Campaign>>& state = m_context.campaigns->state();
    // Points into the provider's state, so use it at once and do not keep it over a suspension or
    // a state change.
    return state.hasValue() ? &state.value() : nullptr;
}

CampaignsViewModel::State CampaignsViewModel::state() const
{
    if (!m_context.campaigns)
        return State::Loading;
    const AsyncValue<QList<Campaign>>& state = m_context.campaigns->state();
    // An error wins over a value held beside it. Loading is not tested, so a list that keeps its
    // value while it reloads stays on screen.
    if (state.hasError())
        return State::Error;
    if (!state.hasValue())
        return State::Loading;
    return state.value().isEmpty() ? State::Empty : State::List;
}

QString CampaignsViewModel::errorText() const
{
    return m_context.campaigns ? m_context.campaigns->state().errorText() : QString();
}

QVariantMap CampaignsViewModel::card(const Campaign& c, const QString& currency)
{
    QString subtitle = Fmt::title(c.fund.value_or(QString()));
    if (c.endDate)
        subtitle += QStringLiteral(" · ends ") + Fmt::date(*c.endDate);
    // Without a goal both tracks stay at 0, which avoids dividing by zero.
    const bool hasGoal = c.goal > 0;
    // With a goal of 1000 and 1200 received this is 0, not -200. The ring is capped likewise,
    // while the percent text is not: 125 percent fills the ring and still reads "125%".
    const double stillNeeded = std::max(0.0, c.goal - c.received);
    return QVariantMap{
        {QStringLiteral("title"), Fmt::title(c.name)},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("ring"), clamped(c.percent / 100.0)},
        {QStringLiteral("percentText"), QString::number(std::llround(c.percent)) + QLatin1Char('%')},
        {QStringLiteral("received"), Fmt::moneyCompact(c.received, currency)},
        {QStringLiteral("pledged"), Fmt::moneyCompact(c.pledged, currency)},
        {QStringLiteral("goal"), Fmt::moneyCompact(c.goal, currency)},
        {QStringLiteral("pledgedTrack"), hasGoal ? clamped(c.pledged / c.goal) : 0.0},
        {QStringLiteral("receivedTrack"), hasGoal ? clamped(c.received / c.goal) : 0.0},
        {QStringLiteral("footer"), QString::number(c.pledgers) + QStringLiteral(" pledgers · ") + Fmt::moneyCompact(stillNeeded, currency) +
                                       QStringLiteral(" still needed")},
    };
}

void CampaignsViewModel::showCards()
{
    QList<QVariantMap> out;
    const QList<Campaign>* list = campaigns();
    if (!list) {
        m_cards->clear();
        return;
    }
    const QString currency = m_context.baseCurrency();
    // The rights belong to the user and not to a campaign, so they are asked for once and added
    // here; card() stays independent of the context.
    const bool canEdit = m_context.canDo(kCampaignsEntity, EntityAction::write);
    const bool canDelete = m_context.canDo(kCampaignsEntity, EntityAction::remove);
    for (qsizetype i = 0; i < list->size(); ++i) {
        QVariantMap one = card(list->at(i), currency);
        one.insert(QStringLiteral("canEdit"), canEdit);
        one.insert(QStringLiteral("canDelete"), canDelete);
        one.insert(QStringLiteral("entrance"), int(i));
        out.append(one);
    }
    m_cards->setRows(out);
}

void CampaignsViewModel::retry()
{
    // The outcome arrives through the watch on the campaigns, which rebuilds the cards.
    if (m_context.campaigns)
        m_context.campaigns->invalidate();
}

void CampaignsViewModel::refresh()
{
    // One refresh at a time: a further call is dropped while the flag is set.
    if (!m_context.campaigns || m_refreshing)
        return;
    AsyncProvider<QList<Campaign>>* provider = m_context.campaigns;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    // The result and error callbacks are empty because the cards follow the provider's state
    // through the watch. Only the end matters here, to lower the flag.
    runGuarded(
        this, [provider] { return provider->refresh(); }, [](const QList<Campaign>&) {}, [](const QString&) {},
        [this] {
            m_refreshing = false;
            Q_EMIT refreshingChanged();
        });
}

void CampaignsViewModel::edit(int index)
{
    const QList<Campaign>* list = campaigns();
    if (!list || index < 0 || index >= list->size() || !m_context.canDo(kCampaignsEntity, EntityAction::write) || !m_context.campaignSheet)
        return;
    // The lambda receives the task as a parameter, so the coroutine frame owns it; a capture would
    // vanish with the temporary lambda. It also drops the result, which nobody here waits for.
    ErrorReporter::detached([](QCoro::Task<std::optional<bool>> task) -> QCoro::Task<void> { co_await std::move(task); }(
        m_context.campaignSheet(list->at(index))));
}

void CampaignsViewModel::remove(int index)
{
    // Drops the outcome in the same way; callers that need it await runRemove() themselves.
    ErrorReporter::detached([](QCoro::Task<bool> task) -> QCoro::Task<void> { co_await std::move(task); }(runRemove(index)));
}

QCoro::Task<bool> CampaignsViewModel::runRemove(int index)
{
    const QList<Campaign>* list = campaigns();
    if (!list || index < 0 || index >= list->size() || !m_context.canDo(kCampaignsEntity, EntityAction::remove))
        co_return false;
    // Copied before the wait, because the list may be replaced while the confirmation is open and
    // the index would then point elsewhere.
    const Campaign campaign = list->at(index);
    const std::shared_ptr<ChurchRepository> repository = m_context.repository();
    // The action holds the repository and the campaign itself, so it deletes the one that was
    // named in the question.
    RecordAction action = [repository, campaign] { return repository->deleteCampaign(campaign); };
    co_return co_await deleteWithConfirm(m_context.deleteFlow, this, QStringLiteral("Delete ") + Fmt::title(campaign.name) + QLatin1Char('?'),
                                         QStringLiteral("Campaigns with pledges cannot be deleted."), std::move(action),
                                         QStringLiteral("Campaign deleted"));
}
