#include "data/local/giving_search_index.h"

#include "data/local/local_row_values.h"
#include "data/local/private_files.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <string>

namespace {

// An entry's rowid: the day of the row's date, its id and its status, so that descending
// rowids run like the list (newest date first, then the higher id). Ids above 2^33 do not
// fit; while the file holds one the index does not answer. A date that is no plain
// yyyy-MM-dd day takes day 0: while the file holds one, pages are ordered by the dates
// themselves.
constexpr std::int64_t kMaxId = (std::int64_t(1) << 33) - 1;
constexpr int kIdShift = 3;
constexpr int kDayShift = 36;
constexpr const char* kMaxIdText = "8589934591";
constexpr const char* kFirstDayKey = "68719476736";  // 1 << kDayShift

const char* const kTriggers[] = {"giving_search_added", "giving_search_changed", "giving_search_removed",
                                 "giving_search_member_added", "giving_search_member_renamed",
                                 "giving_search_member_removed"};

// The rowid of the contributions row `r` (NEW, OLD or an alias).
QString keyOf(const char* r)
{
    return QStringLiteral(
               "((CASE WHEN length(%1.date) = 10 AND date(%1.date) IS %1.date THEN CAST(julianday(%1.date) AS INTEGER) ELSE 0 END) << %2 "
               "| (%1.id << %3) "
               "| CASE %1.status WHEN 'posted' THEN 1 WHEN 'draft' THEN 2 WHEN 'voided' THEN 3 WHEN 'refunded' THEN 4 ELSE 0 END)")
        .arg(QLatin1String(r))
        .arg(kDayShift)
        .arg(kIdShift);
}

QString idInRange(const char* r) { return QStringLiteral("%1.id BETWEEN 1 AND %2").arg(QLatin1String(r), QLatin1String(kMaxIdText)); }

// A member's name as the search compares it.
QString nameOf(const char* m)
{
    return QStringLiteral("UPPER(IFNULL(%1.first_name, '') || ' ' || IFNULL(%1.last_name, ''))").arg(QLatin1String(m));
}

// The four texts of the contributions row `r`; a gift without a member row has the
// name of an empty member, as the list's join gives it.
QString textsOf(const char* r)
{
    return QStringLiteral("UPPER(IFNULL(%1.number, '')), UPPER(IFNULL(%1.reference, '')), UPPER(IFNULL(%1.contributor_name, '')), "
                          "IFNULL((SELECT %2 FROM main.members m WHERE m.id = %1.member_id), ' ')")
        .arg(QLatin1String(r), nameOf("m"));
}

// The entries of a member's gifts.
QString giftsOf(const char* memberId)
{
    return QStringLiteral("(SELECT %1 FROM main.contributions c WHERE c.member_id = %2 AND %3)")
        .arg(keyOf("c"), QLatin1String(memberId), idInRange("c"));
}

QStringList triggerStatements()
{
    const QString columns = QStringLiteral("giving_search (rowid, number, reference, giver, member)");
    return {
        QStringLiteral("CREATE TEMP TRIGGER giving_search_added AFTER INSERT ON main.contributions WHEN %1 BEGIN "
                       "DELETE FROM giving_search WHERE rowid = %2; "
                       "INSERT INTO %3 VALUES (%2, %4); END")
            .arg(idInRange("NEW"), keyOf("NEW"), columns, textsOf("NEW")),
        QStringLiteral("CREATE TEMP TRIGGER giving_search_changed AFTER UPDATE OF id, number, reference, contributor_name, member_id, date, "
                       "status ON main.contributions WHEN OLD.id IS NOT NEW.id OR OLD.number IS NOT NEW.number OR OLD.reference IS NOT "
                       "NEW.reference OR OLD.contributor_name IS NOT NEW.contributor_name OR OLD.member_id IS NOT NEW.member_id OR OLD.date "
                       "IS NOT NEW.date OR OLD.status IS NOT NEW.status BEGIN "
                       "DELETE FROM giving_search WHERE %1 AND rowid = %2; "
                       "DELETE FROM giving_search WHERE %3 AND rowid = %4; "
                       "INSERT INTO %5 SELECT %4, %6 WHERE %3; END")
            .arg(idInRange("OLD"), keyOf("OLD"), idInRange("NEW"), keyOf("NEW"), columns, textsOf("NEW")),
        QStringLiteral("CREATE TEMP TRIGGER giving_search_removed AFTER DELETE ON main.contributions WHEN %1 BEGIN "
                       "DELETE FROM giving_search WHERE rowid = %2; END")
            .arg(idInRange("OLD"), keyOf("OLD")),
        // A member row that appears, changes its name or goes changes the name its gifts show.
        QStringLiteral("CREATE TEMP TRIGGER giving_search_member_added AFTER INSERT ON main.members BEGIN "
                       "UPDATE giving_search SET member = %1 WHERE rowid IN %2; END")
            .arg(nameOf("NEW"), giftsOf("NEW.id")),
        QStringLiteral("CREATE TEMP TRIGGER giving_search_member_renamed AFTER UPDATE OF id, first_name, last_name ON main.members "
                       "WHEN OLD.id IS NOT NEW.id OR OLD.first_name IS NOT NEW.first_name OR OLD.last_name IS NOT NEW.last_name BEGIN "
                       "UPDATE giving_search SET member = ' ' WHERE OLD.id IS NOT NEW.id AND rowid IN %1; "
                       "UPDATE giving_search SET member = %2 WHERE rowid IN %3; END")
            .arg(giftsOf("OLD.id"), nameOf("NEW"), giftsOf("NEW.id")),
        QStringLiteral("CREATE TEMP TRIGGER giving_search_member_removed AFTER DELETE ON main.members BEGIN "
                       "UPDATE giving_search SET member = ' ' WHERE rowid IN %1; END")
            .arg(giftsOf("OLD.id")),
    };
}

QString statusCondition(GivingSearchIndex::StatusFilter status)
{
    switch (status) {
    case GivingSearchIndex::StatusFilter::posted: return QStringLiteral(" AND (rowid & 7) = 1");
    case GivingSearchIndex::StatusFilter::draft: return QStringLiteral(" AND (rowid & 7) = 2");
    case GivingSearchIndex::StatusFilter::voided: return QStringLiteral(" AND (rowid & 7) IN (3, 4)");
    case GivingSearchIndex::StatusFilter::any: break;
    }
    return {};
}

std::int64_t integer(SQLite::Database& db, const char* sql) { return db.execAndGet(sql).getInt64(); }

}  // namespace

