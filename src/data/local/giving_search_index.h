#pragma once
// The giving list's search index: a trigram full-text index of exactly the texts the list's
// search compares (number, reference, typed giver's name, member's first and last name, each
// in SQLite's upper case), in a file of its own beside the church file. The church file
// stays as other tools know it: the index file is attached on the file's connection as
// "search", and triggers of that connection alone (TEMP) keep the index in step with every
// write made through it, in the same statement (an import's batch indexes its new rows itself,
// a chunk at a time; see AddedRows).
//
// Each entry's rowid orders like the list (date, then id, newest first) and carries the
// status, so a page and its total come straight from the index.
//
// The index is trusted only when it provably matches the church file: when this program let
// go of a file whose index was whole, the index file records the church file's SQLite header
// (whose change counter every committed write increments in rollback-journal mode) and its
// device id. The record is removed the moment the index is trusted again, so a crash, another
// program's write or a restored copy all lead to a rebuild. While the file is open, a commit
// by another connection shows in PRAGMA data_version and makes the index rebuild too.
//
// Everything here runs on the church file's worker thread.
#include <SQLiteCpp/Database.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GivingSearchIndex {
public:
    // The index file's own format; another one is rebuilt.
    static constexpr int formatVersion = 1;

    enum class Status {
        off,       // not attached: turned off, or the index file cannot be made
        building,  // being rebuilt in the background; the scan answers meanwhile
        ready,
    };
    enum class StatusFilter { any, posted, draft, voided };

    struct Found {
        qint64 total = 0;
        QList<qint64> ids;  // the page's contributions, in the list's order
    };

    // The index file beside a church file.
    static QString pathFor(const QString& churchPath);
    // Whether the trigrams answer a search for this text (trimmed, upper case): three
    // characters or more. A shorter one is compared with the index's copy of the texts.
    static bool answers(const QString& term);

    // `schedule` queues `step` to run on the worker when no other job waits; `othersWaiting`
    // tells a step that a job has been queued since, so the step ends for it.
    explicit GivingSearchIndex(std::function<void()> schedule, std::function<bool()> othersWaiting = {});
    GivingSearchIndex(const GivingSearchIndex&) = delete;
    GivingSearchIndex& operator=(const GivingSearchIndex&) = delete;

    // After the church file is open and up to date: attaches the index file and trusts it
    // or starts it afresh. Never throws; a failure leaves the index off and the scan serving.
    void open(SQLite::Database& db, const QString& churchPath);
    // One piece of background work: starting afresh, or indexing the next rows.
    void step(SQLite::Database& db);
    // When the program lets go of the church file: records the proof that the index matches
    // it, when it does. Never throws.
    void close(SQLite::Database& db);

    Status status() const { return m_status; }

    // How much one background step indexes: runs of at most `rowsPerRun` rows, one after
    // another while no other job waits and for at most `budgetMs` (at least one run), then one
    // commit. A job queued meanwhile waits for the run under way and the commit, however long
    // the step would have gone on; with nothing waiting, long steps mean few commits, and each
    // commit writes a segment the full-text index merges again later.
    struct StepSize {
        int rowsPerRun = 500;
        qint64 budgetMs = 200;
    };
    void setStepSize(StepSize size) { m_stepSize = size; }

    // A batch of new rows in one table. While it lives, the trigger that indexes each new row
    // of that table is set aside and the batch indexes its rows itself, a run of ids at a time:
    // with a row trigger every insert keeps a statement journal of each page it changes, which
    // inside a long savepoint grows to megabytes in a temporary file, and every new gift leaves
    // a full-text segment of its own. Made and ended outside any transaction, inside one job.
    enum class Table { members, contributions };
    class AddedRows {
    public:
        AddedRows(GivingSearchIndex& index, SQLite::Database& db, Table table);
        // Puts the trigger back. Never throws: an index that could not get it back is made again.
        ~AddedRows();
        AddedRows(const AddedRows&) = delete;
        AddedRows& operator=(const AddedRows&) = delete;
        // What the trigger would have written for the table's rows with ids from `first` to
        // `last`, in one statement, inside the batch's transaction.
        void index(std::int64_t first, std::int64_t last);

    private:
        GivingSearchIndex& m_index;
        SQLite::Database& m_db;
        Table m_table;
        bool m_setAside = false;
    };

    // The page and total of a search for `term` (trimmed, upper case), or none when the index
    // cannot answer it now (not ready, the file changed elsewhere); the caller then scans.
    // Runs inside the caller's read transaction.
    std::optional<Found> search(SQLite::Database& db, const QString& term, StatusFilter status, int skip, int take);

    // How a term is looked for: in the trigrams, or in the copy of the texts with the scan's
    // LIKE (with its escape only when the term holds %, _ or a backslash).
    enum class Lookup { trigrams, texts, textsEscaped };
    static Lookup lookupFor(const QString& term);

    // What a search runs, in order, for the benchmarks to run straight through SQLite: the
    // check of the file (data versions, id range, dates that are no plain day), the total and
    // the page's ids, the last two bound to the term's argument (then take and skip).
    static std::string checkStatement();
    static std::string countStatement(StatusFilter status, Lookup lookup = Lookup::trigrams);
    static std::string pageStatement(StatusFilter status, bool oddDates, Lookup lookup = Lookup::trigrams);
    // The trigrams' phrase, or the scan's LIKE pattern for a shorter term.
    static std::string argumentOf(const QString& term);
    static std::string phraseOf(const QString& term);

private:
    struct Versions {
        std::int64_t main = 0;
        std::int64_t index = 0;
        bool operator==(const Versions&) const = default;
    };

    // Detaches whatever is attached, makes an empty index file and starts the rebuild.
    void startAfresh(SQLite::Database& db);
    void attach(SQLite::Database& db);
    void detach(SQLite::Database& db);
    void createTriggers(SQLite::Database& db);
    void dropTriggers(SQLite::Database& db);
    // Indexes the next rows in one transaction, within the step's size; true when none were left.
    bool indexNextRows(SQLite::Database& db);
    // The rebuild must start over; the scan serves until it has.
    void distrust(const char* why);
    void turnOff(SQLite::Database& db, const std::exception& error);
    void scheduleStep();

    // What the proof records about the church file now; inside a read transaction.
    static QString proofOf(SQLite::Database& db);
    static Versions versions(SQLite::Database& db);

    std::function<void()> m_schedule;
    std::function<bool()> m_othersWaiting;
    QString m_path;
    Status m_status = Status::off;
    bool m_attached = false;
    bool m_stale = false;       // the rebuild must start over at the next step
    bool m_scheduled = false;   // a step is queued
    std::int64_t m_builtTo = 0; // every row up to this id is indexed
    StepSize m_stepSize;
    Versions m_versions;        // the data versions the index is known to match
};
