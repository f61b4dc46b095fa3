/*
 * Turns the giving dashboard held by an async provider into the strings, lists and maps that the
 * QML tab binds to. No figures are kept here: the getters go to the provider's current state when
 * called, so the single changed() signal makes QML fetch them all again. The context arrives
 * through the constructor or through setContextHolder(), and both lead to start(), which
 * subscribes and then asks for a read. Until a dashboard is there, the lists are empty. retry()
 * and refresh() act on the provider, whose new state comes back through the same subscription.
 */
#include "ui/features/giving/giving_insights_view_model.h"

#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "core/utils/money.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/charts/chart_data.h"

#include <cmath>

namespace {

// Matched to the key figures by position, not by title, so the order here has to follow the
// dashboard's order.
const char* const kGivingKpiIcons[] = {"savings", "receipt_long", "phone_android", "link_off", "undo"};

}  // namespace

GivingInsightsViewModel::GivingInsightsViewModel(QObject* parent) : QObject(parent) {}

GivingInsightsViewModel::GivingInsightsViewModel(GivingContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void GivingInsightsViewModel::setContextHolder(GivingContextHolder* holder)
{
    // A model built with a complete context refuses a holder as well. The null test comes first
    // because the holder is dereferenced below.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void GivingInsightsViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // Subscribed before the read, so a result that arrives at once is not missed.
    m_watch = m_context.dashboard->watch([this](const auto&) { Q_EMIT changed(); });
    m_context.dashboard->read();
    // The getters answered without a provider until now, and it may already hold a value from
    // elsewhere, so the bindings are told to look again.
    Q_EMIT changed();
}

const GivingDashboard* GivingInsightsViewModel::dashboard() const
{
    if (!m_context.dashboard)
        return nullptr;
    const AsyncValue<GivingDashboard>& state = m_context.dashboard->state();
    // The pointer leads into the provider's own state. Use it within one call and never store it,
    // as the next state may replace what it points to.
    return state.hasValue() ? &state.value() : nullptr;
}

GivingInsightsViewModel::State GivingInsightsViewModel::state() const
{
    if (!m_context.dashboard)
        return State::Loading;
    const AsyncValue<GivingDashboard>& state = m_context.dashboard->state();
    // The error is tested first, so a state with both an error and an older value shows as Error.
    if (state.hasError())
        return State::Error;
    return state.hasValue() ? State::Data : State::Loading;
}

QString GivingInsightsViewModel::errorText() const
{
    return m_context.dashboard ? m_context.dashboard->state().errorText() : QString();
}

QString GivingInsightsViewModel::currencyCode() const
{
    const GivingDashboard* d = dashboard();
    return d ? d->currencyCode : QStringLiteral("KES");
}

QVariantList GivingInsightsViewModel::kpis() const
{
    QVariantList out;
    const GivingDashboard* d = dashboard();
    if (!d)
        return out;
    for (qsizetype i = 0; i < d->kpis.size(); ++i) {
        // Colours and icons wrap around separately when the figures outnumber them: with five
        // icons, the sixth figure (i = 5) takes "savings" again.
        out.append(QVariantMap{{QStringLiteral("kpi"), ChartData::toVariant(d->kpis.at(i))},
                               {QStringLiteral("color"), QColor::fromRgba(AppColors::palette[i % AppColors::palette.size()])},
                               {QStringLiteral("icon"), QString::fromLatin1(kGivingKpiIcons[i % std::size(kGivingKpiIcons)])},
                               {QStringLiteral("entrance"), int(i)}});
    }
    return out;
}

QString GivingInsightsViewModel::thisYearLabel() const
{
    const GivingDashboard* d = dashboard();
    return d ? QString::number(d->year) : QString();
}

QString GivingInsightsViewModel::lastYearLabel() const
{
    const GivingDashboard* d = dashboard();
    // Derived from the dashboard's year and not from the clock, so both labels fit the figures:
    // 2024 gives "2023".
    return d ? QString::number(d->year - 1) : QString();
}

QString GivingInsightsViewModel::comparisonTitle() const
{
    return dashboard() ? thisYearLabel() + QStringLiteral(" vs ") + lastYearLabel() : QString();
}

QVariantList GivingInsightsViewModel::monthComparison() const
{
    const GivingDashboard* d = dashboard();
    return d ? ChartData::toVariant(d->monthComparison) : QVariantList();
}

QVariantList GivingInsightsViewModel::byPaymentMethod() const
{
    const GivingDashboard* d = dashboard();
    return d ? ChartData::toVariant(d->byPaymentMethod) : QVariantList();
}

QVariantList GivingInsightsViewModel::topGivers() const
{
    QVariantList out;
    const GivingDashboard* d = dashboard();
    if (!d)
        return out;
    for (qsizetype i = 0; i < d->topGivers.size(); ++i) {
        const TopGiver& giver = d->topGivers.at(i);
        // The position decides the rank, so the list must come sorted already. Positions 0 to 2
        // become ranks 1 to 3 and are gold; position 3 is rank 4 and is not.
        out.append(QVariantMap{{QStringLiteral("rank"), int(i + 1)},
                               {QStringLiteral("gold"), i < 3},
                               {QStringLiteral("title"), Fmt::title(giver.name)},
                               {QStringLiteral("subtitle"), QString::number(giver.gifts) + QStringLiteral(" gifts")},
                               {QStringLiteral("total"), Fmt::moneyCompact(giver.total, d->currencyCode)}});
    }
    return out;
}

QVariantList GivingInsightsViewModel::batches() const
{
    QVariantList out;
    const GivingDashboard* d = dashboard();
    if (!d)
        return out;
    for (const BatchSummary& batch : d->openBatches) {
        // To the cent, as money is everywhere: a batch is balanced when no cent is missing.
        const double variance = Money::round(batch.actual - batch.expected);
        // The exact test for zero relies on the rounding above. Binary fractions leave tiny
        // remainders, as 0.1 + 0.2 against 0.3 does. The sign is kept: 950 counted against 1000
        // expected is a variance of -50.
        const bool balanced = variance == 0;
        out.append(QVariantMap{
            {QStringLiteral("number"), batch.number},
            {QStringLiteral("subtitle"), Fmt::date(batch.date) + QStringLiteral(" · ") + Fmt::title(batch.status)},
            {QStringLiteral("actual"), Fmt::moneyCompact(batch.actual, d->currencyCode)},
            {QStringLiteral("balance"), balanced ? QStringLiteral("Balanced") : QStringLiteral("Variance ") + Fmt::money(variance, d->currencyCode)},
            {QStringLiteral("balanced"), balanced}});
    }
    return out;
}

void GivingInsightsViewModel::retry()
{
    if (m_context.dashboard)
        m_context.dashboard->invalidate();
}

void GivingInsightsViewModel::refresh()
{
    if (!m_context.dashboard || m_refreshing)
        return;
    AsyncProvider<GivingDashboard>* provider = m_context.dashboard;
    // Set before the task starts, so a task that ends at once clears the flag after this line and
    // not before it.
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    // Result and error are dropped here because the watch already reports the provider's state.
    // The last callback is the only place that clears the flag, and further calls to refresh() are
    // ignored until it runs.
    runGuarded(
        this, [provider] { return provider->refresh(); }, [](const GivingDashboard&) {}, [](const QString&) {},
        [this] {
            m_refreshing = false;
            Q_EMIT refreshingChanged();
        });
}