QString GivingSearchIndex::pathFor(const QString& churchPath) { return churchPath + QStringLiteral("-search"); }

bool GivingSearchIndex::answers(const QString& term) { return term.toUcs4().size() >= 3; }

GivingSearchIndex::GivingSearchIndex(std::function<void()> schedule, std::function<bool()> othersWaiting)
    : m_schedule(std::move(schedule)), m_othersWaiting(std::move(othersWaiting))
{
}

// ---- opening and closing ----

void GivingSearchIndex::open(SQLite::Database& db, const QString& churchPath)
{
    m_path = pathFor(churchPath);
    try {
        bool trusted = false;
        std::int64_t builtTo = 0;
        try {
            attach(db);
            SQLite::Transaction snapshot(db);
            if (integer(db, "PRAGMA search.user_version") == formatVersion) {
                SQLite::Statement state(db, "SELECT key, value FROM search.state WHERE key IN ('proof', 'built_to')");
                QString proof;
                while (state.executeStep()) {
                    if (state.getColumn(0).getString() == "proof")
                        proof = QString::fromStdString(state.getColumn(1).getString());
                    else
                        builtTo = state.getColumn(1).getInt64();
                }
                // The header is read once the snapshot holds the church file, and the data
                // versions with it: a commit elsewhere from here on shows in them.
                m_versions = versions(db);
                const QString now = proofOf(db);
                trusted = !proof.isEmpty() && proof == now;
            }
            snapshot.commit();
        } catch (const std::exception& e) {
            // Unreadable, damaged or of another make: it is made again.
            qInfo("giving search index %s is made again: %s", qPrintable(m_path), e.what());
            trusted = false;
        }
        if (!trusted) {
            startAfresh(db);
            scheduleStep();
            return;
        }
        // From now on the index may differ from a proof written before: the proof goes, and
        // durably, before the church file can change.
        db.exec("PRAGMA search.synchronous = FULL");
        db.exec("DELETE FROM search.state WHERE key = 'proof'");
        db.exec("PRAGMA search.synchronous = OFF");
        createTriggers(db);
        m_builtTo = builtTo;
        m_status = builtTo >= kMaxId ? Status::ready : Status::building;
        if (m_status == Status::building)
            scheduleStep();
    } catch (const std::exception& e) {
        turnOff(db, e);
    }
}

