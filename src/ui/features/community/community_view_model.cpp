/*
 * Feeds the three community tabs from shared providers: groups, recent services and membership
 * insights. A tab reads nothing until showTab() subscribes to its provider; that subscription also
 * marks the tab as shown, and the state getters report Loading without it. Provider news comes
 * back as a change signal per tab: groups and services then rebuild their row models, while
 * insights are worked out on each property read. Row actions look their index up in the provider's
 * current list before they hand over to navigation, a sheet or the confirmed delete flow.
 */
#include "ui/features/community/community_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/charts/chart_data.h"
#include "data/repositories/church_repository.h"
#include "ui/routing/routes.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One attendance band: the member pointer lets showServices() read each headcount in a loop
// instead of naming the four fields.
struct Band {
    const char* label;
    qint64 ChurchService::*field;
    QRgb color;
};

// The order here is the order of the bands in each service row.
const Band kBands[] = {
    {"Men", &ChurchService::men, 0xFF2364AA},
    {"Women", &ChurchService::women, 0xFF810262},
    {"Youth", &ChurchService::youth, 0xFFD78521},
    {"Children", &ChurchService::children, 0xFF05A173},
};

// Picked by a figure's position, not its meaning. insightKpis() wraps at 5, so that number must
// change along with the length of this list.
const char* const kCommunityKpiIcons[] = {"groups", "family_restroom", "waving_hand", "water_drop", "event_seat"};

// A missing text and one of blanks alone both come out empty, so callers need a single isEmpty()
// test.
QString trimmed(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

}  // namespace

// Starts without a context; setContextHolder() brings it later and starts the screen.
CommunityViewModel::CommunityViewModel(QObject* parent) : ScreenViewModel(parent)
{
    // First of the listeners, so whoever follows the signals reads the new rows.
    connect(this, &CommunityViewModel::groupsChanged, this, &CommunityViewModel::showGroups);
    connect(this, &CommunityViewModel::servicesChanged, this, &CommunityViewModel::showServices);
}

// Has its context from the beginning but does not call start() itself. The connections match those
// of the other constructor, and both need them for the row models to fill.
CommunityViewModel::CommunityViewModel(CommunityContext context, QObject* parent) : ScreenViewModel(std::move(context), parent)
{
    connect(this, &CommunityViewModel::groupsChanged, this, &CommunityViewModel::showGroups);
    connect(this, &CommunityViewModel::servicesChanged, this, &CommunityViewModel::showServices);
}

// A null holder, a second holder or a context that takeContext() turns down changes nothing. The
// holder is stored before start(), so code run by the start already finds it.
void CommunityViewModel::setContextHolder(CommunityContextHolder* holder)
{
    if (!holder || m_holder || !takeContext(holder->context()))
        return;
    m_holder = holder;
    start();
}

void CommunityViewModel::started()
{
    // The subscription is kept in a member because the add menu must follow the permissions for as
    // long as the screen lives.
    m_permissions = m_context.permissions->watch([this](const Permissions&) { Q_EMIT rightsChanged(); });
    // The service cards' actions follow the record rights.
    connect(m_context.rights, &RecordRights::changed, this, &CommunityViewModel::servicesChanged);
    // Bindings read before the context came got a hidden add menu; this makes them read again.
    Q_EMIT rightsChanged();
}

// ---- the tables ----

QString CommunityViewModel::groupIcon(const std::optional<QString>& type)
{
    // Upper-casing lets "Serving Team" match "SERVING TEAM". A missing or unknown type falls
    // through to the general icon at the end.
    const QString key = type.value_or(QString()).toUpper();
    if (key == QLatin1String("FELLOWSHIP"))
        return QStringLiteral("groups");
    if (key == QLatin1String("SERVING TEAM"))
        return QStringLiteral("handshake");
    if (key == QLatin1String("CELL GROUP"))
        return QStringLiteral("home_work");
    if (key == QLatin1String("COMMITTEE"))
        return QStringLiteral("people");
    if (key == QLatin1String("CLASS"))
        return QStringLiteral("menu_book");
    return QStringLiteral("group_work");
}

QString CommunityViewModel::meetingDay(const std::optional<QString>& day)
{
    return day ? Fmt::title(*day).left(3) : QString();
}

int CommunityViewModel::bandShare(qint64 count, qint64 total)
{
    // Integer thousandths: 45 of 180 gives 45000 / 180 = 250. A total of 0 is replaced by 1 to
    // avoid dividing by zero.
    const qint64 share = count * 1000 / (total == 0 ? 1 : total);
    // A band of 0, or 1 of 2000 (which divides down to 0), still gets 1, so the shares of one
    // service need not add up to exactly 1000.
    return int(std::clamp<qint64>(share, 1, 1000));
}

