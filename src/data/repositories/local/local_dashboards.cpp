/*
 * Turns the members, contributions and follow-ups tables into the figures, charts and lists of
 * three dashboards. The public coroutines at the end hand the work to readJob or onFile, which run
 * the matching build method; these query through the repository's helpers and fill a plain result
 * struct. Money goes through postedBetween or a grouped sum, counts only posted contributions and
 * is multiplied by the stored exchange rate. Date ranges take their start and leave out their end,
 * so a range through today is asked for with tomorrow. The helpers at the top hold the shared
 * rules for labels, percent changes, birthdays and ages.
 */
#include "data/repositories/local/local_church_repository.h"

#include "core/utils/fmt.h"
#include "data/local/local_database.h"
#include "data/local/local_row_cursor.h"
#include "data/local/local_row_values.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

// The three dashboards of the church file. Every figure is computed afresh from the
// tables; days are calendar days of the repository's clock.

namespace {

// Month labels are English whatever the machine is set to.
QString monthLabel(const QDate& month, const QString& pattern)
{
    // Built on the first call and reused by later ones. With "MMM yy" the first day of March 2024
    // gives "Mar 24".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(month, pattern);
}

// Dashboard amounts: compact from 100,000 on, else whole units without cents.
QString moneyText(const QString& currency, double amount)
{
    // The limit itself is already compact: 100000.0 goes to compactForm, 99999.0 to whole.
    // Negative amounts stay below the limit and are written whole, whatever their size.
    return currency + u' ' + (amount >= 100000.0 ? Fmt::compactForm(amount) : Fmt::whole(amount));
}

// Percent change against a comparison figure, to one decimal; none without a comparison.
std::optional<double> changeOf(double current, double comparison)
{
    // A zero comparison would divide by zero and a negative one would flip the sign of the result,
    // so both give no percentage.
    if (comparison <= 0)
        return std::nullopt;
    // Rounds by printing to one decimal and reading it back. 150 against 120 gives 25.0; 99.98
    // against 100 gives -0.02, printed as "-0.0", which the next line turns into plain 0.
    const double change = QString::number((current - comparison) / comparison * 100.0, 'f', 1).toDouble();
    return change == 0 ? 0.0 : change;  // no "-0.0"
}

// No change at all, 0.0, counts as positive; neutral is kept for figures that have nothing to be
// compared with.
QString toneOf(const std::optional<double>& change)
{
    if (!change)
        return KpiTone::neutral;
    return *change >= 0 ? KpiTone::positive : KpiTone::negative;
}

// A money tile against the same period of an earlier month or year, toned by the change.
Kpi comparisonKpi(const QString& title, const QString& currency, double current, double comparison, const QString& period)
{
    // The change is taken from the full amounts, not from their shortened texts, so it can be
    // non-zero even where the value and the caption read the same.
    const std::optional<double> change = changeOf(current, comparison);
    return Kpi{.title = title,
               .value = moneyText(currency, current),
               .caption = QStringLiteral("vs ") + moneyText(currency, comparison) + QStringLiteral(" same period ") + period,
               .changePercent = change,
               .tone = toneOf(change)};
}

// The first days of the twelve months up to today's, oldest first.
QList<QDate> lastTwelveMonths(const QDate& today)
{
    // Counting from the first of the month keeps the steps exact: addMonths shortens a day the
    // target month lacks, so starting from the 31st would give uneven days.
    const QDate monthStart(today.year(), today.month(), 1);
    QList<QDate> months;
    // For 15 March 2024 this runs from 1 April 2023 (11 back) to 1 March 2024 (0 back); addMonths
    // carries over the year boundary.
    for (int back = 11; back >= 0; --back)
        months.append(monthStart.addMonths(-back));
    return months;
}

// A day as a date-time; where the clocks skip midnight, the day's first moment.
QDateTime midnight(const QDate& d) { return localDateTime(d, QTime(0, 0)); }

// The birthday of that month and day in a year; 29 February falls on 1 March in a
// year without one.
QDate birthdayIn(const QDate& birth, int year)
{
    // Given a valid birth date, only 29 February can fail to exist in another year, so the
    // fallback needs no check of the month. A birth on 29 February 2000 gives 1 March in 2025 and
    // 29 February in 2028.
    const QDate d(year, birth.month(), birth.day());
    return d.isValid() ? d : QDate(year, 3, 1);
}

// Whole years of age on `today`; 0 without a birth date, never below 0.
int ageOn(const std::optional<QDate>& birth, const QDate& today)
{
    if (!birth)
        return 0;
    const QDate b = *birth;
    int age = today.year() - b.year();
    // Takes one year off until the birthday has come. Born 15 June 2000, a person is 23 on 14 June
    // 2024 and 24 the day after. Someone born on 29 February turns a year older on 1 March in a
    // common year, in step with birthdayIn.
    if (b.month() > today.month() || (b.month() == today.month() && b.day() > today.day()))
        --age;
    // A birth date later than today would give a negative age, which would match no age band.
    return std::max(age, 0);
}

// An age range in whole years with both ends included, and the label its chart bar carries.
struct AgeBand {
    const char* label;
    int from;
    int to;
};
// The bands follow each other without gap or overlap, so an age from 0 to 200 falls in exactly
// one. Their order here is the order of the bars, and the counters in buildMembershipDashboard are
// sized from this table.
constexpr AgeBand ageBands[] = {{"0-12", 0, 12},  {"13-17", 13, 17}, {"18-25", 18, 25}, {"26-35", 26, 35},
                                {"36-50", 36, 50}, {"51-65", 51, 65}, {"66+", 66, 200}};

}  // namespace

