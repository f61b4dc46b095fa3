// The giving register: list pages, one receipt, and recording a posted gift.
#include "bench_support.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

namespace {

// Columns of "SELECT c.*" / "SELECT *" on contributions, in table order.
enum ContributionColumn { cId = 0, cMemberId = 3, cIsAnonymous = 6, cCurrencyId = 8 };
// Columns of "SELECT *" on contribution_lines.
enum LineColumn { lPledgeId = 4 };

struct Samples {
    qint64 detailId = 0;     // a member's gift with three lines, halfway through the file
    std::string reference;   // a mobile-money code of a gift from two years ago
    qint64 member = 0;       // a member with a phone
    qint64 paybill = 0, tithe = 0, offerings = 0, kes = 0;
};

// Looked up once, in a single job, and kept for the run. The first call may come from inside a
// floor, where onFile runs in place. The check runs both bodies untraced first, so these lookups
// do not appear in the compared SQL.
const Samples& samples()
{
    static const Samples s = [] {
        Samples out;
        onFile([&] {
            Sql range("SELECT MIN(id), MAX(id) FROM contributions");
            // An aggregate without grouping returns one row even on an empty table; its NULLs then
            // read as 0 and the middle is 0.
            range.step();
            const qint64 middle = (range.integer(0) + range.integer(1)) / 2;
            Sql detail("SELECT c.id FROM contributions c WHERE c.id >= ? AND c.member_id IS NOT NULL AND c.is_anonymous = 0 "
                       "AND (SELECT COUNT(*) FROM contribution_lines l WHERE l.contribution_id = c.id) = 3 ORDER BY c.id LIMIT 1");
            detail.bind(1, std::int64_t(middle));
            // With ids 1 to 5001 the middle is 2501, and the search takes the first fitting gift
            // from there on. If none fits, the middle id itself is used, whatever its lines or
            // member.
            out.detailId = detail.step() ? detail.integer(0) : middle;
            // Dates are compared as ISO text, whose alphabetical order is also the order in time.
            // The newest match on or before the cutoff is taken.
            Sql reference("SELECT reference FROM contributions WHERE date <= ? AND reference LIKE 'S%K' ORDER BY date DESC LIMIT 1");
            reference.bind(1, QDate::currentDate().addYears(-2).toString(Qt::ISODate).toStdString());
            out.reference = reference.step() ? reference.text(0) : "S0000000K";
            Sql member("SELECT id FROM members WHERE phone IS NOT NULL ORDER BY id LIMIT 1");
            out.member = member.step() ? member.integer(0) : 0;
            // A missing code gives 0 instead of failing, so the ids are meaningful only on a
            // church that has these lookups.
            const auto lookup = [](const char* kind, const char* code) {
                Sql q("SELECT id FROM lookups WHERE kind = ? AND code = ?");
                q.bind(1, std::string(kind)).bind(2, std::string(code));
                return q.step() ? q.integer(0) : 0;
            };
            out.paybill = lookup("payment_method", "002");
            out.tithe = lookup("fund", "001");
            out.offerings = lookup("fund", "003");
            out.kes = lookup("currency", "KES");
        });
        return out;
    }();
    return s;
}

LocalChurchRepository& repo() { return *church().repository; }

// What the summary of one listed row reads besides the row itself.
void summaryFloor(qint64 id, bool anonymous, bool hasMember, qint64 member, bool hasCurrency)
{
    // The reads depend on the row: the lines in any case, the member's name for a gift that is not
    // anonymous and has a member, the base currency if the row names none. These conditions have
    // to agree with the repository's, or the traced statements differ for some rows.
    Sql lines("SELECT fund_id FROM contribution_lines WHERE contribution_id = ? ORDER BY id");
    lines.bind(1, std::int64_t(id));
    while (lines.step())
        lines.readRow();
    if (!anonymous && hasMember) {
        Sql name("SELECT first_name, middle_name, last_name FROM members WHERE id = ? LIMIT 1");
        name.bind(1, std::int64_t(member));
        if (name.step())
            name.readRow();
    }
    if (!hasCurrency) {
        Sql base("SELECT value FROM meta WHERE key = ?");
        base.bind(1, std::string("base_currency"));
        if (base.step())
            base.readRow();
    }
}

// The repository reads each operation inside one read transaction; so does its floor.
struct ReadTransaction {
    // A plain BEGIN is deferred, so the snapshot is taken at the first read that follows. SQLite
    // refuses a BEGIN inside an open transaction, so whoever calls a floor that makes its own must
    // not hold one.
    ReadTransaction() { sqlExec("BEGIN"); }
    ~ReadTransaction() { sqlExec("COMMIT"); }
};

// The condition is pasted into both the count and the page, and the arguments fill its
// placeholders in order. For 30 rows with a member's name and a currency of their own, this runs
// the count, the page and 2 statements a row, 62 in all, or 64 with BEGIN and COMMIT.
void pageFloor(const std::string& where, const std::vector<std::string>& args)
{
    // Declared first, so it is destroyed last: the statements below are finalised before the
    // COMMIT.
    const ReadTransaction snapshot;
    // The left join keeps gifts without a member in both the total and the page.
    const std::string from = " FROM contributions c LEFT JOIN members m ON m.id = c.member_id" + where;
    Sql count("SELECT COUNT(*)" + from);
    for (size_t i = 0; i < args.size(); ++i)
        count.bind(int(i) + 1, args[i]);
    count.step();
    benchmark::DoNotOptimize(count.integer(0));

    // The id settles the order among gifts of one date, so the page's content is fixed.
    Sql page("SELECT c.*" + from + " ORDER BY c.date DESC, c.id DESC LIMIT ? OFFSET ?");
    int index = 1;
    for (const std::string& a : args)
        page.bind(index++, a);
    // The index now stands just past the arguments: with none, limit and offset are parameters 1
    // and 2; with four, they are 5 and 6.
    page.bind(index, 30);
    page.bind(index + 1, 0);
    while (page.step()) {
        page.readRow();
        // The summary's statements run while the page is still being stepped, which SQLite allows
        // on one connection. Reading the row's columns stays valid until the next step of the
        // page.
        summaryFloor(page.integer(cId), page.integer(cIsAnonymous) == 1, !page.isNull(cMemberId), page.integer(cMemberId), !page.isNull(cCurrencyId));
    }
}

const char* const searchCondition =
    " WHERE (UPPER(IFNULL(c.number, '')) LIKE ? ESCAPE '\\' OR UPPER(IFNULL(c.reference, '')) LIKE ? ESCAPE '\\' "
    "OR UPPER(IFNULL(c.contributor_name, '')) LIKE ? ESCAPE '\\' "
    "OR UPPER(IFNULL(m.first_name, '') || ' ' || IFNULL(m.last_name, '')) LIKE ? ESCAPE '\\')";

BENCH_COMPARE(
    "contributions/page", [] { benchmark::DoNotOptimize(runTask(repo().contributions(std::nullopt, 0, QStringLiteral("all"), 30))); },
    [] { pageFloor("", {}); });

BENCH_COMPARE(
    "contributions/page_drafts", [] { benchmark::DoNotOptimize(runTask(repo().contributions(std::nullopt, 0, QStringLiteral("draft"), 30))); },
    [] { pageFloor(" WHERE c.status = 'draft'", {}); });

BENCH_COMPARE(
    "contributions/search_reference",
    [] {
        // The repository gets the reference in lower case, while the floor builds its phrase from
        // the stored form. The trace compares statement text and not bound values, so it would not
        // show a difference between the two phrases.
        const QString reference = QString::fromStdString(samples().reference).toLower();
        benchmark::DoNotOptimize(runTask(repo().contributions(reference, 0, QStringLiteral("all"), 30)));
    },
    [] {
        // Answered by the search index: its check, total and page, then the rows by id.
        const ReadTransaction snapshot;
        const std::string phrase = GivingSearchIndex::phraseOf(QString::fromStdString(samples().reference));
        bool oddDates = false;
        {
            Sql check(GivingSearchIndex::checkStatement());
            check.step();
            // The check's answer picks the form of the page statement below, so it has to be read
            // before that statement is prepared.
            oddDates = check.integer(4) != 0;
        }
        {
            Sql total(GivingSearchIndex::countStatement(GivingSearchIndex::StatusFilter::any));
            total.bind(1, phrase);
            total.step();
            benchmark::DoNotOptimize(total.integer(0));
        }
        // The ids are collected first and the rows fetched afterwards, in the order the index gave
        // them, so the page statement is finished before the first row is read.
        std::vector<qint64> ids;
        {
            Sql page(GivingSearchIndex::pageStatement(GivingSearchIndex::StatusFilter::any, oddDates));
            page.bind(1, phrase).bind(2, 30).bind(3, 0);
            while (page.step())
                ids.push_back(page.integer(0));
        }
        for (const qint64 id : ids) {
            Sql row("SELECT * FROM contributions WHERE id = ? LIMIT 1");
            row.bind(1, std::int64_t(id));
            // An id from the index with no row behind it is passed over, without the summary's
            // reads.
            if (!row.step())
                continue;
            row.readRow();
            summaryFloor(id, row.integer(cIsAnonymous) == 1, !row.isNull(cMemberId), row.integer(cMemberId), !row.isNull(cCurrencyId));
        }
    });

// Opens no transaction of its own, so the caller has to hold one for the reads to share a
// snapshot. A gift with a named member, its own currency and no pledges takes three statements:
// the row, its lines and the name.
void detailFloor(qint64 id)
{
    Sql row("SELECT * FROM contributions WHERE id = ? LIMIT 1");
    row.bind(1, std::int64_t(id));
    if (!row.step())
        return;
    row.readRow();
    // Pledge ids are kept back so that their numbers are read last, after the name and the
    // currency. Two lines on the same pledge give two reads of it.
    std::vector<qint64> pledges;
    {
        Sql lines("SELECT * FROM contribution_lines WHERE contribution_id = ? ORDER BY id");
        lines.bind(1, std::int64_t(id));
        while (lines.step()) {
            lines.readRow();
            if (!lines.isNull(lPledgeId))
                pledges.push_back(lines.integer(lPledgeId));
        }
    }
    // The row's statement is not stepped again, so its columns can still be read here, after the
    // lines have been gone through.
    if (row.integer(cIsAnonymous) != 1 && !row.isNull(cMemberId)) {
        Sql name("SELECT first_name, middle_name, last_name FROM members WHERE id = ? LIMIT 1");
        name.bind(1, std::int64_t(row.integer(cMemberId)));
        if (name.step())
            name.readRow();
    }
    if (row.isNull(cCurrencyId)) {
        Sql base("SELECT value FROM meta WHERE key = ?");
        base.bind(1, std::string("base_currency"));
        if (base.step())
            base.readRow();
    }
    for (qint64 pledge : pledges) {
        Sql number("SELECT number FROM pledges WHERE id = ? LIMIT 1");
        number.bind(1, std::int64_t(pledge));
        if (number.step())
            number.readRow();
    }
}

BENCH_COMPARE(
    "contributions/detail", [] { benchmark::DoNotOptimize(runTask(repo().contribution(samples().detailId))); },
    [] {
        const ReadTransaction snapshot;
        detailFloor(samples().detailId);
    });

// Each recorded gift needs a reference of its own.
std::string nextReference()
{
    // Both sides draw from this one counter, giving BENCH1, BENCH2 and so on, so neither reuses
    // the other's reference within a run. The repository side calls it on the caller's thread and
    // the floor on the worker, but a body ends before the next begins, so a plain int is enough.
    static int counter = 0;
    return "BENCH" + std::to_string(++counter);
}

// Both sides leave a posted gift behind in each run, so the table grows as the benchmark goes on.
BENCH_COMPARE(
    "contributions/create_and_post",
    [] {
        const Samples& s = samples();
        // The amounts and the date an hour back match what the floor writes: 1000 + 250.5 is the
        // 1250.5 it binds as the total. In the first hour after midnight the gift is dated the day
        // before.
        const NewContribution c{.memberId = s.member,
                                .date = QDateTime::currentDateTime().addSecs(-3600),
                                .paymentMethodId = s.paybill,
                                .reference = QString::fromStdString(nextReference()),
                                .lines = {{.fundId = s.tithe, .amount = 1000.0}, {.fundId = s.offerings, .amount = 250.5}},
                                .post = true};
        benchmark::DoNotOptimize(runTask(repo().createContribution(c)));
    },
    [] {
        const Samples& s = samples();
        const std::string reference = nextReference();
        {
            Sql duplicate("SELECT COUNT(*) FROM contributions WHERE payment_method_id = ? AND reference = ? AND id != ?");
            duplicate.bind(1, std::int64_t(s.paybill)).bind(2, reference).bind(3, 0);
            duplicate.step();
            benchmark::DoNotOptimize(duplicate.integer(0));
        }
        std::string phone;
        {
            Sql member("SELECT phone FROM members WHERE id = ? LIMIT 1");
            member.bind(1, std::int64_t(s.member));
            if (member.step()) {
                member.readRow();
                // Copied out because the statement goes at the end of this block. Without a member
                // row the phone stays an empty string and is bound as such, not as NULL.
                phone = member.text(0);
            }
        }
        const QDateTime now = QDateTime::currentDateTime();
        const std::string stamp = isoTimestamp(now).toStdString();
        const std::string head = "APP-PMT/" + std::to_string(now.date().year()) + "/";
        std::int64_t n = 0;
        {
            // The head "APP-PMT/2025/" has 13 characters and substr counts from 1, so the digits
            // start at 14. The cast makes the maximum numeric: as text, 1000000 would sort below
            // 999999.
            Sql next("SELECT MAX(CAST(substr(number, " + std::to_string(head.size() + 1) + ") AS INTEGER)) AS n FROM contributions WHERE number LIKE ?");
            next.bind(1, head + "%");
            // The aggregate returns a row even when no number matches, with NULL in it; n then
            // stays 0 and the year's first number ends in 000001.
            if (next.step() && !next.isNull(0))
                n = next.integer(0);
        }
        char counter[24];
        // Six digits is a minimum width: 41 is followed by 000042, while 1234567 keeps all seven.
        std::snprintf(counter, sizeof counter, "%06lld", static_cast<long long>(n + 1));
        const std::string user = church().userName.toStdString();

        sqlExec("BEGIN");
        {
            Sql insert("INSERT INTO contributions (date, member_id, contributor_name, contributor_phone, is_anonymous, payment_method_id, "
                       "currency_id, exchange_rate, reference, total, sync_id, number, status, source, posted_at, posted_by, created_by, "
                       "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // The binds follow the order of the column list, so a column added there shifts the
            // numbers after it. Only the date part is stored here; the full time goes into the
            // stamps at 15, 18 and 19.
            insert.bind(1, now.addSecs(-3600).date().toString(Qt::ISODate).toStdString())
                .bind(2, std::int64_t(s.member))
                .bindNull(3)
                .bind(4, phone)
                .bind(5, 0)
                .bind(6, std::int64_t(s.paybill))
                .bind(7, std::int64_t(s.kes))
                .bind(8, 1.0)
                .bind(9, reference)
                .bind(10, 1250.5)
                .bind(11, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
                .bind(12, head + counter)
                .bind(13, std::string("posted"))
                .bind(14, std::string("MOBILE APP"))
                .bind(15, stamp)
                .bind(16, user)
                .bind(17, user)
                .bind(18, stamp)
                .bind(19, stamp);
            insert.run();
        }
        // Read before the lines go in, as each of those inserts replaces the connection's last row
        // id.
        const std::int64_t id = sqlite3_last_insert_rowid(fileHandle());
        for (const auto& [fund, amount] : {std::pair{s.tithe, 1000.0}, std::pair{s.offerings, 250.5}}) {
            Sql line("INSERT INTO contribution_lines (contribution_id, fund_id, amount, pledge_id) VALUES (?, ?, ?, ?)");
            line.bind(1, id).bind(2, std::int64_t(fund)).bind(3, amount).bindNull(4);
            line.run();
        }
        // The write has to be committed before the snapshot below, whose BEGIN would fail inside
        // an open transaction. The gift is then read back in full as part of the timed work.
        sqlExec("COMMIT");
        const ReadTransaction snapshot;
        detailFloor(id);
    });

}  // namespace
