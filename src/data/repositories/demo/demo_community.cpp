/*
 * Carries out the demo store's campaign, pledge, group and service operations on the lists held by
 * DemoChurch. The helpers at the top find records by id, hand out new ids and turn form input into
 * stored records; the operations look up or check first and change a list afterwards, so a thrown
 * ApiException leaves the store as it was. Campaign progress is worked out on reading, while
 * pledges keep their own amounts. Services must stay sorted by date, because the listing reads
 * them from the end.
 */
#include "core/network/api_exception.h"
#include "core/utils/money.h"
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <algorithm>
#include <utility>

namespace {

// Added pledges are numbered apart from the sample pledges, which carry their member's id.
constexpr qint64 kFirstAddedPledge = 1000;

// The role written into a membership when createGroup or updateGroup adds the group's leader to
// its members.
const QString kLeader = QStringLiteral("LEADER");

template <typename Record>
bool holdsId(const QList<Record>& records, qint64 id)
{
    return std::any_of(records.cbegin(), records.cend(), [id](const Record& r) { return r.id == id; });
}

// The id the count gives, unless a deletion has left a record with it: then one past the greatest.
template <typename Record>
qint64 nextId(const QList<Record>& records)
{
    // With ids 1, 2 and 3, deleting 2 leaves two records: the count gives 3, which is taken, so
    // the loop raises it to 4. Deleting 3 instead leaves 3 free, and it is given out again.
    qint64 id = records.size() + 1;
    if (holdsId(records, id)) {
        for (const Record& r : records)
            id = std::max(id, r.id + 1);
    }
    return id;
}

// Index of the first record with the id, or -1. The index holds only until the list is next
// changed or sorted.
template <typename Record>
qsizetype positionOf(const QList<Record>& records, qint64 id)
{
    const auto it = std::find_if(records.cbegin(), records.cend(), [id](const Record& r) { return r.id == id; });
    return it == records.cend() ? -1 : qsizetype(it - records.cbegin());
}

// Throws instead of returning -1, so callers can index the campaign list with the result straight
// away.
qsizetype campaignAt(const DemoChurch& church, qint64 id)
{
    const qsizetype at = positionOf(church.campaigns, id);
    if (at < 0)
        throw ApiException(NotFoundText::campaign, 404);
    return at;
}

// The same contract as campaignAt, for groups: a returned index is a valid one.
qsizetype groupAt(const DemoChurch& church, qint64 id)
{
    const qsizetype at = positionOf(church.groups, id);
    if (at < 0)
        throw ApiException(NotFoundText::group, 404);
    return at;
}

// Shared by create and update, so both store the name in upper case and fill a missing end date
// alike. The default is 365 days and not a calendar year: a start on 1 January 2024 ends on 31
// December 2024.
DemoCampaign campaignFrom(qint64 id, const NewCampaign& c)
{
    return DemoCampaign{.id = id,
                        .name = c.name.toUpper(),
                        .fund = c.fund.name,
                        .goal = c.goal,
                        .startDate = c.startDate,
                        .endDate = c.endDate.value_or(c.startDate.addDays(365))};
}

// Two indexes instead of a pointer. They stay right only while neither list changes, so callers
// use them at once, with no co_await in between.
struct PledgePlace {
    qsizetype member;  // entry of extraPledges
    qsizetype position;  // within that member's list
};

// Only pledges added in this session can change; the sample pledges are computed.
PledgePlace addedPledge(const DemoChurch& church, qint64 id)
{
    // The caller knows only the pledge id, so every member's list is searched. One match is enough
    // because createPledge numbers across all members.
    for (qsizetype m = 0; m < church.extraPledges.size(); ++m) {
        const qsizetype at = positionOf(church.extraPledges[m].pledges, id);
        if (at >= 0)
            return PledgePlace{m, at};
    }
    throw ApiException(QStringLiteral("Sample pledges cannot be changed in the demo; add a pledge and change that one."), 400);
}

std::optional<QString> lookupItemName(const std::optional<LookupItem>& item)
{
    return item ? std::optional<QString>(item->name) : std::nullopt;
}

bool hasPair(const DemoGroup& group, qint64 memberId)
{
    return std::any_of(group.members.cbegin(), group.members.cend(), [memberId](const DemoGroupMembership& p) { return p.memberId == memberId; });
}

// newConverts is a parameter of its own because create and update treat it differently. As an
// example of the total, 40 men, 60 women, 30 youth, 20 children and 10 visitors give 150.
ChurchService serviceFrom(qint64 id, const NewService& s, qint64 newConverts)
{
    return ChurchService{.id = id,
                         .newConverts = newConverts,
                         .date = s.date,
                         .serviceType = s.serviceType.name,
                         .theme = s.theme,
                         .preacher = s.preacher,
                         .men = s.men,
                         .women = s.women,
                         .youth = s.youth,
                         .children = s.children,
                         .visitors = s.visitors,
                         // Visitors are counted apart from the total.
                         .total = s.men + s.women + s.youth + s.children};
}

// Stable, so services with the same date keep their order and one just appended lands after its
// equals.
void oldestFirst(QList<ChurchService>& services)
{
    std::stable_sort(services.begin(), services.end(), [](const ChurchService& a, const ChurchService& b) { return a.date < b.date; });
}

}  // namespace