int CommunityViewModel::groupColumns(double width)
{
    // The limits themselves belong to the narrower layout: 900 gives 3 columns and 600 gives 2.
    return width > 900 ? 4 : width > 600 ? 3 : 2;
}

int CommunityViewModel::kpiColumns(double width)
{
    return width > 700 ? 4 : 2;
}

// ---- the add menu ----

bool CommunityViewModel::showAddMenu() const
{
    // The permissions are null until a context has been taken, and QML may read this property
    // before that.
    return m_context.permissions && m_context.permissions->read().canEditMembers;
}

QVariantList CommunityViewModel::addMenuItems() const
{
    if (!showAddMenu())
        return {};
    return {entry({{QStringLiteral("value"), QStringLiteral("attendance")},
                   {QStringLiteral("label"), QStringLiteral("Record attendance")},
                   {QStringLiteral("icon"), QStringLiteral("how_to_reg")}}),
            entry({{QStringLiteral("value"), QStringLiteral("group")},
                   {QStringLiteral("label"), QStringLiteral("New group")},
                   {QStringLiteral("icon"), QStringLiteral("group_add")}})};
}

// ---- the tabs ----

void CommunityViewModel::showTab(int tab)
{
    // A tab that is already followed is left alone, so switching back and forth neither subscribes
    // twice nor signals again.
    if (!m_context.isComplete() || isShown(tab))
        return;
    switch (tab) {
    case groupsTab:
        if (m_context.groups)
            m_groups = m_context.groups->watch([this](const auto&) { Q_EMIT groupsChanged(); });
        // Sent after the subscription is stored, because groupsState() and groupList() look at
        // m_groups first. News that arrived during watch() itself would still have found the tab
        // not shown. The other two tabs keep the same order.
        Q_EMIT groupsChanged();
        break;
    case attendanceTab:
        if (m_context.services)
            m_services = m_context.services->watch([this](const auto&) { Q_EMIT servicesChanged(); });
        Q_EMIT servicesChanged();
        break;
    case insightsTab:
        if (m_context.membershipDashboard)
            m_insights = m_context.membershipDashboard->watch([this](const auto&) { Q_EMIT insightsChanged(); });
        Q_EMIT insightsChanged();
        break;
    default:
        break;
    }
}

// The subscription is the only record of a tab having been shown. With a provider missing from the
// context it stays inactive, so the tab keeps reporting Loading and a later showTab() tries again.
bool CommunityViewModel::isShown(int tab) const
{
    switch (tab) {
    case groupsTab:
        return m_groups.isActive();
    case attendanceTab:
        return m_services.isActive();
    case insightsTab:
        return m_insights.isActive();
    default:
        return false;
    }
}

void CommunityViewModel::refreshTab(int tab)
{
    // Generic because the three providers have different value types. Both handlers are empty on
    // purpose: the tab's own subscription brings the new value or the error to the page.
    const auto refresh = [this](auto* provider) {
        if (!provider)
            return;
        // The outcome shows through the provider's state.
        runGuarded(
            this, [provider] { return provider->refresh(); }, [](const auto&) {}, [](const QString&) {});
    };
    if (tab == groupsTab)
        refresh(m_context.groups);
    else if (tab == attendanceTab)
        refresh(m_context.services);
    else if (tab == insightsTab)
        refresh(m_context.membershipDashboard);
}

// Only invalidates the provider and waits for nothing; the tab's subscription reports what
// follows. A tab number outside the three, or a missing provider, does nothing.
void CommunityViewModel::retryTab(int tab)
{
    if (tab == groupsTab && m_context.groups)
        m_context.groups->invalidate();
    else if (tab == attendanceTab && m_context.services)
        m_context.services->invalidate();
    else if (tab == insightsTab && m_context.membershipDashboard)
        m_context.membershipDashboard->invalidate();
}

// ---- groups ----

const QList<ChurchGroup>* CommunityViewModel::groupList() const
{
    // Null means there is nothing to show yet: tab not shown, no provider, or no value. Otherwise
    // the pointer leads into the provider's own state, so use it at once and don't keep it.
    if (!m_groups.isActive() || !m_context.groups || !m_context.groups->state().hasValue())
        return nullptr;
    return &m_context.groups->state().value();
}