// Sums posted contributions dated from `from` up to but not including `to`, so neighbouring ranges
// such as consecutive months share no day. IFNULL turns the empty sum of a period without gifts
// into 0.
double LocalChurchRepository::postedBetween(const QDate& from, const QDate& to) const
{
    const std::optional<Row> r =
        queryRow(QStringLiteral("SELECT IFNULL(SUM(total * exchange_rate), 0) AS s FROM contributions WHERE status = 'posted' AND date >= ? AND date < ?"),
                 {dateOnly(from), dateOnly(to)});
    // Sums of stored reals carry binary dust: every figure of money is kept to the cent.
    return r ? Money::round(r->value(QStringLiteral("s")).toDouble()) : 0.0;
}

// Works on contribution lines rather than contributions, since one gift may be split over several
// funds; each line takes the exchange rate of the contribution it belongs to. The result runs from
// the largest sum down.
QList<ChartPoint> LocalChurchRepository::givingByFund(const QDate& from) const
{
    QList<ChartPoint> points;
    for (const Row& r : query(QStringLiteral("SELECT l.fund_id, SUM(l.amount * c.exchange_rate) AS s FROM contribution_lines l "
                                             "JOIN contributions c ON c.id = l.contribution_id WHERE c.status = 'posted' AND c.date >= ? "
                                             "GROUP BY l.fund_id ORDER BY s DESC"),
                              {dateOnly(from)})) {
        // There is one point per fund id, and an id without a name is shown as OTHER.
        points.append({name(integerOrNone(r.value(QStringLiteral("fund_id")))).value_or(QStringLiteral("OTHER")), Money::round(r.value(QStringLiteral("s")).toDouble())});
    }
    return points;
}

// Finds the next birthday of each active member in code rather than in SQL, because the window may
// cross into the next year and 29 February needs its own rule.
QList<Birthday> LocalChurchRepository::upcomingBirthdays() const
{
    const QDate today = m_clock->today();
    QList<std::pair<QDate, Birthday>> found;
    for (const Row& r : query(QStringLiteral("SELECT first_name, middle_name, last_name, date_of_birth, phone FROM members "
                                             "WHERE member_status_id IN %1 AND date_of_birth IS NOT NULL")
                                  .arg(in(activeStatusIds())))) {
        const std::optional<QDate> birth = storedDay(r.value(QStringLiteral("date_of_birth")));
        // The query drops empty birth dates; this drops stored values from which storedDay gets no
        // day.
        if (!birth)
            continue;
        // Tries this year first and moves on only if that day has passed, so a birthday today
        // still counts. On 28 December 2024 a birth on 3 January 1990 first gives 3 January 2024,
        // then 3 January 2025: 6 days away, turning 35. The date is rebuilt from the birth date,
        // so the leap-year rule is applied anew for the second year.
        QDate next = birthdayIn(*birth, today.year());
        if (next < today)
            next = birthdayIn(*birth, today.year() + 1);
        // Today and the next 13 days: two weeks of calendar days.
        if (today.daysTo(next) > 13)
            continue;
        found.append({next, Birthday{.name = fullName(r),
                                     .date = midnight(next),
                                     .turningAge = next.year() - birth->year(),
                                     .phone = textOrNone(r.value(QStringLiteral("phone")))}});
    }
    // Sorts by the day of the coming birthday, not of the birth, so January follows December
    // across the turn of the year. Members sharing a day keep the order of the query.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Birthday> out;
    for (auto& [day, birthday] : found)
        out.append(std::move(birthday));
    return out;
}

