/*
 * Records, changes, posts, deletes and lists contributions with their fund lines in the local
 * SQLite database. New and changed gifts pass through contributionValues, which checks the input
 * and returns the columns without writing anything; the row and its lines are then stored in one
 * transaction. Create, update and post read the gift back in the same job, so the caller sees what
 * was stored. Only a draft can be changed or deleted. Lists try the search index first and fall
 * back to a scan, and lists and details share summaryOf for the fields they have in common.
 */
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "core/utils/money.h"
#include "data/local/local_row_values.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>

namespace {

// The words stored in the status column. The SQL conditions in contributions spell them out again,
// so the two must stay the same.
const QString draftStatus = QStringLiteral("draft");
const QString postedStatus = QStringLiteral("posted");
const QString contributionsTable = QStringLiteral("contributions");
// Handed to nextNumber, with the table and column, when a new contribution gets its number.
const QString contributionNumberPrefix = QStringLiteral("APP-PMT");

// Every contribution a page can show; the page size is fixed whatever the caller asks.
constexpr int pageSize = 30;

// A stored time stamp in local time.
std::optional<QDateTime> localTime(const QVariant& stamp)
{
    // A NULL or any other value that is not text gives no time.
    if (stamp.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<QDateTime> t = parseTimestamp(stamp.toString());
    if (!t)
        return std::nullopt;
    return t->toLocalTime();
}

}  // namespace

// Copies the form's values without checking them. The lines get no pledge here; updateContribution
// fills that in from the stored lines.
LocalChurchRepository::ContributionInput LocalChurchRepository::ContributionInput::of(const NewContribution& c, QString source)
{
    ContributionInput input;
    input.contributorName = c.contributorName;
    input.currencyId = c.currencyId;
    input.date = c.date;
    input.isAnonymous = c.isAnonymous;
    for (const NewContributionLine& line : c.lines)
        input.lines.append({.amount = line.amount, .fundId = line.fundId});
    input.memberId = c.memberId;
    input.paymentMethodId = c.paymentMethodId;
    input.post = c.post;
    input.reference = c.reference;
    input.source = std::move(source);
    return input;
}

// Checks the gift and returns its columns, reading the database but not changing it. Number,
// status, source and time stamps are left to the callers. exceptId is the contribution being
// edited, or none for a new one.
LocalChurchRepository::Columns LocalChurchRepository::contributionValues(const ContributionInput& input, std::optional<qint64> exceptId) const
{
    // A line is judged by what will be stored: 0.004 is a line of nothing. "Not above
    // zero" refuses a NaN too.
    if (input.lines.isEmpty() ||
        std::any_of(input.lines.begin(), input.lines.end(), [](const LineValues& l) { return !(Money::round(l.amount) > 0); }))
        throw ApiException(QStringLiteral("Add at least one fund with an amount greater than zero."), 400);
    // The id alone is not enough: one that belongs to, say, a payment method is found by lookup
    // but is not a fund.
    for (const LineValues& line : input.lines) {
        const Lookup* fund = lookup(line.fundId);
        if (fund == nullptr || fund->kind != LookupKind::fund)
            throw ApiException(QStringLiteral("Select a fund for every line."), 400);
    }
    if (input.date > m_clock->now())
        throw ApiException(QStringLiteral("Date of giving cannot be in the future."), 400);
    const std::optional<QString> name = clean(input.contributorName);
    // A name is asked for only when there is neither a member nor the anonymous mark. The use of
    // name further down relies on this check.
    if (!input.memberId && !input.isAnonymous && !name)
        throw ApiException(QStringLiteral("Select a member, enter the giver's name or mark the gift as anonymous."), 400);

    const Lookup* method = lookup(input.paymentMethodId);
    if (method == nullptr || method->kind != LookupKind::paymentMethod)
        throw ApiException(QStringLiteral("Select a payment method."), 400);
    std::optional<QString> reference = clean(input.reference);
    // Capitals before the comparison below, so that "ab12" and "AB12" count as the same reference.
    if (reference)
        reference = reference->toUpper();
    if (method->flag("requiresReference") && !reference)
        throw ApiException(QStringLiteral("%1 requires a transaction reference.").arg(method->name), 400);
    // A reference may occur once per payment method, whatever the status of the other gift.
    // Editing contribution 7 with its reference unchanged looks for id != 7 and so does not find
    // itself; a new gift passes 0 and excludes no row.
    if (reference &&
        count(QStringLiteral("SELECT COUNT(*) FROM contributions WHERE payment_method_id = ? AND reference = ? AND id != ?"),
              {method->id, *reference, exceptId.value_or(0)}) > 0)
        throw ApiException(QStringLiteral("A contribution with this transaction reference has already been recorded."), 400);

    // A given currency of another kind counts as unknown: the base currency applies.
    const Lookup* chosen = lookup(input.currencyId);
    // Stays empty when no currency is marked as base either; currency_id is then NULL and the rate
    // 1.
    std::optional<Lookup> currencyRow;
    if (chosen != nullptr && chosen->kind == LookupKind::currency) {
        currencyRow = *chosen;
    } else {
        // The first currency marked as base wins.
        for (const Lookup& l : kind(LookupKind::currency)) {
            if (l.flag("isBase")) {
                currencyRow = l;
                break;
            }
        }
    }
    double rate = 1.0;
    if (currencyRow) {
        const auto r = currencyRow->extra.find("exchangeRate");
        // The extra data is JSON, and asking it for a double when it holds text would throw;
        // anything but a number leaves the rate at 1.
        if (r != currencyRow->extra.end() && r->is_number())
            rate = r->get<double>();
    }

    // The member's phone goes with the gift; only that column is read, once per gift.
    QVariant phone;
    if (input.memberId) {
        // This read also proves that the member exists, before anything is written.
        const std::optional<Row> member = queryRow(QStringLiteral("SELECT phone FROM members WHERE id = ? LIMIT 1"), {*input.memberId});
        if (!member)
            throw ApiException(NotFoundText::member, 404);
        phone = member->value(QStringLiteral("phone"));
    }

    QList<double> amounts;
    for (const LineValues& line : input.lines)
        amounts << line.amount;

    // A typed name is stored only for a visitor; beside a member or the anonymous mark it is
    // dropped. When this is true, name has a value, because the check above refused the gift
    // otherwise.
    const bool namedVisitor = !input.memberId && !input.isAnonymous;
    // The rate is stored with the gift, so a later change of the currency's rate does not alter
    // its base amount.
    return Columns{
        {QStringLiteral("date"), dateOnly(input.date)},
        {QStringLiteral("member_id"), input.memberId ? QVariant(*input.memberId) : QVariant()},
        {QStringLiteral("contributor_name"), namedVisitor ? QVariant(name->toUpper()) : QVariant()},
        {QStringLiteral("contributor_phone"), phone},
        {QStringLiteral("is_anonymous"), input.isAnonymous ? 1 : 0},
        {QStringLiteral("payment_method_id"), method->id},
        {QStringLiteral("currency_id"), currencyRow ? QVariant(currencyRow->id) : QVariant()},
        {QStringLiteral("exchange_rate"), rate},
        {QStringLiteral("reference"), reference ? QVariant(*reference) : QVariant()},
        {QStringLiteral("total"), Money::total(amounts)},
    };
}

// The steps of recording a new gift, for callers that are already inside a write, as both callers
// here are. It does not start a job of its own.
qint64 LocalChurchRepository::insertContributionNow(const ContributionInput& input)
{
    // The checks come first, so a refused gift does not get as far as asking for a number.
    Columns values = contributionValues(input, std::nullopt);
    const QString stamp = now();
    const QString number = nextNumber(contributionsTable, QStringLiteral("number"), contributionNumberPrefix);
    // If a line fails to insert, the exception leaves before commit and the transaction rolls
    // back, so no contribution stays behind without its lines.
    SQLite::Transaction transaction(db());
    const qint64 id = storeContribution(input, std::move(values), number, stamp);
    transaction.commit();
    return id;
}

// Adds the columns that belong to a new row and inserts it with its lines. It opens no
// transaction, so the caller must hold one around it.
qint64 LocalChurchRepository::storeContribution(const ContributionInput& input, Columns values, const QString& number, const QString& stamp)
{
    // A gift posted at once gets the same stamp for posted_at as for created_at; a draft has NULL
    // in both posting columns.
    values << Columns{
        {QStringLiteral("sync_id"), newSyncId()},
        {QStringLiteral("number"), number},
        {QStringLiteral("status"), input.post ? postedStatus : draftStatus},
        {QStringLiteral("source"), input.source},
        {QStringLiteral("posted_at"), input.post ? QVariant(stamp) : QVariant()},
        {QStringLiteral("posted_by"), input.post ? QVariant(m_userName) : QVariant()},
        {QStringLiteral("created_by"), m_userName},
        {QStringLiteral("created_at"), stamp},
        {QStringLiteral("updated_at"), stamp},
    };
    // The row goes first because the lines need its id.
    const qint64 id = insertRow(contributionsTable, values);
    insertContributionLines(id, input.lines);
    return id;
}

// Inserts in the order given; the readers sort the lines by id and so show them in that order.
// Each amount is rounded as it is stored, 10.004 as 10.00.
void LocalChurchRepository::insertContributionLines(qint64 contributionId, const QList<LineValues>& lines) const
{
    for (const LineValues& line : lines) {
        insertRow(QStringLiteral("contribution_lines"), {{QStringLiteral("contribution_id"), contributionId},
                                                         {QStringLiteral("fund_id"), line.fundId},
                                                         {QStringLiteral("amount"), Money::round(line.amount)},
                                                         {QStringLiteral("pledge_id"), line.pledgeId ? QVariant(*line.pledgeId) : QVariant()}});
    }
}

QCoro::Task<qint64> LocalChurchRepository::insertContribution(ContributionInput input)
{
    return writeJob([this, input] { return insertContributionNow(input); });
}

QCoro::Task<ContributionDetail> LocalChurchRepository::contribution(qint64 id)
{
    return readJob([this, id] { return contributionDetail(id); });
}

// The write and the read back are two steps of one job, and the detail is read only after the
// write has finished.
QCoro::Task<ContributionDetail> LocalChurchRepository::createContribution(NewContribution c)
{
    return onFile([this, c] {
        const qint64 id = writing([&] { return insertContributionNow(ContributionInput::of(c)); });
        return reading([&] { return contributionDetail(id); });
    });
}

// Only the id of the existing detail is used. The status is read again from the row, because the
// gift may have been posted since the page was loaded.
QCoro::Task<ContributionDetail> LocalChurchRepository::updateContribution(ContributionDetail existing, NewContribution c)
{
    return onFile([this, id = existing.summary.id, c] {
        writing([&] {
            const Row stored = row(contributionsTable, id, NotFoundText::contribution);
            const QString status = stored.value(QStringLiteral("status")).toString();
            // Compares the stored text itself, so an unknown status is refused here, although
            // postContribution treats it as a draft.
            if (status != draftStatus)
                throw ApiException(QStringLiteral("Contribution %1 is %2; only drafts can be changed.").arg(stored.value(QStringLiteral("number")).toString(), status),
                                   400);
            ContributionInput input = ContributionInput::of(c);
            // Passing the id keeps the reference check from finding this very contribution.
            Columns values = contributionValues(input, id);
            const QString stamp = now();

            // A line keeps paying the pledge its fund's line paid before.
            QHash<qint64, std::optional<qint64>> pledgeOfFund;
            // Must run before the lines are deleted below. If a fund had two lines, the later one
            // decides: pledge 5 and then pledge 8 leaves 8 for that fund.
            for (const Row& line : query(QStringLiteral("SELECT fund_id, pledge_id FROM contribution_lines WHERE contribution_id = ? ORDER BY id"), {id}))
                pledgeOfFund.insert(line.value(QStringLiteral("fund_id")).toLongLong(), integerOrNone(line.value(QStringLiteral("pledge_id"))));
            // A fund that had no line before gets no pledge.
            for (LineValues& line : input.lines)
                line.pledgeId = pledgeOfFund.value(line.fundId);

            // Without post the status is not among the values, so the contribution stays a draft.
            if (input.post) {
                values << Columns{{QStringLiteral("status"), postedStatus}, {QStringLiteral("posted_at"), stamp}, {QStringLiteral("posted_by"), m_userName}};
            }
            values << std::pair{QStringLiteral("updated_at"), QVariant(stamp)};

            // The new values, the removal of the old lines and the new lines take effect together;
            // a failure in between leaves the contribution as it was.
            SQLite::Transaction transaction(db());
            updateRow(contributionsTable, id, values);
            // The lines are replaced, not matched one by one, so they get new ids with each edit.
            execute(QStringLiteral("DELETE FROM contribution_lines WHERE contribution_id = ?"), {id});
            insertContributionLines(id, input.lines);
            transaction.commit();
        });
        return reading([&] { return contributionDetail(id); });
    });
}

// Posts a stored contribution as it stands: the status, who posted it and when are set, and the
// amounts and lines are neither changed nor checked again.
QCoro::Task<ContributionDetail> LocalChurchRepository::postContribution(qint64 id)
{
    return onFile([this, id] {
        writing([&] {
            // Read inside the write step, so the status that is tested is the stored one and not
            // what the caller last saw.
            const ContributionDetail detail = contributionDetail(id);
            // The status kind decides, so a stored status nobody knows posts like a draft.
            if (detail.summary.statusKind != ContributionStatusKind::draft)
                throw ApiException(QStringLiteral("Contribution %1 is already %2.").arg(detail.summary.number, detail.summary.statusKind), 400);
            const QString stamp = now();
            updateRow(contributionsTable, id,
                      {{QStringLiteral("status"), postedStatus},
                       {QStringLiteral("posted_at"), stamp},
                       {QStringLiteral("posted_by"), m_userName},
                       {QStringLiteral("updated_at"), stamp}});
        });
        return reading([&] { return contributionDetail(id); });
    });
}

// Removes a draft for good. The status comes from the stored row, not from the summary passed in,
// which may be older.
QCoro::Task<void> LocalChurchRepository::deleteContribution(ContributionSummary c)
{
    return writeJob([this, c] {
        const Row stored = row(contributionsTable, c.id, NotFoundText::contribution);
        const QString status = stored.value(QStringLiteral("status")).toString();
        if (status != draftStatus)
            throw ApiException(QStringLiteral("Contribution %1 is %2; only drafts can be deleted. Void it in the core instead.")
                                   .arg(stored.value(QStringLiteral("number")).toString(), status),
                               400);
        SQLite::Transaction transaction(db());
        // The lines go with their contribution (ON DELETE CASCADE).
        deleteRows(transaction, contributionsTable, {c.id});
        transaction.commit();
    });
}

// Returns one page and the total number of matches. A status that is none of the three filters
// lists everything.
QCoro::Task<Paged<ContributionSummary>> LocalChurchRepository::contributions(std::optional<QString> search, int skip, QString status, int take)
{
    Q_UNUSED(take);
    search = boundedSearch(std::move(search));
    return readJob([this, search, skip, status] {
        QStringList conditions;
        QVariantList args;
        // The same choice is kept in two forms, this one for the index and the condition for the
        // scan. They must change together, or a search would answer differently depending on which
        // of them serves it.
        GivingSearchIndex::StatusFilter filter = GivingSearchIndex::StatusFilter::any;
        if (status == ContributionStatusFilter::posted) {
            conditions << QStringLiteral("c.status = 'posted'");
            filter = GivingSearchIndex::StatusFilter::posted;
        } else if (status == ContributionStatusFilter::draft) {
            conditions << QStringLiteral("c.status = 'draft'");
            filter = GivingSearchIndex::StatusFilter::draft;
        } else if (status == ContributionStatusFilter::voided) {
            // Refunded gifts are listed under voided.
            conditions << QStringLiteral("c.status IN ('voided', 'refunded')");
            filter = GivingSearchIndex::StatusFilter::voided;
        }
        if (const std::optional<QString> s = clean(search)) {
            // The index gives either a complete page or nothing; with nothing the scan below
            // answers the same search.
            if (std::optional<Paged<ContributionSummary>> found = indexedPage(s->toUpper(), filter, skip))
                return *std::move(found);
            if (s->contains(QChar(u'\0'))) {
                // LIKE stops at a NUL, so the pattern would be cut there and match far more;
                // instr compares every character, the NUL too.
                conditions << QStringLiteral(
                    "(instr(UPPER(IFNULL(c.number, '')), ?) > 0 OR instr(UPPER(IFNULL(c.reference, '')), ?) > 0 "
                    "OR instr(UPPER(IFNULL(c.contributor_name, '')), ?) > 0 "
                    "OR instr(UPPER(IFNULL(m.first_name, '') || ' ' || IFNULL(m.last_name, '')), ?) > 0)");
                const QString upper = s->toUpper();
                args << upper << upper << upper << upper;
            } else {
                // A typed % or _ is a character like any other.
                conditions << QStringLiteral(
                    "(UPPER(IFNULL(c.number, '')) LIKE ? ESCAPE '\\' OR UPPER(IFNULL(c.reference, '')) LIKE ? ESCAPE '\\' "
                    "OR UPPER(IFNULL(c.contributor_name, '')) LIKE ? ESCAPE '\\' "
                    "OR UPPER(IFNULL(m.first_name, '') || ' ' || IFNULL(m.last_name, '')) LIKE ? ESCAPE '\\')");
                // The wildcards in this pattern are escaped, which works only together with the
                // ESCAPE '\' in each condition above.
                const QString pattern = likeContainingLiterally(*s);
                args << pattern << pattern << pattern << pattern;
            }
        }
        // Shared by the count and the page, so the total speaks of the same rows. The LEFT JOIN
        // keeps gifts that have no member.
        const QString from = QStringLiteral(" FROM contributions c LEFT JOIN members m ON m.id = c.member_id") +
                             (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));

        Paged<ContributionSummary> page;
        // Uses args before the page size and offset are added, since the count has no placeholders
        // for them.
        page.total = count(QStringLiteral("SELECT COUNT(*)") + from, args);
        QVariantList pageArgs = args;
        // LIMIT comes first, then OFFSET: a skip of 60 gives matches 61 to 90. The id in the ORDER
        // BY keeps gifts of the same day in a fixed order, so pages do not overlap.
        pageArgs << pageSize << skip;
        for (const Row& r : query(QStringLiteral("SELECT c.*") + from + QStringLiteral(" ORDER BY c.date DESC, c.id DESC LIMIT ? OFFSET ?"), pageArgs))
            page.items.append(contributionSummary(r));
        return page;
    });
}