// ---- campaigns ------------------------------------------------------------------------

QCoro::Task<QList<Campaign>> DemoChurchRepository::campaigns()
{
    co_await answer();
    // Progress is a fixed share of the goal: the demo does not tie gifts to pledges.
    QList<Campaign> list;
    for (const DemoCampaign& c : std::as_const(m_church->campaigns)) {
        // The campaign with id 1 gets its own figures. For a goal of 1,000,000 it shows 820,000
        // pledged, 570,000 received and 57 percent; another campaign with that goal shows 340,000
        // received and 34 percent. A goal of zero gives 0 percent instead of a division by zero.
        const bool first = c.id == 1;
        // Shares of a goal typed with cents need not be whole cents.
        const double received = Money::round((first ? 0.57 : 0.34) * c.goal);
        list << Campaign{.id = c.id,
                         .description = std::nullopt,
                         .name = c.name,
                         .fund = c.fund,
                         .goal = c.goal,
                         .pledged = Money::round(0.82 * c.goal),
                         .received = received,
                         .percent = c.goal > 0 ? received / c.goal * 100 : 0.0,
                         .pledgers = first ? 31 : 14,
                         .startDate = c.startDate,
                         .endDate = c.endDate};
    }
    co_return list;
}

QCoro::Task<void> DemoChurchRepository::createCampaign(NewCampaign c)
{
    co_await answer();
    QList<DemoCampaign>& campaigns = m_church->campaigns;
    campaigns << campaignFrom(nextId(campaigns), c);
}

QCoro::Task<void> DemoChurchRepository::updateCampaign(Campaign existing, NewCampaign c)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const qsizetype at = campaignAt(church, existing.id);
    // The record is replaced at its own index and keeps its id, so the order of the listing does
    // not change.
    church.campaigns[at] = campaignFrom(church.campaigns[at].id, c);
}

QCoro::Task<void> DemoChurchRepository::deleteCampaign(Campaign c)
{
    co_await answer();
    DemoChurch& church = *m_church;
    // The count is read from the record passed in, not from the store. campaigns() reports 31 or
    // 14 pledgers, so a record taken unchanged from that listing is refused here.
    if (c.pledgers >= 1)
        throw ApiException(c.name + QStringLiteral(" has pledges, so it cannot be deleted."), 400);
    church.campaigns.removeAt(campaignAt(church, c.id));
}

// ---- pledges --------------------------------------------------------------------------