// Groups ids into named points, largest first. Counting per id first means name() is asked once
// per distinct id rather than once per member. If ids 2 and 5 are both called A, the list 2, none,
// 2, 5 counts as 2, 1, 1 and ends as A 3, NOT SET 1.
QList<ChartPoint> LocalChurchRepository::countByName(const QList<std::optional<qint64>>& ids) const
{
    // Counted per id first, then per name: ids in the order they first appear give the
    // names in the order they first appear.
    QList<std::pair<std::optional<qint64>, qint64>> perId;
    // Holds the position of an id in perId. A missing id cannot be a key here, so noneAt keeps its
    // position instead; -1 means not yet met in both cases.
    QHash<qint64, qsizetype> idAt;
    qsizetype noneAt = -1;
    for (const std::optional<qint64>& id : ids) {
        qsizetype at = id ? idAt.value(*id, -1) : noneAt;
        if (at < 0) {
            at = perId.size();
            perId.append({id, 0});
            if (id)
                idAt.insert(*id, at);
            else
                noneAt = at;
        }
        ++perId[at].second;
    }
    QList<ChartPoint> points;
    QHash<QString, qsizetype> nameAt;
    for (const auto& [id, n] : perId) {
        // An id that has no name shares the NOT SET label with missing ids, and their counts are
        // added together.
        const QString label = name(id).value_or(QStringLiteral("NOT SET"));
        const auto it = nameAt.constFind(label);
        if (it == nameAt.constEnd()) {
            nameAt.insert(label, points.size());
            points.append({label, double(n)});
        } else {
            points[*it].value += double(n);
        }
    }
    // Ties keep the order in which the names first appeared.
    std::stable_sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.value > b.value; });
    return points;
}

