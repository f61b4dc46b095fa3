/*
 * Reads and changes church groups, their memberships and the recorded services in the local SQLite
 * database. The public calls return coroutine tasks that hand a lambda to readJob or writeJob;
 * reads turn rows into the app's value types, while writes check their input first and throw
 * ApiException before anything is changed. Work that touches both a group and its memberships runs
 * in one transaction. Creating, updating and adding members share the membership insert and the
 * leader role lookup, and services share one column list and one date check.
 */
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "data/local/local_row_values.h"

#include <SQLiteCpp/SQLiteCpp.h>

// Groups with their memberships, and the attendance of services. A membership ends by
// getting a left_on date and keeps its row, so a member who comes back is re-activated
// rather than added twice.

namespace {

// These constants feed the row helpers such as insertRow and updateRow. The SQL texts below spell
// the table names out themselves, so renaming a table means changing both places.
const QString groupsTable = QStringLiteral("groups");
const QString membershipsTable = QStringLiteral("group_members");
const QString servicesTable = QStringLiteral("services");
const QString leaderRoleCode = QStringLiteral("LEADER");

const QString enterGroupName = QStringLiteral("Enter the group name.");
const QString duplicateGroup = QStringLiteral("A group with this name already exists.");
const QString serviceTooFar = QStringLiteral("Service date is too far in the future.");
const QString duplicateService = QStringLiteral("This service has already been recorded for that date.");

// How far ahead a service may be dated: 30 days.
constexpr qint64 serviceWindowSeconds = 30 * 24 * 60 * 60;

// Gives the form in which group names are stored and compared: trimmed and upper-cased, so " Youth
// choir " becomes "YOUTH CHOIR". A name of nothing but spaces is refused as empty. Both callers
// run it before their duplicate check, which relies on this form.
QString checkedGroupName(const NewGroup& g)
{
    const QString name = g.name.trimmed().toUpper();
    if (name.isEmpty())
        throw ApiException(enterGroupName, 400);
    return name;
}

}  // namespace

// Looks the role up by its code, since its id is data and not a constant. Without such a role the
// result is a null QVariant, and the leader's membership is then written with no role instead of
// failing.
QVariant LocalChurchRepository::leaderRoleId() const
{
    const std::optional<Lookup> leader = byCode(LookupKind::groupRole, leaderRoleCode);
    return leader ? QVariant(leader->id) : QVariant();
}

// Adds a current membership, marked as such by the null left_on, starting today. It does not look
// for an existing row: callers must first make sure the member has none in this group, or the
// member would be listed twice. The stamp comes from the caller so that rows written together
// carry the same time.
void LocalChurchRepository::insertMembership(qint64 groupId, qint64 memberId, const QVariant& roleId, const QString& stamp) const
{
    insertRow(membershipsTable, {{QStringLiteral("sync_id"), newSyncId()},
                                 {QStringLiteral("group_id"), groupId},
                                 {QStringLiteral("member_id"), memberId},
                                 {QStringLiteral("role_id"), roleId},
                                 {QStringLiteral("joined_on"), dateOnly(m_clock->today())},
                                 {QStringLiteral("left_on"), QVariant()},
                                 {QStringLiteral("created_at"), stamp},
                                 {QStringLiteral("updated_at"), stamp}});
}

