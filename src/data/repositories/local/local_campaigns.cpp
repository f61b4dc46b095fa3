/*
 * Keeps campaigns and their pledges in the local SQLite database. Public calls hand a lambda to
 * readJob or writeJob, and the lambda checks the input, then reads or writes rows. Amounts
 * received and paid are not stored with a campaign or pledge but summed from contribution lines of
 * posted gifts at each read. Deletion runs from the bottom up: a pledge with payments and a
 * campaign with pledges are both refused.
 */
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "data/local/local_row_values.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace {

const QString campaignsTable = QStringLiteral("campaigns");
const QString pledgesTable = QStringLiteral("pledges");
const QString pledgeNumberPrefix = QStringLiteral("APP-PLG");
const QString pledgeAmountText = QStringLiteral("Enter the pledged amount.");
const QString duplicateNameText = QStringLiteral("A campaign with this name already exists.");

}  // namespace

// ---- campaigns ----

void LocalChurchRepository::validateCampaign(const NewCampaign& c) const
{
    // Create and update both call this before any query, so bad input never reaches the database.
    // Equal start and end dates are accepted, and a missing end date is not checked.
    if (c.name.trimmed().isEmpty())
        throw ApiException(QStringLiteral("Enter the campaign name."), 400);
    if (c.goal <= 0)
        throw ApiException(QStringLiteral("Goal must be greater than zero."), 400);
    if (c.endDate && *c.endDate < c.startDate)
        throw ApiException(QStringLiteral("End date cannot be before the start date."), 400);
}

// The columns that a create and an update write alike. The sync id, the active flag and the
// creation time are left out, so an update cannot overwrite them.
LocalChurchRepository::Columns LocalChurchRepository::campaignValues(const NewCampaign& c)
{
    return Columns{
        {QStringLiteral("name"), c.name.trimmed().toUpper()},
        {QStringLiteral("description"), orNull(clean(c.description))},
        {QStringLiteral("fund_id"), c.fund.id},
        {QStringLiteral("goal"), c.goal},
        {QStringLiteral("start_date"), dateColumn(c.startDate)},
        {QStringLiteral("end_date"), dateColumn(c.endDate)},
    };
}

QCoro::Task<QList<Campaign>> LocalChurchRepository::campaigns()
{
    // The lambda captures `this`, so the repository has to outlive the job.
    return readJob([this] { return campaignList(); });
}

QList<Campaign> LocalChurchRepository::campaignList() const
{
    QList<Campaign> out;
    for (const Row& r : query(QStringLiteral("SELECT * FROM campaigns WHERE is_active = 1 ORDER BY start_date"))) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        // COUNT(DISTINCT member_id) counts a member with two pledges to the campaign once. SUM
        // over no rows is NULL in SQLite, which IFNULL turns into 0.
        const std::optional<Row> pledged = queryRow(
            QStringLiteral("SELECT IFNULL(SUM(amount), 0) AS pledged, COUNT(DISTINCT member_id) AS pledgers FROM pledges WHERE campaign_id = ?"), {id});
        // Received counts lines of posted gifts only, in their own amounts. The unary +
        // keeps SQLite off the status index, which would walk every posted gift instead
        // of the campaign's pledges.
        const std::optional<Row> received = queryRow(QStringLiteral(
            "SELECT IFNULL(SUM(l.amount), 0) AS received FROM contribution_lines l JOIN contributions x ON x.id = l.contribution_id "
            "JOIN pledges p ON p.id = l.pledge_id WHERE p.campaign_id = ? AND +x.status = 'posted'"), {id});

        Campaign c;
        c.id = id;
        c.name = r.value(QStringLiteral("name")).toString();
        c.fund = name(integerOrNone(r.value(QStringLiteral("fund_id"))));
        c.goal = r.value(QStringLiteral("goal")).toDouble();
        // Sums of stored reals carry binary dust: every figure of money is kept to the cent.
        c.pledged = pledged ? Money::round(pledged->value(QStringLiteral("pledged")).toDouble()) : 0.0;
        c.pledgers = pledged ? pledged->value(QStringLiteral("pledgers")).toLongLong() : 0;
        c.received = received ? Money::round(received->value(QStringLiteral("received")).toDouble()) : 0.0;
        // Not capped, unlike a pledge's percent: 1500 received against a goal of 1000 gives 150.
        // The test avoids a division by zero.
        c.percent = c.goal > 0 ? c.received / c.goal * 100 : 0.0;
        // A start date that cannot be read falls back to today, while a missing end date stays
        // empty.
        c.startDate = date(r.value(QStringLiteral("start_date"))).value_or(today());
        c.endDate = date(r.value(QStringLiteral("end_date")));
        c.description = textOrNone(r.value(QStringLiteral("description")));
        out.append(std::move(c));
    }
    return out;
}

