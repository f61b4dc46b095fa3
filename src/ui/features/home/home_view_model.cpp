/*
 * Builds the home page from three watched sources: the signed-in user, the rights and the main
 * dashboard. The first two raise headerChanged() and the third dashboardChanged(), and the getters
 * compute their answer from the current state at each call. Setting the context leads to
 * started(), which subscribes and then raises both signals once. Actions coming back from QML name
 * a key or an index, which is checked against the current rights or dashboard before navigation or
 * the desktop is used.
 */
#include "ui/features/home/home_view_model.h"

#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "core/utils/free_memory.h"
#include "ui/widgets/charts/chart_data.h"
#include "core/utils/guarded_task.h"
#include "ui/features/shared/crud/desktop.h"

#include <QColor>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// One row of the quick actions. `shown` is a plain function pointer, so the test can depend only
// on the rights passed in and its lambda cannot capture anything.
struct QuickAction {
    const char* key;
    const char* label;
    bool (*shown)(const Permissions&);
    const char* icon;
    QRgb color;
    bool push;  // else go to a branch
    const char* location;
};

// The order here is the order on the page. The last two rows need no right, so they remain for a
// user who has none. A key must stay unique, as runQuickAction() finds its row by it.
const QuickAction kQuickActions[] = {
    {"gift", "Record gift", [](const Permissions& p) { return p.canRecordGiving; }, "add_card", AppColors::plum, true, "/contribution/new"},
    {"member", "Add member", [](const Permissions& p) { return p.canEditMembers; }, "person_add", AppColors::plum, true, "/member/new"},
    {"find", "Find member", [](const Permissions& p) { return p.canViewMembers; }, "search", AppColors::blue, false, "/members"},
    {"groups", "Groups", [](const Permissions&) { return true; }, "groups", AppColors::amber, false, "/community"},
    {"sermons", "Sermons", [](const Permissions&) { return true; }, "menu_book", AppColors::green, true, "/sermons"},
};

constexpr int kFundSlices = 6;

}  // namespace

HomeViewModel::HomeViewModel(QObject* parent) : ScreenViewModel(parent) {}

HomeViewModel::HomeViewModel(HomeContext context, QObject* parent) : ScreenViewModel(std::move(context), parent) {}

void HomeViewModel::setContextHolder(HomeContextHolder* holder)
{
    // takeContext() stands last because it changes the model: a null holder is never dereferenced,
    // and a second one never reaches it.
    if (!holder || m_holder || !takeContext(holder->context()))
        return;
    m_holder = holder;
    start();
}

void HomeViewModel::started()
{
    // One handler serves both sources, since the header's properties and the quick actions share
    // headerChanged(). `me` and `permissions` are used without a test, so the context must carry
    // both by now; only the dashboard may be missing.
    const auto header = [this](const auto&) { Q_EMIT headerChanged(); };
    m_me = m_context.me->watch(header);
    m_permissions = m_context.permissions->watch(header);
    if (m_context.mainDashboard)
        m_dashboard = m_context.mainDashboard->watch([this](const AsyncValue<MainDashboard>& value) {
            // The sign-in and the dashboard's reads free tens of megabytes that the C library
            // keeps unless asked: once, a moment after the first dashboard.
            if (value.hasValue() && !m_trimmed) {
                // Set when the timer is started, not when it fires, so a second value within the
                // delay starts no other timer. With `this` as its context object, the timer's call
                // is dropped if the model is destroyed first.
                m_trimmed = true;
                QTimer::singleShot(trimDelayMs, this, [] { returnFreedMemory(); });
            }
            Q_EMIT dashboardChanged();
        });
    // Raised by hand because bindings evaluated before the context came hold the empty answers.
    Q_EMIT headerChanged();
    Q_EMIT dashboardChanged();
}

std::optional<KpiDecoration> HomeViewModel::kpiDecoration(const QString& title)
{
    static const struct {
        const char* title;
        const char* icon;
        QRgb color;
    } table[] = {
        {"Giving this month", "payments", AppColors::plum},    {"Giving year to date", "savings", AppColors::amber},
        {"Givers this month", "favorite", AppColors::plum},    {"Active members", "groups", AppColors::blue},
        {"Open follow-ups", "support_agent", AppColors::coral},
    };
    for (const auto& row : table) {
        // The match is exact, including case: "Active Members" finds nothing. A title reworded at
        // its source therefore loses its icon and colour without any error.
        if (title == QLatin1String(row.title))
            return KpiDecoration{QString::fromLatin1(row.icon), QColor::fromRgba(row.color)};
    }
    return std::nullopt;
}

QString HomeViewModel::firstNameOf(const QString& displayName)
{
    // Empty parts are skipped so that leading or double spaces do not yield an empty first word: "
    // anna  maria" gives "anna", then "Anna".
    const QStringList words = displayName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? QString() : Fmt::title(words.first());
    return first.isEmpty() ? QStringLiteral("Welcome") : first;
}