QCoro::Task<void> DemoChurchRepository::createPledge(NewPledge p)
{
    co_await answer();
    DemoChurch& church = *m_church;
    // The count of added pledges gives the id, unless a deletion has left it taken.
    qsizetype count = 0;
    for (const DemoMemberPledges& entry : std::as_const(church.extraPledges))
        count += entry.pledges.size();
    // The first pledge gets 1000. After 1000, 1001 and 1002 with 1001 deleted, the count of two
    // gives 1002, which is taken, so the greatest plus one, 1003, is used.
    qint64 id = kFirstAddedPledge + count;
    qint64 greatest = kFirstAddedPledge - 1;
    bool taken = false;
    for (const DemoMemberPledges& entry : std::as_const(church.extraPledges)) {
        for (const Pledge& pledge : entry.pledges) {
            greatest = std::max(greatest, pledge.id);
            taken = taken || pledge.id == id;
        }
    }
    if (taken)
        id = greatest + 1;

    // Each member has one entry that collects all their added pledges; it is created with the
    // first of them.
    auto entry = std::find_if(church.extraPledges.begin(), church.extraPledges.end(),
                              [&](const DemoMemberPledges& e) { return e.memberId == p.member.id; });
    if (entry == church.extraPledges.end()) {
        church.extraPledges << DemoMemberPledges{.memberId = p.member.id, .pledges = {}};
        // Appending can move the list's storage, so the iterator is fetched again instead of
        // reusing the one from the search.
        entry = church.extraPledges.end() - 1;
    }
    // A new pledge starts unpaid, with the whole amount as balance. Its number carries the year of
    // the store's day, so id 1000 in 2025 reads PLG/2025/001000.
    entry->pledges << Pledge{.id = id,
                             .frequency = lookupItemName(p.frequency),
                             .notes = p.notes,
                             .number = DemoChurch::numbered(QStringLiteral("PLG"), church.year(), id),
                             .campaign = p.campaign.name,
                             .pledged = p.amount,
                             .paid = 0.0,
                             .balance = p.amount,
                             .percent = 0.0,
                             .status = QStringLiteral("ACTIVE"),
                             .endDate = p.endDate};
}

QCoro::Task<void> DemoChurchRepository::updatePledge(Pledge existing, NewPledge p)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const PledgePlace place = addedPledge(church, existing.id);
    Pledge& stored = church.extraPledges[place.member].pledges[place.position];
    const double pledged = p.amount;
    // The paid sum is carried over from the stored pledge, and balance and percent follow from it.
    // With 2,500 paid, a pledge of 10,000 has a balance of 7,500 and 25 percent; lowered to 2,000
    // it has a balance of 0, not a negative one, and 125 percent.
    const double paid = stored.paid;
    // The id, number and campaign stay as stored, whatever campaign the form names. A form without
    // a status keeps the earlier status, but one without a frequency, notes or end date clears
    // that field.
    stored = Pledge{.id = stored.id,
                    .frequency = lookupItemName(p.frequency),
                    .notes = p.notes,
                    .number = stored.number,
                    .campaign = stored.campaign,
                    .pledged = pledged,
                    .paid = paid,
                    .balance = pledged - paid > 0 ? Money::round(pledged - paid) : 0.0,
                    .percent = pledged > 0 ? paid / pledged * 100 : 0.0,
                    .status = p.status ? std::optional<QString>(p.status->name) : stored.status,
                    .endDate = p.endDate};
}

QCoro::Task<void> DemoChurchRepository::deletePledge(Pledge p)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const PledgePlace place = addedPledge(church, p.id);
    // The member's entry stays, possibly empty, so the order of first pledges holds.
    church.extraPledges[place.member].pledges.removeAt(place.position);
}

// ---- groups ---------------------------------------------------------------------------

QCoro::Task<QList<ChurchGroup>> DemoChurchRepository::groups()
{
    co_await answer();
    QList<ChurchGroup> list;
    // memberCount is taken from the membership list on each call, so there is no separate counter
    // to keep in step.
    for (const DemoGroup& g : std::as_const(m_church->groups)) {
        list << ChurchGroup{.id = g.id,
                            .description = std::nullopt,
                            .meetingTime = std::nullopt,
                            .name = g.name,
                            .type = g.type,
                            .leader = g.leader,
                            .meetingDay = g.meetingDay,
                            .meetingLocation = g.meetingLocation,
                            .memberCount = g.members.size()};
    }
    co_return list;
}

QCoro::Task<QList<GroupMember>> DemoChurchRepository::groupMembers(qint64 groupId)
{
    co_await answer();
    const DemoChurch& church = *m_church;
    const DemoGroup& group = church.groups[groupAt(church, groupId)];
    QList<GroupMember> list;
    for (const DemoGroupMembership& pair : group.members) {
        // Throws 404 when the member does not exist, which fails the whole listing. Each stored
        // membership must therefore name a member still in the church.
        const DemoMember& member = church.memberById(pair.memberId);
        // A membership holds no date of its own, so joinedOn is the member's join date from their
        // record.
        list << GroupMember{.memberId = member.id, .fullName = member.fullName(), .phone = member.phone, .role = pair.role, .joinedOn = member.joinDate};
    }
    co_return list;
}