QCoro::Task<void> LocalChurchRepository::createCampaign(NewCampaign c)
{
    // The form is captured by value, because the parameter may be gone by the time the job runs.
    return writeJob([this, c] {
        validateCampaign(c);
        // Prepared the same way as campaignValues stores it, so " Easter " is refused when EASTER
        // exists.
        const QString name = c.name.trimmed().toUpper();
        // Inactive campaigns keep their names taken.
        if (count(QStringLiteral("SELECT COUNT(*) FROM campaigns WHERE UPPER(name) = ?"), {name}) > 0)
            throw ApiException(duplicateNameText, 400);
        // One stamp for both time columns, so a new row has equal creation and update times.
        const QString stamp = now();
        Columns values{{QStringLiteral("sync_id"), newSyncId()}};
        values << campaignValues(c);
        values << Columns{{QStringLiteral("is_active"), 1}, {QStringLiteral("created_at"), stamp}, {QStringLiteral("updated_at"), stamp}};
        insertRow(campaignsTable, values);
    });
}

QCoro::Task<void> LocalChurchRepository::updateCampaign(Campaign existing, NewCampaign c)
{
    return writeJob([this, existing, c] {
        validateCampaign(c);
        const qint64 id = existing.id;
        // The returned row is not used; the call is here for its check that the campaign exists.
        row(campaignsTable, id, NotFoundText::campaign);
        const QString name = c.name.trimmed().toUpper();
        // The campaign's own row is left out, otherwise saving it under an unchanged name would
        // count as a duplicate.
        if (count(QStringLiteral("SELECT COUNT(*) FROM campaigns WHERE UPPER(name) = ? AND id != ?"), {name, id}) > 0)
            throw ApiException(duplicateNameText, 400);
        Columns values = campaignValues(c);
        values << std::pair{QStringLiteral("updated_at"), QVariant(now())};
        updateRow(campaignsTable, id, values);
    });
}

QCoro::Task<void> LocalChurchRepository::deleteCampaign(Campaign c)
{
    return writeJob([this, c] {
        // Pledges of every status count, cancelled ones included, since their rows would still
        // refer to the campaign.
        const qint64 pledges = count(QStringLiteral("SELECT COUNT(*) FROM pledges WHERE campaign_id = ?"), {c.id});
        if (pledges > 0)
            throw ApiException(QStringLiteral("%1 has %2 pledge(s), so it cannot be deleted. Delete the pledges first or end the campaign.")
                                   .arg(c.name, QString::number(pledges)),
                               400);
        // The transaction rolls back when it is destroyed without a commit, so an exception from
        // deleteRows leaves the database unchanged.
        SQLite::Transaction transaction(db());
        deleteRows(transaction, campaignsTable, {c.id});
        transaction.commit();
    });
}

// ---- pledges ----

const QString& LocalChurchRepository::pledgePaidSql()
{
    // Takes the pledge id as its one parameter. Draft gifts add nothing to what is paid, and a
    // pledge without posted lines gives 0. The static string is built once and lives until the
    // program ends, so returning a reference to it is valid.
    static const QString sql = QStringLiteral("SELECT IFNULL(SUM(l.amount), 0) AS paid FROM contribution_lines l "
                                              "JOIN contributions c ON c.id = l.contribution_id WHERE l.pledge_id = ? AND c.status = 'posted'");
    return sql;
}

// Builds a pledge from its row, with separate queries for the paid sum and the campaign's name, so
// each pledge in a list costs further queries.
Pledge LocalChurchRepository::pledge(const Row& r) const
{
    const qint64 id = r.value(QStringLiteral("id")).toLongLong();
    const std::optional<Row> paidRow = queryRow(pledgePaidSql(), {id});
    // The campaign is looked up whether active or not; if there is no such row the name stays
    // empty.
    const std::optional<Row> campaign =
        queryRow(QStringLiteral("SELECT name FROM campaigns WHERE id = ? LIMIT 1"), {r.value(QStringLiteral("campaign_id"))});

    Pledge p;
    p.id = id;
    p.number = r.value(QStringLiteral("number")).toString();
    p.campaign = campaign ? campaign->value(QStringLiteral("name")).toString() : QString();
    p.pledged = r.value(QStringLiteral("amount")).toDouble();
    p.paid = paidRow ? Money::round(paidRow->value(QStringLiteral("paid")).toDouble()) : 0.0;
    // Paying more than was promised counts as complete.
    p.balance = pledgeBalance(p.pledged, p.paid);
    // Capped at 100: 1200 paid on a pledge of 1000 shows 100, not 120. A pledged amount of zero
    // gives 0 and avoids the division.
    p.percent = p.pledged > 0 ? std::min(p.paid / p.pledged * 100, 100.0) : 0.0;
    p.status = name(integerOrNone(r.value(QStringLiteral("status_id"))));
    p.frequency = name(integerOrNone(r.value(QStringLiteral("frequency_id"))));
    p.endDate = date(r.value(QStringLiteral("end_date")));
    p.notes = textOrNone(r.value(QStringLiteral("notes")));
    return p;
}