// Answers a search from the index. No value means that the caller must scan instead, which is not
// the same as a page without items.
std::optional<Paged<ContributionSummary>> LocalChurchRepository::indexedPage(const QString& term, GivingSearchIndex::StatusFilter filter, int skip) const
{
    const std::optional<GivingSearchIndex::Found> found = m_database->givingSearch().search(db(), term, filter, skip, pageSize);
    if (!found)
        return std::nullopt;
    Paged<ContributionSummary> page;
    page.total = found->total;
    // The rows are read one by one in the order of the ids, which becomes the order of the page.
    for (const qint64 id : found->ids) {
        const std::optional<Row> r = queryRow(QStringLiteral("SELECT * FROM contributions WHERE id = ? LIMIT 1"), {id});
        if (!r)
            return std::nullopt;  // the index named a gift that is not there: the scan answers
        page.items.append(contributionSummary(*r));
    }
    return page;
}

// For lists: fetches the fund ids of one contribution, at the cost of an extra query per row, and
// leaves the rest to summaryOf.
ContributionSummary LocalChurchRepository::contributionSummary(const Row& r) const
{
    QList<qint64> fundIds;
    for (const Row& line : query(QStringLiteral("SELECT fund_id FROM contribution_lines WHERE contribution_id = ? ORDER BY id"),
                                 {r.value(QStringLiteral("id"))}))
        fundIds << line.value(QStringLiteral("fund_id")).toLongLong();
    return summaryOf(r, fundIds);
}