// Fills the home dashboard. The order of the tiles is the order in which they are added: the money
// tiles are assigned first and the member tiles appended after them, so the assignment must stay
// ahead of the appending.
MainDashboard LocalChurchRepository::buildMainDashboard() const
{
    const QString base = currency();
    const QDate today = m_clock->today();
    const QDate tomorrow = today.addDays(1);
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonthStart = monthStart.addMonths(-1);
    const QDate yearStart(today.year(), 1, 1);

    const qint64 activeMembers = count(QStringLiteral("SELECT COUNT(*) FROM members WHERE member_status_id IN ") + in(activeStatusIds()));
    const qint64 joined = count(QStringLiteral("SELECT COUNT(*) FROM members WHERE join_date >= ?"), {dateOnly(monthStart)});
    const qint64 openFollowUps = count(QStringLiteral("SELECT COUNT(*) FROM follow_ups WHERE status != 'done'"));

    MainDashboard d;
    d.currencyCode = base;
    // Money only for a user the church lets see giving; the others get the rest of home.
    d.canViewGiving = meNow().can(QStringLiteral("contributions"), EntityAction::read);
    if (d.canViewGiving) {
        // Tomorrow is the excluded end, so gifts dated today are in the sum.
        const double thisMonth = postedBetween(monthStart, tomorrow);
        // As many days of last month as have passed of this one, but never into this month:
        // on the 31st of a month after a 30-day one it is the whole of last month.
        const double sameTimeLastMonth = postedBetween(lastMonthStart, std::min(lastMonthStart.addDays(today.day()), monthStart));
        const double yearToDate = postedBetween(yearStart, tomorrow);
        // A member who gave several times counts once, and gifts without a member are left out, as
        // the caption says.
        const qint64 givers =
            count(QStringLiteral("SELECT COUNT(DISTINCT member_id) FROM contributions WHERE status = 'posted' AND member_id IS NOT NULL AND date >= ?"),
                  {dateOnly(monthStart)});
        d.kpis = {
            comparisonKpi(QStringLiteral("Giving this month"), base, thisMonth, sameTimeLastMonth, QStringLiteral("last month")),
            Kpi{.title = QStringLiteral("Giving year to date"),
                .value = moneyText(base, yearToDate),
                .caption = QString::number(today.year()),
                .tone = KpiTone::neutral},
            Kpi{.title = QStringLiteral("Givers this month"),
                .value = QString::number(givers),
                .caption = QStringLiteral("identified members who gave"),
                .tone = KpiTone::neutral},
        };
    }
    // Appends to whatever is there: after three money tiles for a user who may see giving, or as
    // the only two tiles for the others. A single open follow-up is enough to turn its tile
    // negative.
    d.kpis << Kpi{.title = QStringLiteral("Active members"),
                  .value = QString::number(activeMembers),
                  .caption = QString::number(joined) + QStringLiteral(" joined this month"),
                  .tone = KpiTone::positive}
           << Kpi{.title = QStringLiteral("Open follow-ups"),
                  .value = QString::number(openFollowUps),
                  .caption = QStringLiteral("visitors and pastoral care"),
                  .tone = openFollowUps == 0 ? KpiTone::neutral : KpiTone::negative};

    if (d.canViewGiving) {
        for (const QDate& first : lastTwelveMonths(today))
            d.monthlyGiving.append({monthLabel(first, QStringLiteral("MMM yy")), postedBetween(first, first.addMonths(1))});
        d.givingByFund = givingByFund(yearStart);
        // The id settles the order of gifts on the same day, the higher id first, so the eight
        // rows chosen do not vary between reads.
        for (const Row& r : query(QStringLiteral("SELECT * FROM contributions WHERE status = 'posted' ORDER BY date DESC, id DESC LIMIT 8"))) {
            const ContributionSummary s = contributionSummary(r);
            d.recentContributions.append(RecentGift{.date = s.date, .giver = s.giver, .funds = s.funds, .amount = s.amount, .currency = s.currency});
        }
    }
    d.upcomingBirthdays = upcomingBirthdays();
    return d;
}

