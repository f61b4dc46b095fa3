/*
 * Holds the SQL that gives a church file its tables and indexes, and runs it on a connection the
 * caller passes in. A new file gets the whole current layout at once, while a version 1 file gets
 * only what it lacks, partly from the same statement texts. Neither path opens a transaction, so a
 * caller that wants all or nothing has to wrap the call in one. The speed indexes are a separate
 * step that needs the tables in place and begins its own transaction, so it must run outside any
 * other.
 */
#include "data/local/local_schema.h"

#include "data/local/local_seed.h"

#include <vector>

namespace {

// A macro because adjacent string literals join at compile time. It has no comma at either end, so
// the text before it must end in one and it must close the column list. With server_updated_at
// last, a new table has that column where ALTER TABLE puts it in an upgraded one.
#define SYNC_COLUMNS                                                                      \
    "sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, " \
    "synced_at TEXT, server_updated_at TEXT"

// The primary key on key is what lets INSERT OR REPLACE overwrite a pair instead of adding a
// second row.
constexpr const char* kMeta = "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)";

// One table serves several kinds of choice. A foreign key to it checks only that the id exists,
// not that the row is of the fitting kind. SQLite counts NULLs as distinct in UNIQUE, so one kind
// may hold many rows without a code, but not two with the same code.
constexpr const char* kLookups =
    "CREATE TABLE lookups (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, code TEXT, "
    "name TEXT NOT NULL, extra TEXT, is_active INTEGER NOT NULL DEFAULT 1, "
    "sort_order INTEGER NOT NULL DEFAULT 0, UNIQUE (kind, code))";

// NOCASE also governs the unique index, so "Anna" and "ANNA" cannot both be stored. It folds ASCII
// letters only: "É" and "é" count as two names.
constexpr const char* kUsers =
    "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "user_name TEXT NOT NULL UNIQUE COLLATE NOCASE, display_name TEXT, password_hash TEXT NOT NULL, "
    "password_salt TEXT NOT NULL, is_admin INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1)";

// member_number is not unique here, so the file accepts two members with the same number; a writer
// that must prevent this has to check first.
constexpr const char* kMembers =
    "CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, member_number TEXT, "
    "first_name TEXT NOT NULL, middle_name TEXT, last_name TEXT NOT NULL, "
    "gender_id INTEGER REFERENCES lookups(id), date_of_birth TEXT, "
    "marital_status_id INTEGER REFERENCES lookups(id), member_status_id INTEGER REFERENCES lookups(id), "
    "membership_type_id INTEGER REFERENCES lookups(id), campus_id INTEGER REFERENCES lookups(id), "
    "phone TEXT, alternate_phone TEXT, email TEXT, id_number TEXT, address TEXT, residence TEXT, "
    "occupation TEXT, join_date TEXT, is_baptized INTEGER NOT NULL DEFAULT 0, baptism_date TEXT, " SYNC_COLUMNS ")";

constexpr const char* kCampaigns =
    "CREATE TABLE campaigns (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT, "
    "fund_id INTEGER REFERENCES lookups(id), goal REAL NOT NULL DEFAULT 0, start_date TEXT, end_date TEXT, "
    "is_active INTEGER NOT NULL DEFAULT 1, " SYNC_COLUMNS ")";

constexpr const char* kPledges =
    "CREATE TABLE pledges (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, "
    "campaign_id INTEGER REFERENCES campaigns(id), member_id INTEGER REFERENCES members(id), "
    "amount REAL NOT NULL DEFAULT 0, pledge_date TEXT, frequency_id INTEGER REFERENCES lookups(id), "
    "start_date TEXT, end_date TEXT, status_id INTEGER REFERENCES lookups(id), notes TEXT, " SYNC_COLUMNS ")";

// Nothing in the schema ties total to the amounts in contribution_lines, nor limits status to
// known words; both hold whatever the writer stores.
constexpr const char* kContributions =
    "CREATE TABLE contributions (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, date TEXT NOT NULL, "
    "member_id INTEGER REFERENCES members(id), contributor_name TEXT, contributor_phone TEXT, "
    "is_anonymous INTEGER NOT NULL DEFAULT 0, payment_method_id INTEGER REFERENCES lookups(id), "
    "currency_id INTEGER REFERENCES lookups(id), exchange_rate REAL NOT NULL DEFAULT 1, reference TEXT, "
    "status TEXT NOT NULL DEFAULT 'draft', source TEXT, total REAL NOT NULL DEFAULT 0, posted_at TEXT, "
    "posted_by TEXT, created_by TEXT, " SYNC_COLUMNS ")";

// Deleting a contribution removes its lines only while the connection has foreign keys switched
// on, which SQLite sets per connection. pledge_id has no cascade, so with them on a pledge that
// lines still point to cannot be deleted.
constexpr const char* kContributionLines =
    "CREATE TABLE contribution_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "contribution_id INTEGER NOT NULL REFERENCES contributions(id) ON DELETE CASCADE, "
    "fund_id INTEGER REFERENCES lookups(id), amount REAL NOT NULL, pledge_id INTEGER REFERENCES pledges(id))";

constexpr const char* kGroups =
    "CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT, name TEXT NOT NULL, "
    "type_id INTEGER REFERENCES lookups(id), description TEXT, campus_id INTEGER REFERENCES lookups(id), "
    "leader_id INTEGER REFERENCES members(id), meeting_day TEXT, meeting_time TEXT, meeting_location TEXT, "
    "is_active INTEGER NOT NULL DEFAULT 1, " SYNC_COLUMNS ")";

// The pair of group and member is not unique, so a member may have several rows in one group, for
// instance one for each period between joined_on and left_on.
constexpr const char* kGroupMembers =
    "CREATE TABLE group_members (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "group_id INTEGER NOT NULL REFERENCES groups(id), member_id INTEGER NOT NULL REFERENCES members(id), "
    "role_id INTEGER REFERENCES lookups(id), joined_on TEXT, left_on TEXT, " SYNC_COLUMNS ")";

constexpr const char* kServices =
    "CREATE TABLE services (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, "
    "service_type_id INTEGER REFERENCES lookups(id), campus_id INTEGER REFERENCES lookups(id), theme TEXT, "
    "preacher TEXT, men INTEGER NOT NULL DEFAULT 0, women INTEGER NOT NULL DEFAULT 0, "
    "youth INTEGER NOT NULL DEFAULT 0, children INTEGER NOT NULL DEFAULT 0, "
    "visitors INTEGER NOT NULL DEFAULT 0, new_converts INTEGER NOT NULL DEFAULT 0, " SYNC_COLUMNS ")";

constexpr const char* kFollowUps =
    "CREATE TABLE follow_ups (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER REFERENCES members(id), "
    "type_id INTEGER REFERENCES lookups(id), status TEXT NOT NULL DEFAULT 'open', due_date TEXT, "
    "assigned_to TEXT, outcome TEXT, completed_on TEXT, " SYNC_COLUMNS ")";

constexpr const char* kDocuments =
    "CREATE TABLE documents (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
    "category_id INTEGER REFERENCES lookups(id), member_id INTEGER REFERENCES members(id), "
    "document_date TEXT, reference_number TEXT, description TEXT, file_name TEXT, content_type TEXT, "
    "size INTEGER NOT NULL DEFAULT 0, content BLOB, " SYNC_COLUMNS ")";

constexpr const char* kSermons =
    "CREATE TABLE sermons (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
    "type_id INTEGER REFERENCES lookups(id), topic_id INTEGER REFERENCES lookups(id), speaker TEXT, "
    "date TEXT, scripture TEXT, series TEXT, summary TEXT, notes TEXT, youtube_url TEXT, "
    "is_published INTEGER NOT NULL DEFAULT 1, cover_image BLOB, " SYNC_COLUMNS ")";

// sync_id is plain text without a foreign key, so the entry can outlive the row it names. A second
// plain insert of the same entity and sync_id fails.
constexpr const char* kDeletions =
    "CREATE TABLE deletions (id INTEGER PRIMARY KEY AUTOINCREMENT, entity TEXT NOT NULL, "
    "sync_id TEXT NOT NULL, deleted_at TEXT NOT NULL, UNIQUE (entity, sync_id))";

#undef SYNC_COLUMNS

// Kept apart from the list below because the upgrade from version 1 runs it too.
constexpr const char* kDocumentsMemberIndex = "CREATE INDEX ix_documents_member ON documents(member_id)";

// Each table comes after the ones it references.
constexpr const char* kTables[] = {kMeta, kLookups, kUsers, kMembers, kCampaigns, kPledges, kContributions,
                                   kContributionLines, kGroups, kGroupMembers, kServices, kFollowUps,
                                   kDocuments, kSermons, kDeletions};

// These run only for a new file, apart from the documents index. An index added here would not
// reach existing files; one added to kSpeedIndexes does.
constexpr const char* kIndexes[] = {
    kDocumentsMemberIndex,
    "CREATE INDEX ix_members_number ON members(member_number)",
    "CREATE INDEX ix_members_name ON members(last_name, first_name)",
    "CREATE INDEX ix_contributions_date ON contributions(date)",
    "CREATE INDEX ix_contributions_member ON contributions(member_id)",
    "CREATE INDEX ix_lines_contribution ON contribution_lines(contribution_id)",
    "CREATE INDEX ix_group_members_group ON group_members(group_id)",
};

// Indexes beyond the file format, for the repository's own queries. Every open adds any that
// are missing, so files made before them catch up; they change no result. The payment
// figures of pledges and campaigns need both: with the lines' index alone SQLite walks
// every contribution for a campaign.
struct SpeedIndex {
    // Must equal the name inside sql. If they differ, the index counts as missing at every open
    // and the write lock is taken for nothing. A changed definition needs a new name, since an
    // index already present under the old one is left as it is.
    const char* name;
    const char* sql;
};
constexpr SpeedIndex kSpeedIndexes[] = {
    {"ix_lines_pledge", "CREATE INDEX IF NOT EXISTS ix_lines_pledge ON contribution_lines(pledge_id)"},
    {"ix_pledges_campaign", "CREATE INDEX IF NOT EXISTS ix_pledges_campaign ON pledges(campaign_id)"},
    // The giving register: status counts read only this index (the join needs member_id).
    {"ix_contributions_status_member", "CREATE INDEX IF NOT EXISTS ix_contributions_status_member ON contributions(status, member_id)"},
    // Status pages in date order without sorting the status's rows.
    {"ix_contributions_status_date", "CREATE INDEX IF NOT EXISTS ix_contributions_status_date ON contributions(status, date)"},
    // LIKE is case-insensitive, so only a NOCASE index serves the device-number prefix.
    {"ix_contributions_number", "CREATE INDEX IF NOT EXISTS ix_contributions_number ON contributions(number COLLATE NOCASE)"},
    // The duplicate-reference check.
    {"ix_contributions_reference", "CREATE INDEX IF NOT EXISTS ix_contributions_reference ON contributions(reference)"},
    // The contributions export in receipt order, without sorting each day's receipts apart.
    {"ix_contributions_date_number", "CREATE INDEX IF NOT EXISTS ix_contributions_date_number ON contributions(date, number)"},
    // The importer's look-ups of stored members, which compare without regard to case.
    {"ix_members_number_upper", "CREATE INDEX IF NOT EXISTS ix_members_number_upper ON members(UPPER(member_number))"},
    {"ix_members_person_upper", "CREATE INDEX IF NOT EXISTS ix_members_person_upper ON members(UPPER(first_name), UPPER(last_name), date_of_birth)"},
    // The device-number prefix of new members (see ix_contributions_number).
    {"ix_members_number_nocase", "CREATE INDEX IF NOT EXISTS ix_members_number_nocase ON members(member_number COLLATE NOCASE)"},
};

// The tables that gained the server's change time in version 2.
constexpr const char* kTablesWithServerUpdatedAt[] = {"members", "campaigns", "pledges", "contributions",
                                                      "groups", "group_members", "services", "follow_ups"};

}  // namespace

