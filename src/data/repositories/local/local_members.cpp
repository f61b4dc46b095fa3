/*
 * Turns a NewMember into a row of the members table and turns stored rows back into summaries and
 * details. The writing operations share memberValues for the columns a form can set, and add the
 * number, sync id and time stamps themselves; createMember and updateMember run validateMember
 * first. Reading goes the other way: memberSummary builds one list entry, and memberDetail adds
 * the remaining fields, the groups, and the giving and pledges the user may see. The paged list
 * builds its SQL from a filter and a search text, with the text bound as arguments. Create and
 * update write first, then read the detail back from the stored row.
 */
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "data/local/local_row_values.h"
#include "data/models/member_rules.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace {

// The importer passes the same table name and prefix to nextNumber, so single inserts and batches
// draw from one series of numbers. A change here has to be made there as well.
const QString membersTable = QStringLiteral("members");
const QString memberNumberPrefix = QStringLiteral("APP-MBR");

// Names and similar texts are stored in capitals, and the member search raises its term the same
// way with Qt. That matters for a letter such as é, whose case SQLite's LIKE does not ignore.
QVariant upperOrNull(const std::optional<QString>& s) { return s ? QVariant(s->toUpper()) : QVariant(); }

// Keeps only 0 to 9 and drops blanks, signs and letters: "0712-345 678" becomes "0712345678".
// QChar::isDigit would also let through the digits of other scripts.
QString digitsOf(const QString& s)
{
    QString digits;
    for (const QChar c : s) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

// Stands in for a missing date of birth in memberDetail, where the field takes a plain date.
QDateTime noDate() { return localDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

}  // namespace

// ---- stored values ----

QVariant LocalChurchRepository::dateColumn(const std::optional<QDateTime>& d)
{
    // A missing date and an invalid one are both stored as NULL.
    return d && d->isValid() ? QVariant(dateOnly(*d)) : QVariant();
}

// ---- checks and column values ----

std::optional<QString> LocalChurchRepository::validateMember(const NewMember& m) const
{
    // Refuses by throwing a 400, with the names tested first, so only the first problem found is
    // reported. On success it returns the cleaned e-mail, which createMember and updateMember put
    // back into the member before saving.
    if (m.firstName.trimmed().isEmpty() || m.lastName.trimmed().isEmpty())
        throw ApiException(QStringLiteral("First and last name are required."), 400);
    // One reading of the clock serves both date checks.
    const QDateTime at = m_clock->now();
    if (m.dateOfBirth > at)
        throw ApiException(QStringLiteral("Date of birth cannot be in the future."), 400);
    if (m.baptismDate && *m.baptismDate > at)
        throw ApiException(QStringLiteral("Baptism date cannot be in the future."), 400);
    const std::optional<QString> email = clean(m.email);
    // Static, so the pattern is built on the first call and reused by later ones.
    static const QRegularExpression emailForm(MemberRules::emailPattern);
    if (email && !emailForm.match(*email).hasMatch())
        throw ApiException(QStringLiteral("Please enter a valid email address."), 400);
    return email;
}

// Gives the columns that insert, update and import have in common. The sync id, member number and
// time stamps are left out on purpose: an update must not replace the first two or the creation
// time, so each caller adds what it needs. `joinFallback` is the join date used when the member
// brings none: today for a new member, the kept date for an update.
LocalChurchRepository::Columns LocalChurchRepository::memberValues(const NewMember& m, const QVariant& joinFallback) const
{
    // The form's required choices arrive as 0 when the importer has none.
    const auto required = [](qint64 id) { return id > 0 ? QVariant(id) : QVariant(); };
    // An id that is given wins; otherwise the list's default is looked up, and without a default
    // the column becomes NULL. The importer fills these ids in beforehand, so its rows come here
    // for a lookup only when a list has no default.
    const auto orDefault = [&](const std::optional<qint64>& id, const QString& kindKey) {
        if (id)
            return QVariant(*id);
        const std::optional<Lookup> fallback = defaultLookup(kindKey);
        return fallback ? QVariant(fallback->id) : QVariant();
    };
    // A baptism date alone marks the member as baptized: with isBaptized false and a date given,
    // is_baptized is stored as 1.
    return Columns{
        {QStringLiteral("first_name"), m.firstName.trimmed().toUpper()},
        {QStringLiteral("middle_name"), upperOrNull(clean(m.middleName))},
        {QStringLiteral("last_name"), m.lastName.trimmed().toUpper()},
        {QStringLiteral("gender_id"), required(m.genderId)},
        {QStringLiteral("date_of_birth"), dateColumn(m.dateOfBirth)},
        {QStringLiteral("marital_status_id"), required(m.maritalStatusId)},
        {QStringLiteral("member_status_id"), orDefault(m.memberStatusId, LookupKind::memberStatus)},
        {QStringLiteral("membership_type_id"), orDefault(m.membershipTypeId, LookupKind::membershipType)},
        {QStringLiteral("campus_id"), orDefault(m.campusId, LookupKind::campus)},
        {QStringLiteral("phone"), orNull(normalizePhone(m.phone))},
        {QStringLiteral("alternate_phone"), orNull(normalizePhone(m.alternatePhone))},
        {QStringLiteral("email"), orNull(clean(m.email))},
        {QStringLiteral("id_number"), upperOrNull(clean(m.idNumber))},
        {QStringLiteral("address"), orNull(clean(m.address))},
        {QStringLiteral("residence"), upperOrNull(clean(m.residence))},
        {QStringLiteral("occupation"), upperOrNull(clean(m.occupation))},
        {QStringLiteral("join_date"), m.joinDate ? dateColumn(*m.joinDate) : joinFallback},
        {QStringLiteral("is_baptized"), m.isBaptized || m.baptismDate ? 1 : 0},
        {QStringLiteral("baptism_date"), dateColumn(m.baptismDate)},
    };
}

// Does the insert itself and returns the new row's id. It starts no job of its own, so callers run
// it inside their write job, and it does not validate: createMember does that before calling it.
qint64 LocalChurchRepository::insertMemberNow(const NewMember& m)
{
    // Taken once, so created_at and updated_at are equal on a new row.
    const QString stamp = now();
    Columns values{
        {QStringLiteral("sync_id"), newSyncId()},
        {QStringLiteral("member_number"), nextNumber(membersTable, QStringLiteral("member_number"), memberNumberPrefix)},
    };
    values << memberValues(m, dateColumn(today()));
    values << Columns{{QStringLiteral("created_at"), stamp}, {QStringLiteral("updated_at"), stamp}};
    return insertRow(membersTable, values);
}

// ---- reading ----

qint64 LocalChurchRepository::age(const QVariant& dateOfBirth, const QDateTime& at)
{
    // No date of birth gives age 0, the same as for a child under one.
    const std::optional<QDateTime> birth = date(dateOfBirth);
    if (!birth)
        return 0;
    const QDate born = birth->date();
    const int year = at.date().year();
    QDate birthday(year, born.month(), born.day());
    // A 29 February birthday comes on 1 March in other years.
    if (!birthday.isValid())
        birthday = QDate(year, 3, 1);
    // Counts calendar years, then takes one off while this year's birthday is still ahead. Born 10
    // June 2000 and asked on 9 June 2024: 24 less 1 is 23; from the start of 10 June it is 24.
    qint64 years = year - born.year();
    // Where the clocks skip midnight the birthday starts at the first moment that exists.
    if (localDateTime(birthday, QTime(0, 0)) > at)
        --years;
    // A birth date later than `at` would count below zero: born in December and asked in June of
    // the same year gives 0 less 1, returned as 0.
    return std::max<qint64>(years, 0);
}

// The caller passes the active status ids in, so a page of members reads them once rather than
// once per row.
MemberSummary LocalChurchRepository::memberSummary(const Row& r, const QSet<qint64>& activeIds) const
{
    MemberSummary s;
    s.id = r.value(QStringLiteral("id")).toLongLong();
    s.memberNumber = r.value(QStringLiteral("member_number")).toString();
    s.fullName = fullName(r);
    s.firstName = r.value(QStringLiteral("first_name")).toString();
    s.lastName = r.value(QStringLiteral("last_name")).toString();
    s.phone = textOrNone(r.value(QStringLiteral("phone")));
    s.email = textOrNone(r.value(QStringLiteral("email")));
    s.gender = name(integerOrNone(r.value(QStringLiteral("gender_id"))));
    s.age = age(r.value(QStringLiteral("date_of_birth")), m_clock->now());
    const std::optional<qint64> status = integerOrNone(r.value(QStringLiteral("member_status_id")));
    s.status = name(status);
    s.membershipType = name(integerOrNone(r.value(QStringLiteral("membership_type_id"))));
    s.campus = name(integerOrNone(r.value(QStringLiteral("campus_id"))));
    // A member without a status is not active.
    s.isActiveMember = status && activeIds.contains(*status);
    s.syncId = textOrNone(r.value(QStringLiteral("sync_id")));
    return s;
}

MemberDetail LocalChurchRepository::memberDetail(qint64 id) const
{
    const Row r = memberRow(id);

    MemberDetail d;
    d.summary = memberSummary(r, activeStatusIds());
    d.middleName = textOrNone(r.value(QStringLiteral("middle_name")));
    // A missing date of birth shows as 1 January 1900 here, while the summary's age for the same
    // row is 0.
    d.dateOfBirth = date(r.value(QStringLiteral("date_of_birth"))).value_or(noDate());
    // A missing join date shows as today. Since updateMember falls back to the date in the detail
    // it is given, saving that detail without a join date stores this one.
    d.joinDate = date(r.value(QStringLiteral("join_date"))).value_or(today());
    d.alternatePhone = textOrNone(r.value(QStringLiteral("alternate_phone")));
    d.address = textOrNone(r.value(QStringLiteral("address")));
    d.residence = textOrNone(r.value(QStringLiteral("residence")));
    d.occupation = textOrNone(r.value(QStringLiteral("occupation")));
    d.maritalStatus = name(integerOrNone(r.value(QStringLiteral("marital_status_id"))));
    d.idNumber = textOrNone(r.value(QStringLiteral("id_number")));
    d.isBaptized = r.value(QStringLiteral("is_baptized")).toLongLong() == 1;
    d.baptismDate = date(r.value(QStringLiteral("baptism_date")));

    // Only memberships still open are listed; a group the member has left has a left_on date and
    // drops out.
    for (const Row& g : query(QStringLiteral("SELECT g.id, g.name, gm.role_id, gm.joined_on FROM group_members gm JOIN groups g ON g.id = gm.group_id "
                                             "WHERE gm.member_id = ? AND gm.left_on IS NULL ORDER BY g.name"),
                              {id})) {
        d.groups.append(MemberGroup{.groupId = g.value(QStringLiteral("id")).toLongLong(),
                                    .group = g.value(QStringLiteral("name")).toString(),
                                    .role = name(integerOrNone(g.value(QStringLiteral("role_id"))))});
    }

    // A member's giving and pledges only for a user the church lets see giving.
    const Me user = meNow();
    // Without the right, the gifts are not queried at all and the field stays as it was
    // constructed.
    if (user.can(QStringLiteral("contributions"), EntityAction::read))
        d.giving = memberGiving(id);
    if (user.can(QStringLiteral("pledges"), EntityAction::read)) {
        for (const Row& p : query(QStringLiteral("SELECT * FROM pledges WHERE member_id = ? ORDER BY pledge_date DESC"), {id}))
            d.pledges.append(pledge(p));
    }
    return d;
}

MemberGiving LocalChurchRepository::memberGiving(qint64 id) const
{
    // Only posted gifts count as money, in the base currency.
    const QString yearStart = dateOnly(QDate(m_clock->today().year(), 1, 1));
    // Each gift is converted at its own rate before adding: 100 at a rate of 130 counts as 13000.
    // The CASE has no ELSE, so gifts before 1 January yield NULL, which SUM skips; IFNULL turns
    // the sum of no gifts into 0. MAX(date) stays NULL when nothing is posted.
    const std::optional<Row> totals = queryRow(
        QStringLiteral("SELECT IFNULL(SUM(total * exchange_rate), 0) AS lifetime, IFNULL(SUM(CASE WHEN date >= ? THEN total * exchange_rate END), 0) AS ytd, "
                       "MAX(date) AS last FROM contributions WHERE member_id = ? AND status = 'posted'"),
        {yearStart, id});
    MemberGiving giving;
    if (totals) {
        // Rounded once, after the sum, so the rounding of single gifts does not add up.
        giving.lifetimeTotal = Money::round(totals->value(QStringLiteral("lifetime")).toDouble());
        giving.yearToDate = Money::round(totals->value(QStringLiteral("ytd")).toDouble());
        giving.lastGiftDate = date(totals->value(QStringLiteral("last")));
    }
    // The latest gifts of every status, drafts and reversed ones included.
    for (const Row& c : query(QStringLiteral("SELECT * FROM contributions WHERE member_id = ? ORDER BY date DESC, id DESC LIMIT 10"), {id}))
        giving.recent.append(contributionSummary(c));
    return giving;
}

// ---- operations ----

QCoro::Task<Paged<MemberSummary>> LocalChurchRepository::members(QString filter, std::optional<QString> search, int take, int skip)
{
    search = boundedSearch(std::move(search));
    return readJob([this, filter, search, take, skip] {
        // The ? marks are filled by position, so each test added below must append its arguments
        // in the same order.
        QStringList conditions;
        QVariantList args;
        // Visitors are picked by membership type, whatever their status. Any filter value other
        // than visitors or all falls through to active members.
        if (filter == MemberFilter::visitors)
            conditions << QStringLiteral("membership_type_id IN ") + in(visitorTypeIds());
        else if (filter != MemberFilter::all)
            conditions << QStringLiteral("member_status_id IN ") + in(activeStatusIds());

        const std::optional<QString> cleaned = clean(search);
        if (cleaned) {
            const QString s = cleaned->toUpper();
            const QString pattern = likeContaining(s);
            // SQLite's UPPER changes ASCII letters only, and LIKE already ignores their case:
            // the texts are compared as stored, without a copy of each.
            QStringList tests;
            // Telephones are stored as 254...: a local number typed with its 0 still finds them.
            // Tested first: a typed number finds most of its members by the phone, which spares
            // them the other tests.
            const QString digits = digitsOf(s);
            // With fewer than three digits there is no phone test. "0712 345" has the digits
            // 0712345, loses its 0 and is sought as 712345, which is found within 254712345678.
            if (digits.size() >= 3) {
                tests << QStringLiteral("phone LIKE ?");
                args << likeContaining(digits.startsWith(u'0') ? digits.mid(1) : digits);
            }
            if (s.contains(u' ') || s.contains(u'%') || s.contains(u'_')) {
                // A full name as typed ("jane kamau") finds the member, middle name or none, as
                // the giving search finds a giver.
                tests << QStringLiteral("(first_name || ' ' || IFNULL(middle_name, '') || ' ' || last_name) LIKE ?")
                      << QStringLiteral("(first_name || ' ' || last_name) LIKE ?");
                // Both forms are needed. Without a middle name the first one leaves two blanks
                // between the names, which a term typed with one blank would miss; the second also
                // finds a member who has a middle name when it was not typed.
                args << pattern << pattern;
            } else {
                // A term without a blank or a wildcard cannot reach across the blanks between
                // the names: it is in the full name when it is in one of them.
                tests << QStringLiteral("first_name LIKE ?") << QStringLiteral("last_name LIKE ?") << QStringLiteral("middle_name LIKE ?");
                args << pattern << pattern << pattern;
            }
            tests << QStringLiteral("IFNULL(member_number, '') LIKE ?") << QStringLiteral("IFNULL(email, '') LIKE ?");
            args << pattern << pattern;
            // The brackets keep the OR tests together; without them AND would bind tighter, and
            // most tests would escape the status or type filter.
            conditions << u'(' + tests.join(QStringLiteral(" OR ")) + u')';
        }
        const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

        const QString total = QStringLiteral("SELECT COUNT(*) FROM members") + where;
        Paged<MemberSummary> page;
        QVariantList pageArgs = args;
        // In the order of LIMIT ? OFFSET ?, after the arguments of the conditions. The plain count
        // takes `args`, which lacks these two.
        pageArgs << take << skip;
        const QSet<qint64> activeIds = activeStatusIds();
        if (!cleaned) {
            page.total = count(total, args);
            for (const Row& r : query(QStringLiteral("SELECT * FROM members") + where + QStringLiteral(" ORDER BY first_name, last_name LIMIT ? OFFSET ?"), pageArgs))
                page.items.append(memberSummary(r, activeIds));
            return page;
        }
        // A search compares every member's texts once: the matches are kept, then counted and
        // paged, where a count and a page of their own would each compare them all. Equal names
        // follow in id order, as a scan of the table gives them.
        const QList<Row> rows = query(
            QStringLiteral("WITH hits AS MATERIALIZED (SELECT id, first_name, last_name FROM members%1), "
                           "page AS (SELECT id, first_name, last_name FROM hits ORDER BY first_name, last_name, id LIMIT ? OFFSET ?) "
                           "SELECT m.*, (SELECT COUNT(*) FROM hits) AS hits_total FROM page CROSS JOIN members m ON m.id = page.id "
                           "ORDER BY page.first_name, page.last_name, page.id")
                .arg(where),
            pageArgs);
        for (const Row& r : rows)
            page.items.append(memberSummary(r, activeIds));
        // Every row carries the same total, so the first is enough. With 23 matches, a skip of 30
        // returns no rows, and the separate count below supplies the 23.
        if (!rows.isEmpty())
            page.total = rows.first().value(QStringLiteral("hits_total")).toLongLong();
        else if (skip > 0 || take == 0)
            page.total = count(total, args);  // no page to carry the total; none at all means no match
        return page;
    });
}

QCoro::Task<MemberDetail> LocalChurchRepository::member(qint64 id)
{
    return readJob([this, id] { return memberDetail(id); });
}

QCoro::Task<qint64> LocalChurchRepository::insertMember(NewMember m)
{
    return writeJob([this, m] { return insertMemberNow(m); });
}

QCoro::Task<MemberDetail> LocalChurchRepository::createMember(NewMember m)
{
    return onFile([this, m]() mutable {
        const qint64 id = writing([&] {
            // Inside the write, so a refusal is thrown before any number is drawn or row inserted.
            m.email = validateMember(m);
            return insertMemberNow(m);
        });
        return reading([&] { return memberDetail(id); });
    });
}

QCoro::Task<MemberDetail> LocalChurchRepository::updateMember(MemberDetail existing, NewMember m)
{
    return onFile([this, existing, m]() mutable {
        const qint64 id = existing.summary.id;
        writing([&] {
            m.email = validateMember(m);
            const Row stored = memberRow(id);
            // Without a join date the member keeps the one the profile showed.
            const QVariant keptJoin = existing.joinDate.isValid() ? dateColumn(existing.joinDate) : stored.value(QStringLiteral("join_date"));
            // The member number, sync id and created_at are not among these columns, so the stored
            // ones stay.
            Columns values = memberValues(m, keptJoin);
            values << std::pair{QStringLiteral("updated_at"), QVariant(now())};
            updateRow(membersTable, id, values);
        });
        return reading([&] { return memberDetail(id); });
    });
}

QCoro::Task<void> LocalChurchRepository::deleteMember(MemberSummary m)
{
    return writeJob([this, m] {
        const qint64 id = m.id;
        memberRow(id);
        // Gifts of every status count here, drafts and reversed ones too, so even a single draft
        // blocks the deletion.
        const qint64 gifts = count(QStringLiteral("SELECT COUNT(*) FROM contributions WHERE member_id = ?"), {id});
        const qint64 pledges = count(QStringLiteral("SELECT COUNT(*) FROM pledges WHERE member_id = ?"), {id});
        if (gifts + pledges > 0)
            throw ApiException(QStringLiteral("%1 has %2 gift(s) and %3 pledge(s) on record, so they cannot be deleted. "
                                              "Change their membership status (e.g. INACTIVE or TRANSFERRED) instead.")
                                   .arg(m.fullName, QString::number(gifts), QString::number(pledges)),
                               400);

        // Opened after the checks, so a refusal changes nothing. SQLite::Transaction rolls back
        // when destroyed without a commit: if any statement below throws, the member keeps the
        // groups, follow-ups and documents.
        SQLite::Transaction transaction(db());
        // What hangs on the member goes with it and is not sent as deletions of its own.
        execute(QStringLiteral("DELETE FROM group_members WHERE member_id = ?"), {id});
        execute(QStringLiteral("DELETE FROM follow_ups WHERE member_id = ?"), {id});
        execute(QStringLiteral("DELETE FROM documents WHERE member_id = ?"), {id});
        // A group the member led stays, without a leader.
        execute(QStringLiteral("UPDATE groups SET leader_id = NULL WHERE leader_id = ?"), {id});
        deleteRows(transaction, membersTable, {id});
        transaction.commit();
    });
}
