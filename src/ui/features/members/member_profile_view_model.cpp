/*
 * Presents one member's profile and runs the actions on it. Provider events pass through
 * stateChanged(), which keeps the latest record in m_detail and emits changed; a change of
 * permissions or of the signed-in user emits it directly. showRows() hears that signal first and
 * rebuilds the list models from the getters, which read m_detail and the context anew each time.
 * Editing, deleting and recording a gift check the user's right again when called, so they do not
 * rely on a button having been hidden.
 */
#include "ui/features/members/member_profile_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/shared/contribution_tile/contribution_tile.h"
#include "ui/features/members/contact_links.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/routing/router.h"
#include "ui/routing/routes.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>
#include <stdexcept>

namespace {

const QString kDash = QStringLiteral("\u2014");

QVariantMap row(const QString& label, const QString& icon, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}, {QStringLiteral("value"), value}};
}

// A missing text gives "", as in plain() and shownDate(), so a row keeps its place with an empty
// value.
QString titled(const std::optional<QString>& text)
{
    return text ? Fmt::title(*text) : QString();
}

QString plain(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString shownDate(const QDateTime& value)
{
    return value.isValid() ? Fmt::date(value) : QString();
}

QString nameOf(const MemberDetail& detail)
{
    return Fmt::title(detail.summary.fullName);
}

}  // namespace

// The other constructor delegates to this one, so the connection below exists before start() or
// follow() can lead to a signal.
MemberProfileViewModel::MemberProfileViewModel(QObject* parent) : QObject(parent)
{
    // First of the listeners, so whoever follows `changed` reads the new rows.
    connect(this, &MemberProfileViewModel::changed, this, &MemberProfileViewModel::showRows);
}

MemberProfileViewModel::MemberProfileViewModel(MemberProfileContext context, QObject* parent) : MemberProfileViewModel(parent)
{
    m_context = std::move(context);
    // No member is followed yet, as the id is still 0; setMemberId() does that.
    start();
}

// Rebuilds all seven models at each change. Without a member the getters return empty lists, so
// this also clears the rows of the previous one.
void MemberProfileViewModel::showRows()
{
    m_pills->setRows(pills());
    QList<QVariantMap> gifts;
    // Wraps each gift under one key, so that a row has a single role carrying everything the tile
    // needs.
    for (const QVariant& gift : recentGifts())
        gifts.append(QVariantMap{{QStringLiteral("contribution"), gift}});
    m_recentGifts->setRows(gifts);
    m_pledges->setRows(pledges());
    m_groups->setRows(groups());
    m_personalRows->setRows(personalRows());
    m_contactRows->setRows(contactRows());
    m_churchRows->setRows(churchRows());
}

void MemberProfileViewModel::setContextHolder(MembersContextHolder* holder)
{
    // A context is taken once: a null holder, a second holder and a holder arriving after a
    // complete context are ignored.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context().profile;
    start();
    // A member id set before the context is read now.
    follow();
}

// Rights and the signed-in user feed getters such as can() and currency(), so a change in either
// has to produce new rows even though the member stays the same.
void MemberProfileViewModel::start()
{
    if (m_context.permissions)
        m_rightsWatch = m_context.permissions->watch([this](const Permissions&) { Q_EMIT changed(); });
    if (m_context.me)
        m_meWatch = m_context.me->watch([this](const std::optional<Me>&) { Q_EMIT changed(); });
}

MemberProfileViewModel::~MemberProfileViewModel()
{
}

void MemberProfileViewModel::setMemberId(qint64 id)
{
    // The same id is skipped only if its provider is already followed. An id set before the
    // context arrived has none yet, so setting it again is let through.
    if (id == m_id && m_provider)
        return;
    m_id = id;
    follow();
    Q_EMIT memberIdChanged();
}

// Drops the watch, the provider and the record before following the new id, so the previous
// member's data cannot appear under it. Without a context, or with an id of 0 or less, there is no
// provider and state() stays Loading.
void MemberProfileViewModel::follow()
{
    m_detailWatch = Subscription();
    m_provider = nullptr;
    m_detail.reset();
    if (m_context.detail && m_id > 0) {
        m_provider = &m_context.detail(m_id);
        m_detailWatch = m_provider->watch([this](const AsyncValue<MemberDetail>&) { stateChanged(); });
    }
    stateChanged();
}