// Compares this year's giving with last year's and breaks it down by payment method, giver and
// month. The tiles are built last because the mobile money share needs the sum gathered while
// going through the payment methods.
GivingDashboard LocalChurchRepository::buildGivingDashboard() const
{
    const QString base = currency();
    const QDate today = m_clock->today();
    const int year = today.year();
    const QDate yearStart(year, 1, 1);

    const double yearToDate = postedBetween(yearStart, today.addDays(1));
    // Up to today's day of last year, never past the end of that month (29 February).
    const QDate monthLastYear(year - 1, today.month(), 1);
    // On 29 February 2024 this is 28 February 2023, as the day is capped at that month's 28 days.
    // Without the cap the date would be invalid and the comparison would have no usable end.
    const QDate dayLastYear(year - 1, today.month(), std::min(today.day(), monthLastYear.daysInMonth()));
    const double sameTimeLastYear = postedBetween(QDate(year - 1, 1, 1), dayLastYear.addDays(1));
    const qint64 gifts = count(QStringLiteral("SELECT COUNT(*) FROM contributions WHERE status = 'posted' AND date >= ?"), {dateOnly(yearStart)});

    GivingDashboard d;
    d.currencyCode = base;
    d.year = year;

    double mobileMoney = 0.0;
    for (const Row& r : query(QStringLiteral("SELECT payment_method_id, SUM(total * exchange_rate) AS s FROM contributions "
                                             "WHERE status = 'posted' AND date >= ? GROUP BY payment_method_id ORDER BY s DESC"),
                              {dateOnly(yearStart)})) {
        // The method may be absent, in which case the sum is shown as OTHER and does not count as
        // mobile money. Which methods do count is decided by the flag on the lookup entry, not by
        // its name.
        const Lookup* method = lookup(integerOrNone(r.value(QStringLiteral("payment_method_id"))));
        const double s = Money::round(r.value(QStringLiteral("s")).toDouble());
        d.byPaymentMethod.append({method != nullptr ? method->name : QStringLiteral("OTHER"), s});
        if (method != nullptr && method->flag("isMobileMoney"))
            mobileMoney += s;
    }

    for (const Row& r : query(QStringLiteral("SELECT member_id, COUNT(*) AS n, SUM(total * exchange_rate) AS s FROM contributions "
                                             "WHERE status = 'posted' AND member_id IS NOT NULL AND date >= ? "
                                             "GROUP BY member_id ORDER BY s DESC LIMIT 8"),
                              {dateOnly(yearStart)})) {
        // The query has already cut the list to the eight largest totals, so member rows are
        // fetched for these alone.
        d.topGivers.append(TopGiver{.name = fullName(memberRow(r.value(QStringLiteral("member_id")).toLongLong())),
                                    .gifts = r.value(QStringLiteral("n")).toLongLong(),
                                    .total = Money::round(r.value(QStringLiteral("s")).toDouble())});
    }

    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        const QDate firstLastYear(year - 1, month, 1);
        // Months still to come show 0 for this year without a query, while last year's side is
        // always the full month. In June, July to December therefore have only last year's figure.
        d.monthComparison.append({monthLabel(first, QStringLiteral("MMM")),
                                  month > today.month() ? 0.0 : postedBetween(first, first.addMonths(1)),
                                  postedBetween(firstLastYear, firstLastYear.addMonths(1))});
    }

    // Adding amounts already rounded to the cent can bring back tiny binary remainders, so the
    // total is rounded once more.
    mobileMoney = Money::round(mobileMoney);
    // A year without giving shows 0% instead of dividing by zero. Rounding here matters because
    // the tile casts to an integer, which would cut 66.7 down to 66 rather than show 67.
    const double share = yearToDate == 0 ? 0.0 : std::round(mobileMoney / yearToDate * 100.0);
    d.kpis = {
        comparisonKpi(QStringLiteral("Year to date"), base, yearToDate, sameTimeLastYear, QStringLiteral("last year")),
        Kpi{.title = QStringLiteral("Gifts recorded"),
            .value = QString::number(gifts),
            .caption = QStringLiteral("average ") + moneyText(base, gifts == 0 ? 0.0 : yearToDate / double(gifts)),
            .tone = KpiTone::neutral},
        Kpi{.title = QStringLiteral("Mobile money share"),
            .value = QString::number(qint64(share)) + u'%',
            .caption = moneyText(base, mobileMoney) + QStringLiteral(" via M-Pesa"),
            .tone = KpiTone::neutral},
    };
    return d;
}

