/*
 * Serves the demo church's members from memory: a searched and paged list, the detail of one
 * member, and create, update and delete on the church behind m_church. Create and update share
 * checkNames, takeValues and pick, and differ mainly in what pick falls back to. Both return
 * detail(), which works out giving, groups and pledges from the church's lists at each call, so
 * the figures follow any change to those lists. Delete refuses while gifts or added pledges are on
 * record.
 */
#include "core/network/api_exception.h"
#include "core/utils/money.h"
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <algorithm>

namespace {

// The entry with that id, else the fallback.
LookupItem pick(const QList<LookupItem>& items, std::optional<qint64> id, const LookupItem& fallback)
{
    // An unset id and an id that is not in the list end the same way, with the fallback. A create
    // passes the first entry of the list, an update the value already stored.
    if (id) {
        for (const LookupItem& item : items) {
            if (item.id == *id)
                return item;
        }
    }
    return fallback;
}

std::optional<QString> upperOrNone(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(text->toUpper()) : std::nullopt;
}

// Names of blanks alone count as missing. Both callers run this before they change the church, so
// a refused form leaves it as it was.
void checkNames(const NewMember& m)
{
    if (m.firstName.trimmed().isEmpty() || m.lastName.trimmed().isEmpty())
        throw ApiException(QStringLiteral("First and last name are required."), 400);
}

// The values a create and an update take the same way from the form.
void takeValues(DemoMember& member, const NewMember& m)
{
    // Names are stored trimmed and in capitals, which is what the member search relies on when it
    // compares them with an upper-cased query.
    member.firstName = m.firstName.trimmed().toUpper();
    member.lastName = m.lastName.trimmed().toUpper();
    member.middleName = m.middleName ? std::optional<QString>(m.middleName->trimmed().toUpper()) : std::nullopt;
    member.dateOfBirth = m.dateOfBirth;
    member.phone = DemoChurch::normalizePhone(m.phone);
    member.email = m.email;
    member.address = m.address;
    member.residence = upperOrNone(m.residence);
    member.occupation = upperOrNone(m.occupation);
}

}  // namespace

