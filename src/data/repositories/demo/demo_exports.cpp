/*
 * Builds the demo church's export tables in memory from the records that DemoChurch holds.
 * exportTable names the table and hands it to fill, which picks a branch by table.kind, sets the
 * columns and then appends the rows. Small helpers turn plain values into cells and columns, while
 * inRange and giftsFor narrow the records by the filter. Cells carry no column name here, so
 * within a branch the order of the cells in a row has to match the order of the columns.
 */
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <algorithm>

namespace {

// The cell helpers leave the conversion to ExportCell to their return, so the call in a row shows
// which kind of value goes under each column.
ExportCell stringCell(const QString& value)
{
    return value;
}

// An absent value gives a default-constructed cell; a present but empty string still goes through
// as a string.
ExportCell stringCellOrNull(const std::optional<QString>& value)
{
    return value ? ExportCell(*value) : ExportCell();
}

ExportCell integerCell(qint64 value)
{
    return value;
}

ExportCell moneyCell(double value)
{
    return value;
}

ExportCell dateCell(const QDateTime& value)
{
    return value;
}

// Columns are text unless a type is given, so date, money, number and yesno columns have to name
// theirs.
ExportColumn column(const char* title, const QString& type = ExportColumnType::text)
{
    return ExportColumn{.title = QString::fromUtf8(title), .type = type};
}

// Calendar days, both ends included: the picker's `to` is a midnight, and that day's
// records belong in the range.
bool inRange(const QDateTime& at, const ExportFilter& filter)
{
    // Only the day is compared: with `to` at 31 March 00:00, a record of 31 March 10:15 is in
    // range and one of 1 April is not. A missing bound leaves that side open, so an empty filter
    // lets every record through.
    const QDate day = at.date();
    return !(filter.from && day < filter.from->date()) && !(filter.to && day > filter.to->date());
}

// The gifts of the two giving registers, oldest first.
QList<const DemoGift*> giftsFor(const DemoChurch& church, const ExportFilter& filter)
{
    // A filter without a status is treated as the `all` choice.
    const QString status = filter.status.value_or(ContributionStatusFilter::all);
    // These point into church.gifts, so that list must not change while the result is in use. fill
    // only reads the church, which keeps them valid.
    QList<const DemoGift*> found;
    for (const DemoGift& gift : church.gifts) {
        if (inRange(gift.date, filter) && DemoChurch::passesStatus(gift, status))
            found << &gift;
    }
    // The stable sort keeps gifts with an equal date in the order the church holds them.
    std::stable_sort(found.begin(), found.end(), [](const DemoGift* a, const DemoGift* b) { return a->date < b->date; });
    return found;
}

// The caller sets table.kind first and passes a table without rows, because rows are appended here
// and not replaced.
void fill(ExportTable& table, const DemoChurch& church, const ExportFilter& filter)
{
    // A reference into the table itself, so table.kind must keep its value until the last branch
    // has been tested.
    const QString& kind = table.kind;
    const QString date = ExportColumnType::date;
    const QString amount = ExportColumnType::money;
    const QString count = ExportColumnType::number;

    if (kind == ExportKindKey::members) {
        table.columns = {column("Member No"),   column("First Name"),    column("Last Name"), column("Gender"), column("Date of Birth", date),
                         column("Phone"),       column("Member Status"), column("Join Date", date)};
        for (const DemoMember& m : church.members) {
            // The range applies to the day of joining, not to the date of birth that is also
            // exported.
            if (!inRange(m.joinDate, filter))
                continue;
            table.rows << ExportRow{stringCell(m.number),    stringCell(m.firstName), stringCell(m.lastName),           stringCell(m.gender.name),
                                    dateCell(m.dateOfBirth), stringCell(m.phone),     stringCell(m.memberStatus.name), dateCell(m.joinDate)};
        }
    } else if (kind == ExportKindKey::contributions) {
        table.columns = {column("Receipt No"), column("Date", date), column("Member No"), column("Giver"), column("Payment Method"),
                         column("Reference"),  column("Total", amount), column("Status"), column("Funds")};
        for (const DemoGift* gift : giftsFor(church, filter)) {
            // The member can be null, and then the number cell stays empty while the giver's name
            // is still asked of the church.
            const DemoMember* member = church.memberOf(*gift);
            table.rows << ExportRow{stringCell(gift->number),
                                    dateCell(gift->date),
                                    member ? stringCell(member->number) : ExportCell(),
                                    stringCell(church.giverName(*gift)),
                                    stringCell(gift->method.name),
                                    stringCellOrNull(gift->reference),
                                    moneyCell(gift->total()),
                                    stringCell(gift->status.toUpper()),
                                    stringCell(gift->fundNames())};
        }
    } else if (kind == ExportKindKey::givingByFund) {
        table.columns = {column("Receipt No"), column("Date", date), column("Giver"), column("Fund"), column("Amount", amount), column("Status")};
        for (const DemoGift* gift : giftsFor(church, filter)) {
            // One row per fund line: a gift split over two funds gives two rows with the same
            // receipt number, and a gift without lines gives none.
            for (const DemoFundLine& line : gift->lines) {
                table.rows << ExportRow{stringCell(gift->number),   dateCell(gift->date),   stringCell(church.giverName(*gift)),
                                        stringCell(line.fund.name), moneyCell(line.amount), stringCell(gift->status.toUpper())};
            }
        }
    } else if (kind == ExportKindKey::campaigns) {
        table.columns = {column("Name"), column("Fund"), column("Goal", amount), column("Start Date", date), column("End Date", date)};
        for (const DemoCampaign& c : church.campaigns) {
            // A campaign counts by its start date alone; one that began before the range is left
            // out even if it was still running within it.
            if (inRange(c.startDate, filter))
                table.rows << ExportRow{stringCell(c.name), stringCell(c.fund), moneyCell(c.goal), dateCell(c.startDate), dateCell(c.endDate)};
        }
    } else if (kind == ExportKindKey::groups) {
        table.columns = {column("Name"), column("Type"), column("Leader"), column("Members", count), column("Meeting Day"), column("Location")};
        // Groups are exported whole: the date range is not applied to them or to their members.
        for (const DemoGroup& g : church.groups) {
            table.rows << ExportRow{stringCell(g.name),            stringCell(g.type),             stringCellOrNull(g.leader),
                                    integerCell(g.members.size()), stringCellOrNull(g.meetingDay), stringCellOrNull(g.meetingLocation)};
        }
    } else if (kind == ExportKindKey::groupMembers) {
        table.columns = {column("Group"), column("Member No"), column("Member"), column("Role")};
        for (const DemoGroup& g : church.groups) {
            for (const DemoGroupMembership& pair : g.members) {
                // A membership holds only the member's id, so the number and name are looked up. A
                // pair whose member is not in the list gives no row.
                const auto it = std::find_if(church.members.cbegin(), church.members.cend(), [&](const DemoMember& m) { return m.id == pair.memberId; });
                if (it != church.members.cend())
                    table.rows << ExportRow{stringCell(g.name), stringCell(it->number), stringCell(it->fullName()), stringCell(pair.role)};
            }
        }
    } else if (kind == ExportKindKey::attendance) {
        table.columns = {column("Date", date),    column("Service Type"),    column("Men", count),   column("Women", count),
                         column("Youth", count),  column("Children", count), column("Total", count), column("Visitors", count)};
        for (const ChurchService& s : church.services) {
            if (!inRange(s.date, filter))
                continue;
            table.rows << ExportRow{dateCell(s.date),     stringCell(s.serviceType), integerCell(s.men),   integerCell(s.women),
                                    integerCell(s.youth), integerCell(s.children),   integerCell(s.total), integerCell(s.visitors)};
        }
    } else if (kind == ExportKindKey::documents) {
        table.columns = {column("Title"), column("Category"), column("Member No"), column("Owner"),
                         column("Date", date), column("File"), column("Size (KB)", count)};
        for (const ChurchDocument& d : church.documents) {
            if (!inRange(d.date, filter))
                continue;
            // Bytes are rounded up to whole kilobytes: 1 and 1024 bytes both give 1, 1025 gives 2,
            // and 0 stays 0. A document without a member name is listed under CHURCH as its owner.
            table.rows << ExportRow{stringCell(d.title),
                                    stringCell(d.category),
                                    stringCellOrNull(d.memberNumber),
                                    stringCell(d.memberName.value_or(QStringLiteral("CHURCH"))),
                                    dateCell(d.date),
                                    stringCell(d.fileName),
                                    integerCell((d.size + 1023) / 1024)};
        }
    } else if (kind == ExportKindKey::sermons) {
        table.columns = {column("Title"), column("Type"),      column("Topic"),   column("Speaker"),
                         column("Date", date), column("Scripture"), column("YouTube"), column("Published", ExportColumnType::yesno)};
        for (const Sermon& s : church.sermons) {
            if (!inRange(s.date, filter))
                continue;
            // Topic, speaker, scripture and video link may be absent and then leave their cells
            // empty; isPublished goes in as it is, under the yesno column.
            table.rows << ExportRow{stringCell(s.title), stringCell(s.type),            stringCellOrNull(s.topic),      stringCellOrNull(s.speaker),
                                    dateCell(s.date),    stringCellOrNull(s.scripture), stringCellOrNull(s.youTubeUrl), ExportCell(s.isPublished)};
        }
    } else {
        // Pledges and follow-ups are not kept as registers in the demo, nor is any other kind.
        table.columns = {column("Member No"), column("Member"), column("Details")};
    }
}

}  // namespace

QCoro::Task<QList<ExportKind>> DemoChurchRepository::exportKinds()
{
    co_await answer();
    co_return QList<ExportKind>(storeExportKinds());
}

// The parameters are taken by value because the coroutine may suspend at answer(); the copies live
// in its frame, where a caller's reference might have ended.
QCoro::Task<ExportTable> DemoChurchRepository::exportTable(QString kind, ExportFilter filter)
{
    co_await answer();
    ExportTable table;
    table.kind = kind;
    // The kind's key serves as the title until a label is found, so a kind that is not in the list
    // still gets a title.
    table.title = kind;
    for (const ExportKind& k : storeExportKinds()) {
        if (k.kind == kind)
            table.title = k.label;
    }
    // Has to come after table.kind is set, since fill chooses its branch from it.
    fill(table, *m_church, filter);
    co_return table;
}
