/*
 * Works out the main, giving and membership dashboards from the gifts, members and services of the
 * shared DemoChurch, which it reads but does not change. The three methods await answer(), then
 * gather figures through the file-local helpers and pack them into tiles, chart points and short
 * lists. Money flows from postedGifts through sums that are rounded once at the end, so drafts and
 * voided gifts stay out of the figures. Periods are half-open, with the end excluded, and month
 * arithmetic hands DemoChurch::date months outside 1 to 12, relying on it to carry them into the
 * neighbouring year.
 */
#include "core/utils/fmt.h"
#include "core/utils/money.h"
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

// The dashboards are worked out from the sample church on every call, so what the user
// adds in the demo shows at once. All money is in shillings.

namespace {

const QString kKes = QStringLiteral("KES");

// The one place that decides which gifts count as giving. The pointers lead into church.gifts and
// hold as long as that list is not altered.
QList<const DemoGift*> postedGifts(const DemoChurch& church)
{
    QList<const DemoGift*> posted;
    for (const DemoGift& gift : church.gifts) {
        if (gift.status == ContributionStatusKind::posted)
            posted << &gift;
    }
    return posted;
}

// Posted giving dated in [from, to).
double sumBetween(const DemoChurch& church, const QDateTime& from, const QDateTime& to)
{
    double sum = 0.0;
    for (const DemoGift* gift : postedGifts(church)) {
        // The excluded end lets neighbouring periods share a boundary: a gift at midnight on 1
        // April counts for April and not for March as well.
        if (gift->date >= from && gift->date < to)
            sum += gift->total();
    }
    // Adding reals leaves binary dust: every figure of money is kept to the cent.
    return Money::round(sum);
}

// Whole shillings with grouping below 100,000, the short compact form from there on.
QString shillings(double x)
{
    return kKes + QLatin1Char(' ') + (x >= 100000.0 ? Fmt::compactForm(x) : Fmt::whole(x));
}

// Month labels stay English whatever the machine's locale.
QString monthText(const QDateTime& month, const QString& pattern)
{
    return QLocale::c().toString(month.date(), pattern);
}

// Largest first; equal values keep the order in which their labels were first met.
QList<ChartPoint> largestFirst(QList<ChartPoint> points)
{
    std::stable_sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.value > b.value; });
    return points;
}

// Adds each value to its label, labels in first-met order.
void addTo(QList<ChartPoint>& points, const QString& label, double value)
{
    for (ChartPoint& p : points) {
        if (p.label == label) {
            p.value += value;
            return;
        }
    }
    points << ChartPoint{.label = label, .value = value};
}

// Sums of money per label, each to the cent.
QList<ChartPoint> inCents(QList<ChartPoint> points)
{
    for (ChartPoint& p : points)
        p.value = Money::round(p.value);
    return points;
}

// Counts how often a label occurs by adding 1 per occurrence: F, M, F gives F 2 and M 1.
QList<ChartPoint> countOf(const QStringList& labels)
{
    QList<ChartPoint> points;
    for (const QString& label : labels)
        addTo(points, label, 1.0);
    return largestFirst(points);
}

// Works by line and not by gift, since one gift may be split over several funds. There is no upper
// bound, so gifts dated ahead of today count. Rounding comes before sorting, so that funds equal
// to the cent are treated as ties.
QList<ChartPoint> byFund(const DemoChurch& church, const QDateTime& from)
{
    QList<ChartPoint> points;
    for (const DemoGift* gift : postedGifts(church)) {
        if (gift->date < from)
            continue;
        for (const DemoFundLine& line : gift->lines)
            addTo(points, line.fund.name, line.amount);
    }
    return largestFirst(inCents(std::move(points)));
}

// The change in percent with one decimal, none without a figure to compare with.
std::optional<double> changeAgainst(double current, double previous)
{
    // Written as "not above zero" so that a NaN is caught along with zero, which would otherwise
    // be a divisor.
    if (!(previous > 0))
        return std::nullopt;
    // Formatting to text and reading it back does the rounding: 1,200 against 1,000 gives 20.0,
    // and 1,000 against 1,500 gives -33.3.
    return QString::number((current - previous) / previous * 100, 'f', 1).toDouble();
}