const MainDashboard* HomeViewModel::dashboard() const
{
    if (!m_context.mainDashboard)
        return nullptr;
    const AsyncValue<MainDashboard>& value = m_context.mainDashboard->state();
    // Points into the provider's state, so it serves for the length of one getter and must not be
    // kept.
    return value.hasValue() ? &value.value() : nullptr;
}

std::optional<Me> HomeViewModel::me() const
{
    return m_context.me ? m_context.me->read() : std::nullopt;
}

ScreenViewModel::State HomeViewModel::state() const
{
    // A missing provider counts as loading, so the page waits instead of showing an error before
    // its context comes.
    return m_context.mainDashboard ? loadStateOf(m_context.mainDashboard->state()) : State::Loading;
}

QString HomeViewModel::errorText() const
{
    return m_context.mainDashboard ? m_context.mainDashboard->state().errorText() : QString();
}

bool HomeViewModel::refreshing() const
{
    // Taken from the provider, so a refresh started by another screen shows here too.
    return m_context.mainDashboard && m_context.mainDashboard->state().isRefreshing();
}

QString HomeViewModel::churchName() const
{
    const auto user = me();
    return user ? Fmt::title(user->church.name) : QString();
}

QString HomeViewModel::avatarInitials() const
{
    const auto user = me();
    return Fmt::initials(user ? user->displayName : QString());
}

QString HomeViewModel::greeting() const
{
    // The clock is read only when the binding runs again, on headerChanged(). The greeting does
    // not move on by itself as the day passes.
    return Fmt::greeting(now());
}

QString HomeViewModel::firstName() const
{
    const auto user = me();
    return firstNameOf(user ? user->displayName : QString());
}

QVariantList HomeViewModel::quickActions() const
{
    // Without a context the default rights are used, and the table's tests still decide what is
    // listed.
    const Permissions rights = m_context.permissions ? m_context.permissions->read() : Permissions{};
    QVariantList out;
    for (const QuickAction& action : kQuickActions) {
        if (!action.shown(rights))
            continue;
        out.append(entry({{QStringLiteral("key"), QString::fromLatin1(action.key)},
                          {QStringLiteral("label"), QString::fromLatin1(action.label)},
                          {QStringLiteral("icon"), QString::fromLatin1(action.icon)},
                          {QStringLiteral("color"), QColor::fromRgba(action.color)}}));
    }
    return out;
}

QVariantList HomeViewModel::kpis() const
{
    const MainDashboard* d = dashboard();
    if (!d)
        return {};
    QVariantList out;
    for (const Kpi& kpi : d->kpis) {
        const std::optional<KpiDecoration> look = kpiDecoration(kpi.title);
        // A figure with an unknown title is still listed. Its colour is an empty QVariant and not
        // a default QColor, so QML can tell that none was given.
        out.append(entry({{QStringLiteral("kpi"), ChartData::toVariant(kpi)},
                          {QStringLiteral("icon"), look ? look->icon : QString()},
                          {QStringLiteral("color"), look ? QVariant(look->color) : QVariant()}}));
    }
    return out;
}

bool HomeViewModel::canViewGiving() const
{
    const MainDashboard* d = dashboard();
    return d && d->canViewGiving;
}

QList<HomeViewModel::Section> HomeViewModel::sections() const
{
    const MainDashboard* d = dashboard();
    if (!d)
        return {};
    // The order of insertion is the order on the page. A dashboard that has been read gives two
    // sections, or five with giving; an empty list means it has not been read.
    QList<Section> out{QuickActions};
    if (d->canViewGiving)
        out << GivingTrend << GivingByFund << RecentGifts;
    out << Birthdays;
    return out;
}

QList<int> HomeViewModel::shownSections() const
{
    QList<int> out;
    // The QML property is a list of int, so each Section goes over as its number: 0, 1, 2, 3, 4
    // with giving, 0 and 4 without.
    for (const Section section : sections())
        out << section;
    return out;
}

bool HomeViewModel::givingTrendEmpty() const
{
    const MainDashboard* d = dashboard();
    // all_of is true for an empty range, so no months at all and months that are all zero both
    // count as empty. One month other than zero is enough to draw the chart.
    return !d || std::all_of(d->monthlyGiving.cbegin(), d->monthlyGiving.cend(), [](const ChartPoint& p) { return p.value == 0; });
}

QVariantList HomeViewModel::monthlyGiving() const
{
    const MainDashboard* d = dashboard();
    return d ? ChartData::toVariant(d->monthlyGiving) : QVariantList();
}

QString HomeViewModel::fundSubtitle() const
{
    return QStringLiteral("%1 so far").arg(now().date().year());
}

bool HomeViewModel::fundsEmpty() const
{
    const MainDashboard* d = dashboard();
    // Only a missing list counts as empty here; funds whose values are all zero do not, unlike in
    // givingTrendEmpty().
    return !d || d->givingByFund.isEmpty();
}