QCoro::Task<void> LocalChurchRepository::createPledge(NewPledge p)
{
    return writeJob([this, p] {
        if (p.amount <= 0)
            throw ApiException(pledgeAmountText, 400);
        const QString stamp = now();
        const QString number = nextNumber(pledgesTable, QStringLiteral("number"), pledgeNumberPrefix);
        // Serves as both the pledge date and the start date, so a new pledge starts on the day it
        // is entered.
        const QString pledgedOn = dateOnly(m_clock->today());
        // The form's choice comes first, then the default lookup; if neither exists the variant
        // stays empty and the pledge has no frequency.
        QVariant frequency;
        if (p.frequency)
            frequency = p.frequency->id;
        else if (const std::optional<Lookup> fallback = defaultLookup(LookupKind::frequency))
            frequency = fallback->id;
        // A new pledge is always active, whatever status the form carries.
        const std::optional<Lookup> active = byCode(LookupKind::pledgeStatus, QStringLiteral("ACTIVE"));
        // If the lookups hold no ACTIVE entry, the status is left empty and the pledge is still
        // saved.
        insertRow(pledgesTable, {
                                    {QStringLiteral("sync_id"), newSyncId()},
                                    {QStringLiteral("number"), number},
                                    {QStringLiteral("campaign_id"), p.campaign.id},
                                    {QStringLiteral("member_id"), p.member.id},
                                    {QStringLiteral("amount"), p.amount},
                                    {QStringLiteral("pledge_date"), pledgedOn},
                                    {QStringLiteral("frequency_id"), frequency},
                                    {QStringLiteral("start_date"), pledgedOn},
                                    {QStringLiteral("end_date"), dateColumn(p.endDate)},
                                    {QStringLiteral("status_id"), active ? QVariant(active->id) : QVariant()},
                                    {QStringLiteral("notes"), orNull(clean(p.notes))},
                                    {QStringLiteral("created_at"), stamp},
                                    {QStringLiteral("updated_at"), stamp},
                                });
    });
}

QCoro::Task<void> LocalChurchRepository::updatePledge(Pledge existing, NewPledge p)
{
    return writeJob([this, existing, p] {
        if (p.amount <= 0)
            throw ApiException(pledgeAmountText, 400);
        // Checks that the pledge exists before anything is written; the row itself is not needed.
        row(pledgesTable, existing.id, NotFoundText::pledge);
        // Campaign, member, number and the pledging dates stay: the edit form sends placeholders.
        Columns values{
            {QStringLiteral("amount"), p.amount},
            {QStringLiteral("frequency_id"), p.frequency ? QVariant(p.frequency->id) : QVariant()},
            {QStringLiteral("end_date"), dateColumn(p.endDate)},
            {QStringLiteral("notes"), orNull(clean(p.notes))},
        };
        // A form without a status leaves the stored one alone, whereas a form without a frequency
        // clears it. The default frequency of a create is not applied here.
        if (p.status)
            values << std::pair{QStringLiteral("status_id"), QVariant(p.status->id)};
        values << std::pair{QStringLiteral("updated_at"), QVariant(now())};
        updateRow(pledgesTable, existing.id, values);
    });
}

QCoro::Task<void> LocalChurchRepository::deletePledge(Pledge p)
{
    return writeJob([this, p] {
        // Lines of drafts count too: deleting the pledge would leave them pointing nowhere.
        const qint64 payments = count(QStringLiteral("SELECT COUNT(*) FROM contribution_lines WHERE pledge_id = ?"), {p.id});
        if (payments > 0)
            throw ApiException(
                QStringLiteral("Pledge %1 has %2 payment(s), so it cannot be deleted. Cancel it instead.").arg(p.number, QString::number(payments)), 400);
        // Opened only after the payment check, so a refusal starts no transaction; without the
        // commit the deletion would be rolled back.
        SQLite::Transaction transaction(db());
        deleteRows(transaction, pledgesTable, {p.id});
        transaction.commit();
    });
}
