// The importer on the generated church: 10,000 members and 10,000 gifts of two lines each,
// read from a workbook, checked and saved, each beside its floor, the SQL a sound importer
// needs run straight through SQLite in one job: the checks' look-ups, then one transaction
// with a savepoint per row (a row is saved whole or not at all). Both sides leave the file
// as they found it between repetitions, untimed.
#include "bench_support.h"

#include "core/utils/money.h"
#include "core/utils/xlsx_writer.h"
#include "data/import/excel_import.h"
#include "data/models/json.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Builds two workbooks in memory, takes each through the importer's reading, checking and saving,
// and times plain SQL that stores the same records. memberLines and giftLines feed both the sheets
// and the floors, so the two sides work on equal data. Each benchmark notes the highest id in its
// table before it starts, and after each repetition the rows above that mark are deleted. The mark
// must therefore be taken before anything is saved.
constexpr int memberCount = 10000;
// Counts receipts, not sheet rows: each takes two rows, so the sheet has 20,000 rows below its
// header.
constexpr int giftCount = 10000;
// The figure is the time itself: a slow machine (the checked test build) waits.
constexpr int patientMs = 600000;

// The CPU time of the calling thread: what the window's thread spends while a task runs,
// its waits for the file's worker left out.
double threadCpuMs()
{
#if defined(__linux__)
    timespec t{};
    // Counts time this thread spends running, so one reading means nothing alone; importWorkbook
    // subtracts two.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
#else
    // Both readings are then 0, so check_ui_cpu_ms shows 0 where it was not measured.
    return 0;
#endif
}

// ---- the members ----

struct MemberLine {
    // The texts as typed into the sheet; membersFloor turns them into their stored forms.
    QString first, last, gender, birth, marital, phone, email;
    bool baptised = false;
};

const std::vector<MemberLine>& memberLines()
{
    // The position i matters beyond this list: membersFloor works out gender and marital status
    // from i again, so the remainders used here and there must agree.
    static const std::vector<MemberLine> lines = [] {
        const char* last[] = {"Otieno", "Wanjiku", "Kamau", "Achieng", "Mutua", "Njeri", "Kiptoo", "Mwangi"};
        std::vector<MemberLine> out;
        for (int i = 0; i < memberCount; ++i) {
            MemberLine m;
            // The number makes each first name unique, so no two lines describe the same person.
            m.first = QStringLiteral("Imported%1").arg(i);
            m.last = QString::fromLatin1(last[i % 8]);
            m.gender = i % 2 ? QStringLiteral("M") : QStringLiteral("Female");
            m.birth = QDate(1950, 1, 1).addDays(i * 2).toString(QStringLiteral("dd/MM/yyyy"));
            m.marital = i % 3 ? QStringLiteral("SINGLE") : QStringLiteral("002");
            m.phone = QStringLiteral("07%1").arg(10000000 + i);
            m.email = QStringLiteral("member%1@example.org").arg(i);
            m.baptised = i % 4 == 0;
            out.push_back(m);
        }
        return out;
    }();
    return lines;
}