namespace local_schema {

// Expects a file without these tables, as no statement has IF NOT EXISTS. It inserts no rows, so
// the schema version and the lookups are left to the caller.
void create(SQLite::Database& db)
{
    for (const char* sql : kTables)
        db.exec(sql);
    for (const char* sql : kIndexes)
        db.exec(sql);
}

// Works once per file: a second run fails on the first ALTER TABLE, because the column already
// exists.
void migrateFromVersion1(SQLite::Database& db)
{
    for (const char* table : kTablesWithServerUpdatedAt)
        db.exec(std::string("ALTER TABLE ") + table + " ADD COLUMN server_updated_at TEXT");
    // SQLite adds a NOT NULL column only with a default that is not NULL; the 1 keeps every
    // existing account active.
    db.exec("ALTER TABLE users ADD COLUMN is_active INTEGER NOT NULL DEFAULT 1");
    // The current table texts already contain server_updated_at, so documents and sermons are not
    // in the ALTER list. A column added to these texts later would also appear here, and a later
    // upgrade step adding it again would fail.
    db.exec(kDocuments);
    db.exec(kSermons);
    db.exec(kDeletions);
    db.exec(kDocumentsMemberIndex);
    local_seed::addContentLookups(db);
    // Comes last, so a step that throws leaves the stored version unchanged.
    db.exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('schema_version', '2')");
}

void addSpeedIndexes(SQLite::Database& db)
{
    // Only a file that lacks some takes the write lock, and then for all of them at once.
    std::vector<const char*> missing;
    // COUNT gives exactly one row even when nothing matches, so the result of executeStep needs no
    // check.
    SQLite::Statement known(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
    for (const SpeedIndex& index : kSpeedIndexes) {
        known.bind(1, index.name);
        known.executeStep();
        if (known.getColumn(0).getInt() == 0)
            missing.push_back(index.sql);
        // A stepped statement must be reset before it can be bound again. The reset after the last
        // name also ends the read before the write lock is requested.
        known.reset();
    }
    if (missing.empty())
        return;
    // Another program may add an index between the check and this lock; IF NOT EXISTS then makes
    // that statement do nothing. If one fails, the destructor rolls back and the next open tries
    // them all again.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (const char* sql : missing)
        db.exec(sql);
    transaction.commit();
}

}  // namespace local_schema