// Gathers the member's own gifts, groups and pledges by scanning the church's lists, since a
// member holds no links to them.
MemberDetail DemoChurch::detail(const DemoMember& member) const
{
    const QDateTime at = now();
    QList<const DemoGift*> own;
    for (const DemoGift& gift : gifts) {
        if (gift.memberId == member.id)
            own << &gift;
    }
    // Newest first: both the last gift date and the recent list below depend on this order.
    std::stable_sort(own.begin(), own.end(), [](const DemoGift* a, const DemoGift* b) { return a->date > b->date; });

    // Totals are added as they stand: the demo keeps no exchange rates per gift.
    MemberGiving giving;
    // Only posted gifts count towards the totals. as_const keeps the loop from detaching the
    // shared list.
    for (const DemoGift* gift : std::as_const(own)) {
        if (gift->status != ContributionStatusKind::posted)
            continue;
        if (gift->date.date().year() == year())
            giving.yearToDate += gift->total();
        giving.lifetimeTotal += gift->total();
        // Set once, by the first posted gift met, which is the latest one because of the sort.
        if (!giving.lastGiftDate)
            giving.lastGiftDate = gift->date;
    }
    // Adding reals leaves binary dust: every figure of money is kept to the cent.
    giving.yearToDate = Money::round(giving.yearToDate);
    giving.lifetimeTotal = Money::round(giving.lifetimeTotal);
    // The ten newest gifts of any status, so a gift that is missing from the totals can still
    // appear here. Fewer gifts give a shorter list.
    for (qsizetype k = 0; k < own.size() && k < 10; ++k)
        giving.recent << summary(*own[k]);

    QList<MemberGroup> memberGroups;
    for (const DemoGroup& group : groups) {
        for (const DemoGroupMembership& pair : group.members) {
            if (pair.memberId == member.id) {
                memberGroups << MemberGroup{.groupId = group.id, .group = group.name, .role = pair.role};
                // A member is listed once per group, with the role of the first matching pair.
                break;
            }
        }
    }

    QList<Pledge> pledges;
    const qint64 i = member.id;
    // Even ids take the first campaign and odd ids the second.
    const qsizetype campaignAt = qsizetype(i % 2);
    // Without a campaign at that position (both seeded ones gone) there is nothing to pledge to.
    if (member.age(at) > 24 && i % 3 != 0 && campaignAt < campaigns.size()) {
        const DemoCampaign& campaign = campaigns[campaignAt];
        // The figures follow from the id alone, so they stay the same between calls. Id 8 has f =
        // 1/7 and pledges 50000 + 25000 * 3 = 125000; it has paid 17857.14, which leaves 107142.86
        // and about 14.3 percent.
        const double f = double(i % 7) / 7;
        const double pledged = 50000 + 25000 * double(i % 5);
        // A seventh of a pledge is no whole number of cents: paid is, and the balance is the rest.
        const double paid = Money::round(pledged * f);
        pledges << Pledge{.id = i,
                          .frequency = std::nullopt,
                          .notes = std::nullopt,
                          .number = numbered(QStringLiteral("PLG"), year(), i),
                          .campaign = campaign.name,
                          .pledged = pledged,
                          .paid = paid,
                          .balance = Money::round(pledged - paid),
                          .percent = f * 100,
                          .status = QStringLiteral("ACTIVE"),
                          .endDate = campaign.endDate};
    }
    // Pledges added to the church come after the derived one; a null pointer means the member has
    // none.
    if (const QList<Pledge>* added = extraPledgesOf(member.id))
        pledges << *added;

    // The id number is derived as well: odd ids have none, and id 2 gives 2 * 7919 + 23000000 =
    // 23015838. Only a member whose marital status is married gets a household, named after the
    // last name.
    return MemberDetail{
        .summary = member.summary(at),
        .middleName = member.middleName,
        .dateOfBirth = member.dateOfBirth,
        .joinDate = member.joinDate,
        .alternatePhone = std::nullopt,
        .address = member.address,
        .residence = member.residence,
        .occupation = member.occupation,
        .maritalStatus = member.maritalStatus.name,
        .idNumber = i % 2 == 1 ? std::nullopt : std::optional<QString>(QString::number(i * 7919 + 23000000)),
        .household = member.maritalStatus.code == DemoCode::married ? std::optional<QString>(QStringLiteral("THE ") + member.lastName +
                                                                                              QStringLiteral(" FAMILY"))
                                                                    : std::nullopt,
        .isBaptized = member.isBaptized,
        .baptismDate = member.baptismDate,
        .groups = memberGroups,
        .giving = giving,
        .pledges = pledges,
    };
}

QCoro::Task<Paged<MemberSummary>> DemoChurchRepository::members(QString filter, std::optional<QString> search, int take, int skip)
{
    search = boundedSearch(std::move(search));
    co_await answer();
    const DemoChurch& church = *m_church;
    QList<const DemoMember*> found;
    // Without a search this is empty and the text test below is skipped, so everyone who passes
    // the filter is found.
    const QString q = search.value_or(QString()).trimmed().toUpper();
    const QString digits = DemoChurch::digitsOf(q);
    for (const DemoMember& m : church.members) {
        // Any filter other than visitors and all, an unknown one included, means active members.
        const bool passes = filter == MemberFilter::visitors ? m.membershipType.code == DemoCode::visitor
                            : filter == MemberFilter::all    ? true
                                                             : m.isActive();
        if (!passes)
            continue;
        // A full name as typed ("jane kamau") finds the member whatever their middle name.
        const bool named = m.fullName().contains(q) || (m.firstName + QLatin1Char(' ') + m.lastName).contains(q);
        // The phone is tried only with three digits or more. Without that limit a query of letters
        // alone would leave digits empty, and an empty string is contained in every phone number.
        if (!q.isEmpty() && !named && !m.number.contains(q) && !(digits.size() >= 3 && m.phone.contains(digits)))
            continue;
        found << &m;
    }
    // Sorting comes before paging, so that skip and take cut from one fixed order.
    std::stable_sort(found.begin(), found.end(), [](const DemoMember* a, const DemoMember* b) { return a->fullName() < b->fullName(); });
    co_return church.page<MemberSummary>(found, skip, take);
}

QCoro::Task<MemberDetail> DemoChurchRepository::member(qint64 id)
{
    co_await answer();
    co_return m_church->detail(m_church->memberById(id));
}