// A state with neither value nor error, as a plain load may have, leaves m_detail as it was, so
// the page keeps showing the last record meanwhile. An error without a value clears it.
void MemberProfileViewModel::stateChanged()
{
    if (m_provider) {
        const AsyncValue<MemberDetail>& state = m_provider->state();
        if (state.hasValue())
            m_detail = state.value();
        else if (state.hasError())
            m_detail.reset();
    }
    Q_EMIT changed();
}

// A finished failure shows as Error even while a record is held. Once a retry is running the error
// no longer counts, and the result is Member if a record is held, else Loading.
MemberProfileViewModel::State MemberProfileViewModel::state() const
{
    if (!m_provider)
        return State::Loading;
    const AsyncValue<MemberDetail>& state = m_provider->state();
    if (state.hasError() && !state.isLoading())
        return State::Error;
    return m_detail ? State::Member : State::Loading;
}

QString MemberProfileViewModel::errorText() const
{
    return m_provider ? m_provider->state().errorText() : QString();
}

// The name as stored; title() gives it in the form shown on the page.
QString MemberProfileViewModel::fullName() const
{
    return m_detail ? m_detail->summary.fullName : QString();
}

QString MemberProfileViewModel::title() const
{
    return m_detail ? nameOf(*m_detail) : QString();
}

QString MemberProfileViewModel::memberNumber() const
{
    return m_detail ? m_detail->summary.memberNumber : QString();
}

std::optional<Me> MemberProfileViewModel::signedIn() const
{
    return m_context.me ? m_context.me->read() : std::nullopt;
}

// "KES" stands in until the signed-in user is known. The watch set in start() then emits changed,
// and the pledge lines are built again with the church's own currency.
QString MemberProfileViewModel::currency() const
{
    const std::optional<Me> me = signedIn();
    return me ? me->church.baseCurrency : QStringLiteral("KES");
}

bool MemberProfileViewModel::can(const QString& entity, const QString& action) const
{
    return canDo(signedIn(), entity, action);
}

// Each pill appears only when its value is there, so the number of pills varies between none and
// four, in a fixed order.
QVariantList MemberProfileViewModel::pills() const
{
    QVariantList out;
    if (!m_detail)
        return out;
    const MemberSummary& m = m_detail->summary;
    const auto pill = [&out](const QString& label, const QString& icon) {
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}});
    };
    if (m.membershipType && !m.membershipType->isEmpty())
        pill(Fmt::title(*m.membershipType), QString());
    if (m.status && !m.status->isEmpty())
        pill(Fmt::title(*m.status), QString());
    // An age of 0 gives no pill rather than "0 yrs".
    if (m.age >= 1)
        pill(QStringLiteral("%1 yrs").arg(m.age), QString());
    if (m_detail->isBaptized)
        pill(QStringLiteral("Baptised"), QStringLiteral("water_drop"));
    return out;
}

// Returns the four buttons in a fixed order, even without a member. A missing phone or email gives
// an empty link, which disables the button instead of removing it, so the positions that
// openContact() takes do not shift.
QVariantList MemberProfileViewModel::contacts() const
{
    QVariantList out;
    const std::optional<QString> phone = m_detail ? m_detail->summary.phone : std::nullopt;
    const std::optional<QString> email = m_detail ? m_detail->summary.email : std::nullopt;
    const auto button = [&out](const QString& label, const QString& icon, ContactTone color, const QUrl& link) {
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}, {QStringLiteral("color"), int(color)},
                               {QStringLiteral("enabled"), !link.isEmpty()}, {QStringLiteral("link"), link}});
    };
    button(QStringLiteral("Call"), QStringLiteral("call"), Primary, ContactLinks::call(phone));
    button(QStringLiteral("Message"), QStringLiteral("sms"), Blue, ContactLinks::message(phone));
    button(QStringLiteral("WhatsApp"), QStringLiteral("chat"), Green, ContactLinks::chat(phone, m_context.chatAddress));
    button(QStringLiteral("Email"), QStringLiteral("mail"), Primary, ContactLinks::email(email));
    return out;
}