QCoro::Task<QList<ChurchGroup>> LocalChurchRepository::groups()
{
    return readJob([this] {
        QList<ChurchGroup> out;
        // The subquery counts current memberships only, so people who left do not raise
        // member_count. The LEFT JOIN keeps groups that have no leader in the list. The leader's
        // name columns get the l_ prefix that is passed to fullName below.
        const QList<Row> rows = query(QStringLiteral(
            "SELECT g.*, (SELECT COUNT(*) FROM group_members gm WHERE gm.group_id = g.id AND gm.left_on IS NULL) AS member_count, "
            "m.first_name AS l_first_name, m.middle_name AS l_middle_name, m.last_name AS l_last_name "
            "FROM groups g LEFT JOIN members m ON m.id = g.leader_id WHERE g.is_active = 1 ORDER BY g.name"));
        for (const Row& r : rows) {
            const bool hasLeader = !r.value(QStringLiteral("leader_id")).isNull();
            out.append(ChurchGroup{.id = r.value(QStringLiteral("id")).toLongLong(),
                                   .description = textOrNone(r.value(QStringLiteral("description"))),
                                   .meetingTime = textOrNone(r.value(QStringLiteral("meeting_time"))),
                                   .name = r.value(QStringLiteral("name")).toString(),
                                   .type = name(integerOrNone(r.value(QStringLiteral("type_id")))),
                                   .leader = hasLeader ? std::optional<QString>(fullName(r, QStringLiteral("l_"))) : std::nullopt,
                                   .meetingDay = textOrNone(r.value(QStringLiteral("meeting_day"))),
                                   .meetingLocation = textOrNone(r.value(QStringLiteral("meeting_location"))),
                                   .memberCount = r.value(QStringLiteral("member_count")).toLongLong()});
        }
        return out;
    });
}

QCoro::Task<QList<GroupMember>> LocalChurchRepository::groupMembers(qint64 groupId)
{
    return readJob([this, groupId] {
        QList<GroupMember> out;
        // Only role_id and joined_on are taken from the membership, so the id column in the result
        // comes from m.* and is the member's id. Adding gm.id without an alias would make that
        // name ambiguous.
        const QList<Row> rows = query(QStringLiteral("SELECT gm.role_id, gm.joined_on, m.* FROM group_members gm JOIN members m ON m.id = gm.member_id "
                                                     "WHERE gm.group_id = ? AND gm.left_on IS NULL ORDER BY m.first_name, m.last_name"),
                                      {groupId});
        for (const Row& r : rows) {
            out.append(GroupMember{.memberId = r.value(QStringLiteral("id")).toLongLong(),
                                   .fullName = fullName(r),
                                   .phone = textOrNone(r.value(QStringLiteral("phone"))),
                                   .role = name(integerOrNone(r.value(QStringLiteral("role_id")))),
                                   .joinedOn = date(r.value(QStringLiteral("joined_on"))).value_or(today())});
        }
        return out;
    });
}

QCoro::Task<void> LocalChurchRepository::createGroup(NewGroup g)
{
    return writeJob([this, g] {
        const QString groupName = checkedGroupName(g);
        // Inactive groups count: their names stay taken.
        if (count(QStringLiteral("SELECT COUNT(*) FROM groups WHERE UPPER(name) = ?"), {groupName}) > 0)
            throw ApiException(duplicateGroup, 400);

        const QString stamp = now();
        // Lookups are read before the transaction opens, so that it spans just the writes.
        const std::optional<Lookup> campus = defaultLookup(LookupKind::campus);
        const QVariant leaderRole = leaderRoleId();

        // The group and its leader's membership are stored together or not at all: if either
        // insert throws, the transaction object is destroyed without a commit and rolls back.
        SQLite::Transaction transaction(db());
        const qint64 id = insertRow(groupsTable, {{QStringLiteral("sync_id"), newSyncId()},
                                                  {QStringLiteral("name"), groupName},
                                                  {QStringLiteral("type_id"), g.groupType.id},
                                                  {QStringLiteral("description"), orNull(clean(g.description))},
                                                  {QStringLiteral("campus_id"), campus ? QVariant(campus->id) : QVariant()},
                                                  {QStringLiteral("leader_id"), g.leader ? QVariant(g.leader->id) : QVariant()},
                                                  {QStringLiteral("meeting_day"), orNull(clean(g.meetingDay))},
                                                  {QStringLiteral("meeting_time"), orNull(clean(g.meetingTime))},
                                                  {QStringLiteral("meeting_location"), orNull(clean(g.meetingLocation))},
                                                  {QStringLiteral("is_active"), 1},
                                                  {QStringLiteral("created_at"), stamp},
                                                  {QStringLiteral("updated_at"), stamp}});
        // A new group has no memberships yet, so the leader can be inserted without looking for an
        // earlier row.
        if (g.leader)
            insertMembership(id, g.leader->id, leaderRole, stamp);
        transaction.commit();
    });
}