void GivingSearchIndex::close(SQLite::Database& db)
{
    if (!m_attached || m_stale || m_status == Status::off)
        return;
    try {
        // Whatever was written without waiting for the disk is on it before the proof is.
        db.exec("PRAGMA search.synchronous = FULL");
        SQLite::Statement builtTo(db, "UPDATE search.state SET value = ? WHERE key = 'built_to'");
        builtTo.bind(1, static_cast<int64_t>(m_builtTo));
        builtTo.exec();

        SQLite::Transaction transaction(db);
        if (!(versions(db) == m_versions))
            return;  // written elsewhere meanwhile: no proof, the next opening rebuilds
        const QString proof = proofOf(db);
        if (proof.isEmpty())
            return;
        SQLite::Statement write(db, "INSERT OR REPLACE INTO search.state (key, value) VALUES ('proof', ?)");
        write.bind(1, proof.toStdString());
        write.exec();
        transaction.commit();
    } catch (const std::exception& e) {
        qWarning("giving search index %s: no proof was recorded: %s", qPrintable(m_path), e.what());
    }
}

QString GivingSearchIndex::proofOf(SQLite::Database& db)
{
    // In WAL mode commits need not move the header's change counter: nothing can be proven.
    if (QString::fromStdString(db.execAndGet("PRAGMA main.journal_mode").getString()).compare(u"wal", Qt::CaseInsensitive) == 0)
        return {};
    SQLite::Statement device(db, "SELECT value FROM main.meta WHERE key = 'device_id'");
    const QString deviceId = device.executeStep() ? QString::fromStdString(device.getColumn(0).getString()) : QString();

    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr)
        return {};
    QByteArray header(100, '\0');
    if (file->pMethods->xRead(file, header.data(), int(header.size()), 0) != SQLITE_OK)
        return {};
    return QStringLiteral("%1|%2|%3").arg(QString::fromLatin1(sqlite3_libversion()), deviceId, QString::fromLatin1(header.toHex()));
}

GivingSearchIndex::Versions GivingSearchIndex::versions(SQLite::Database& db)
{
    SQLite::Statement q(db, "SELECT (SELECT data_version FROM main.pragma_data_version), (SELECT data_version FROM search.pragma_data_version)");
    q.executeStep();
    return Versions{q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
}

// ---- the index file ----

void GivingSearchIndex::attach(SQLite::Database& db)
{
    // It holds the givers' names: as private as the church file.
    private_files::keepFilePrivate(m_path, true);
    private_files::keepFilePrivate(m_path + QStringLiteral("-journal"), false);
    SQLite::Statement attach(db, "ATTACH DATABASE ? AS search");
    attach.bind(1, m_path.toStdString());
    attach.exec();
    m_attached = true;
    // The index is rebuilt after any crash, so its writes need not wait for the disk, and
    // what it deletes need not be overwritten.
    db.exec("PRAGMA search.journal_mode = MEMORY");
    db.exec("PRAGMA search.synchronous = OFF");
    db.exec("PRAGMA search.secure_delete = OFF");
}

void GivingSearchIndex::detach(SQLite::Database& db)
{
    if (!m_attached)
        return;
    dropTriggers(db);
    db.exec("DETACH DATABASE search");
    m_attached = false;
}

void GivingSearchIndex::startAfresh(SQLite::Database& db)
{
    detach(db);
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral("-journal"));
    attach(db);
    SQLite::Transaction transaction(db);
    // A file that could not be removed (another program holds it) is emptied instead.
    db.exec("DROP TABLE IF EXISTS search.giving_search");
    db.exec("DROP TABLE IF EXISTS search.state");
    db.exec("CREATE VIRTUAL TABLE search.giving_search USING fts5(number, reference, giver, member, "
            "tokenize = 'trigram case_sensitive 1', columnsize = 0)");
    db.exec("CREATE TABLE search.state (key TEXT PRIMARY KEY, value)");
    db.exec("INSERT INTO search.state (key, value) VALUES ('built_to', 0)");
    db.exec("PRAGMA search.user_version = " + std::to_string(formatVersion));
    // Before the first row is read: a commit elsewhere from here on restarts the rebuild.
    m_versions = versions(db);
    transaction.commit();
    createTriggers(db);
    m_builtTo = 0;
    m_stale = false;
    m_status = Status::building;
}