ScreenViewModel::State CommunityViewModel::groupsState() const
{
    if (!m_groups.isActive() || !m_context.groups)
        return State::Loading;
    const QList<ChurchGroup>* list = groupList();
    // A value goes before the load state: while the provider holds a list the tab shows Data or
    // Empty, even during a refresh. Loading and Error appear only without one.
    return list ? (list->isEmpty() ? State::Empty : State::Data) : loadStateOf(m_context.groups->state());
}

QString CommunityViewModel::groupsError() const
{
    return m_groups.isActive() && m_context.groups ? m_context.groups->state().errorText() : QString();
}

bool CommunityViewModel::groupsRefreshing() const
{
    return m_groups.isActive() && m_context.groups && m_context.groups->state().isRefreshing();
}

// Rebuilds all rows from the provider's list. Without a list the old rows are cleared, so the
// model does not outlive the value it was made from.
void CommunityViewModel::showGroups()
{
    const QList<ChurchGroup>* list = groupList();
    if (!list) {
        m_groupRows->clear();
        return;
    }
    QList<QVariantMap> out;
    for (const ChurchGroup& g : *list) {
        // The colour comes from the raw name, not the title-cased one.
        // GroupDetailViewModel::tint() also uses the raw name, and openGroup() passes it on, so
        // card and page agree.
        out.append(entry({{QStringLiteral("groupId"), g.id},
                          {QStringLiteral("name"), Fmt::title(g.name)},
                          {QStringLiteral("type"), g.type ? Fmt::title(*g.type) : QString()},
                          {QStringLiteral("icon"), groupIcon(g.type)},
                          {QStringLiteral("color"), AppColors::forLabel(g.name)},
                          {QStringLiteral("count"), Fmt::count(double(g.memberCount))},
                          {QStringLiteral("day"), meetingDay(g.meetingDay)}}));
    }
    m_groupRows->setRows(out);
}

void CommunityViewModel::openGroup(int index)
{
    const QList<ChurchGroup>* list = groupList();
    // The index comes from QML and is checked against the current list, since the rows are only a
    // copy of it.
    if (!list || index < 0 || index >= list->size() || !m_context.navigation.push)
        return;
    // The name travels with the id, so the group's page has a title before it has read anything.
    const ChurchGroup& g = list->at(index);
    m_context.navigation.push(Routes::group(g.id, g.name));
}

// ---- attendance ----

const QList<ChurchService>* CommunityViewModel::serviceList() const
{
    if (!m_services.isActive() || !m_context.services || !m_context.services->state().hasValue())
        return nullptr;
    return &m_context.services->state().value();
}

ScreenViewModel::State CommunityViewModel::servicesState() const
{
    if (!m_services.isActive() || !m_context.services)
        return State::Loading;
    const QList<ChurchService>* list = serviceList();
    return list ? (list->isEmpty() ? State::Empty : State::Data) : loadStateOf(m_context.services->state());
}

QString CommunityViewModel::servicesError() const
{
    return m_services.isActive() && m_context.services ? m_context.services->state().errorText() : QString();
}

bool CommunityViewModel::servicesRefreshing() const
{
    return m_services.isActive() && m_context.services && m_context.services->state().isRefreshing();
}

// One point per service, labelled with its day, such as "5 Mar". The C locale keeps the month
// names English whatever the system language is.
QVariantList CommunityViewModel::trendPoints() const
{
    const QList<ChurchService>* list = serviceList();
    if (!list)
        return {};
    QList<ChartPoint> points;
    // The provider's list runs newest first, so it is walked backwards to draw the line from left
    // to right in time.
    for (auto it = list->crbegin(); it != list->crend(); ++it)
        points.append(ChartPoint{QLocale::c().toString(it->date.date(), QStringLiteral("d MMM")), double(it->total)});
    return ChartData::toVariant(points);
}