QCoro::Task<void> LocalChurchRepository::updateGroup(ChurchGroup existing, NewGroup g)
{
    return writeJob([this, existing, g] {
        const QString groupName = checkedGroupName(g);
        // The returned row is not used; the call is here to stop with the not-found message before
        // any other check or write.
        row(groupsTable, existing.id, NotFoundText::group);
        // The group's own row is left out of the count, otherwise saving a group under its
        // unchanged name would be refused as a duplicate.
        if (count(QStringLiteral("SELECT COUNT(*) FROM groups WHERE UPPER(name) = ? AND id != ?"), {groupName, existing.id}) > 0)
            throw ApiException(duplicateGroup, 400);

        const QString stamp = now();
        const QVariant leaderRole = leaderRoleId();
        // A new leader who already belongs keeps the role of that membership.
        const bool leaderNeedsMembership =
            !g.keepLeader && g.leader &&
            count(QStringLiteral("SELECT COUNT(*) FROM group_members WHERE group_id = ? AND member_id = ? AND left_on IS NULL"),
                  {existing.id, g.leader->id}) == 0;

        // The columns are gathered in steps because leader_id is optional. With keepLeader set it
        // is left out and the stored leader stays; with keepLeader unset and no leader given it is
        // written as null. The former leader's membership is not touched in either case.
        Columns values = {{QStringLiteral("name"), groupName},
                          {QStringLiteral("type_id"), g.groupType.id},
                          {QStringLiteral("description"), orNull(clean(g.description))}};
        if (!g.keepLeader)
            values << std::pair{QStringLiteral("leader_id"), g.leader ? QVariant(g.leader->id) : QVariant()};
        values << Columns{{QStringLiteral("meeting_day"), orNull(clean(g.meetingDay))},
                          {QStringLiteral("meeting_time"), orNull(clean(g.meetingTime))},
                          {QStringLiteral("meeting_location"), orNull(clean(g.meetingLocation))},
                          {QStringLiteral("updated_at"), stamp}};

        SQLite::Transaction transaction(db());
        updateRow(groupsTable, existing.id, values);
        if (leaderNeedsMembership) {
            // The count above found no current membership, so a row found here is one that has
            // ended. If there are several, the lowest id is taken and the others keep their
            // left_on dates.
            const std::optional<Row> past = queryRow(
                QStringLiteral("SELECT id FROM group_members WHERE group_id = ? AND member_id = ? ORDER BY id LIMIT 1"), {existing.id, g.leader->id});
            if (past) {
                // Coming back as leader: the old membership returns with its first joining date.
                updateRow(membershipsTable, past->value(QStringLiteral("id")).toLongLong(),
                          {{QStringLiteral("left_on"), QVariant()}, {QStringLiteral("role_id"), leaderRole}, {QStringLiteral("updated_at"), stamp}});
            } else {
                insertMembership(existing.id, g.leader->id, leaderRole, stamp);
            }
        }
        transaction.commit();
    });
}

QCoro::Task<void> LocalChurchRepository::deleteGroup(ChurchGroup g)
{
    return writeJob([this, g] {
        // Checked before the transaction starts, so a group that is already gone changes nothing.
        row(groupsTable, g.id, NotFoundText::group);
        SQLite::Transaction transaction(db());
        // Memberships go with their group and are not recorded as deletions of their own.
        execute(QStringLiteral("DELETE FROM group_members WHERE group_id = ?"), {g.id});
        // The open transaction is passed on, so removing the group and removing its memberships
        // succeed or fail as one; the commit follows here.
        deleteRows(transaction, groupsTable, {g.id});
        transaction.commit();
    });
}