// Builds the summary for both lists and details. The fund ids are passed in because
// contributionDetail has already read the lines.
ContributionSummary LocalChurchRepository::summaryOf(const Row& r, const QList<qint64>& fundIds) const
{
    ContributionSummary s;
    s.id = r.value(QStringLiteral("id")).toLongLong();
    s.number = r.value(QStringLiteral("number")).toString();
    const std::optional<QDateTime> day = date(r.value(QStringLiteral("date")));
    s.date = day ? *day : today();
    s.memberId = integerOrNone(r.value(QStringLiteral("member_id")));
    s.amount = r.value(QStringLiteral("total")).toDouble();
    s.source = textOrNone(r.value(QStringLiteral("source")));

    QStringList funds;
    // Each name appears once, in the order of the lines: TITHES, BUILDING, TITHES becomes "TITHES,
    // BUILDING". Ids without a name are left out.
    for (qint64 fundId : fundIds) {
        const std::optional<QString> fund = name(fundId);
        if (fund && !funds.contains(*fund))
            funds << *fund;
    }
    s.funds = funds.join(QStringLiteral(", "));

    // Tested before the member, because an anonymous gift can still carry a member_id and the name
    // must not be shown then.
    if (r.value(QStringLiteral("is_anonymous")).toLongLong() == 1) {
        s.giver = QStringLiteral("ANONYMOUS");
    } else if (!s.memberId) {
        s.giver = textOrNone(r.value(QStringLiteral("contributor_name"))).value_or(QStringLiteral("VISITOR"));
    } else {
        const std::optional<Row> m =
            queryRow(QStringLiteral("SELECT first_name, middle_name, last_name FROM members WHERE id = ? LIMIT 1"), {*s.memberId});
        // A member_id whose row is gone still gives a readable giver.
        s.giver = m ? fullName(*m) : QStringLiteral("MEMBER");
    }

    s.paymentMethod = name(integerOrNone(r.value(QStringLiteral("payment_method_id"))));
    const Lookup* currencyRow = lookup(integerOrNone(r.value(QStringLiteral("currency_id"))));
    // Falls back to currency() when the row has no currency, when its id is of another kind or
    // when that currency has no code.
    s.currency = currencyRow != nullptr && currencyRow->kind == LookupKind::currency && currencyRow->code ? *currencyRow->code : currency();

    const QString status = r.value(QStringLiteral("status")).toString();
    // A status other than these three counts as a draft, and postContribution relies on that.
    s.statusKind = status == ContributionStatusKind::posted || status == ContributionStatusKind::voided || status == ContributionStatusKind::refunded
                       ? status
                       : ContributionStatusKind::draft;
    return s;
}