QCoro::Task<void> DemoChurchRepository::createGroup(NewGroup g)
{
    co_await answer();
    QList<DemoGroup>& groups = m_church->groups;
    DemoGroup group{.id = nextId(groups),
                    .name = g.name.toUpper(),
                    .type = g.groupType.name,
                    .leader = std::nullopt,
                    .meetingDay = g.meetingDay,
                    .meetingLocation = g.meetingLocation,
                    .members = {}};
    // The leader is recorded twice, as the group's leader name and as its first membership.
    // Without a leader the group starts empty.
    if (g.leader) {
        group.leader = g.leader->fullName;
        group.members << DemoGroupMembership{g.leader->id, kLeader};
    }
    groups << group;
}

QCoro::Task<void> DemoChurchRepository::updateGroup(ChurchGroup existing, NewGroup g)
{
    co_await answer();
    DemoChurch& church = *m_church;
    DemoGroup& stored = church.groups[groupAt(church, existing.id)];
    // The edits are made on a copy that is stored in one step at the end.
    DemoGroup group = stored;
    // A new leader joins as leader; an earlier leader keeps their place and role.
    if (!g.keepLeader && g.leader && !hasPair(group, g.leader->id))
        group.members << DemoGroupMembership{g.leader->id, kLeader};
    group.name = g.name.toUpper();
    group.type = g.groupType.name;
    // Three cases: keepLeader leaves the name alone, a chosen leader replaces it, and no leader
    // clears it. None of them removes anyone from the membership list.
    if (!g.keepLeader)
        group.leader = g.leader ? std::optional<QString>(g.leader->fullName) : std::nullopt;
    group.meetingDay = g.meetingDay;
    group.meetingLocation = g.meetingLocation;
    stored = group;
}

QCoro::Task<void> DemoChurchRepository::deleteGroup(ChurchGroup g)
{
    co_await answer();
    DemoChurch& church = *m_church;
    // The memberships are part of the group and go with it; the member records are not touched.
    church.groups.removeAt(groupAt(church, g.id));
}

QCoro::Task<void> DemoChurchRepository::addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role)
{
    co_await answer();
    DemoChurch& church = *m_church;
    DemoGroup& stored = church.groups[groupAt(church, group.id)];
    // Keeps a member to one membership per group, the same rule updateGroup follows for a new
    // leader.
    if (hasPair(stored, member.id))
        throw ApiException(RepositoryText::alreadyInGroup, 400);
    // Only the membership is added: even a leader role given here leaves the group's leader name
    // as it was.
    stored.members << DemoGroupMembership{member.id, role ? role->name : QStringLiteral("MEMBER")};
}

// ---- services -------------------------------------------------------------------------

QCoro::Task<QList<ChurchService>> DemoChurchRepository::services(int take)
{
    Q_UNUSED(take);  // the demo always shows its twelve newest
    co_await answer();
    const QList<ChurchService>& all = m_church->services;
    QList<ChurchService> newest;
    // The list is oldest first, so walking back from the end gives the newest first. The signed
    // index lets the loop end at -1 and skip an empty list.
    for (qsizetype k = all.size() - 1; k >= 0 && newest.size() < 12; --k)
        newest << all[k];
    co_return newest;
}

QCoro::Task<void> DemoChurchRepository::createService(NewService s)
{
    co_await answer();
    QList<ChurchService>& services = m_church->services;
    // The demo keeps no new converts from the form on a new service.
    services << serviceFrom(nextId(services), s, 0);
    // The form may carry a past date, so the appended service has to be moved to its place before
    // services() reads the list.
    oldestFirst(services);
}

QCoro::Task<void> DemoChurchRepository::updateService(ChurchService existing, NewService s)
{
    co_await answer();
    QList<ChurchService>& services = m_church->services;
    const qsizetype at = positionOf(services, existing.id);
    if (at < 0)
        throw ApiException(NotFoundText::service, 404);
    // Unlike on creation, the new converts from the form are kept here.
    services[at] = serviceFrom(services[at].id, s, s.newConverts);
    // The edit may have changed the date; after this sort the index found above no longer points
    // to the service.
    oldestFirst(services);
}

QCoro::Task<void> DemoChurchRepository::deleteService(ChurchService s)
{
    co_await answer();
    const qint64 id = s.id;
    // An id that is not in the list is passed over silently, where deleting an unknown campaign or
    // group answers 404. Removal keeps the order, so no sort follows.
    m_church->services.removeIf([id](const ChurchService& x) { return x.id == id; });
}