QVariantList HomeViewModel::fundPoints() const
{
    const MainDashboard* d = dashboard();
    // mid() gives what there is when the list is shorter: four funds give four points. Of nine
    // funds the first six are drawn, in the order the dashboard has them.
    return d ? ChartData::toVariant(d->givingByFund.mid(0, kFundSlices)) : QVariantList();
}

double HomeViewModel::fundTotal() const
{
    // The whole year, not only the slices drawn: the centre reads "This year".
    const MainDashboard* d = dashboard();
    double sum = 0;
    if (d) {
        // With eight funds of 100 each this gives 800, while the six slices drawn add up to 600.
        for (const ChartPoint& p : d->givingByFund)
            sum += p.value;
    }
    return sum;
}

QVariantList HomeViewModel::recentGifts() const
{
    const MainDashboard* d = dashboard();
    if (!d)
        return {};
    // The time is taken once for the whole list, so rows built across midnight do not count from
    // different days.
    const QDateTime today = now();
    QVariantList out;
    for (const RecentGift& gift : d->recentContributions) {
        // The avatar gets the name as stored, and only the visible text is title-cased. The amount
        // is in the gift's own currency, which may differ from the dashboard's.
        out.append(entry({{QStringLiteral("giver"), Fmt::title(gift.giver)},
                          {QStringLiteral("avatarName"), gift.giver},
                          {QStringLiteral("detail"), Fmt::title(gift.funds) + QStringLiteral(" · ") + Fmt::relativeDay(gift.date, today)},
                          {QStringLiteral("amount"), Fmt::money(gift.amount, gift.currency)}}));
    }
    return out;
}

QVariantList HomeViewModel::birthdays() const
{
    const MainDashboard* d = dashboard();
    if (!d)
        return {};
    const QDateTime today = now();
    QVariantList out;
    for (const Birthday& b : d->upcomingBirthdays) {
        // The text also decides the "today" flag below, so a change to the word "Today" in
        // Fmt::untilDay() would switch that flag off without an error.
        const QString when = Fmt::untilDay(b.date, today);
        // One entry for each birthday, in the same order, because openBirthday() uses the row's
        // index on the dashboard's list. "tappable" asks the same phoneLink() as the tap does, so
        // the two agree about the number.
        out.append(entry({{QStringLiteral("name"), Fmt::title(b.name)},
                          {QStringLiteral("avatarName"), b.name},
                          {QStringLiteral("detail"), QStringLiteral("%1 · turns %2").arg(when).arg(b.turningAge)},
                          {QStringLiteral("today"), when == QLatin1String("Today")},
                          {QStringLiteral("tappable"), phoneLink(QStringLiteral("sms"), b.phone).has_value()}}));
    }
    return out;
}

QString HomeViewModel::moneyLabel(double value) const
{
    const MainDashboard* d = dashboard();
    // The fallback serves a chart that asks for a label before the dashboard is there.
    return Fmt::money(value, d ? d->currencyCode : QStringLiteral("KES"));
}

QString HomeViewModel::moneyCompactLabel(double value) const
{
    const MainDashboard* d = dashboard();
    return Fmt::moneyCompact(value, d ? d->currencyCode : QStringLiteral("KES"));
}

void HomeViewModel::refresh()
{
    if (!m_context.mainDashboard)
        return;
    // The outcome shows through the provider's state; the task's own result is not needed.
    runGuarded(
        this, [provider = m_context.mainDashboard] { return provider->refresh(); }, [](const MainDashboard&) {}, [](const QString&) {});
}

void HomeViewModel::retry()
{
    if (m_context.mainDashboard)
        m_context.mainDashboard->invalidate();
}

void HomeViewModel::runQuickAction(const QString& key)
{
    // The rights are read again at the tap, so an action whose right went away after the list was
    // drawn does nothing. An unknown key matches no row and is ignored as well.
    const Permissions rights = m_context.permissions ? m_context.permissions->read() : Permissions{};
    for (const QuickAction& action : kQuickActions) {
        if (key != QLatin1String(action.key) || !action.shown(rights))
            continue;
        // Push or go is chosen by the row: "gift" pushes its page, while "find" goes to the
        // members branch. Either function may be unset.
        const auto& move = action.push ? m_context.navigation.push : m_context.navigation.go;
        if (move)
            move(QString::fromLatin1(action.location));
    }
}

void HomeViewModel::openProfile()
{
    if (m_context.navigation.go)
        m_context.navigation.go(QStringLiteral("/profile"));
}

void HomeViewModel::seeAllGiving()
{
    if (m_context.navigation.go)
        m_context.navigation.go(QStringLiteral("/giving"));
}

void HomeViewModel::openBirthday(int index)
{
    const MainDashboard* d = dashboard();
    // The index comes from the list QML last drew, and the dashboard may have become shorter
    // since. The range has to be tested before at(), which requires a valid index.
    if (!d || index < 0 || index >= d->upcomingBirthdays.size() || !m_context.desktop)
        return;
    if (const std::optional<QUrl> link = phoneLink(QStringLiteral("sms"), d->upcomingBirthdays.at(index).phone))
        m_context.desktop->openUrl(*link);
}