// The members in the template's columns, as an office would fill it.
const QByteArray& memberSheet()
{
    // Built on the first call, which importMembers makes before its timed loop.
    static const QByteArray bytes = [] {
        XlsxWriter writer;
        XlsxWriter::Sheet sheet = writer.addSheet(QStringLiteral("Members"));
        const QStringList headers = {"Member No", "First Name*", "Middle Name", "Last Name*", "Gender*", "Date of Birth*", "Marital Status*",
                                     "Phone", "Alternate Phone", "Email", "ID Number", "Address", "Residence", "Occupation", "Member Status",
                                     "Membership Type", "Campus", "Join Date", "Baptised", "Baptism Date"};
        for (int c = 0; c < headers.size(); ++c)
            sheet.text(0, c, headers.at(c));
        for (int i = 0; i < memberCount; ++i) {
            const MemberLine& m = memberLines()[size_t(i)];
            // Row 0 holds the headers, so member i sits on row i + 1.
            const int r = i + 1;
            // Column 0, the member number, stays empty; the floor makes a number for each member
            // itself.
            sheet.text(r, 1, m.first);
            sheet.text(r, 3, m.last);
            sheet.text(r, 4, m.gender);
            sheet.text(r, 5, m.birth);
            sheet.text(r, 6, m.marital);
            sheet.text(r, 7, m.phone);
            sheet.text(r, 9, m.email);
            sheet.text(r, 12, QStringLiteral("Kasarani"));
            sheet.text(r, 15, QStringLiteral("MEMBER"));
            sheet.text(r, 18, m.baptised ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
        return writer.finish();
    }();
    return bytes;
}

// Gives 0 for an empty table, and the undo functions then delete each row with a positive id.
std::int64_t highest(const char* table)
{
    std::int64_t id = 0;
    // The result is read right after this call, so the work has to be finished when onFile
    // returns.
    onFile([&] {
        // A table name cannot be bound as a parameter, so it is joined into the text; the callers
        // pass fixed names.
        Sql q(std::string("SELECT IFNULL(MAX(id), 0) FROM ") + table);
        q.step();
        id = q.integer(0);
    });
    return id;
}

// Takes out what a repetition added, so every one saves the same rows.
void undoMembers(std::int64_t before)
{
    onFile([before] {
        // Relies on new rows getting ids above the highest one that was there when the mark was
        // taken.
        Sql undo("DELETE FROM members WHERE id > ?");
        undo.bind(1, std::int64_t(before));
        undo.run();
    });
}

void undoGifts(std::int64_t before)
{
    onFile([before] {
        // The lines go first, since they point at the gifts deleted next and would otherwise be
        // left without a parent.
        Sql lines("DELETE FROM contribution_lines WHERE contribution_id > ?");
        lines.bind(1, std::int64_t(before));
        lines.run();
        Sql gifts("DELETE FROM contributions WHERE id > ?");
        gifts.bind(1, std::int64_t(before));
        gifts.run();
    });
}

// Gives 0, not an error, when the kind has no such code, and the callers bind that 0 as it is. It
// uses the open file directly, so they call it inside onFile.
std::int64_t lookupId(const char* kind, const char* code)
{
    Sql q("SELECT id FROM lookups WHERE kind = ? AND code = ?");
    q.bind(1, std::string(kind)).bind(2, std::string(code));
    return q.step() ? q.integer(0) : 0;
}

// The longest stretch the window's event loop did not come round while `body` ran. The
// probe itself keeps the thread busy, so the thread's CPU time is taken on another run.
double longestTurnMs(const std::function<void()>& body)
{
    QElapsedTimer clock;
    std::int64_t last = 0, longest = 0;
    QTimer probe;
    // A zero interval makes the timer fire each time the event loop comes round, so the gap
    // between two ticks is the length of one turn.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const std::int64_t at = clock.nsecsElapsed();
        longest = std::max(longest, at - last);
        last = at;
    });
    // No tick can arrive until body lets the event loop run, so the first gap is counted from the
    // start of body.
    probe.start();
    clock.start();
    body();
    // The stretch after the last tick counts too: ticks at 2, 5 and 30 ms with an end at 34 give
    // 25. If body never returns to the event loop, its whole run is one turn.
    return double(std::max<std::int64_t>(longest, clock.nsecsElapsed() - last)) / 1e6;
}

