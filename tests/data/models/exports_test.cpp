/*
 * Pins down how export kinds, columns, rows and cells are read from JSON through fromJson, and on
 * which thread the rows of a large table are freed. The cell tests build a small table, take one
 * cell back through cellAs and check both its value and the kind the variant holds. The last test
 * blocks the global thread pool through HeldPool, so freeing that was handed to a worker can't
 * happen until the pool is opened. A string shared by all the rows then tells, by its reference
 * count, whether they are gone.
 */
#include "data/models/exports.h"

#include "local_zone.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>
#include <QTimeZone>

#include <memory>
#include <thread>

namespace {
// Throws on a cell of another kind, so the test fails there instead of going on with a default
// value. The reference points into the cell, so a caller reading from a temporary table has to
// copy the value within the same expression.
template <typename T>
const T& cellAs(const ExportCell& cell)
{
    const T* v = std::get_if<T>(&cell);
    if (v == nullptr)
        throw std::runtime_error("cell holds another kind");
    return *v;
}

// Keeps every thread of the global pool busy until opened, so whatever is handed to the
// pool meanwhile waits there.
class HeldPool {
public:
    // Starts one blocking task for each thread the pool may use. With 4 threads, 4 tasks sit in
    // m_open.acquire() and a fifth task handed to the pool stays in its queue.
    HeldPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_open.acquire();
            });
        }
        // Returns once every blocker is running, so none of them is still queued behind earlier
        // work and no thread is free for later tasks.
        m_started.acquire(m_threads);
    }
    // The blockers use this object's semaphores through the captured this, so they must have ended
    // before the members are destroyed, even when a test leaves its scope early.
    ~HeldPool() { open(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    // Lets the pool go on and waits until it has run everything.
    void open()
    {
        // The destructor calls this again after an explicit open; a second round of permits would
        // have no blocker to take it.
        if (m_opened)
            return;
        m_opened = true;
        // One permit for each blocker. The wait that follows covers the tasks queued behind them
        // as well.
        m_open.release(m_threads);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    // Taken once, so the permits given out in open() match the blockers started, whatever happens
    // to the pool's limit in between.
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_open;
    bool m_opened = false;
};
}  // namespace

// Compares the keys as one list, so an added, missing or moved kind shows up here. The checks by
// index lean on that order: 7 is attendance, 10 is sermons.
TEST(ExportModel, StoreKindsInOrder)
{
    const QList<ExportKind>& kinds = storeExportKinds();
    QStringList keys;
    for (const ExportKind& k : kinds) {
        keys << k.kind;
        EXPECT_TRUE(k.allowed);
    }
    EXPECT_EQ(keys, (QStringList{"members", "contributions", "giving-by-fund", "pledges", "campaigns", "groups", "group-members", "attendance",
                                 "follow-ups", "documents", "sermons"}));
    EXPECT_EQ(kinds[7].label, "Attendance (services)");
    EXPECT_EQ(kinds[10].label, "Sermons & devotionals");
    // A kind without a date label holds nullopt, not an empty text, which is also what fromJson
    // makes of an empty dateLabel.
    EXPECT_EQ(kinds[5].dateLabel, std::nullopt);
    EXPECT_EQ(kinds[6].dateLabel, std::nullopt);
    EXPECT_EQ(kinds[8].dateLabel, "Due date");

    QStringList withStatus;
    for (const ExportKind& k : kinds) {
        if (k.hasStatus())
            withStatus << k.kind;
    }
    // Two of the eleven kinds carry a status, and both are about giving.
    EXPECT_EQ(withStatus, (QStringList{"contributions", "giving-by-fund"}));
}

TEST(ExportModel, KindAndColumnDefaults)
{
    // The empty dateLabel must read as none, and the absent allowed as true. It takes an explicit
    // false to turn a kind off, as in the "Allowed" case below.
    const ExportKind k = ExportKind::fromJson(j(R"({"kind": "pledges", "label": "Pledges", "dateLabel": ""})"));
    EXPECT_TRUE(k.allowed);
    EXPECT_FALSE(k.hasStatus());
    EXPECT_EQ(k.dateLabel, std::nullopt);
    EXPECT_FALSE(ExportKind::fromJson(j(R"({"kind": "members", "Allowed": false})")).allowed);

    // A column without a type is a text column, and the type is found under "TYPE" too.
    EXPECT_EQ(ExportColumn::fromJson(j(R"({"title": "Name"})")).type, "text");
    EXPECT_EQ(ExportColumn::fromJson(j(R"({"title": "Amount", "TYPE": "money"})")).type, "money");
}

// The rows are looked up more strictly than other keys: "rows" and "Rows" are found, "ROWS" and
// "rOwS" are not. A null "rows" falls through to "Rows" and gives 3, but an empty array counts as
// present and gives 0. Entries that aren't arrays are skipped, so of the six in the mixed case
// ["a"] and [] remain, which makes 2.
TEST(ExportModel, RowsKeySpellings)
{
    struct Case {
        const char* json;
        qsizetype rows;
    };
    const Case cases[] = {
        {R"({"rows": [["a"], ["b"]]})", 2},
        {R"({"Rows": [["a"]]})", 1},
        {R"({"rows": null, "Rows": [["a"], ["b"], ["c"]]})", 3},
        {R"({"rows": [], "Rows": [["a"]]})", 0},
        {R"({"ROWS": [["a"]]})", 0},
        {R"({"rOwS": [["a"]]})", 0},
        {R"({"rows": {"0": ["a"]}})", 0},
        {R"({"rows": [["a"], "b", 3, null, {"x": 1}, []]})", 2},
        {R"({})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ExportTable::fromJson(j(c.json)).rows.size(), c.rows);
    }
}

// The column's type matters for text in a date column, which is parsed; the other cells here keep
// the kind their JSON value has.
TEST(ExportModel, CellsKeepTheirKinds)
{
    const ExportTable t = ExportTable::fromJson(j(R"({
        "kind": "contributions", "title": "Contributions",
        "columns": [{"title": "Date", "type": "date"}, {"title": "Count", "type": "number"}, {"title": "Amount", "type": "money"},
                    {"title": "Posted", "type": "yesno"}, {"title": "Note"}, 5],
        "rows": [
            ["2024-03-05", 3, 1.0, true, null, "extra", {"a": 1}, [1, 2], 18446744073709551615],
            ["nonsense", 2.5],
            [45000]
        ]
    })"));
    EXPECT_EQ(t.kind, "contributions");
    // The bare 5 at the end of the columns is no object and is dropped, which leaves five.
    // Asserting the sizes first keeps the indexing below in range.
    ASSERT_EQ(t.columns.size(), 5);
    ASSERT_EQ(t.rows.size(), 3);

    const ExportRow& full = t.rows[0];
    ASSERT_EQ(full.size(), 9);  // longer than the columns: extra cells stay as sent
    EXPECT_EQ(cellAs<QDateTime>(full[0]), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(cellAs<qint64>(full[1]), 3);
    EXPECT_EQ(cellAs<double>(full[2]), 1.0);  // a whole real stays a real
    EXPECT_TRUE(cellAs<bool>(full[3]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(full[4]));
    EXPECT_EQ(cellAs<QString>(full[5]), "extra");
    EXPECT_EQ(cellAs<ExportJsonValue>(full[6]).value, Json::parse(R"({"a": 1})"));
    EXPECT_EQ(cellAs<ExportJsonValue>(full[7]).value, Json::parse("[1, 2]"));
    // This number is 2^64 - 1, above the qint64 limit of 9223372036854775807. It is kept as a JSON
    // value so that every digit survives; a double would round it.
    EXPECT_EQ(cellAs<ExportJsonValue>(full[8]).value.dump(), "18446744073709551615");

    const ExportRow& shorter = t.rows[1];
    ASSERT_EQ(shorter.size(), 2);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(shorter[0]));  // a text that is no date
    EXPECT_EQ(cellAs<double>(shorter[1]), 2.5);

    EXPECT_EQ(cellAs<qint64>(t.rows[2][0]), 45000);  // a number in a date column stays a number
}

// Date cells keep the offset, seconds and milliseconds they were sent with. A text without a zone
// is taken as local time, and one without a time as local midnight.
TEST(ExportModel, DateCellsKeepTheirZone)
{
    struct Case {
        const char* text;
        QDateTime expected;
    };
    const QDate day(2024, 3, 5);
    // The cases also cover a blank in place of the T, missing seconds and an offset without a
    // colon: -0130 is one and a half hours behind, so -(3600 + 1800) = -5400 seconds.
    const Case cases[] = {
        {"2024-03-05T23:30:00Z", QDateTime(day, QTime(23, 30), Qt::UTC)},
        {"2024-03-05T23:30:15.250+03:00", QDateTime(day, QTime(23, 30, 15, 250), Qt::OffsetFromUTC, 3 * 3600)},
        {"2024-03-05 08:05-0130", QDateTime(day, QTime(8, 5), Qt::OffsetFromUTC, -(3600 + 1800))},
        {"2024-03-05T08:05:59", QDateTime(day, QTime(8, 5, 59), Qt::LocalTime)},
        {"2024-03-05", QDateTime(day, QTime(0, 0), Qt::LocalTime)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json table = Json::object();
        table["columns"] = Json::array({Json{{"title", "When"}, {"type", "date"}}});
        // The arrays are spelled out so that the nesting stays [[text]], one row of one cell, and
        // isn't left to how a bare brace list would be read.
        table["rows"] = Json::array({Json::array({c.text})});
        const QDateTime got = cellAs<QDateTime>(ExportTable::fromJson(table).rows[0][0]);
        // Comparing two QDateTime values compares moments: 23:30+03:00 equals 20:30 UTC. The time
        // spec and the offset are therefore checked on their own.
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got.timeSpec(), c.expected.timeSpec());
        EXPECT_EQ(got.offsetFromUtc(), c.expected.offsetFromUtc());
    }
    // A day that doesn't exist, an hour or offset out of range, another date order and an empty
    // text all give an empty cell; the text itself isn't kept.
    for (const char* bad : {"2024-02-30", "2024-03-05T25:00", "2024-03-05T10:00+25:00", "05/03/2024", ""}) {
        SCOPED_TRACE(bad);
        Json table = Json::object();
        table["columns"] = Json::array({Json{{"type", "date"}}});
        table["rows"] = Json::array({Json::array({bad})});
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ExportTable::fromJson(table).rows[0][0]));
    }
}

TEST(ExportModel, ALocalDateTheClocksSkipIsStillADate)
{
    // Named, so that it lives to the end of the test, and set up before the question whether the
    // zone has such a gap.
    const LocalZone zone(LocalZone::midnightGapZone);
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "this system has no zone whose clocks skip midnight";
    Json table = Json::object();
    table["columns"] = Json::array({Json{{"type", "date"}}});
    table["rows"] = Json::array({Json::array({"2024-09-08"})});
    const QDateTime got = cellAs<QDateTime>(ExportTable::fromJson(table).rows[0][0]);
    // Local midnight doesn't exist on this day, so a date at 00:00 would be no valid local time.
    // The cell has to hold a valid one on the same day.
    EXPECT_TRUE(got.isValid());
    EXPECT_EQ(got.date(), LocalZone::midnightGapDay());
    EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
}

// Rows are freed on a worker when there are at least freedOnWorkerFrom of them and they are let go
// on the window's thread, here the test's own. One row fewer, or another thread, frees them on the
// spot.
TEST(ExportModel, LargeTablesAreFreedOnAWorker)
{
    enum class Drop { destroyed, replaced, onAnotherThread };
    struct Case {
        const char* name;
        qsizetype rows;
        Drop drop;
        // Whether the shared text is expected to be alone again while the pool is still blocked.
        bool freedAtOnce;
    };
    const qsizetype many = ExportRows::freedOnWorkerFrom;
    const Case cases[] = {
        {"a large table let go on the window's thread", many, Drop::destroyed, false},
        {"a large table replaced on the window's thread", many, Drop::replaced, false},
        {"a small table", many - 1, Drop::destroyed, true},
        {"a large table let go on another thread", many, Drop::onAnotherThread, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row shares this text: it is alone again once the rows are freed.
        const QString shared(24, u'g');
        // Made anew for each case, since an opened pool stays open. It stands between the shared
        // text and the table, so on leaving the scope the table goes first, then the pool is
        // drained, and the text goes last.
        HeldPool pool;
        auto table = std::make_unique<ExportTable>();
        for (qsizetype i = 0; i < c.rows; ++i)
            table->rows.append(ExportRow{shared, qint64(i)});
        switch (c.drop) {
        case Drop::destroyed:
            table.reset();
            break;
        case Drop::replaced:
            *table = ExportTable{.kind = QStringLiteral("members"), .title = {}, .columns = {}, .rows = {ExportRow{qint64(1)}}};
            // The new row is in place at once, although the old ones are still waiting for a
            // worker.
            EXPECT_EQ(table->rows.size(), 1);
            break;
        case Drop::onAnotherThread:
            // Joining makes sure the reset has finished before the text is looked at.
            std::thread([&table] { table.reset(); }).join();
            break;
        }
        // The pool is still blocked here, so a detached text means that the rows were freed by the
        // thread that let them go.
        EXPECT_EQ(shared.isDetached(), c.freedAtOnce);
        pool.open();
        EXPECT_TRUE(shared.isDetached());
    }
}