QCoro::Task<void> LocalChurchRepository::addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role)
{
    return writeJob([this, group, member, role] {
        // Rows from the server may hold a member's earlier memberships beside the current
        // one: the current one decides, so a member is never in a group twice.
        const std::optional<Row> earlier =
            queryRow(QStringLiteral("SELECT id, left_on FROM group_members WHERE group_id = ? AND member_id = ? ORDER BY left_on IS NULL DESC, id LIMIT 1"),
                     {group.id, member.id});
        const QString stamp = now();
        if (earlier && earlier->value(QStringLiteral("left_on")).isNull())
            throw ApiException(RepositoryText::alreadyInGroup, 400);

        if (earlier) {
            // Re-activates the ended row. Here joined_on restarts at today, unlike a return as
            // leader in updateGroup, which keeps the first date. The role is overwritten as well,
            // so one held before does not come back by itself.
            updateRow(membershipsTable, earlier->value(QStringLiteral("id")).toLongLong(),
                      {{QStringLiteral("left_on"), QVariant()},
                       {QStringLiteral("role_id"), role ? QVariant(role->id) : QVariant()},
                       {QStringLiteral("joined_on"), dateOnly(m_clock->today())},
                       {QStringLiteral("updated_at"), stamp}});
            return;
        }
        // A first membership without a chosen role gets the default group role, or null when no
        // default exists.
        QVariant roleId;
        if (role) {
            roleId = role->id;
        } else if (const std::optional<Lookup> fallback = defaultLookup(LookupKind::groupRole)) {
            roleId = fallback->id;
        }
        insertMembership(group.id, member.id, roleId, stamp);
    });
}

// Deletes a single row that needs no other rows removed with it. Groups do not go through here
// because their memberships must be deleted in the same transaction.
void LocalChurchRepository::deleteById(const QString& table, qint64 id, const QString& notFoundMessage) const
{
    row(table, id, notFoundMessage);
    SQLite::Transaction transaction(db());
    deleteRows(transaction, table, {id});
    transaction.commit();
}

// ---- services ----

void LocalChurchRepository::checkServiceDate(const QDateTime& date) const
{
    // The limit moves with the clock: now plus 2,592,000 seconds. A date exactly on the limit
    // passes, and past dates are accepted however old they are, so earlier services can still be
    // entered.
    if (date > m_clock->now().addSecs(serviceWindowSeconds))
        throw ApiException(serviceTooFar, 400);
}

// Holds the columns that a user can edit, shared by createService and updateService. Sync id,
// campus and creation time are left out on purpose, as an update must not overwrite them; each
// caller adds its own timestamps.
LocalChurchRepository::Columns LocalChurchRepository::serviceValues(const NewService& s) const
{
    const std::optional<QString> preacher = clean(s.preacher);
    return {{QStringLiteral("date"), dateOnly(s.date)},
            {QStringLiteral("service_type_id"), s.serviceType.id},
            {QStringLiteral("theme"), orNull(clean(s.theme))},
            {QStringLiteral("preacher"), preacher ? QVariant(preacher->toUpper()) : QVariant()},
            {QStringLiteral("men"), s.men},
            {QStringLiteral("women"), s.women},
            {QStringLiteral("youth"), s.youth},
            {QStringLiteral("children"), s.children},
            {QStringLiteral("visitors"), s.visitors},
            {QStringLiteral("new_converts"), s.newConverts}};
}

QCoro::Task<QList<ChurchService>> LocalChurchRepository::services(int take)
{
    return readJob([this, take] { return serviceList(take); });
}