// Builds the list again and reads the link by position, so the index has to follow the order in
// contacts(). A disabled button has an empty link and opens nothing.
void MemberProfileViewModel::openContact(int index)
{
    const QVariantList buttons = contacts();
    if (index < 0 || index >= buttons.size() || !m_context.desktop)
        return;
    const QUrl link = buttons.at(index).toMap().value(QStringLiteral("link")).toUrl();
    // A link the system cannot open is the system's to report.
    if (!link.isEmpty())
        m_context.desktop->openUrl(link);
}

// True only when a member is loaded and carries giving data. givingFigures() and recentGifts()
// dereference `giving` on the strength of this check.
bool MemberProfileViewModel::hasGiving() const
{
    return m_detail && m_detail->giving.has_value();
}

// Comes from the permissions provider, unlike the edit and delete rights, which can() derives from
// the signed-in user.
bool MemberProfileViewModel::canRecordGiving() const
{
    return m_context.permissions && m_context.permissions->read().canRecordGiving;
}

QVariantList MemberProfileViewModel::givingFigures() const
{
    if (!hasGiving())
        return {};
    const MemberGiving& g = *m_detail->giving;
    const auto figure = [](const QString& label, const QString& value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    // The two totals are shown in the church's currency. A missing or invalid date of the last
    // gift shows a dash, so the figure is not left blank.
    return {figure(QStringLiteral("This year"), Fmt::moneyCompact(g.yearToDate, currency())),
            figure(QStringLiteral("All time"), Fmt::moneyCompact(g.lifetimeTotal, currency())),
            figure(QStringLiteral("Last gift"), g.lastGiftDate && g.lastGiftDate->isValid() ? Fmt::shortDate(*g.lastGiftDate) : kDash)};
}

QVariantList MemberProfileViewModel::recentGifts() const
{
    QVariantList out;
    if (!hasGiving())
        return out;
    for (const ContributionSummary& c : m_detail->giving->recent)
        out.append(ContributionTile::toVariant(c));
    return out;
}

// Turns each pledge into one row, in the order of the record and without leaving any out, because
// editPledge() and deletePledge() find a pledge by its position.
QVariantList MemberProfileViewModel::pledges() const
{
    QVariantList out;
    if (!m_detail)
        return out;
    const QString money = currency();
    // The rights are the same for each pledge, so they are read once before the loop.
    const bool mayEdit = can(QStringLiteral("pledges"), EntityAction::write);
    const bool mayDelete = can(QStringLiteral("pledges"), EntityAction::remove);
    for (const Pledge& p : m_detail->pledges) {
        // out.size() is read before the append, so "row" is 0 for the first pledge and matches its
        // index in m_detail->pledges. The percentage is rounded for the text only: 62.5 gives
        // "63%" but a fraction of 0.625.
        out.append(QVariantMap{
            {QStringLiteral("row"), int(out.size())},
            {QStringLiteral("title"), Fmt::title(p.campaign)},
            {QStringLiteral("number"), p.number},
            {QStringLiteral("percentText"), QStringLiteral("%1%").arg(qint64(std::round(p.percent)))},
            {QStringLiteral("fraction"), p.percent / 100.0},
            {QStringLiteral("line"), Fmt::money(p.paid, money) + QStringLiteral(" of ") + Fmt::money(p.pledged, money) + QStringLiteral("  ·  ")
                                         + Fmt::money(p.balance, money) + QStringLiteral(" to go")},
            {QStringLiteral("canEdit"), mayEdit},
            {QStringLiteral("canDelete"), mayDelete}});
    }
    return out;
}

QVariantList MemberProfileViewModel::groups() const
{
    QVariantList out;
    if (!m_detail)
        return out;
    for (const MemberGroup& g : m_detail->groups) {
        QString label = Fmt::title(g.group);
        // The role is added only when it says more than belonging to the group. Blank roles and
        // "member" in any case, with or without spaces around it, are left out; "LEADER" is
        // appended after a dot.
        if (g.role && !g.role->trimmed().isEmpty() && g.role->trimmed().compare(QStringLiteral("MEMBER"), Qt::CaseInsensitive) != 0)
            label += QStringLiteral(" · ") + Fmt::title(*g.role);
        // "name" keeps the group's name as stored, while "label" is the text to show.
        out.append(QVariantMap{{QStringLiteral("groupId"), g.groupId}, {QStringLiteral("name"), g.group}, {QStringLiteral("label"), label}});
    }
    return out;
}

QVariantList MemberProfileViewModel::personalRows() const
{
    if (!m_detail)
        return {};
    const MemberDetail& d = *m_detail;
    // The age comes from the record's summary and is not worked out from the date. Without a valid
    // date the whole value is empty, age included.
    const QString born = d.dateOfBirth.isValid()
        ? Fmt::date(d.dateOfBirth) + QStringLiteral(" (") + QString::number(d.summary.age) + QStringLiteral(" years)")
        : QString();
    return {row(QStringLiteral("Date of birth"), QStringLiteral("cake"), born),
            row(QStringLiteral("Gender"), QStringLiteral("wc"), titled(d.summary.gender)),
            row(QStringLiteral("Marital status"), QStringLiteral("favorite_border"), titled(d.maritalStatus)),
            row(QStringLiteral("ID number"), QStringLiteral("badge"), plain(d.idNumber)),
            row(QStringLiteral("Occupation"), QStringLiteral("work"), titled(d.occupation))};
}

// The alternate phone has a row only when there is one. The other rows are present for each
// member, with an empty value where nothing is stored.
QVariantList MemberProfileViewModel::contactRows() const
{
    if (!m_detail)
        return {};
    const MemberDetail& d = *m_detail;
    QVariantList out{row(QStringLiteral("Phone"), QStringLiteral("phone"), d.summary.phone ? Fmt::phone(*d.summary.phone) : QString())};
    if (d.alternatePhone && !d.alternatePhone->isEmpty())
        out.append(row(QStringLiteral("Alternate phone"), QStringLiteral("phone_forwarded"), Fmt::phone(*d.alternatePhone)));
    out.append(row(QStringLiteral("Email"), QStringLiteral("mail"), plain(d.summary.email)));
    out.append(row(QStringLiteral("Residence"), QStringLiteral("location_on"), titled(d.residence)));
    out.append(row(QStringLiteral("Address"), QStringLiteral("home"), plain(d.address)));
    return out;
}

QVariantList MemberProfileViewModel::churchRows() const
{
    if (!m_detail)
        return {};
    const MemberDetail& d = *m_detail;
    // Three outcomes: not baptised gives this text whatever date is stored, baptised with a valid
    // date names the day, and baptised without one says just "Baptised".
    QString baptism = QStringLiteral("Not yet baptised");
    if (d.isBaptized)
        baptism = d.baptismDate && d.baptismDate->isValid() ? QStringLiteral("Baptised on ") + Fmt::date(*d.baptismDate) : QStringLiteral("Baptised");
    return {row(QStringLiteral("Membership"), QStringLiteral("how_to_reg"),
                titled(d.summary.membershipType) + QStringLiteral(" · ") + titled(d.summary.status)),
            row(QStringLiteral("Joined"), QStringLiteral("event_available"), shownDate(d.joinDate)),
            row(QStringLiteral("Campus"), QStringLiteral("apartment"), titled(d.summary.campus)),
            row(QStringLiteral("Household"), QStringLiteral("family_restroom"), titled(d.household)),
            row(QStringLiteral("Baptism"), QStringLiteral("water_drop"), baptism)};
}

bool MemberProfileViewModel::canEdit() const
{
    return can(QStringLiteral("members"), EntityAction::write);
}

bool MemberProfileViewModel::canDelete() const
{
    return can(QStringLiteral("members"), EntityAction::remove);
}

// Needs only the id, so it does not wait for the member to be loaded.
void MemberProfileViewModel::edit()
{
    if (canEdit() && m_context.router)
        m_context.router->push(Routes::editMember(m_id));
}

// The member's id travels in the route's query: for member 7 the path ends in "new?member=7".
void MemberProfileViewModel::recordGift()
{
    if (canRecordGiving() && m_context.router)
        m_context.router->push(QStringLiteral("/contribution/new?member=%1").arg(m_id));
}

// The index counts in m_detail->groups, which groups() lists in the same order without skipping
// any. The route gets the stored name, not the label with the role.
void MemberProfileViewModel::openGroup(int index)
{
    if (!m_detail || index < 0 || index >= m_detail->groups.size() || !m_context.router)
        return;
    const MemberGroup& g = m_detail->groups.at(index);
    m_context.router->push(Routes::group(g.groupId, g.group));
}

void MemberProfileViewModel::editPledge(int index)
{
    // The bounds are checked against the list as it is now, since a reload may have shortened it
    // after the row was drawn.
    if (!m_detail || index < 0 || index >= m_detail->pledges.size() || !can(QStringLiteral("pledges"), EntityAction::write))
        return;
    // The sheet's save bumps the data version, which reloads the profile.
    if (m_context.editPledge)
        m_context.editPledge(m_detail->pledges.at(index));
}

void MemberProfileViewModel::retry()
{
    if (m_provider)
        m_provider->invalidate();
}

// m_refreshing is separate from state(), so the page can show a refresh while the member stays
// visible. It is cleared in the closing callback because neither the success nor the error
// callback does so.
void MemberProfileViewModel::refresh()
{
    if (!m_provider)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    runGuarded(
        this, [provider = m_provider] { return provider->refresh(); }, [](auto&&...) {},
        [](const QString&) {
            // The failure is the page's error state.
        },
        [this] {
            m_refreshing = false;
            Q_EMIT refreshingChanged();
        });
}

void MemberProfileViewModel::deleteMember()
{
    ErrorReporter::detached([this] { return runDeleteMember(); });
}

// Gives false when a check below stops it, otherwise what the confirm flow reports.
QCoro::Task<bool> MemberProfileViewModel::runDeleteMember()
{
    // Without a way to ask for confirmation nothing is deleted; the question is never skipped.
    if (!m_detail || !canDelete() || !m_context.deleteFlow.confirm)
        co_return false;
    // Copied before the wait, because stateChanged() can replace or clear m_detail while the
    // question is open. The member deleted is thus the one the question named.
    const MemberDetail detail = *m_detail;
    const QString name = nameOf(detail);
    std::shared_ptr<ChurchRepository> repository = m_context.repository ? m_context.repository() : nullptr;
    // A QPointer turns null if the router is destroyed during the wait, which the callback below
    // checks before going back.
    const QPointer<Router> router = m_context.router;
    // Holds its own share of the repository and a copy of the summary, so it needs nothing from
    // the view model when it runs.
    RecordAction action = [repository, member = detail.summary]() -> QCoro::Task<void> {
        // Throwing matters here: a plain return would look like a successful deletion to the flow.
        if (!repository)
            throw std::runtime_error("no repository outside a run");
        co_await repository->deleteMember(member);
    };
    // Back to where the profile was opened from, only while it is still shown.
    QCoro::Task<bool> deleting = deleteWithConfirm(m_context.deleteFlow, this, QStringLiteral("Delete %1?").arg(name), deleteMessage,
                                                   std::move(action), QStringLiteral("%1 deleted").arg(name), [router] {
                                                       if (router)
                                                           router->pop();
                                                   });
    const bool done = co_await std::move(deleting);
    co_return done;
}

void MemberProfileViewModel::deletePledge(int index)
{
    ErrorReporter::detached([this, index] { return runDeletePledge(index); });
}

// Follows the same steps as runDeleteMember(), but passes no callback to go back, since the
// profile stays open after a pledge is deleted.
QCoro::Task<bool> MemberProfileViewModel::runDeletePledge(int index)
{
    if (!m_detail || index < 0 || index >= m_detail->pledges.size() || !can(QStringLiteral("pledges"), EntityAction::remove)
        || !m_context.deleteFlow.confirm)
        co_return false;
    // Taken by value now, because after a reload during the question the same index could mean
    // another pledge.
    const Pledge pledge = m_detail->pledges.at(index);
    std::shared_ptr<ChurchRepository> repository = m_context.repository ? m_context.repository() : nullptr;
    RecordAction action = [repository, pledge]() -> QCoro::Task<void> {
        if (!repository)
            throw std::runtime_error("no repository outside a run");
        co_await repository->deletePledge(pledge);
    };
    const bool done = co_await deleteWithConfirm(m_context.deleteFlow, this, QStringLiteral("Delete pledge %1?").arg(pledge.number),
                                                 deletePledgeMessage, std::move(action), QStringLiteral("Pledge deleted"));
    co_return done;
}
