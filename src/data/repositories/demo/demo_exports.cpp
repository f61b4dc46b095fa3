#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <algorithm>

namespace {

ExportCell text(const QString& value)
{
    return value;
}

ExportCell textOrNull(const std::optional<QString>& value)
{
    return value ? ExportCell(*value) : ExportCell();
}

ExportCell number(qint64 value)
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

ExportColumn column(const char* title, const QString& type = ExportColumnType::text)
{
    return ExportColumn{.title = QString::fromUtf8(title), .type = type};
}

// Calendar days, both ends included: the picker's `to` is a midnight, and that day's
// records belong in the range.
bool inRange(const QDateTime& at, const ExportFilter& filter)
{
    const QDate day = at.date();
    return !(filter.from && day < filter.from->date()) && !(filter.to && day > filter.to->date());
}

// The gifts of the two giving registers, oldest first.
QList<const DemoGift*> giftsFor(const DemoChurch& church, const ExportFilter& filter)
{
    const QString status = filter.status.value_or(ContributionStatusFilter::all);
    QList<const DemoGift*> found;
    for (const DemoGift& gift : church.gifts) {
        if (inRange(gift.date, filter) && DemoChurch::passesStatus(gift, status))
            found << &gift;
    }
    std::stable_sort(found.begin(), found.end(), [](const DemoGift* a, const DemoGift* b) { return a->date < b->date; });
    return found;
}

void fill(ExportTable& table, const DemoChurch& church, const ExportFilter& filter)
{
    const QString& kind = table.kind;
    const QString date = ExportColumnType::date;
    const QString amount = ExportColumnType::money;
    const QString count = ExportColumnType::number;

    if (kind == ExportKindKey::members) {
        table.columns = {column("Member No"),   column("First Name"),    column("Last Name"), column("Gender"), column("Date of Birth", date),
                         column("Phone"),       column("Member Status"), column("Join Date", date)};
        for (const DemoMember& m : church.members) {
            if (!inRange(m.joinDate, filter))
                continue;
            table.rows << ExportRow{text(m.number),        text(m.firstName), text(m.lastName),           text(m.gender.name),
                                    dateCell(m.dateOfBirth), text(m.phone),   text(m.memberStatus.name), dateCell(m.joinDate)};
        }
    } else if (kind == ExportKindKey::contributions) {
        table.columns = {column("Receipt No"), column("Date", date), column("Member No"), column("Giver"), column("Payment Method"),
                         column("Reference"),  column("Total", amount), column("Status"), column("Funds")};
        for (const DemoGift* gift : giftsFor(church, filter)) {
            const DemoMember* member = church.memberOf(*gift);
            table.rows << ExportRow{text(gift->number),
                                    dateCell(gift->date),
                                    member ? text(member->number) : ExportCell(),
                                    text(church.giverName(*gift)),
                                    text(gift->method.name),
                                    textOrNull(gift->reference),
                                    moneyCell(gift->total()),
                                    text(gift->status.toUpper()),
                                    text(gift->fundNames())};
        }
    } else if (kind == ExportKindKey::givingByFund) {
        table.columns = {column("Receipt No"), column("Date", date), column("Giver"), column("Fund"), column("Amount", amount), column("Status")};
        for (const DemoGift* gift : giftsFor(church, filter)) {
            for (const DemoFundLine& line : gift->lines) {
                table.rows << ExportRow{text(gift->number),        dateCell(gift->date), text(church.giverName(*gift)),
                                        text(line.fund.name),      moneyCell(line.amount),   text(gift->status.toUpper())};
            }
        }
    } else if (kind == ExportKindKey::campaigns) {
        table.columns = {column("Name"), column("Fund"), column("Goal", amount), column("Start Date", date), column("End Date", date)};
        for (const DemoCampaign& c : church.campaigns) {
            if (inRange(c.startDate, filter))
                table.rows << ExportRow{text(c.name), text(c.fund), moneyCell(c.goal), dateCell(c.startDate), dateCell(c.endDate)};
        }
    } else if (kind == ExportKindKey::groups) {
        table.columns = {column("Name"), column("Type"), column("Leader"), column("Members", count), column("Meeting Day"), column("Location")};
        for (const DemoGroup& g : church.groups) {
            table.rows << ExportRow{text(g.name),          text(g.type),                textOrNull(g.leader),
                                    number(g.members.size()), textOrNull(g.meetingDay), textOrNull(g.meetingLocation)};
        }
    } else if (kind == ExportKindKey::groupMembers) {
        table.columns = {column("Group"), column("Member No"), column("Member"), column("Role")};
        for (const DemoGroup& g : church.groups) {
            for (const DemoGroupMembership& pair : g.members) {
                const auto it = std::find_if(church.members.cbegin(), church.members.cend(), [&](const DemoMember& m) { return m.id == pair.memberId; });
                if (it != church.members.cend())
                    table.rows << ExportRow{text(g.name), text(it->number), text(it->fullName()), text(pair.role)};
            }
        }
    } else if (kind == ExportKindKey::attendance) {
        table.columns = {column("Date", date),    column("Service Type"),    column("Men", count),   column("Women", count),
                         column("Youth", count),  column("Children", count), column("Total", count), column("Visitors", count)};
        for (const ChurchService& s : church.services) {
            if (!inRange(s.date, filter))
                continue;
            table.rows << ExportRow{dateCell(s.date), text(s.serviceType), number(s.men),   number(s.women),
                                    number(s.youth),  number(s.children),  number(s.total), number(s.visitors)};
        }
    } else if (kind == ExportKindKey::documents) {
        table.columns = {column("Title"), column("Category"), column("Member No"), column("Owner"),
                         column("Date", date), column("File"), column("Size (KB)", count)};
        for (const ChurchDocument& d : church.documents) {
            if (!inRange(d.date, filter))
                continue;
            table.rows << ExportRow{text(d.title),
                                    text(d.category),
                                    textOrNull(d.memberNumber),
                                    text(d.memberName.value_or(QStringLiteral("CHURCH"))),
                                    dateCell(d.date),
                                    text(d.fileName),
                                    number((d.size + 1023) / 1024)};
        }
    } else if (kind == ExportKindKey::sermons) {
        table.columns = {column("Title"), column("Type"),      column("Topic"),   column("Speaker"),
                         column("Date", date), column("Scripture"), column("YouTube"), column("Published", ExportColumnType::yesno)};
        for (const Sermon& s : church.sermons) {
            if (!inRange(s.date, filter))
                continue;
            table.rows << ExportRow{text(s.title),      text(s.type),           textOrNull(s.topic),      textOrNull(s.speaker),
                                    dateCell(s.date),   textOrNull(s.scripture), textOrNull(s.youTubeUrl), ExportCell(s.isPublished)};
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

QCoro::Task<ExportTable> DemoChurchRepository::exportTable(QString kind, ExportFilter filter)
{
    co_await answer();
    ExportTable table;
    table.kind = kind;
    table.title = kind;
    for (const ExportKind& k : storeExportKinds()) {
        if (k.kind == kind)
            table.title = k.label;
    }
    fill(table, *m_church, filter);
    co_return table;
}