// Reads one contribution with its lines, or throws 404. The lines are read once and serve both the
// summary's funds and the list of lines.
ContributionDetail LocalChurchRepository::contributionDetail(qint64 id) const
{
    const std::optional<Row> r = queryRow(QStringLiteral("SELECT * FROM contributions WHERE id = ? LIMIT 1"), {id});
    if (!r)
        throw ApiException(NotFoundText::contribution, 404);
    const QList<Row> lines = query(QStringLiteral("SELECT * FROM contribution_lines WHERE contribution_id = ? ORDER BY id"), {id});

    QList<qint64> fundIds;
    for (const Row& line : lines)
        fundIds << line.value(QStringLiteral("fund_id")).toLongLong();

    ContributionDetail d;
    d.summary = summaryOf(*r, fundIds);
    d.reference = textOrNone(r->value(QStringLiteral("reference")));
    d.contributorPhone = textOrNone(r->value(QStringLiteral("contributor_phone")));
    // A row without a rate counts as 1, so its base amount equals its total. With a total of 100
    // and a rate of 1.5 the base amount is 150.
    const QVariant rate = r->value(QStringLiteral("exchange_rate"));
    // A converted figure is money too: to the cent, as the exports and dashboards give it.
    d.baseAmount = Money::round(r->value(QStringLiteral("total")).toDouble() * (rate.isNull() ? 1.0 : rate.toDouble()));
    d.refundedAmount = 0.0;
    d.postedOn = localTime(r->value(QStringLiteral("posted_at")));
    d.postedBy = textOrNone(r->value(QStringLiteral("posted_by")));
    d.recordedBy = textOrNone(r->value(QStringLiteral("created_by")));
    if (const std::optional<QDateTime> created = localTime(r->value(QStringLiteral("created_at"))))
        d.recordedOn = *created;
    else
        d.recordedOn = d.summary.date;  // the row's date, else today
    for (const Row& line : lines) {
        ContributionLine out;
        // A fund that is no longer known leaves an empty name; the line and its amount are still
        // shown.
        out.fund = name(integerOrNone(line.value(QStringLiteral("fund_id")))).value_or(QString());
        out.amount = line.value(QStringLiteral("amount")).toDouble();
        if (const std::optional<qint64> pledgeId = integerOrNone(line.value(QStringLiteral("pledge_id")))) {
            // The line stores the pledge's id and the page shows its number. If the pledge row is
            // gone, the line appears without one.
            const std::optional<Row> pledge = queryRow(QStringLiteral("SELECT number FROM pledges WHERE id = ? LIMIT 1"), {*pledgeId});
            if (pledge)
                out.pledge = textOrNone(pledge->value(QStringLiteral("number")));
        }
        d.lines.append(out);
    }
    return d;
}