// Works on the rounded change, so a fall from 10,000 to 9,996, or -0.04 percent, has become zero
// and counts as positive. No change at all is positive too; neutral means there was nothing to
// compare with.
QString toneOfChange(const std::optional<double>& change)
{
    if (!change)
        return KpiTone::neutral;
    return *change >= 0 ? KpiTone::positive : KpiTone::negative;
}

// For figures without a comparison: changePercent stays empty and the caller picks the tone,
// whereas changeTile derives it from the change.
Kpi tile(const QString& title, const QString& value, std::optional<QString> caption, const QString& tone = KpiTone::neutral)
{
    return Kpi{.title = title, .value = value, .caption = std::move(caption), .changePercent = std::nullopt, .tone = tone};
}

Kpi changeTile(const QString& title, const QString& value, const QString& caption, std::optional<double> change)
{
    return Kpi{.title = title, .value = value, .caption = caption, .changePercent = change, .tone = toneOfChange(change)};
}

// The members whose birthday falls within the next 13 days, today included, soonest first.
QList<Birthday> upcomingBirthdays(const DemoChurch& church)
{
    const int y = church.year();
    QList<Birthday> found;
    for (const DemoMember& m : church.members) {
        if (!m.isActive())
            continue;
        const QDate born = m.dateOfBirth.date();
        // Takes this year's birthday first and moves to next year's if it has passed. On 28
        // December a birthday on 3 January has passed for this year, so next year's is used, 6
        // days away and within the limit. The strict comparison keeps a birthday that falls today,
        // given that church.today is the start of the day.
        QDateTime next = DemoChurch::date(y, born.month(), born.day());
        if (next < church.today)
            next = DemoChurch::date(y + 1, born.month(), born.day());
        if (church.today.date().daysTo(next.date()) > 13)
            continue;
        // The age is reckoned from the year of the coming birthday, not the current one: born in
        // 1990 with the next birthday in January 2026 gives 36, even when listed in December 2025.
        found << Birthday{.name = m.fullName(), .date = next, .turningAge = next.date().year() - born.year(), .phone = m.phone};
    }
    std::stable_sort(found.begin(), found.end(), [](const Birthday& a, const Birthday& b) { return a.date < b.date; });
    return found;
}

// Halves go away from zero, so 2.5 becomes 3 and 125.75 becomes 126. Used for the share and the
// attendance average, which are shown without decimals.
qint64 roundedHalfAway(double x)
{
    return qint64(std::round(x));
}

}  // namespace