void GivingSearchIndex::createTriggers(SQLite::Database& db)
{
    for (const QString& sql : triggerStatements())
        db.exec(sql.toStdString());
}

void GivingSearchIndex::dropTriggers(SQLite::Database& db)
{
    for (const char* name : kTriggers)
        db.exec(std::string("DROP TRIGGER IF EXISTS temp.") + name);
}

void GivingSearchIndex::turnOff(SQLite::Database& db, const std::exception& error)
{
    qWarning("giving search index %s is not used: %s", qPrintable(m_path), error.what());
    m_status = Status::off;
    m_stale = false;
    try {
        detach(db);
    } catch (const std::exception& e) {
        // The triggers went first; an index file left attached is no longer written.
        qWarning("giving search index %s was not detached: %s", qPrintable(m_path), e.what());
    }
}

void GivingSearchIndex::distrust(const char* why)
{
    if (m_stale || m_status == Status::off)
        return;
    qInfo("giving search index %s is rebuilt: %s", qPrintable(m_path), why);
    m_stale = true;
    m_status = Status::building;
    scheduleStep();
}

void GivingSearchIndex::scheduleStep()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    m_schedule();
}

// ---- building ----

void GivingSearchIndex::step(SQLite::Database& db)
{
    m_scheduled = false;
    try {
        if (m_stale) {
            startAfresh(db);
            scheduleStep();
            return;
        }
        if (m_status != Status::building)
            return;
        if (indexNextRows(db))
            m_status = Status::ready;
        else
            scheduleStep();
    } catch (const SQLite::Exception& e) {
        // Another program held the file past the busy timeout: the next step tries again.
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            scheduleStep();
            return;
        }
        turnOff(db, e);
    } catch (const std::exception& e) {
        turnOff(db, e);
    }
}

bool GivingSearchIndex::indexNextRows(SQLite::Database& db)
{
    QElapsedTimer took;
    took.start();
    SQLite::Transaction transaction(db);
    if (!(versions(db) == m_versions)) {
        distrust("the church file was written by another program");
        return false;
    }
    SQLite::Statement last(db, std::string("SELECT MAX(id) FROM (SELECT id FROM main.contributions WHERE id > ? AND id <= ") + kMaxIdText +
                                   " ORDER BY id LIMIT ?)");
    // Rows the triggers indexed meanwhile are written again, the same.
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO search.giving_search (rowid, number, reference, giver, member) "
                                       "SELECT %1, UPPER(IFNULL(c.number, '')), UPPER(IFNULL(c.reference, '')), "
                                       "UPPER(IFNULL(c.contributor_name, '')), %2 "
                                       "FROM main.contributions c LEFT JOIN main.members m ON m.id = c.member_id "
                                       "WHERE c.id > ? AND c.id <= ?")
                            .arg(keyOf("c"), nameOf("m"));
    SQLite::Statement insert(db, sql.toStdString());
    // Runs of rows until another job waits or the step has had its time: however slow the
    // machine is at the moment, a job queued meanwhile waits for one run and the commit.
    std::int64_t builtTo = m_builtTo;
    bool done = false;
    do {
        last.bind(1, static_cast<int64_t>(builtTo));
        last.bind(2, m_stepSize.rowsPerRun);
        last.executeStep();
        done = last.getColumn(0).isNull();
        const std::int64_t upTo = done ? kMaxId : last.getColumn(0).getInt64();
        last.reset();
        if (!done) {
            insert.bind(1, static_cast<int64_t>(builtTo));
            insert.bind(2, static_cast<int64_t>(upTo));
            insert.exec();
            insert.reset();
        }
        builtTo = upTo;
    } while (!done && took.elapsed() < m_stepSize.budgetMs && !(m_othersWaiting && m_othersWaiting()));

    SQLite::Statement progress(db, "UPDATE search.state SET value = ? WHERE key = 'built_to'");
    progress.bind(1, static_cast<int64_t>(builtTo));
    progress.exec();
    transaction.commit();
    m_builtTo = builtTo;
    return done;
}