// Carries the query without the job wrapper; services() runs it inside readJob.
QList<ChurchService> LocalChurchRepository::serviceList(int take) const
{
    QList<ChurchService> out;
    // Newest first, with the higher id first among services on the same date, so the order is
    // stable. SQLite treats a negative LIMIT as no limit.
    for (const Row& r : query(QStringLiteral("SELECT * FROM services ORDER BY date DESC, id DESC LIMIT ?"), {take})) {
        // A missing date falls back to today and an unknown service type to "Service", so a row
        // with gaps is still listed.
        ChurchService s{.id = r.value(QStringLiteral("id")).toLongLong(),
                        .newConverts = r.value(QStringLiteral("new_converts")).toLongLong(),
                        .date = date(r.value(QStringLiteral("date"))).value_or(today()),
                        .serviceType = name(integerOrNone(r.value(QStringLiteral("service_type_id")))).value_or(QStringLiteral("Service")),
                        .theme = textOrNone(r.value(QStringLiteral("theme"))),
                        .preacher = textOrNone(r.value(QStringLiteral("preacher"))),
                        .men = r.value(QStringLiteral("men")).toLongLong(),
                        .women = r.value(QStringLiteral("women")).toLongLong(),
                        .youth = r.value(QStringLiteral("youth")).toLongLong(),
                        .children = r.value(QStringLiteral("children")).toLongLong(),
                        .visitors = r.value(QStringLiteral("visitors")).toLongLong()};
        // Visitors and new converts are counted apart from the attendance total.
        s.total = s.men + s.women + s.youth + s.children;
        // For 40 men, 55 women, 20 youth, 15 children and 12 visitors the total is 130, not 142.
        out.append(s);
    }
    return out;
}

QCoro::Task<void> LocalChurchRepository::createService(NewService s)
{
    return writeJob([this, s] {
        checkServiceDate(s.date);
        const std::optional<Lookup> campus = defaultLookup(LookupKind::campus);
        // A service is a duplicate when type, day and campus all match. A missing campus counts as
        // 0 on both sides, because in SQL a comparison with NULL is never true and two services
        // without a campus would otherwise not be seen as equal.
        if (count(QStringLiteral("SELECT COUNT(*) FROM services WHERE service_type_id = ? AND date = ? AND IFNULL(campus_id, 0) = ?"),
                  {s.serviceType.id, dateOnly(s.date), campus ? campus->id : 0})
            > 0)
            throw ApiException(duplicateService, 400);

        const QString stamp = now();
        Columns values = {{QStringLiteral("sync_id"), newSyncId()}};
        values << serviceValues(s);
        values << Columns{{QStringLiteral("campus_id"), campus ? QVariant(campus->id) : QVariant()},
                          {QStringLiteral("created_at"), stamp},
                          {QStringLiteral("updated_at"), stamp}};
        insertRow(servicesTable, values);
    });
}

QCoro::Task<void> LocalChurchRepository::updateService(ChurchService existing, NewService s)
{
    return writeJob([this, existing, s] {
        checkServiceDate(s.date);
        // The campus is taken from the stored row, not from the current default, because an update
        // leaves campus_id as it is. The duplicate check must therefore compare within the campus
        // the service already belongs to.
        const Row stored = row(servicesTable, existing.id, NotFoundText::service);
        const QVariant campus = stored.value(QStringLiteral("campus_id"));
        // The same test as in createService, except that the service's own row is left out, so
        // that changing only the attendance figures is not refused.
        if (count(QStringLiteral("SELECT COUNT(*) FROM services WHERE service_type_id = ? AND date = ? AND IFNULL(campus_id, 0) = ? AND id != ?"),
                  {s.serviceType.id, dateOnly(s.date), campus.isNull() ? 0 : campus.toLongLong(), existing.id})
            > 0)
            throw ApiException(duplicateService, 400);

        Columns values = serviceValues(s);
        values << std::pair{QStringLiteral("updated_at"), QVariant(now())};
        updateRow(servicesTable, existing.id, values);
    });
}

QCoro::Task<void> LocalChurchRepository::deleteService(ChurchService s)
{
    return writeJob([this, s] { deleteById(servicesTable, s.id, NotFoundText::service); });
}