QCoro::Task<MainDashboard> DemoChurchRepository::mainDashboard()
{
    co_await answer();
    const DemoChurch& church = *m_church;
    const QDate day = church.today.date();
    const int y = day.year();
    const int m = day.month();
    const QDateTime monthStart = DemoChurch::date(y, m, 1);
    // The excluded end of the periods that run up to today, so gifts made later today are counted.
    const QDateTime tomorrow = church.today.addDays(1);

    const double thisMonth = sumBetween(church, monthStart, tomorrow);
    // The first d days of last month, but never into this month (on the 29th to 31st).
    const QDateTime lastMonthStart = DemoChurch::date(y, m - 1, 1);
    // On 10 March this runs from 1 February up to but not including 11 February, ten days against
    // ten. On 31 March, 31 days from 1 February would reach into March, so the minimum stops it at
    // 1 March.
    const double lastMonth = sumBetween(church, lastMonthStart, std::min(lastMonthStart.addDays(day.day()), monthStart));
    const double yearToDate = sumBetween(church, DemoChurch::date(y, 1, 1), tomorrow);

    // Holds the distinct member ids, so a member who gave three times counts once. Gifts without a
    // member id are left out, as the tile's caption says.
    QList<qint64> givers;
    for (const DemoGift* gift : postedGifts(church)) {
        if (gift->memberId && gift->date >= monthStart && !givers.contains(*gift->memberId))
            givers << *gift->memberId;
    }
    qint64 active = 0;
    qint64 joined = 0;
    for (const DemoMember& member : church.members) {
        active += member.isActive() ? 1 : 0;
        // Counts joiners whether or not they are still active, so this number need not be part of
        // the active count beside it.
        joined += member.joinDate >= monthStart ? 1 : 0;
    }

    MainDashboard dashboard;
    dashboard.currencyCode = kKes;
    dashboard.canViewGiving = true;
    // The order here is the order of the tiles. The follow-up count is fixed text; it equals the
    // one visitor and three pastoral entries that membershipDashboard lists when there are at
    // least 21 members.
    dashboard.kpis = {
        changeTile(QStringLiteral("Giving this month"), shillings(thisMonth),
                   QStringLiteral("vs ") + shillings(lastMonth) + QStringLiteral(" same period last month"), changeAgainst(thisMonth, lastMonth)),
        tile(QStringLiteral("Giving year to date"), shillings(yearToDate), QString::number(y)),
        tile(QStringLiteral("Givers this month"), QString::number(givers.size()), QStringLiteral("identified members who gave")),
        tile(QStringLiteral("Active members"), QString::number(active), QString::number(joined) + QStringLiteral(" joined this month"),
             KpiTone::positive),
        tile(QStringLiteral("Open follow-ups"), QStringLiteral("4"), QStringLiteral("visitors and pastoral care"), KpiTone::negative),
    };
    for (int i = 0; i < 12; ++i) {
        // Runs from eleven months back to the current month. In March, i = 0 asks for month 3 - 11
        // = -8, which carried back is April of the year before, and i = 11 asks for March itself.
        const QDateTime month = DemoChurch::date(y, m + i - 11, 1);
        // Built from the carried month, so December asks for month 13, the next January. The last
        // bar covers the whole current month, while the tile above stops at the end of today.
        const QDateTime next = DemoChurch::date(month.date().year(), month.date().month() + 1, 1);
        dashboard.monthlyGiving << ChartPoint{.label = monthText(month, QStringLiteral("MMM yy")), .value = sumBetween(church, month, next)};
    }
    dashboard.givingByFund = byFund(church, DemoChurch::date(y, 1, 1));

    QList<const DemoGift*> newest;
    for (const DemoGift& gift : church.gifts)
        newest << &gift;
    std::stable_sort(newest.begin(), newest.end(), [](const DemoGift* a, const DemoGift* b) { return a->date > b->date; });
    for (const DemoGift* gift : std::as_const(newest)) {
        // The limit counts gifts added, not gifts looked at, so drafts among the newest do not
        // shorten the list while older posted gifts remain.
        if (dashboard.recentContributions.size() == 8)
            break;
        if (gift->status != ContributionStatusKind::posted)
            continue;
        dashboard.recentContributions << RecentGift{
            .date = gift->date, .giver = church.giverName(*gift), .funds = gift->fundNames(), .amount = gift->total(), .currency = kKes};
    }
    dashboard.upcomingBirthdays = upcomingBirthdays(church);
    co_return dashboard;
}