// ---- a batch of new rows ----

namespace {

// Where each table's insert trigger stands in kTriggers and triggerStatements().
int insertTrigger(GivingSearchIndex::Table table) { return table == GivingSearchIndex::Table::members ? 3 : 0; }

bool triggerExists(SQLite::Database& db, const char* name)
{
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_temp_master WHERE type = 'trigger' AND name = ?");
    q.bind(1, name);
    return q.executeStep();
}

}  // namespace

GivingSearchIndex::AddedRows::AddedRows(GivingSearchIndex& index, SQLite::Database& db, Table table)
    : m_index(index), m_db(db), m_table(table)
{
    // No trigger, no index to keep (off, or never attached).
    const char* name = kTriggers[insertTrigger(table)];
    if (!triggerExists(db, name))
        return;
    try {
        db.exec(std::string("DROP TRIGGER temp.") + name);
        m_setAside = true;
    } catch (const std::exception& e) {
        // The trigger stays and indexes each row as before, only slower.
        qInfo("giving search index: trigger %s kept for the batch: %s", name, e.what());
    }
}

GivingSearchIndex::AddedRows::~AddedRows()
{
    if (!m_setAside)
        return;
    const int at = insertTrigger(m_table);
    const char* name = kTriggers[at];
    try {
        m_db.exec(triggerStatements().at(at).toStdString());
    } catch (const std::exception& e) {
        // Later writes would go unindexed: the index is not trusted until it is made again.
        qWarning("giving search index: trigger %s not restored: %s", name, e.what());
        m_index.distrust("a trigger could not be restored");
    }
}

void GivingSearchIndex::AddedRows::index(std::int64_t first, std::int64_t last)
{
    if (!m_setAside)
        return;
    QString sql;
    if (m_table == Table::contributions) {
        // The ids the entries can hold, as bounds: a second range on the id would make SQLite
        // walk the whole table between the bounds it picks.
        first = std::max<std::int64_t>(first, 1);
        last = std::min(last, kMaxId);
        // As the insert trigger: the row's entry replaced by its texts.
        sql = QStringLiteral("INSERT OR REPLACE INTO search.giving_search (rowid, number, reference, giver, member) "
                             "SELECT %1, %2 FROM main.contributions c WHERE c.id BETWEEN ? AND ?")
                  .arg(keyOf("c"), textsOf("c"));
    } else {
        // As the insert trigger: gifts already naming a new member's id show that member's name.
        // The id's range is a filter (unary +), so the gifts are found through their member's index.
        sql = QStringLiteral("UPDATE search.giving_search SET member = (SELECT %1 FROM main.contributions g JOIN main.members m "
                             "ON m.id = g.member_id WHERE g.id = (giving_search.rowid >> %2) & %3) "
                             "WHERE rowid IN (SELECT %4 FROM main.contributions c WHERE c.member_id BETWEEN ? AND ? AND +%5)")
                  .arg(nameOf("m"))
                  .arg(kIdShift)
                  .arg(QLatin1String(kMaxIdText), keyOf("c"), idInRange("c"));
    }
    if (first > last)
        return;
    SQLite::Statement write(m_db, sql.toStdString());
    write.bind(1, static_cast<int64_t>(first));
    write.bind(2, static_cast<int64_t>(last));
    write.exec();
}

// ---- searching ----

std::string GivingSearchIndex::phraseOf(const QString& term)
{
    // Every character as typed, quotes doubled.
    QString quoted = term;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return (u'"' + quoted + u'"').toStdString();
}

std::string GivingSearchIndex::checkStatement()
{
    return std::string("SELECT (SELECT data_version FROM main.pragma_data_version), (SELECT data_version FROM search.pragma_data_version), "
                       "(SELECT MIN(id) FROM main.contributions), (SELECT MAX(id) FROM main.contributions), "
                       "EXISTS (SELECT 1 FROM search.giving_search WHERE rowid < ") +
           kFirstDayKey + ")";
}