// Gathers all member figures in one pass over the table instead of one query per figure. The
// services are passed in by the caller, already read, and serve only for the average attendance.
MembershipDashboard LocalChurchRepository::buildMembershipDashboard(const QList<ChurchService>& latestServices) const
{
    const QDate today = m_clock->today();
    const QSet<qint64> activeIds = activeStatusIds();
    const QSet<qint64> visitorIds = visitorTypeIds();

    qint64 allMembers = 0;
    qint64 activeMembers = 0;
    qint64 visitors = 0;
    qint64 baptisedThisYear = 0;
    QList<std::optional<qint64>> activeGenders;
    qint64 bandCounts[std::size(ageBands)] = {};
    // Joined per month of the last twelve, keyed year * 12 + month.
    QHash<int, qint64> joinedByMonth;

    // The numbers passed to the cursor below are positions in this column list, starting at 0:
    // status, type, gender, birth, baptism, joining. Adding or moving a column means changing them
    // too.
    RowCursor q(db(), QStringLiteral("SELECT member_status_id, membership_type_id, gender_id, date_of_birth, baptism_date, join_date FROM members"));
    const auto day = [&](int column) {
        const std::optional<std::string_view> text = q.utf8(column);
        return text ? storedDay(text->data(), qsizetype(text->size())) : std::nullopt;
    };
    while (q.next()) {
        ++allMembers;
        // Baptisms and joinings are counted before the status check, so they cover everyone on
        // record; what follows the check covers active members only.
        const std::optional<QDate> baptised = day(4);
        if (baptised && baptised->year() == today.year())
            ++baptisedThisYear;
        if (const std::optional<QDate> joined = day(5))
            ++joinedByMonth[joined->year() * 12 + joined->month()];

        const std::optional<qint64> status = q.integer(0);
        if (!status || !activeIds.contains(*status))
            continue;
        ++activeMembers;
        const std::optional<qint64> type = q.integer(1);
        if (type && visitorIds.contains(*type))
            ++visitors;
        // A missing gender is added as well, so that countByName can show it as NOT SET and the
        // chart adds up to the active members.
        activeGenders.append(q.integer(2));
        const int age = ageOn(day(3), today);
        for (std::size_t b = 0; b < std::size(ageBands); ++b) {
            if (age >= ageBands[b].from && age <= ageBands[b].to)
                ++bandCounts[b];
        }
    }

    qint64 attendance = 0;
    // Without services the average stays 0 rather than dividing by zero. Otherwise it is rounded
    // to whole people: 120 and 131 average 125.5 and show as 126.
    if (!latestServices.isEmpty()) {
        qint64 sum = 0;
        for (const ChurchService& s : latestServices)
            sum += s.total;
        attendance = qint64(std::round(double(sum) / double(latestServices.size())));
    }

    MembershipDashboard d;
    d.kpis = {
        Kpi{.title = QStringLiteral("Active members"),
            .value = QString::number(activeMembers),
            .caption = QStringLiteral("of ") + QString::number(allMembers) + QStringLiteral(" on record"),
            .tone = KpiTone::neutral},
        Kpi{.title = QStringLiteral("Visitors (active)"),
            .value = QString::number(visitors),
            .caption = QStringLiteral("need follow-up into membership"),
            .tone = KpiTone::neutral},
        Kpi{.title = QStringLiteral("Baptised this year"), .value = QString::number(baptisedThisYear), .tone = KpiTone::neutral},
        Kpi{.title = QStringLiteral("Avg. attendance"),
            .value = QString::number(attendance),
            .caption = QStringLiteral("last 4 services (") + QString::number(latestServices.size()) + QStringLiteral(" recorded)"),
            .tone = KpiTone::neutral},
    };
    d.byGender = countByName(activeGenders);
    for (std::size_t b = 0; b < std::size(ageBands); ++b)
        d.byAgeBand.append({QString::fromLatin1(ageBands[b].label), double(bandCounts[b])});
    for (const QDate& first : lastTwelveMonths(today))
        d.newMembersByMonth.append({monthLabel(first, QStringLiteral("MMM yy")), double(joinedByMonth.value(first.year() * 12 + first.month()))});

    const QDateTime midnightToday = midnight(today);
    // The left join keeps follow-ups that have no member; they are listed as UNKNOWN. At most
    // twenty are shown, the earliest due dates first.
    for (const Row& r : query(QStringLiteral("SELECT f.*, m.first_name, m.middle_name, m.last_name FROM follow_ups f "
                                             "LEFT JOIN members m ON m.id = f.member_id WHERE f.status != 'done' ORDER BY f.due_date LIMIT 20"))) {
        const std::optional<QDate> dueDay = storedDay(r.value(QStringLiteral("due_date")));
        // A follow-up without a readable due day is shown as due today and is never overdue. One
        // due today is not overdue either; that starts the day after.
        const QDateTime due = dueDay ? midnight(*dueDay) : midnightToday;
        d.followUps.append(FollowUpItem{
            .member = r.value(QStringLiteral("member_id")).isNull() ? QStringLiteral("UNKNOWN") : fullName(r),
            .type = name(integerOrNone(r.value(QStringLiteral("type_id")))).value_or(QStringLiteral("FOLLOW-UP")),
            .due = due,
            .assignedTo = textOrNone(r.value(QStringLiteral("assigned_to"))),
            .isOverdue = dueDay.value_or(today) < today,
        });
    }
    return d;
}

QCoro::Task<MainDashboard> LocalChurchRepository::mainDashboard()
{
    // The lambda holds only the bare pointer to the repository, which therefore has to stay alive
    // until the job has run.
    return readJob([this] { return buildMainDashboard(); });
}

QCoro::Task<GivingDashboard> LocalChurchRepository::givingDashboard()
{
    return readJob([this] { return buildGivingDashboard(); });
}

QCoro::Task<MembershipDashboard> LocalChurchRepository::membershipDashboard()
{
    return onFile([this] {
        // The services are read in a step of their own, finished before the second one starts, and
        // then lent to the builder by reference. The 4 belongs with the "last 4 services" caption
        // of the attendance tile: change both together.
        const QList<ChurchService> latest = reading([&] { return serviceList(4); });
        return reading([&] { return buildMembershipDashboard(latest); });
    });
}
