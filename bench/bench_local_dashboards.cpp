// The three dashboards and the export tables, each against the same SQL run straight
// through SQLite.
#include "bench_support.h"

#include <QDate>

#include <string>
#include <vector>

namespace {

// Pairs the repository's dashboards and exports with floors that send comparable SQL straight to
// SQLite. Each BENCH_COMPARE takes the repository's call first and its floor second. A floor opens
// a ReadTransaction, runs its statements in sequence and reads their rows, building no result from
// them. The lists behind activeIds and isCurrency are read once and kept for later runs. When the
// repository's queries change, the matching floor has to change too, or the comparison loses its
// meaning.
LocalChurchRepository& repo() { return *church().repository; }

// ISO text sorts in date order, so the SQL can compare dates as plain strings.
std::string day(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// The repository reads each operation inside one read transaction; so does its floor.
struct ReadTransaction {
    // Statements between BEGIN and COMMIT see one state of the file. SQLite does not nest BEGIN,
    // so one of these must end before the next starts; declared first in a scope, it is destroyed
    // after the statements that follow it.
    ReadTransaction() { sqlExec("BEGIN"); }
    ~ReadTransaction() { sqlExec("COMMIT"); }
};

// Continues from wherever the statement stands; the export floors rely on this after taking the
// first row by hand.
void readAll(Sql& q)
{
    while (q.step())
        q.readRow();
}

// The member statuses that count as active, as the repository writes them into its SQL.
const std::string& activeIds()
{
    static const std::string ids = [] {
        std::string out;
        onFile([&] {
            Sql q("SELECT id FROM lookups WHERE kind = 'member_status' AND json_extract(extra, '$.countsAsActive') = 1 ORDER BY id");
            while (q.step()) {
                // Opens the bracket before the first id and puts a comma before the later ones:
                // ids 3 and 5 give (3,5).
                out += out.empty() ? '(' : ',';
                out += std::to_string(q.integer(0));
            }
        });
        // With no active status the list is (NULL), which is valid SQL and matches no member.
        return out.empty() ? std::string("(NULL)") : out + ")";
    }();
    return ids;
}

// Which lookup ids are currencies, so the floor reads the base currency where the
// repository must.
bool isCurrency(qint64 id)
{
    // Filled by the first call; later calls search the kept list without touching the file.
    static const std::vector<qint64> ids = [] {
        std::vector<qint64> out;
        onFile([&] {
            Sql q("SELECT id FROM lookups WHERE kind = 'currency' AND code IS NOT NULL");
            while (q.step())
                out.push_back(q.integer(0));
        });
        return out;
    }();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void meta()
{
    Sql q("SELECT value FROM meta WHERE key = ?");
    q.bind(1, std::string("base_currency"));
    readAll(q);
}

// The range includes from and leaves out to, so a caller who wants today included passes tomorrow.
// Amounts are brought to the base currency by their exchange rate, and no gifts at all give 0.
void posted(const QDate& from, const QDate& to)
{
    Sql q("SELECT IFNULL(SUM(total * exchange_rate), 0) AS s FROM contributions WHERE status = 'posted' AND date >= ? AND date < ?");
    q.bind(1, day(from)).bind(2, day(to));
    readAll(q);
}

// Runs any statement and reads its whole result, whether or not it counts something. The arguments
// are bound as text, in order.
void count(const std::string& sql, const std::vector<std::string>& args = {})
{
    Sql q(sql);
    // SQLite numbers its parameters from 1, hence the added one.
    for (size_t i = 0; i < args.size(); ++i)
        q.bind(int(i) + 1, args[i]);
    readAll(q);
}

void mainFloor()
{
    const ReadTransaction snapshot;
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonthStart = monthStart.addMonths(-1);
    const QDate yearStart(today.year(), 1, 1);
    meta();
    // The members' figures, then whether the user may see giving, then the giving figures.
    count("SELECT COUNT(*) FROM members WHERE member_status_id IN " + activeIds());
    count("SELECT COUNT(*) FROM members WHERE join_date >= ?", {day(monthStart)});
    count("SELECT COUNT(*) FROM follow_ups WHERE status != 'done'");
    userRightsFloor();
    posted(monthStart, today.addDays(1));
    // Compares like with like: on 10 March it covers 1 to 10 February. On 31 March the same step
    // would reach 4 March, so the end is held at 1 March.
    posted(lastMonthStart, std::min(lastMonthStart.addDays(today.day()), monthStart));
    posted(yearStart, today.addDays(1));
    count("SELECT COUNT(DISTINCT member_id) FROM contributions WHERE status = 'posted' AND member_id IS NOT NULL AND date >= ?", {day(monthStart)});
    // Twelve separate sums, from eleven months back to the present month.
    for (int back = 11; back >= 0; --back) {
        const QDate first = monthStart.addMonths(-back);
        posted(first, first.addMonths(1));
    }
    count("SELECT l.fund_id, SUM(l.amount * c.exchange_rate) AS s FROM contribution_lines l JOIN contributions c ON c.id = l.contribution_id "
          "WHERE c.status = 'posted' AND c.date >= ? GROUP BY l.fund_id ORDER BY s DESC",
          {day(yearStart)});

    // The eight latest gifts, each with its lines, its giver's name and its currency.
    struct Gift {
        // A gift without a member still yields a number for member, so hasMember records whether
        // the column was NULL.
        qint64 id, member, currency;
        bool anonymous, hasMember;
    };
    std::vector<Gift> gifts;
    {
        Sql recent("SELECT * FROM contributions WHERE status = 'posted' ORDER BY date DESC, id DESC LIMIT 8");
        while (recent.step()) {
            recent.readRow();
            // Columns are taken by position from SELECT *, so this depends on the column order of
            // contributions.
            gifts.push_back({recent.integer(0), recent.integer(3), recent.integer(8), recent.integer(6) == 1, !recent.isNull(3)});
        }
    }
    // Up to eight gifts, each with queries of its own, run after the statement that listed them is
    // closed.
    for (const Gift& g : gifts) {
        Sql lines("SELECT fund_id FROM contribution_lines WHERE contribution_id = ? ORDER BY id");
        lines.bind(1, std::int64_t(g.id));
        readAll(lines);
        // An anonymous gift asks for no name, even when a member is recorded with it.
        if (!g.anonymous && g.hasMember) {
            Sql name("SELECT first_name, middle_name, last_name FROM members WHERE id = ? LIMIT 1");
            name.bind(1, std::int64_t(g.member));
            readAll(name);
        }
        // A currency id outside the list costs one more read of the base currency.
        if (!isCurrency(g.currency))
            meta();
    }
    // The dates of birth are not narrowed down here, so the row of each active member who has one
    // is read.
    count("SELECT first_name, middle_name, last_name, date_of_birth, phone FROM members WHERE member_status_id IN " + activeIds() +
          " AND date_of_birth IS NOT NULL");
}

void givingFloor()
{
    const ReadTransaction snapshot;
    const QDate today = QDate::currentDate();
    const int year = today.year();
    const QDate yearStart(year, 1, 1);
    meta();
    posted(yearStart, today.addDays(1));
    const QDate monthLastYear(year - 1, today.month(), 1);
    // Ends on the same day a year earlier, held to that month's length: 29 February 2028 becomes
    // 28 February 2027, and the added day keeps it inside the range.
    posted(QDate(year - 1, 1, 1), QDate(year - 1, today.month(), std::min(today.day(), monthLastYear.daysInMonth())).addDays(1));
    count("SELECT COUNT(*) FROM contributions WHERE status = 'posted' AND date >= ?", {day(yearStart)});
    count("SELECT payment_method_id, SUM(total * exchange_rate) AS s FROM contributions WHERE status = 'posted' AND date >= ? "
          "GROUP BY payment_method_id ORDER BY s DESC",
          {day(yearStart)});
    // The ids are collected first, so the ranking statement is closed before the members are read
    // one by one.
    std::vector<qint64> givers;
    {
        Sql top("SELECT member_id, COUNT(*) AS n, SUM(total * exchange_rate) AS s FROM contributions WHERE status = 'posted' AND member_id IS NOT NULL "
                "AND date >= ? GROUP BY member_id ORDER BY s DESC LIMIT 8");
        top.bind(1, day(yearStart));
        while (top.step()) {
            top.readRow();
            givers.push_back(top.integer(0));
        }
    }
    for (qint64 id : givers) {
        Sql member("SELECT * FROM members WHERE id = ? LIMIT 1");
        member.bind(1, std::int64_t(id));
        readAll(member);
    }
    // This year is summed up to the present month and last year in full: in March that makes 3 +
    // 12 = 15 sums.
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        const QDate firstLastYear(year - 1, month, 1);
        if (month <= today.month())
            posted(first, first.addMonths(1));
        posted(firstLastYear, firstLastYear.addMonths(1));
    }
}

void membershipFloor()
{
    {
        // The inner scope commits this read before the second transaction begins.
        const ReadTransaction snapshot;
        Sql services("SELECT * FROM services ORDER BY date DESC, id DESC LIMIT ?");
        services.bind(1, 4);
        readAll(services);
    }
    const ReadTransaction snapshot;
    // Takes one pass over the members, with no statement for each figure.
    count("SELECT member_status_id, membership_type_id, gender_id, date_of_birth, baptism_date, join_date FROM members");
    count("SELECT f.*, m.first_name, m.middle_name, m.last_name FROM follow_ups f LEFT JOIN members m ON m.id = f.member_id "
          "WHERE f.status != 'done' ORDER BY f.due_date LIMIT 20");
}

// The signed-in user's rights: a local profile, as the bench user has no kept one.
void meFloor()
{
    // Ends on return, so the caller can open its own transaction afterwards.
    const ReadTransaction snapshot;
    userRightsFloor();
}

BENCH_COMPARE(
    "dashboards/main", [] { benchmark::DoNotOptimize(runTask(repo().mainDashboard())); }, [] { mainFloor(); });

BENCH_COMPARE(
    "dashboards/giving", [] { benchmark::DoNotOptimize(runTask(repo().givingDashboard())); }, [] { givingFloor(); });

BENCH_COMPARE(
    "dashboards/membership", [] { benchmark::DoNotOptimize(runTask(repo().membershipDashboard())); }, [] { membershipFloor(); });

BENCH_COMPARE(
    "exports/contributions_all", [] { benchmark::DoNotOptimize(runTask(repo().exportTable(QStringLiteral("contributions"), {})).rows.size()); },
    [] {
        // Runs before the snapshot below, because it opens and commits a transaction itself.
        meFloor();
        const ReadTransaction snapshot;
        count("SELECT contribution_id, fund_id, amount FROM contribution_lines ORDER BY id");
        // The members are read once, when the first gift asks for its giver.
        Sql gifts("SELECT x.* FROM contributions x WHERE 1 = 1 AND 1 = 1 ORDER BY x.date, x.number");
        if (gifts.step())
            gifts.readRow();
        // Read while the gifts statement is still open on its first row; readAll then carries on
        // from the second.
        count("SELECT id, member_number, first_name, middle_name, last_name FROM members");
        readAll(gifts);
    });

BENCH_COMPARE(
    "exports/giving_by_fund_all", [] { benchmark::DoNotOptimize(runTask(repo().exportTable(QStringLiteral("giving-by-fund"), {})).rows.size()); },
    [] {
        meFloor();
        const ReadTransaction snapshot;
        // The pledge is a LEFT JOIN, so a line that belongs to no pledge still appears.
        Sql lines("SELECT l.fund_id, l.amount, p.number AS pledge_number, x.* FROM contribution_lines l JOIN contributions x ON x.id = "
                  "l.contribution_id LEFT JOIN pledges p ON p.id = l.pledge_id WHERE 1 = 1 AND 1 = 1 ORDER BY x.date, x.number, l.id");
        // The members are read once, when the first line asks for its giver.
        if (lines.step())
            lines.readRow();
        count("SELECT id, member_number, first_name, middle_name, last_name FROM members");
        readAll(lines);
    });

BENCH_COMPARE(
    "exports/members_all", [] { benchmark::DoNotOptimize(runTask(repo().exportTable(QStringLiteral("members"), {})).rows.size()); },
    [] {
        meFloor();
        const ReadTransaction snapshot;
        count("SELECT * FROM members WHERE 1 = 1 ORDER BY member_number");
    });

// The registers read by one statement: the user's rights, then that statement.
void oneStatementFloor(const char* sql)
{
    meFloor();
    const ReadTransaction snapshot;
    count(sql);
}

// The repository's export of a whole register, as the benchmarks call it.
void exportAll(const char* kind)
{
    // The row count is handed on so that the export's result counts as used.
    benchmark::DoNotOptimize(runTask(repo().exportTable(QString::fromLatin1(kind), {})).rows.size());
}

// Reads the one row of a statement prepared once and run again for each value bound.
void readFirst(Sql& q)
{
    if (q.step())
        q.readRow();
    // SQLite refuses new values on a statement that has been stepped and not reset, so this must
    // come before the next bind.
    q.reset();
}

// Each pledge asks what posted lines paid towards it, one statement prepared once.
BENCH_COMPARE(
    "exports/pledges_all", [] { exportAll("pledges"); },
    [] {
        meFloor();
        const ReadTransaction snapshot;
        // Holds the ids, so the register's statement can be closed before the sums start.
        std::vector<qint64> pledges;
        {
            // x.* first: the pledge's id is column 0.
            Sql all("SELECT x.*, c.name AS campaign_name, m.member_number AS m_member_number, m.first_name AS m_first_name, m.middle_name AS "
                    "m_middle_name, m.last_name AS m_last_name FROM pledges x LEFT JOIN members m ON m.id = x.member_id LEFT JOIN campaigns c ON "
                    "c.id = x.campaign_id WHERE 1 = 1 ORDER BY x.number");
            while (all.step()) {
                all.readRow();
                pledges.push_back(all.integer(0));
            }
        }
        // Gives one row even for a pledge with no payments, with 0 as its sum.
        Sql paid("SELECT IFNULL(SUM(l.amount), 0) AS paid FROM contribution_lines l JOIN contributions c ON c.id = l.contribution_id WHERE "
                 "l.pledge_id = ? AND c.status = 'posted'");
        // One sum for each pledge: 200 pledges make 201 statements with the register.
        for (qint64 id : pledges) {
            paid.bind(1, std::int64_t(id));
            readFirst(paid);
        }
    });

// The active campaigns' figures first, two statements each, in a read of their own; then
// the register.
BENCH_COMPARE(
    "exports/campaigns_all", [] { exportAll("campaigns"); },
    [] {
        meFloor();
        {
            // This transaction ends with its block, which lets the register open the next one.
            const ReadTransaction snapshot;
            std::vector<qint64> active;
            {
                Sql list("SELECT * FROM campaigns WHERE is_active = 1 ORDER BY start_date");
                while (list.step()) {
                    list.readRow();
                    active.push_back(list.integer(0));
                }
            }
            // Both figures come from one pass over the campaign's pledges; a member with two
            // pledges counts once among the pledgers.
            Sql pledged("SELECT IFNULL(SUM(amount), 0) AS pledged, COUNT(DISTINCT member_id) AS pledgers FROM pledges WHERE campaign_id = ?");
            // The plus sign before x.status leaves the result alone but keeps SQLite from using an
            // index for that condition, so dropping it could change the query plan.
            Sql received("SELECT IFNULL(SUM(l.amount), 0) AS received FROM contribution_lines l JOIN contributions x ON x.id = l.contribution_id "
                         "JOIN pledges p ON p.id = l.pledge_id WHERE p.campaign_id = ? AND +x.status = 'posted'");
            for (qint64 id : active) {
                pledged.bind(1, std::int64_t(id));
                readFirst(pledged);
                received.bind(1, std::int64_t(id));
                readFirst(received);
            }
        }
        const ReadTransaction snapshot;
        count("SELECT * FROM campaigns WHERE 1 = 1 ORDER BY start_date");
    });

BENCH_COMPARE(
    "exports/groups_all", [] { exportAll("groups"); },
    [] {
        // The count is a subquery, so a group without members keeps its row and shows 0.
        // Memberships with a leaving date are not counted.
        oneStatementFloor("SELECT x.*, (SELECT COUNT(*) FROM group_members gm WHERE gm.group_id = x.id AND gm.left_on IS NULL) AS member_count, "
                          "m.first_name AS m_first_name, m.middle_name AS m_middle_name, m.last_name AS m_last_name "
                          "FROM groups x LEFT JOIN members m ON m.id = x.leader_id ORDER BY x.name");
    });

BENCH_COMPARE(
    "exports/group_members_all", [] { exportAll("group-members"); },
    [] {
        // A membership whose member is missing keeps its row, while one whose group is missing
        // drops out.
        oneStatementFloor("SELECT x.*, g.code AS g_code, g.name AS g_name, m.member_number AS m_member_number, m.first_name AS m_first_name, "
                          "m.middle_name AS m_middle_name, m.last_name AS m_last_name FROM group_members x LEFT JOIN members m ON m.id = "
                          "x.member_id JOIN groups g ON g.id = x.group_id ORDER BY g.name, m.first_name, m.last_name");
    });

BENCH_COMPARE(
    "exports/attendance_all", [] { exportAll("attendance"); },
    [] { oneStatementFloor("SELECT * FROM services WHERE 1 = 1 ORDER BY date"); });

BENCH_COMPARE(
    "exports/follow_ups_all", [] { exportAll("follow-ups"); },
    [] {
        // The LEFT JOIN keeps a follow-up that has no member.
        oneStatementFloor("SELECT x.*, m.member_number AS m_member_number, m.first_name AS m_first_name, m.middle_name AS m_middle_name, "
                          "m.last_name AS m_last_name FROM follow_ups x LEFT JOIN members m ON m.id = x.member_id WHERE 1 = 1 ORDER BY x.due_date");
    });

BENCH_COMPARE(
    "exports/documents_all", [] { exportAll("documents"); },
    [] {
        // Names its columns where other registers take x.*, so anything else stored with a
        // document is not read.
        oneStatementFloor("SELECT x.id, x.title, x.category_id, x.document_date, x.reference_number, x.file_name, x.size, x.description, "
                          "m.member_number AS m_member_number, m.first_name AS m_first_name, m.middle_name AS m_middle_name, m.last_name AS "
                          "m_last_name FROM documents x LEFT JOIN members m ON m.id = x.member_id WHERE 1 = 1 ORDER BY x.document_date");
    });

BENCH_COMPARE(
    "exports/sermons_all", [] { exportAll("sermons"); },
    [] {
        // Here too the columns are named, and the register runs from the newest sermon to the
        // oldest.
        oneStatementFloor("SELECT id, title, type_id, topic_id, speaker, date, scripture, series, summary, youtube_url, is_published FROM sermons "
                          "WHERE 1 = 1 ORDER BY date DESC");
    });

}  // namespace