// Reads, checks and saves one workbook as the import screen does, with the phases as counters.
template <typename Undo>
void importWorkbook(benchmark::State& state, ImportKind kind, const QByteArray& bytes, qsizetype expected, const Undo& undo)
{
    // Once untimed: the longest turn of the window's event loop while the rows are checked.
    double longestCheckTurnMs = 0;
    {
        // This pass has a repository and an importer of its own, so nothing these objects hold
        // reaches the timed pass.
        const auto local = std::make_shared<LocalChurchRepository>(church().database, church().userName);
        ExcelImporter importer(local);
        // Shared, because the importer works on this list while the task runs and leaves its
        // findings in the rows.
        const ImportRows rows = std::make_shared<QList<ImportRow>>(parseRows(kind, readSheet(bytes)));
        longestCheckTurnMs = longestTurnMs([&] { runTask(importer.validate(kind, rows), patientMs); });
    }
    double readMs = 0, checkMs = 0, checkCpuMs = 0, saveMs = 0;
    for (auto _ : state) {
        QElapsedTimer phase;
        // The clock starts before the repository and the importer are made, so read_ms includes
        // making them.
        phase.start();
        const auto local = std::make_shared<LocalChurchRepository>(church().database, church().userName);
        ExcelImporter importer(local);
        // The same list goes through the check and then the save; importRows works on rows that
        // validate has seen.
        const ImportRows rows = std::make_shared<QList<ImportRow>>(parseRows(kind, readSheet(bytes)));
        readMs = double(phase.nsecsElapsed()) / 1e6;
        phase.restart();
        const double cpu = threadCpuMs();
        runTask(importer.validate(kind, rows), patientMs);
        // Taken before the wall time below. The difference between the two is mostly the time this
        // thread spent waiting.
        checkCpuMs = threadCpuMs() - cpu;
        checkMs = double(phase.nsecsElapsed()) / 1e6;
        phase.restart();
        runTask(importer.importRows(kind, rows), patientMs);
        saveMs = double(phase.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        qsizetype created = 0;
        // The outcome is read from the rows themselves: a row counts if the save marked it as
        // created.
        for (const ImportRow& row : *rows)
            created += row.status == ImportStatus::created ? 1 : 0;
        // For gifts, expected is the number of receipts, so the two sheet rows of a group must
        // have become one import row: 20,000 rows give 10,000.
        if (rows->size() != expected || created != expected)
            state.SkipWithError(("saved " + std::to_string(created) + " of " + std::to_string(rows->size()) + " rows").c_str());
        // Must run before the next repetition, or the same people and gifts would already be on
        // record when it checks.
        undo();
        state.ResumeTiming();
    }
    // Each repetition of the loop overwrites these values, so the counters show the last one.
    state.counters["read_ms"] = readMs;
    state.counters["check_ms"] = checkMs;
    state.counters["save_ms"] = saveMs;
    // The window's thread while checking: its own CPU time and its longest turn.
    state.counters["check_ui_cpu_ms"] = checkCpuMs;
    state.counters["check_ui_turn_ms"] = longestCheckTurnMs;
}

void importMembers(benchmark::State& state)
{
    const QByteArray& bytes = memberSheet();
    // Taken before the import; the undo needs the highest id from before any row was added.
    const std::int64_t before = highest("members");
    importWorkbook(state, ImportKind::members, bytes, memberCount, [before] { undoMembers(before); });
}

// What the floor binds per member, worked out once: the stored forms of the sheet's values.
struct MemberValues {
    std::string syncId, first, last, birth, phone, email;
    std::int64_t gender = 0, marital = 0;
    bool baptised = false;
};

void membersFloor(benchmark::State& state)
{
    const std::int64_t before = highest("members");
    std::vector<MemberValues> values;
    std::int64_t active = 0, member = 0, campus = 0;
    onFile([&] {
        // The ids are looked up by code, since they belong to this database and are not fixed.
        const std::int64_t female = lookupId("gender", "F"), male = lookupId("gender", "M");
        const std::int64_t single = lookupId("marital_status", "001"), married = lookupId("marital_status", "002");
        active = lookupId("member_status", "ACTIVE");
        member = lookupId("membership_type", "MEMBER");
        Sql firstCampus("SELECT id FROM lookups WHERE kind = 'campus' ORDER BY sort_order, id LIMIT 1");
        // The sheet leaves the campus blank, so the floor uses the first campus in sort order, or
        // 0 if there is none.
        campus = firstCampus.step() ? firstCampus.integer(0) : 0;
        for (int i = 0; i < memberCount; ++i) {
            const MemberLine& m = memberLines()[size_t(i)];
            MemberValues v;
            v.syncId = newSyncId().toStdString();
            // Names are stored in capitals, Imported0 as IMPORTED0, which is also the form the
            // check compares with.
            v.first = m.first.toUpper().toStdString();
            v.last = m.last.toUpper().toStdString();
            // Day-first text becomes ISO: 03/01/1950 is stored as 1950-01-03.
            v.birth = QDate::fromString(m.birth, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate).toStdString();
            // The leading 0 gives way to the country code: 0710000000 becomes 254710000000.
            v.phone = ("254" + m.phone.mid(1)).toStdString();
            v.email = m.email.toStdString();
            // Repeats the choices of memberLines: odd lines are male, and lines divisible by three
            // have the code 002.
            v.gender = i % 2 ? male : female;
            v.marital = i % 3 ? single : married;
            v.baptised = m.baptised;
            values.push_back(std::move(v));
        }
    });
    const std::string year = std::to_string(QDate::currentDate().year());
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    for (auto _ : state) {
        onFile([&] {
            // The code lists, once.
            Sql lists("SELECT id, kind, code, name, extra, is_active, sort_order FROM lookups ORDER BY kind, sort_order, name");
            while (lists.step())
                lists.readRow();
            // The checks: is each person on record already?
            sqlExec("BEGIN");
            // Prepared once and bound again for each person, so parsing the statement is paid for
            // a single time. LIMIT 1 ends the search at the first match.
            Sql person("SELECT member_number FROM members WHERE UPPER(first_name) = ? AND UPPER(last_name) = ? AND date_of_birth = ? LIMIT 1");
            for (const MemberValues& v : values) {
                person.bind(1, v.first).bind(2, v.last).bind(3, v.birth);
                person.run();
            }
            sqlExec("COMMIT");
            // The save: the year's last number once, then one transaction.
            Sql number("SELECT MAX(CAST(substr(member_number, 14) AS INTEGER)) FROM members WHERE member_number LIKE ?");
            // The head APP-MBR/2026/ is 13 characters long, so the counter starts at character 14:
            // APP-MBR/2026/000123 gives 123.
            number.bind(1, "APP-MBR/" + year + "/%");
            // MAX without GROUP BY gives one row even when no number matches, so the step needs no
            // test.
            number.step();
            std::int64_t next = number.integer(0) + 1;
            const std::string stamp = isoTimestamp(QDateTime::currentDateTime()).toStdString();
            sqlExec("BEGIN");
            // The savepoints nest inside the open transaction, so one row could be undone without
            // losing those before it.
            Sql savepoint("SAVEPOINT import_row"), release("RELEASE import_row");
            Sql insert("INSERT INTO members (sync_id, member_number, first_name, middle_name, last_name, gender_id, date_of_birth, "
                       "marital_status_id, member_status_id, membership_type_id, campus_id, phone, alternate_phone, email, id_number, "
                       "address, residence, occupation, join_date, is_baptized, baptism_date, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const MemberValues& v : values) {
                savepoint.run();
                // The parameters are numbered by c in the order of the column list, 23 in all;
                // adding a column means adding its bind at the same place.
                int c = 1;
                const std::string counter = std::to_string(next++);
                // Pads the counter to six digits: 42 becomes 000042. The min keeps the unsigned
                // subtraction from wrapping once a counter has more than six digits.
                insert.bind(c++, v.syncId).bind(c++, "APP-MBR/" + year + "/" + std::string(6 - std::min<size_t>(6, counter.size()), '0') + counter);
                insert.bind(c++, v.first).bindNull(c++).bind(c++, v.last).bind(c++, v.gender).bind(c++, v.birth).bind(c++, v.marital);
                insert.bind(c++, active).bind(c++, member).bind(c++, campus).bind(c++, v.phone).bindNull(c++).bind(c++, v.email);
                // The sheet gives no join date, so today's date is stored.
                insert.bindNull(c++).bindNull(c++).bind(c++, std::string("KASARANI")).bindNull(c++).bind(c++, today);
                insert.bind(c++, v.baptised ? 1 : 0).bindNull(c++).bind(c++, stamp).bind(c++, stamp);
                insert.run();
                // Folds the row into the transaction; without it each savepoint would nest inside
                // the one before.
                release.run();
            }
            sqlExec("COMMIT");
        });
        state.PauseTiming();
        undoMembers(before);
        state.ResumeTiming();
    }
}

// ---- the gifts ----

// Receipt k: a member's PAYBILL gift with its own reference, a walk-in giver's cash or an
// anonymous cash gift, in turn; two funds each, amounts with cents no generated gift has.
struct GiftLine {
    QDate date;
    int giver = 0;  // 0 member, 1 named walk-in, 2 anonymous
    // Filled to suit the giver; a text that does not apply stays empty and its cell is not
    // written.
    QString memberNumber, name, reference;
    double tithe = 0, offering = 0;
};

const std::vector<QString>& memberNumbers()
{
    static const std::vector<QString> numbers = [] {
        std::vector<QString> out;
        onFile([&] {
            // Lowest ids first, so the list begins with the members longest on file.
            Sql q("SELECT member_number FROM members WHERE member_number IS NOT NULL ORDER BY id LIMIT 3000");
            while (q.step())
                out.push_back(QString::fromStdString(q.text(0)));
        });
        return out;
    }();
    return numbers;
}

const std::vector<GiftLine>& giftLines()
{
    static const std::vector<GiftLine> lines = [] {
        std::vector<GiftLine> out;
        const std::vector<QString>& numbers = memberNumbers();
        for (int k = 0; k < giftCount; ++k) {
            GiftLine g;
            // Spreads the gifts over 300 days: gift 0 is on 2026-06-01, gift 299 on 2025-08-06,
            // and gift 300 is back on the first date.
            g.date = QDate(2026, 6, 1).addDays(-(k % 300));
            g.giver = k % 3;
            if (g.giver == 0) {
                // Goes round the list again when it runs out: with 3,000 numbers, gift 3000 takes
                // the first one again.
                g.memberNumber = numbers.empty() ? QString() : numbers[size_t(k) % numbers.size()];
                // Padded to six digits and unique for each gift: gift 42 has BNCH000042.
                g.reference = QStringLiteral("BNCH%1").arg(k, 6, 10, QChar(u'0'));
                if (g.memberNumber.isEmpty())
                    g.giver = 1;
            }
            // Tested after the member branch, so a gift turned into a walk-in there for want of a
            // member number also gets a name.
            if (g.giver == 1)
                g.name = QStringLiteral("Bench Giver %1").arg(k);
            // Gift 42 has a tithe of 1042.37 and an offering of 50.13, together 1092.50.
            g.tithe = 1000 + (k % 50) + 0.37;
            g.offering = 50 + (k % 7) + 0.13;
            out.push_back(g);
        }
        return out;
    }();
    return lines;
}

// Each receipt as two sheet rows of one receipt group: the first with the gift, the second
// with its second line only.
const QByteArray& giftSheet()
{
    static const QByteArray bytes = [] {
        XlsxWriter writer;
        XlsxWriter::Sheet sheet = writer.addSheet(QStringLiteral("Contributions"));
        const QStringList headers = {"Date*", "Member No", "Giver Name", "Anonymous", "Payment Method*", "Reference",
                                     "Currency", "Fund*", "Amount*", "Status", "Receipt Group"};
        for (int c = 0; c < headers.size(); ++c)
            sheet.text(0, c, headers.at(c));
        // Moves on twice for each receipt: receipt k takes rows 2k + 1 and 2k + 2, so receipt 0
        // has rows 1 and 2.
        int r = 1;
        for (int k = 0; k < giftCount; ++k) {
            const GiftLine& g = giftLines()[size_t(k)];
            const QString group = QStringLiteral("R%1").arg(k);
            sheet.text(r, 0, g.date.toString(Qt::ISODate));
            if (g.giver == 0)
                sheet.text(r, 1, g.memberNumber);
            if (g.giver == 1)
                sheet.text(r, 2, g.name);
            sheet.text(r, 3, g.giver == 2 ? QStringLiteral("Yes") : QStringLiteral("No"));
            // These are the methods the floor looks up as 002 for members and 001 for the others.
            sheet.text(r, 4, g.giver == 0 ? QStringLiteral("PAYBILL") : QStringLiteral("Cash"));
            if (!g.reference.isEmpty())
                sheet.text(r, 5, g.reference);
            sheet.text(r, 6, QStringLiteral("KES"));
            sheet.text(r, 7, QStringLiteral("TITHE"));
            sheet.number(r, 8, g.tithe);
            sheet.text(r, 9, QStringLiteral("Posted"));
            sheet.text(r, 10, group);
            ++r;
            // The second row repeats neither date nor giver; the group in its last column is what
            // ties it to the first.
            sheet.text(r, 7, QStringLiteral("OFFERINGS"));
            sheet.number(r, 8, g.offering);
            sheet.text(r, 10, group);
            ++r;
        }
        return writer.finish();
    }();
    return bytes;
}

void importGifts(benchmark::State& state)
{
    const QByteArray& bytes = giftSheet();
    const std::int64_t before = highest("contributions");
    // The count passed on is receipts, since the two rows of a group are saved as one gift.
    importWorkbook(state, ImportKind::contributions, bytes, giftCount, [before] { undoGifts(before); });
}

void giftsFloor(benchmark::State& state)
{
    const std::int64_t before = highest("contributions");
    const std::vector<GiftLine>& gifts = giftLines();
    struct GiftValues {
        std::string date, number, name, reference;
        double tithe = 0, offering = 0, total = 0;
    };
    std::vector<GiftValues> values;
    for (const GiftLine& g : gifts) {
        GiftValues v;
        v.date = g.date.toString(Qt::ISODate).toStdString();
        v.number = g.memberNumber.toUpper().toStdString();
        v.name = g.name.toUpper().toStdString();
        v.reference = g.reference.toUpper().toStdString();
        // Each part is rounded before the total is formed, so the stored total agrees with the
        // stored lines.
        v.tithe = Money::round(g.tithe);
        v.offering = Money::round(g.offering);
        v.total = Money::total({v.tithe, v.offering});
        values.push_back(std::move(v));
    }
    std::int64_t cash = 0, paybill = 0, kes = 0, tithe = 0, offerings = 0;
    onFile([&] {
        cash = lookupId("payment_method", "001");
        paybill = lookupId("payment_method", "002");
        kes = lookupId("currency", "KES");
        tithe = lookupId("fund", "001");
        offerings = lookupId("fund", "003");
    });
    const std::string year = std::to_string(QDate::currentDate().year());
    const std::string user = church().userName.toStdString();
    for (auto _ : state) {
        onFile([&] {
            Sql lists("SELECT id, kind, code, name, extra, is_active, sort_order FROM lookups ORDER BY kind, sort_order, name");
            while (lists.step())
                lists.readRow();
            Sql memberId("SELECT id FROM members WHERE UPPER(member_number) = ? LIMIT 1");
            const auto idOf = [&](const std::string& number) {
                memberId.bind(1, number);
                // Gives 0 for an unknown number. The id is taken out before the statement is run
                // again, as the row is gone after that.
                const std::int64_t id = memberId.step() ? memberId.integer(0) : 0;
                memberId.run();
                return id;
            };
            // The checks: the giver, and whether the gift is on record already.
            sqlExec("BEGIN");
            // A member's gift is recognised by payment method and reference, whatever its date or
            // amount.
            Sql byReference("SELECT number FROM contributions WHERE payment_method_id = ? AND reference = ? LIMIT 1");
            // Totals are floating point, so they match within half a cent: 1050.50 is found again,
            // 1050.51 is not.
            const std::string head = "SELECT number FROM contributions WHERE date = ? AND payment_method_id = ? AND ABS(total - ?) < 0.005 AND ";
            Sql byName(head + "member_id IS NULL AND UPPER(IFNULL(contributor_name, '')) = ? LIMIT 1");
            Sql byAnonymous(head + "is_anonymous = 1 LIMIT 1");
            for (size_t k = 0; k < values.size(); ++k) {
                const GiftValues& v = values[k];
                const int giver = gifts[k].giver;
                if (giver == 0) {
                    // The id is not needed during the checks; this keeps the look-up from being
                    // dropped as unused.
                    benchmark::DoNotOptimize(idOf(v.number));
                    byReference.bind(1, paybill).bind(2, v.reference).run();
                    continue;
                }
                // Both statements share their first three parameters; the fourth, the name, exists
                // only in byName.
                Sql& q = giver == 1 ? byName : byAnonymous;
                q.bind(1, v.date).bind(2, cash).bind(3, v.total);
                if (giver == 1)
                    q.bind(4, v.name);
                q.run();
            }
            sqlExec("COMMIT");
            // The save: the year's last number once, then one transaction.
            Sql numbers("SELECT MAX(CAST(substr(number, 14) AS INTEGER)) FROM contributions WHERE number LIKE ?");
            // This head is 13 characters long as well, so character 14 again begins the counter.
            numbers.bind(1, "APP-PMT/" + year + "/%");
            numbers.step();
            std::int64_t next = numbers.integer(0) + 1;
            const std::string stamp = isoTimestamp(QDateTime::currentDateTime()).toStdString();
            sqlExec("BEGIN");
            Sql savepoint("SAVEPOINT import_row"), release("RELEASE import_row");
            Sql taken("SELECT COUNT(*) FROM contributions WHERE payment_method_id = ? AND reference = ? AND id != ?");
            Sql phone("SELECT phone FROM members WHERE id = ? LIMIT 1");
            Sql insert("INSERT INTO contributions (date, member_id, contributor_name, contributor_phone, is_anonymous, payment_method_id, "
                       "currency_id, exchange_rate, reference, total, sync_id, number, status, source, posted_at, posted_by, created_by, "
                       "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            Sql line("INSERT INTO contribution_lines (contribution_id, fund_id, amount, pledge_id) VALUES (?, ?, ?, ?)");
            for (size_t k = 0; k < values.size(); ++k) {
                const GiftValues& v = values[k];
                const int giver = gifts[k].giver;
                savepoint.run();
                std::string memberPhone;
                std::int64_t member = 0;
                if (giver == 0) {
                    member = idOf(v.number);
                    // The gift has no row yet, so 0 is given as the id to leave out, and no stored
                    // gift is passed over.
                    taken.bind(1, paybill).bind(2, v.reference).bind(3, std::int64_t(0));
                    taken.step();
                    taken.run();
                    phone.bind(1, member);
                    if (phone.step())
                        memberPhone = phone.text(0);
                    phone.run();
                }
                const std::string counter = std::to_string(next++);
                int c = 1;
                insert.bind(c++, v.date);
                // A member id of 0 means there is none, and NULL is stored instead of a link to a
                // missing row.
                member ? insert.bind(c++, member) : insert.bindNull(c++);
                giver == 1 ? insert.bind(c++, v.name) : insert.bindNull(c++);
                // The phone is stored only for a member who has one; an empty text becomes NULL.
                member && !memberPhone.empty() ? insert.bind(c++, memberPhone) : insert.bindNull(c++);
                // The gifts are in KES, stored with an exchange rate of 1.
                insert.bind(c++, giver == 2 ? 1 : 0).bind(c++, giver == 0 ? paybill : cash).bind(c++, kes).bind(c++, 1.0);
                giver == 0 ? insert.bind(c++, v.reference) : insert.bindNull(c++);
                insert.bind(c++, v.total).bind(c++, newSyncId().toStdString());
                insert.bind(c++, "APP-PMT/" + year + "/" + std::string(6 - std::min<size_t>(6, counter.size()), '0') + counter);
                insert.bind(c++, std::string("posted")).bind(c++, std::string("IMPORT")).bind(c++, stamp).bind(c++, user).bind(c++, user);
                insert.bind(c++, stamp).bind(c++, stamp);
                insert.run();
                // Must be read before the lines go in, because each insert replaces the last row
                // id.
                const std::int64_t id = sqlite3_last_insert_rowid(fileHandle());
                line.bind(1, id).bind(2, tithe).bind(3, v.tithe).bindNull(4).run();
                line.bind(1, id).bind(2, offerings).bind(3, v.offering).bindNull(4).run();
                // Released only after both lines, so the gift and its lines stand or fall
                // together.
                release.run();
            }
            sqlExec("COMMIT");
        });
        state.PauseTiming();
        undoGifts(before);
        state.ResumeTiming();
    }
}

// The initialiser runs before main, so the benchmarks are known when the run starts. One iteration
// is one whole import of 10,000 records.
const bool registered = [] {
    benchmark::RegisterBenchmark("import/members_10k/importer", importMembers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("import/members_10k/floor", membersFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("import/gifts_10k_two_lines/importer", importGifts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("import/gifts_10k_two_lines/floor", giftsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    return true;
}();

}  // namespace
