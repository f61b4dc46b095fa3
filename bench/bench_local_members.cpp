// The member register and the campaigns: list pages with and without a search, the
// profile of the member who has given most often, and the campaigns with their progress.
#include "bench_support.h"

#include <QDate>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Columns of "SELECT *" on contributions and pledges, in table order.
enum GiftColumn { giftId = 0, giftMember = 3, giftAnonymous = 6, giftCurrency = 8 };
// Positions in both enums hold only while the statement reads SELECT *. A column inserted earlier
// in a table shifts them, and the floor would then read the wrong value without an error.
enum PledgeColumn { pledgeId = 0, pledgeCampaign = 2 };

struct Samples {
    std::string active;  // the IN list of the statuses that count as active
    // Stays 0 when no contribution names a member; memberFloor then finds no row for the id and
    // returns early.
    qint64 heavyGiver = 0;
    qint64 heavyGifts = 0;
};

// The lookup runs at the first call and its result stays for the whole process. Gifts added later
// by write benchmarks don't change the member, so the repository and the floor keep asking for the
// same one.
const Samples& samples()
{
    static const Samples s = [] {
        Samples out;
        onFile([&] {
            Sql active("SELECT id FROM lookups WHERE kind = 'member_status' AND code = 'ACTIVE'");
            // An id of 7 gives "(7)". Without the lookup row the list becomes "(0)", which keeps
            // the SQL that embeds it well formed.
            out.active = "(" + std::to_string(active.step() ? active.integer(0) : 0) + ")";
            // Gifts without a member would otherwise form a group of their own, which could come
            // first. Between members with equal counts the choice is open, so both sides must take
            // the id from here.
            Sql heavy("SELECT member_id, COUNT(*) FROM contributions WHERE member_id IS NOT NULL GROUP BY member_id ORDER BY COUNT(*) DESC LIMIT 1");
            if (heavy.step()) {
                out.heavyGiver = heavy.integer(0);
                out.heavyGifts = heavy.integer(1);
            }
        });
        std::fprintf(stderr, "bench: member %lld has the most gifts (%lld)\n", static_cast<long long>(out.heavyGiver),
                     static_cast<long long>(out.heavyGifts));
        return out;
    }();
    return s;
}

// Dereferences the shared pointer, so it may be called only after main has set the repository and
// before main resets it.
LocalChurchRepository& repo() { return *church().repository; }

// The repository reads inside one read transaction; so does the floor.
struct ReadTransaction {
    // Declare it before the statements of a scope: locals are destroyed in reverse order, so the
    // statements go first and COMMIT comes last, on an early return too. SQLite refuses a BEGIN
    // inside a transaction, so functions holding one must not call each other.
    ReadTransaction() { sqlExec("BEGIN"); }
    ~ReadTransaction() { sqlExec("COMMIT"); }
};

void pageFloor(const std::string& search, const std::vector<std::string>& args)
{
    const ReadTransaction snapshot;
    const std::string where = " WHERE member_status_id IN " + samples().active + search;
    // The same condition serves the count and the page, so the search arguments are bound once for
    // each statement.
    Sql count("SELECT COUNT(*) FROM members" + where);
    for (size_t i = 0; i < args.size(); ++i)
        count.bind(int(i) + 1, args[i]);
    count.step();
    benchmark::DoNotOptimize(count.integer(0));

    Sql page("SELECT * FROM members" + where + " ORDER BY first_name, last_name LIMIT ? OFFSET ?");
    int index = 1;
    for (const std::string& a : args)
        page.bind(index++, a);
    // The limit and offset follow the search arguments: with none they are parameters 1 and 2. The
    // 30 must match the page size passed to the repository.
    page.bind(index, 30);
    page.bind(index + 1, 0);
    while (page.step())
        page.readRow();
}