QCoro::Task<GivingDashboard> DemoChurchRepository::givingDashboard()
{
    co_await answer();
    const DemoChurch& church = *m_church;
    const QDate day = church.today.date();
    const int y = day.year();
    const int m = day.month();

    // This year's giving has no upper bound: gifts dated ahead of today count too.
    QList<const DemoGift*> ofTheYear;
    const QDateTime yearStart = DemoChurch::date(y, 1, 1);
    for (const DemoGift* gift : postedGifts(church)) {
        if (gift->date >= yearStart)
            ofTheYear << gift;
    }
    double yearToDate = 0.0;
    double mobile = 0.0;
    QList<ChartPoint> methods;
    // Running totals for one member. The id identifies the giver, and the name is carried along
    // for display.
    struct Giver {
        qint64 memberId;
        QString name;
        qint64 gifts;
        double total;
    };
    QList<Giver> givers;
    for (const DemoGift* gift : std::as_const(ofTheYear)) {
        const double total = gift->total();
        yearToDate += total;
        if (gift->method.isMobileMoney)
            mobile += total;
        addTo(methods, gift->method.name, total);
        const DemoMember* member = church.memberOf(*gift);
        // A gift without a member has already been added to the totals and to its method above; it
        // is left out of the top givers alone.
        if (!member)
            continue;
        // By member, not by name: two members of the same name are two givers.
        const auto it = std::find_if(givers.begin(), givers.end(), [&](const Giver& g) { return g.memberId == member->id; });
        if (it == givers.end()) {
            givers << Giver{member->id, member->fullName(), 1, total};
        } else {
            ++it->gifts;
            it->total += total;
        }
    }
    const qint64 count = ofTheYear.size();
    // Rounded after the loop, since rounding at each addition could let small differences build
    // up.
    yearToDate = Money::round(yearToDate);
    mobile = Money::round(mobile);
    for (Giver& giver : givers)
        giver.total = Money::round(giver.total);

    // The same stretch of last year, up to the same day, but never past the end of that month
    // (29 February against a common year).
    const QDateTime lastYearEnd = std::min(DemoChurch::date(y - 1, m, day.day() + 1), DemoChurch::date(y - 1, m + 1, 1));
    const double lastYear = sumBetween(church, DemoChurch::date(y - 1, 1, 1), lastYearEnd);
    // 2,500 of 10,000 gives 25. The test for zero avoids a division by zero in a year without
    // gifts; the average below is guarded by the count in the same way.
    const qint64 share = yearToDate > 0 ? roundedHalfAway(mobile / yearToDate * 100) : 0;

    GivingDashboard dashboard;
    dashboard.currencyCode = kKes;
    dashboard.year = y;
    dashboard.kpis = {
        changeTile(QStringLiteral("Year to date"), shillings(yearToDate),
                   QStringLiteral("vs ") + shillings(lastYear) + QStringLiteral(" same period last year"), changeAgainst(yearToDate, lastYear)),
        tile(QStringLiteral("Gifts recorded"), QString::number(count),
             QStringLiteral("average ") + shillings(count > 0 ? yearToDate / double(count) : 0.0)),
        tile(QStringLiteral("Mobile money share"), QString::number(share) + QLatin1Char('%'), shillings(mobile) + QStringLiteral(" via M-Pesa")),
        tile(QStringLiteral("Unmatched M-Pesa"), QStringLiteral("2"), QStringLiteral("KES 3,500 awaiting a member"), KpiTone::negative),
    };
    for (int month = 1; month <= 12; ++month) {
        const QDateTime start = DemoChurch::date(y, month, 1);
        dashboard.monthComparison << MonthComparisonPoint{
            .month = monthText(start, QStringLiteral("MMM")),
            .thisYear = month <= m ? sumBetween(church, start, DemoChurch::date(y, month + 1, 1)) : 0.0,
            .lastYear = sumBetween(church, DemoChurch::date(y - 1, month, 1), DemoChurch::date(y - 1, month + 1, 1)),
        };
    }
    // The sums are moved out here, so methods must not be read after this line.
    dashboard.byPaymentMethod = largestFirst(inCents(std::move(methods)));
    // A fixed sample batch; its number follows the current year and its date is yesterday.
    // Expected and actual differ by 2,500.
    dashboard.openBatches = {BatchSummary{.number = QStringLiteral("BAT/%1/000052").arg(y),
                                          .date = church.today.addDays(-1),
                                          .status = QStringLiteral("OPEN"),
                                          .expected = 186500,
                                          .actual = 184000}};
    // Sorted by the rounded totals; givers with equal totals stay in the order in which their
    // first gift was met. The loop below stops at 8 or at the end of a shorter list.
    std::stable_sort(givers.begin(), givers.end(), [](const Giver& a, const Giver& b) { return a.total > b.total; });
    for (qsizetype k = 0; k < givers.size() && k < 8; ++k)
        dashboard.topGivers << TopGiver{.name = givers[k].name, .gifts = givers[k].gifts, .total = givers[k].total};
    co_return dashboard;
}