void CommunityViewModel::showServices()
{
    const QList<ChurchService>* list = serviceList();
    if (!list) {
        m_serviceRows->clear();
        return;
    }
    // The rights are read once per rebuild and copied into every row. started() links a change of
    // rights to servicesChanged, which comes back here; without that link the rows would keep old
    // flags.
    const bool canEdit = m_context.rights->can(QStringLiteral("services"), QStringLiteral("write"));
    const bool canDelete = m_context.rights->can(QStringLiteral("services"), QStringLiteral("delete"));
    QList<QVariantMap> out;
    for (const ChurchService& s : *list) {
        QStringList detail;
        // Theme and preacher are added only when they have text, so the separator in the joined
        // line never stands next to a gap.
        if (const QString theme = trimmed(s.theme); !theme.isEmpty())
            detail << QStringLiteral("“%1”").arg(theme);
        if (const QString preacher = trimmed(s.preacher); !preacher.isEmpty())
            detail << preacher;
        QVariantList bands;
        for (const Band& band : kBands) {
            const qint64 count = s.*band.field;
            bands.append(entry({{QStringLiteral("label"), QString::fromLatin1(band.label)},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("color"), QColor::fromRgba(band.color)},
                                {QStringLiteral("share"), bandShare(count, s.total)}}));
        }
        // The month is the last word of the short date: a text like "5 Mar" gives "MAR". An empty
        // date text leaves the month empty, as last() must not be called on an empty list.
        const QStringList shortDate = Fmt::shortDate(s.date).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        out.append(entry({{QStringLiteral("day"), s.date.date().day()},
                          {QStringLiteral("month"), shortDate.isEmpty() ? QString() : shortDate.last().toUpper()},
                          {QStringLiteral("type"), Fmt::title(s.serviceType)},
                          {QStringLiteral("detail"), detail.join(QStringLiteral(" · "))},
                          {QStringLiteral("total"), Fmt::count(double(s.total))},
                          {QStringLiteral("visitors"), QStringLiteral("%1 visitors").arg(s.visitors)},
                          {QStringLiteral("canEdit"), canEdit},
                          {QStringLiteral("canDelete"), canDelete},
                          {QStringLiteral("bands"), bands}}));
    }
    m_serviceRows->setRows(out);
}

// Returns a copy, not a pointer, because editing and deleting go on after this call while the
// provider may replace its list.
std::optional<ChurchService> CommunityViewModel::serviceAt(int index) const
{
    const QList<ChurchService>* list = serviceList();
    if (!list || index < 0 || index >= list->size())
        return std::nullopt;
    return list->at(index);
}

void CommunityViewModel::editService(int index)
{
    const std::optional<ChurchService> service = serviceAt(index);
    // The right is asked for again, as the flag in the row dates from the last rebuild.
    if (!service || !m_context.rights->can(QStringLiteral("services"), QStringLiteral("write")) || !m_context.sheets.attendanceSheet)
        return;
    openSheet(m_context.sheets.attendanceSheet(*service));
}

void CommunityViewModel::deleteService(int index)
{
    const std::optional<ChurchService> service = serviceAt(index);
    if (!service || !m_context.rights->can(QStringLiteral("services"), QStringLiteral("delete")) || !m_context.repository)
        return;
    const QString title = QStringLiteral("Delete this service?");
    const QString message = QStringLiteral("%1 on %2 and its headcount will be deleted.").arg(Fmt::title(service->serviceType), Fmt::date(service->date));
    // The action carries the repository getter and its own copy of the service, and calls the
    // getter only when it runs. The local shared pointer then keeps the repository alive until the
    // delete has finished.
    RecordAction action = [repository = m_context.repository, s = *service]() -> QCoro::Task<void> {
        const std::shared_ptr<ChurchRepository> repo = repository();
        co_await repo->deleteService(s);
    };
    // Turns the task's bool into the void task that detached() is given here. The flow is passed
    // as a parameter, not captured, so it lives in the coroutine's frame after the temporary
    // lambda is gone.
    ErrorReporter::detached([](QCoro::Task<bool> flow) -> QCoro::Task<void> { co_await std::move(flow); }(
        deleteWithConfirm(m_context.deleteFlow, this, title, message, std::move(action), QStringLiteral("Service deleted"))));
}

// Opens a sheet for a new record, which is what std::nullopt stands for; editService() passes an
// existing service to the same attendance sheet.
void CommunityViewModel::chooseAdd(const QString& value)
{
    if (!showAddMenu())
        return;
    const QuickFormOpeners& sheets = m_context.sheets;
    if (value == QLatin1String("attendance")) {
        // Tested inside the branch, so a missing attendance sheet does nothing instead of opening
        // the group sheet.
        if (sheets.attendanceSheet)
            openSheet(sheets.attendanceSheet(std::nullopt));
    } else if (sheets.groupSheet) {
        openSheet(sheets.groupSheet(std::nullopt));
    }
}

// The sheet's answer is awaited and dropped. The task is a parameter for the same lifetime reason
// as in deleteService().
void CommunityViewModel::openSheet(QCoro::Task<std::optional<bool>> sheet)
{
    // A save bumps the data version, so the tabs read again by themselves.
    ErrorReporter::detached([](QCoro::Task<std::optional<bool>> task) -> QCoro::Task<void> { co_await std::move(task); }(std::move(sheet)));
}

// ---- insights ----