// A search, as the repository runs it: the matches kept once, counted and paged (the first
// page holds rows, so no count of its own follows).
void searchFloor(const std::string& search, const std::vector<std::string>& args)
{
    const ReadTransaction snapshot;
    const std::string where = " WHERE member_status_id IN " + samples().active + search;
    // MATERIALIZED makes SQLite evaluate the matches once for both the total and the page. CROSS
    // JOIN fixes the join order, so the page's ids drive the lookup and full member rows are read
    // for at most 30 matches. The outer ORDER BY is needed because a join doesn't promise to keep
    // the order of the inner query.
    Sql page("WITH hits AS MATERIALIZED (SELECT id, first_name, last_name FROM members" + where +
             "), page AS (SELECT id, first_name, last_name FROM hits ORDER BY first_name, last_name, id LIMIT ? OFFSET ?) "
             "SELECT m.*, (SELECT COUNT(*) FROM hits) AS hits_total FROM page CROSS JOIN members m ON m.id = page.id "
             "ORDER BY page.first_name, page.last_name, page.id");
    int index = 1;
    for (const std::string& a : args)
        page.bind(index++, a);
    page.bind(index, 30);
    page.bind(index + 1, 0);
    while (page.step())
        page.readRow();
}

// The repository's tests of a one-word term: each name, then the number and the e-mail; with
// three digits or more the phone comes first.
const char* const nameTests = "first_name LIKE ? OR last_name LIKE ? OR middle_name LIKE ?";
// A term with a blank: the full name with the middle name or without it.
const char* const fullNameTests = "(first_name || ' ' || IFNULL(middle_name, '') || ' ' || last_name) LIKE ? OR (first_name || ' ' || last_name) LIKE ?";
// Closes the bracket that the caller opens with " AND (". Without that bracket the OR tests would
// escape the status condition, as AND binds tighter.
const char* const numberEmailTests = " OR IFNULL(member_number, '') LIKE ? OR IFNULL(email, '') LIKE ?)";

BENCH_COMPARE(
    "members/page", [] { benchmark::DoNotOptimize(runTask(repo().members(QStringLiteral("active"), std::nullopt, 30))); },
    [] { pageFloor("", {}); });

BENCH_COMPARE(
    "members/search_name", [] { benchmark::DoNotOptimize(runTask(repo().members(QStringLiteral("active"), QStringLiteral("wanjiru"), 30))); },
    [] {
        // SQLite's LIKE ignores case for ASCII letters, so the upper-case pattern also finds
        // "Wanjiru". It is passed five times: three names, number and e-mail.
        const std::string pattern = "%WANJIRU%";
        searchFloor(std::string(" AND (") + nameTests + numberEmailTests, {pattern, pattern, pattern, pattern, pattern});
    });

BENCH_COMPARE(
    "members/search_full_name", [] { benchmark::DoNotOptimize(runTask(repo().members(QStringLiteral("active"), QStringLiteral("john kamau"), 30))); },
    [] {
        // A member without a middle name gets two blanks in the first full-name form, "John
        // Kamau", which this pattern misses; the second form, "John Kamau", matches.
        const std::string pattern = "%JOHN KAMAU%";
        searchFloor(std::string(" AND (") + fullNameTests + numberEmailTests, {pattern, pattern, pattern, pattern});
    });

// A local number as typed: the 0 is dropped for the stored 254 form.
BENCH_COMPARE(
    "members/search_phone", [] { benchmark::DoNotOptimize(runTask(repo().members(QStringLiteral("active"), QStringLiteral("072"), 30))); },
    [] {
        // A phone stored as 25472... contains "72" but not "072". The phone test stands first in
        // the SQL, so its shorter pattern must be the first argument.
        const std::string pattern = "%072%";
        searchFloor(std::string(" AND (phone LIKE ? OR ") + nameTests + numberEmailTests, {"%72%", pattern, pattern, pattern, pattern, pattern});
    });

// What a listed gift's summary reads besides its row.
void giftSummaryFloor(Sql& gift)
{
    Sql lines("SELECT fund_id FROM contribution_lines WHERE contribution_id = ? ORDER BY id");
    lines.bind(1, std::int64_t(gift.integer(giftId)));
    while (lines.step())
        lines.readRow();
    if (gift.integer(giftAnonymous) != 1 && !gift.isNull(giftMember)) {
        Sql name("SELECT first_name, middle_name, last_name FROM members WHERE id = ? LIMIT 1");
        name.bind(1, std::int64_t(gift.integer(giftMember)));
        if (name.step())
            name.readRow();
    }
    if (gift.isNull(giftCurrency)) {
        Sql base("SELECT value FROM meta WHERE key = ?");
        base.bind(1, std::string("base_currency"));
        if (base.step())
            base.readRow();
    }
}