QCoro::Task<MemberDetail> DemoChurchRepository::createMember(NewMember m)
{
    co_await answer();
    checkNames(m);
    DemoChurch& church = *m_church;
    const Lookups& l = DemoChurch::lookups();

    DemoMember member;
    // The count gives the next id until a deletion has left that id taken.
    member.id = church.members.size() + 1;
    const auto taken = [&](qint64 id) { return std::any_of(church.members.cbegin(), church.members.cend(), [id](const DemoMember& x) { return x.id == id; }); };
    // With ids 1, 2 and 4 left, the count gives 4, which is taken, so the loop moves on to 5. With
    // only 1 and 2 left it gives 3, even if a deleted member had that id before.
    if (taken(member.id)) {
        for (const DemoMember& x : std::as_const(church.members))
            member.id = std::max(member.id, x.id + 1);
    }
    member.number = DemoChurch::numbered(QStringLiteral("MBR"), church.year(), member.id);
    takeValues(member, m);
    // first() is evaluated even when the form's id is found, so none of these lookup lists may be
    // empty.
    member.gender = pick(l.genders, m.genderId, l.genders.first());
    member.maritalStatus = pick(l.maritalStatuses, m.maritalStatusId, l.maritalStatuses.first());
    member.memberStatus = pick(l.memberStatuses, m.memberStatusId, l.memberStatuses.first());
    member.membershipType = pick(l.membershipTypes, m.membershipTypeId, l.membershipTypes.first());
    member.campus = pick(l.campuses, m.campusId, l.campuses.first());
    member.joinDate = church.today;
    // Appending may move the list's elements, so pointers and references to members taken earlier
    // must not be used after this.
    church.members << member;
    co_return church.detail(church.members.last());
}

QCoro::Task<MemberDetail> DemoChurchRepository::updateMember(MemberDetail existing, NewMember m)
{
    co_await answer();
    DemoChurch& church = *m_church;
    DemoMember& stored = church.memberById(existing.summary.id);
    checkNames(m);
    const Lookups& l = DemoChurch::lookups();

    // The changes go into a copy that replaces the stored member in one step at the end, so until
    // then `stored` still holds the old values that serve as fallbacks.
    DemoMember member = stored;
    takeValues(member, m);
    member.gender = pick(l.genders, m.genderId, stored.gender);
    member.maritalStatus = pick(l.maritalStatuses, m.maritalStatusId, stored.maritalStatus);
    member.memberStatus = pick(l.memberStatuses, m.memberStatusId, stored.memberStatus);
    member.membershipType = pick(l.membershipTypes, m.membershipTypeId, stored.membershipType);
    member.campus = pick(l.campuses, m.campusId, stored.campus);
    member.joinDate = m.joinDate.value_or(stored.joinDate);
    // A baptism date implies baptism, even when the form leaves the flag unset.
    member.isBaptized = m.isBaptized || m.baptismDate.has_value();
    // Taken as it comes: a form without a date clears the stored one, unlike the join date above.
    member.baptismDate = m.baptismDate;
    stored = member;
    co_return church.detail(stored);
}

QCoro::Task<void> DemoChurchRepository::deleteMember(MemberSummary m)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const DemoMember& member = church.memberById(m.id);
    const qsizetype gifts = std::count_if(church.gifts.cbegin(), church.gifts.cend(), [&](const DemoGift& g) { return g.memberId == member.id; });
    // Only added pledges block a deletion; the one that detail() derives from the id is not stored
    // anywhere and is not counted.
    const QList<Pledge>* added = church.extraPledgesOf(member.id);
    const qsizetype pledges = added ? added->size() : 0;
    if (gifts + pledges > 0) {
        throw ApiException(member.fullName() + QStringLiteral(" has %1 gift(s) and %2 pledge(s) on record, so they cannot be deleted. "
                                                              "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead.")
                                                   .arg(gifts)
                                                   .arg(pledges),
                           400);
    }
    // The id is copied because `member` refers into the list, and removeIf destroys or overwrites
    // the element behind it.
    const qint64 id = member.id;
    church.members.removeIf([id](const DemoMember& x) { return x.id == id; });
    // Group pairs and documents refer to the member by id, so they go too; otherwise a later
    // member given the same id would inherit them.
    for (DemoGroup& group : church.groups)
        group.members.removeIf([id](const DemoGroupMembership& pair) { return pair.memberId == id; });
    church.documents.removeIf([id](const ChurchDocument& d) { return d.memberId == id; });
}