QCoro::Task<MembershipDashboard> DemoChurchRepository::membershipDashboard()
{
    co_await answer();
    const DemoChurch& church = *m_church;
    // The ages below are reckoned at this moment, while due dates and months go by church.today.
    const QDateTime at = church.now();
    const QDate day = church.today.date();
    const int y = day.year();
    const int m = day.month();

    QList<const DemoMember*> active;
    for (const DemoMember& member : church.members) {
        if (member.isActive())
            active << &member;
    }
    qint64 visitors = 0;
    QStringList genders;
    for (const DemoMember* member : std::as_const(active)) {
        visitors += member->membershipType.code == DemoCode::visitor ? 1 : 0;
        genders << member->gender.name;
    }
    // Goes through the whole member list, not just the active ones, and skips members without a
    // baptism date.
    qint64 baptised = 0;
    for (const DemoMember& member : church.members)
        baptised += member.baptismDate && member.baptismDate->date().year() == y ? 1 : 0;

    // Takes the last entries of services, so it relies on the newest being at the end. With two
    // services on record it averages those two, and with none the average is 0 and not a division
    // by zero. The caption shows the number used.
    const qsizetype used = std::min<qsizetype>(4, church.services.size());
    double attendance = 0.0;
    for (qsizetype k = church.services.size() - used; k < church.services.size(); ++k)
        attendance += double(church.services[k].total);
    const qint64 average = used > 0 ? roundedHalfAway(attendance / double(used)) : 0;

    MembershipDashboard dashboard;
    dashboard.kpis = {
        tile(QStringLiteral("Active members"), QString::number(active.size()),
             QStringLiteral("of ") + QString::number(church.members.size()) + QStringLiteral(" on record")),
        tile(QStringLiteral("Households"), QStringLiteral("19"), std::nullopt),
        tile(QStringLiteral("Visitors (active)"), QString::number(visitors), QStringLiteral("need follow-up into membership")),
        tile(QStringLiteral("Baptised this year"), QString::number(baptised), std::nullopt),
        tile(QStringLiteral("Avg. attendance"), QString::number(average),
             QStringLiteral("last 4 weeks (") + QString::number(used) + QStringLiteral(" services)")),
    };
    dashboard.byGender = countOf(genders);

    struct Band {
        const char* label;
        int from;
        int to;
    };
    // Both ends are included and the bands leave no gap, so an age from 0 to 200 falls into
    // exactly one: 17 goes to 13-17 and 18 to 18-25. Changing one limit means changing its
    // neighbour.
    static constexpr Band bands[] = {{"0-12", 0, 12},  {"13-17", 13, 17}, {"18-25", 18, 25}, {"26-35", 26, 35},
                                     {"36-50", 36, 50}, {"51-65", 51, 65}, {"66+", 66, 200}};
    for (const Band& band : bands) {
        const auto inBand = [&](const DemoMember* member) {
            const int age = member->age(at);
            return age >= band.from && age <= band.to;
        };
        dashboard.byAgeBand << ChartPoint{.label = QString::fromLatin1(band.label), .value = double(std::count_if(active.cbegin(), active.cend(), inBand))};
    }

    for (int i = 0; i < 12; ++i) {
        const QDate month = DemoChurch::date(y, m + i - 11, 1).date();
        // Compares year and month, not the month alone, so that a member who joined in the same
        // month of an earlier year is not counted. Members no longer active still count in the
        // month they joined.
        const auto joinedThen = [&](const DemoMember& member) {
            const QDate joined = member.joinDate.date();
            return joined.year() == month.year() && joined.month() == month.month();
        };
        dashboard.newMembersByMonth << ChartPoint{.label = monthText(QDateTime(month, QTime(0, 0)), QStringLiteral("MMM yy")),
                                                  .value = double(std::count_if(church.members.cbegin(), church.members.cend(), joinedThen))};
    }

    dashboard.followUps << FollowUpItem{.member = kDemoWalkInVisitor,
                                        .type = QStringLiteral("FIRST-TIME VISITOR"),
                                        .due = church.today.addDays(-2),
                                        .assignedTo = DemoChurch::demoAddress(QStringLiteral("pastor")),
                                        .isOverdue = true};
    // After deletions a short member list simply names fewer members.
    const struct {
        // A position in church.members counted from 1: entry 13 reads members[12] and needs at
        // least 13 members. It is not a member id, so deleting an earlier member makes the entry
        // name the next one.
        qsizetype entry;
        const char* type;
        int dueIn;
        const char* assignedTo;
    } pastoral[] = {{6, "HOSPITAL VISIT", 1, nullptr}, {13, "NEW CONVERT", 4, "clerk"}, {21, "ABSENTEE", 6, nullptr}};
    for (const auto& f : pastoral) {
        if (f.entry > church.members.size())
            continue;
        dashboard.followUps << FollowUpItem{
            .member = church.members[f.entry - 1].fullName(),
            .type = QString::fromLatin1(f.type),
            .due = church.today.addDays(f.dueIn),
            .assignedTo = f.assignedTo ? std::optional<QString>(DemoChurch::demoAddress(QString::fromLatin1(f.assignedTo))) : std::nullopt,
            .isOverdue = false};
    }
    co_return dashboard;
}