void memberFloor(qint64 id)
{
    const ReadTransaction snapshot;
    const std::int64_t member = id;
    {
        Sql row("SELECT * FROM members WHERE id = ? LIMIT 1");
        row.bind(1, member);
        if (!row.step())
            return;
        row.readRow();
    }
    {
        Sql groups("SELECT g.id, g.name, gm.role_id, gm.joined_on FROM group_members gm JOIN groups g ON g.id = gm.group_id "
                   "WHERE gm.member_id = ? AND gm.left_on IS NULL ORDER BY g.name");
        groups.bind(1, member);
        while (groups.step())
            groups.readRow();
    }
    // Whether the user may see the member's giving and pledges.
    userRightsFloor();
    {
        // The date's placeholder comes before the member's in the text, hence the binding order.
        // Older gifts yield NULL in the CASE and SUM skips them. An aggregate without GROUP BY
        // returns one row even for no gifts, with both sums 0 and the last date NULL.
        Sql giving("SELECT IFNULL(SUM(total * exchange_rate), 0) AS lifetime, IFNULL(SUM(CASE WHEN date >= ? THEN total * exchange_rate END), 0) AS ytd, "
                   "MAX(date) AS last FROM contributions WHERE member_id = ? AND status = 'posted'");
        giving.bind(1, std::to_string(QDate::currentDate().year()) + "-01-01");
        giving.bind(2, member);
        giving.step();
        giving.readRow();
    }
    {
        // Gifts of every status are listed here, whereas the totals above count posted ones only.
        // The id settles the order of gifts on the same date.
        Sql recent("SELECT * FROM contributions WHERE member_id = ? ORDER BY date DESC, id DESC LIMIT 10");
        recent.bind(1, member);
        while (recent.step()) {
            recent.readRow();
            giftSummaryFloor(recent);
        }
    }
    Sql pledges("SELECT * FROM pledges WHERE member_id = ? ORDER BY pledge_date DESC");
    pledges.bind(1, member);
    while (pledges.step()) {
        pledges.readRow();
        // Runs once per pledge, as does the campaign query below, so three pledges cost seven
        // statements with the list itself. Only lines of posted contributions count as paid.
        Sql paid("SELECT IFNULL(SUM(l.amount), 0) AS paid FROM contribution_lines l "
                 "JOIN contributions c ON c.id = l.contribution_id WHERE l.pledge_id = ? AND c.status = 'posted'");
        paid.bind(1, std::int64_t(pledges.integer(pledgeId)));
        paid.step();
        paid.readRow();
        Sql campaign("SELECT name FROM campaigns WHERE id = ? LIMIT 1");
        campaign.bind(1, std::int64_t(pledges.integer(pledgeCampaign)));
        if (campaign.step())
            campaign.readRow();
    }
}

BENCH_COMPARE(
    "members/detail_heavy_giver", [] { benchmark::DoNotOptimize(runTask(repo().member(samples().heavyGiver))); },
    [] { memberFloor(samples().heavyGiver); });

BENCH_COMPARE(
    "campaigns/list", [] { benchmark::DoNotOptimize(runTask(repo().campaigns())); },
    [] {
        const ReadTransaction snapshot;
        Sql campaigns("SELECT * FROM campaigns WHERE is_active = 1 ORDER BY start_date");
        while (campaigns.step()) {
            campaigns.readRow();
            const std::int64_t id = campaigns.integer(0);
            // A member with two pledges to the campaign adds both amounts but counts as one
            // pledger.
            Sql pledged("SELECT IFNULL(SUM(amount), 0) AS pledged, COUNT(DISTINCT member_id) AS pledgers FROM pledges WHERE campaign_id = ?");
            pledged.bind(1, id);
            pledged.step();
            pledged.readRow();
            // The unary plus keeps SQLite from using an index on status for this condition, which
            // leaves the planner to reach the contributions by another way, such as from the
            // campaign's pledges through their lines.
            Sql received("SELECT IFNULL(SUM(l.amount), 0) AS received FROM contribution_lines l JOIN contributions x ON x.id = l.contribution_id "
                         "JOIN pledges p ON p.id = l.pledge_id WHERE p.campaign_id = ? AND +x.status = 'posted'");
            received.bind(1, id);
            received.step();
            received.readRow();
        }
    });

}  // namespace