const MembershipDashboard* CommunityViewModel::membership() const
{
    // The same three conditions as groupList(), and the same short-lived pointer. Every insight
    // getter goes through here and returns an empty list on null.
    if (!m_insights.isActive() || !m_context.membershipDashboard || !m_context.membershipDashboard->state().hasValue())
        return nullptr;
    return &m_context.membershipDashboard->state().value();
}

ScreenViewModel::State CommunityViewModel::insightsState() const
{
    if (!m_insights.isActive() || !m_context.membershipDashboard)
        return State::Loading;
    // There is no Empty here, unlike on the other tabs: the dashboard is a single record, and its
    // optional sections drop out in insightSections().
    return loadStateOf(m_context.membershipDashboard->state());
}

QString CommunityViewModel::insightsError() const
{
    return m_insights.isActive() && m_context.membershipDashboard ? m_context.membershipDashboard->state().errorText() : QString();
}

bool CommunityViewModel::insightsRefreshing() const
{
    return m_insights.isActive() && m_context.membershipDashboard && m_context.membershipDashboard->state().isRefreshing();
}

QList<CommunityViewModel::InsightSection> CommunityViewModel::insightSections() const
{
    const MembershipDashboard* d = membership();
    if (!d)
        return {};
    // The order of this list is the order handed to the page. The first three stay even without
    // rows.
    QList<InsightSection> out{Kpis, Growth, AgeGroups};
    if (!d->byGender.isEmpty())
        out << Gender;
    if (!d->followUps.isEmpty())
        out << FollowUps;
    return out;
}

// The same sections as plain ints, the type the QML property is declared with.
QList<int> CommunityViewModel::shownInsightSections() const
{
    QList<int> out;
    for (const InsightSection section : insightSections())
        out << section;
    return out;
}

QVariantList CommunityViewModel::insightKpis() const
{
    const MembershipDashboard* d = membership();
    if (!d)
        return {};
    QVariantList out;
    for (int i = 0; i < d->kpis.size(); ++i) {
        // Icon and colour go by position and wrap separately: the first figure gets icon 0 and
        // palette colour 2, the eighth (i = 7) gets icon 7 % 5 = 2 and colour 9 % 9 = 0. The
        // palette must hold at least nine colours.
        out.append(entry({{QStringLiteral("kpi"), ChartData::toVariant(d->kpis.at(i))},
                          {QStringLiteral("icon"), QString::fromLatin1(kCommunityKpiIcons[i % 5])},
                          {QStringLiteral("color"), QColor::fromRgba(AppColors::palette[size_t((i + 2) % 9)])}}));
    }
    return out;
}

QVariantList CommunityViewModel::growth() const
{
    const MembershipDashboard* d = membership();
    return d ? ChartData::toVariant(d->newMembersByMonth) : QVariantList();
}

QVariantList CommunityViewModel::ageGroups() const
{
    const MembershipDashboard* d = membership();
    return d ? ChartData::toVariant(d->byAgeBand) : QVariantList();
}

QVariantList CommunityViewModel::gender() const
{
    const MembershipDashboard* d = membership();
    return d ? ChartData::toVariant(d->byGender) : QVariantList();
}

QVariantList CommunityViewModel::followUps() const
{
    const MembershipDashboard* d = membership();
    if (!d)
        return {};
    // Read once, so all rows count their days from the same moment.
    const QDateTime today = now();
    QVariantList out;
    for (const FollowUpItem& f : d->followUps) {
        const QString assignee = trimmed(f.assignedTo);
        // An overdue item shows the word and the coral colour in place of the days left; the
        // provider's flag decides this, not the due date.
        out.append(entry({{QStringLiteral("name"), Fmt::title(f.member)},
                          {QStringLiteral("detail"), Fmt::title(f.type) + QStringLiteral(" · ") + (assignee.isEmpty() ? QStringLiteral("Unassigned") : assignee)},
                          {QStringLiteral("pill"), f.isOverdue ? QStringLiteral("Overdue") : Fmt::untilDay(f.due, today)},
                          {QStringLiteral("overdue"), f.isOverdue},
                          {QStringLiteral("color"), QColor::fromRgba(f.isOverdue ? AppColors::coral : AppColors::blue)}}));
    }
    return out;
}

QString CommunityViewModel::newLabel(double value) const
{
    // Chart values are doubles; llround gives whole numbers and rounds halves away from zero, so
    // 2.5 becomes "3 new".
    return QStringLiteral("%1 new").arg(std::llround(value));
}

QString CommunityViewModel::peopleLabel(double value) const
{
    return QStringLiteral("%1 people").arg(std::llround(value));
}

QString CommunityViewModel::wholeLabel(double value) const
{
    return QString::number(std::llround(value));
}