namespace {

// A term of three characters or more is looked up in the trigrams. A shorter one is compared,
// as the scan compares it, with the index's own copy of the searched texts (the content table
// FTS5 keeps beside the trigrams: the entry's rowid and its four texts, c0 to c3): the same
// rows as the scan, in a fraction of the bytes of the joined gifts and members.
QString matching(GivingSearchIndex::StatusFilter status, GivingSearchIndex::Lookup lookup)
{
    if (lookup == GivingSearchIndex::Lookup::trigrams)
        return QStringLiteral("FROM search.giving_search WHERE giving_search MATCH ?1") + statusCondition(status);
    // ESCAPE costs about a third of the scan; only a pattern holding an escape needs it.
    const QLatin1String like(lookup == GivingSearchIndex::Lookup::textsEscaped ? " LIKE ?1 ESCAPE '\\'" : " LIKE ?1");
    return QStringLiteral("FROM search.giving_search_content WHERE (c0%1 OR c1%1 OR c2%1 OR c3%1)").arg(like) + statusCondition(status);
}

}  // namespace

GivingSearchIndex::Lookup GivingSearchIndex::lookupFor(const QString& term)
{
    if (answers(term))
        return Lookup::trigrams;
    const bool escaped = std::any_of(term.begin(), term.end(), [](QChar c) { return c == u'%' || c == u'_' || c == u'\\'; });
    return escaped ? Lookup::textsEscaped : Lookup::texts;
}

std::string GivingSearchIndex::argumentOf(const QString& term)
{
    return answers(term) ? phraseOf(term) : likeContainingLiterally(term).toStdString();
}

std::string GivingSearchIndex::countStatement(StatusFilter status, Lookup lookup)
{
    return (QStringLiteral("SELECT COUNT(*) ") + matching(status, lookup)).toStdString();
}

std::string GivingSearchIndex::pageStatement(StatusFilter status, bool oddDates, Lookup lookup)
{
    const QString ids = QStringLiteral("SELECT (rowid >> %1) & %2 ").arg(kIdShift).arg(QLatin1String(kMaxIdText)) + matching(status, lookup);
    if (oddDates)
        return QStringLiteral("SELECT c.id FROM main.contributions c WHERE c.id IN (%1) ORDER BY c.date DESC, c.id DESC LIMIT ? OFFSET ?")
            .arg(ids)
            .toStdString();
    return (ids + QStringLiteral(" ORDER BY rowid DESC LIMIT ? OFFSET ?")).toStdString();
}

std::optional<GivingSearchIndex::Found> GivingSearchIndex::search(SQLite::Database& db, const QString& term, StatusFilter status, int skip,
                                                                 int take)
{
    if (m_status != Status::ready || m_stale || term.isEmpty())
        return std::nullopt;
    // The full-text query cannot hold a NUL (it fails, which would read as a broken index):
    // such a term is left to the scan, and the index is no less trusted.
    if (term.contains(QChar(u'\0')))
        return std::nullopt;
    try {
        SQLite::Statement check(db, checkStatement());
        check.executeStep();
        if (!(Versions{check.getColumn(0).getInt64(), check.getColumn(1).getInt64()} == m_versions)) {
            distrust("the church file was written by another program");
            return std::nullopt;
        }
        // Ids the entries cannot hold.
        if (!check.getColumn(2).isNull() && (check.getColumn(2).getInt64() < 1 || check.getColumn(3).getInt64() > kMaxId))
            return std::nullopt;
        const bool oddDates = check.getColumn(4).getInt() != 0;

        const Lookup lookup = lookupFor(term);
        const std::string argument = argumentOf(term);
        Found found;
        SQLite::Statement total(db, countStatement(status, lookup));
        total.bind(1, argument);
        total.executeStep();
        found.total = total.getColumn(0).getInt64();

        SQLite::Statement page(db, pageStatement(status, oddDates, lookup));
        page.bind(1, argument);
        page.bind(2, take);
        page.bind(3, skip);
        while (page.executeStep())
            found.ids.append(page.getColumn(0).getInt64());
        return found;
    } catch (const SQLite::Exception& e) {
        // A search stopped for a newer one says nothing about the index.
        if ((e.getErrorCode() & 0xff) == SQLITE_INTERRUPT)
            throw;
        qWarning("giving search index %s failed: %s", qPrintable(m_path), e.what());
        distrust("it could not be read");
        return std::nullopt;
    }
}
