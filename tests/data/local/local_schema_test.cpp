#include "local_db_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The expected shape of one table, each column as "name TYPE [NOT NULL] [DEFAULT x] [PK]".
struct TableShape {
    const char* name;
    // Order counts: the list is compared as it stands with the columns in declaration order, so a
    // column moved within its table fails the test.
    QStringList columns;
    // When true, the test adds kSyncColumns to the columns and sync_id to the unique sets, so a
    // table's entry leaves both out.
    bool synced = false;
    QStringList unique = {};       // column sets of UNIQUE constraints besides sync_id
    QStringList references = {};   // "column>table.column", " CASCADE" when deletes cascade
};

// Appended after a table's own columns, so a synced table must declare these six last and in this
// order.
const QStringList kSyncColumns = {"sync_id TEXT NOT NULL",  "server_id INTEGER",  "created_at TEXT",
                                  "updated_at TEXT",        "synced_at TEXT",     "server_updated_at TEXT"};

// No NOT NULL here: table_info reports that flag only where the column declares it, not because a
// column is the primary key.
const QString kId = QStringLiteral("id INTEGER PK");

// Spells plain references to lookups in the form referencesOf returns: {"fund_id"} becomes
// "fund_id>lookups.id". Without the CASCADE suffix, a column given here is expected not to
// cascade.
QStringList lookupRefs(std::initializer_list<const char*> columns)
{
    QStringList out;
    for (const char* c : columns)
        out << QString::fromLatin1(c) + QStringLiteral(">lookups.id");
    return out;
}

// The tables stand in the order of their creation, which the test compares with sqlite_master, so
// a new table belongs at the place where the schema creates it. The list is built on the first
// call and handed out by reference afterwards.
const std::vector<TableShape>& expectedTables()
{
    // Defaults are written as SQL text, so a text default keeps its quotes, as in DEFAULT 'draft'.
    // The code in lookups may be NULL, and SQLite counts NULLs as distinct in a UNIQUE constraint,
    // so "kind,code" stops duplicates only among rows that have a code. The reference from
    // contribution_lines to contributions is the only one that cascades.
    static const std::vector<TableShape> tables = {
        {"meta", {"key TEXT PK", "value TEXT"}},
        {"lookups",
         {kId, "kind TEXT NOT NULL", "code TEXT", "name TEXT NOT NULL", "extra TEXT",
          "is_active INTEGER NOT NULL DEFAULT 1", "sort_order INTEGER NOT NULL DEFAULT 0"},
         false,
         {"kind,code"}},
        {"users",
         {kId, "user_name TEXT NOT NULL", "display_name TEXT", "password_hash TEXT NOT NULL",
          "password_salt TEXT NOT NULL", "is_admin INTEGER NOT NULL DEFAULT 0", "is_active INTEGER NOT NULL DEFAULT 1"},
         false,
         {"user_name"}},
        {"members",
         {kId, "member_number TEXT", "first_name TEXT NOT NULL", "middle_name TEXT", "last_name TEXT NOT NULL",
          "gender_id INTEGER", "date_of_birth TEXT", "marital_status_id INTEGER", "member_status_id INTEGER",
          "membership_type_id INTEGER", "campus_id INTEGER", "phone TEXT", "alternate_phone TEXT", "email TEXT",
          "id_number TEXT", "address TEXT", "residence TEXT", "occupation TEXT", "join_date TEXT",
          "is_baptized INTEGER NOT NULL DEFAULT 0", "baptism_date TEXT"},
         true,
         {},
         lookupRefs({"gender_id", "marital_status_id", "member_status_id", "membership_type_id", "campus_id"})},
        {"campaigns",
         {kId, "name TEXT NOT NULL", "description TEXT", "fund_id INTEGER", "goal REAL NOT NULL DEFAULT 0",
          "start_date TEXT", "end_date TEXT", "is_active INTEGER NOT NULL DEFAULT 1"},
         true,
         {},
         lookupRefs({"fund_id"})},
        {"pledges",
         {kId, "number TEXT", "campaign_id INTEGER", "member_id INTEGER", "amount REAL NOT NULL DEFAULT 0",
          "pledge_date TEXT", "frequency_id INTEGER", "start_date TEXT", "end_date TEXT", "status_id INTEGER",
          "notes TEXT"},
         true,
         {},
         QStringList{"campaign_id>campaigns.id", "member_id>members.id"} + lookupRefs({"frequency_id", "status_id"})},
        {"contributions",
         {kId, "number TEXT", "date TEXT NOT NULL", "member_id INTEGER", "contributor_name TEXT",
          "contributor_phone TEXT", "is_anonymous INTEGER NOT NULL DEFAULT 0", "payment_method_id INTEGER",
          "currency_id INTEGER", "exchange_rate REAL NOT NULL DEFAULT 1", "reference TEXT",
          "status TEXT NOT NULL DEFAULT 'draft'", "source TEXT", "total REAL NOT NULL DEFAULT 0", "posted_at TEXT",
          "posted_by TEXT", "created_by TEXT"},
         true,
         {},
         QStringList{"member_id>members.id"} + lookupRefs({"payment_method_id", "currency_id"})},
        {"contribution_lines",
         {kId, "contribution_id INTEGER NOT NULL", "fund_id INTEGER", "amount REAL NOT NULL", "pledge_id INTEGER"},
         false,
         {},
         {"contribution_id>contributions.id CASCADE", "fund_id>lookups.id", "pledge_id>pledges.id"}},
        {"groups",
         {kId, "code TEXT", "name TEXT NOT NULL", "type_id INTEGER", "description TEXT", "campus_id INTEGER",
          "leader_id INTEGER", "meeting_day TEXT", "meeting_time TEXT", "meeting_location TEXT",
          "is_active INTEGER NOT NULL DEFAULT 1"},
         true,
         {},
         QStringList{"leader_id>members.id"} + lookupRefs({"type_id", "campus_id"})},
        {"group_members",
         {kId, "group_id INTEGER NOT NULL", "member_id INTEGER NOT NULL", "role_id INTEGER", "joined_on TEXT",
          "left_on TEXT"},
         true,
         {},
         QStringList{"group_id>groups.id", "member_id>members.id"} + lookupRefs({"role_id"})},
        {"services",
         {kId, "date TEXT NOT NULL", "service_type_id INTEGER", "campus_id INTEGER", "theme TEXT", "preacher TEXT",
          "men INTEGER NOT NULL DEFAULT 0", "women INTEGER NOT NULL DEFAULT 0", "youth INTEGER NOT NULL DEFAULT 0",
          "children INTEGER NOT NULL DEFAULT 0", "visitors INTEGER NOT NULL DEFAULT 0",
          "new_converts INTEGER NOT NULL DEFAULT 0"},
         true,
         {},
         lookupRefs({"service_type_id", "campus_id"})},
        {"follow_ups",
         {kId, "member_id INTEGER", "type_id INTEGER", "status TEXT NOT NULL DEFAULT 'open'", "due_date TEXT",
          "assigned_to TEXT", "outcome TEXT", "completed_on TEXT"},
         true,
         {},
         QStringList{"member_id>members.id"} + lookupRefs({"type_id"})},
        {"documents",
         {kId, "title TEXT NOT NULL", "category_id INTEGER", "member_id INTEGER", "document_date TEXT",
          "reference_number TEXT", "description TEXT", "file_name TEXT", "content_type TEXT",
          "size INTEGER NOT NULL DEFAULT 0", "content BLOB"},
         true,
         {},
         QStringList{"member_id>members.id"} + lookupRefs({"category_id"})},
        {"sermons",
         {kId, "title TEXT NOT NULL", "type_id INTEGER", "topic_id INTEGER", "speaker TEXT", "date TEXT",
          "scripture TEXT", "series TEXT", "summary TEXT", "notes TEXT", "youtube_url TEXT",
          "is_published INTEGER NOT NULL DEFAULT 1", "cover_image BLOB"},
         true,
         {},
         lookupRefs({"type_id", "topic_id"})},
        {"deletions",
         {kId, "entity TEXT NOT NULL", "sync_id TEXT NOT NULL", "deleted_at TEXT NOT NULL"},
         false,
         {"entity,sync_id"}},
    };
    return tables;
}

// Rebuilds each column from its table_info row: name is_active, type INTEGER, notnull 1,
// dflt_value 1 and pk 0 give "is_active INTEGER NOT NULL DEFAULT 1". A table that does not exist
// yields no rows and so an empty list, not an error. Collation and AUTOINCREMENT are not part of
// table_info and need checks of their own.
QStringList tableColumns(SQLite::Database& db, const QString& table)
{
    QStringList out;
    SQLite::Statement q(db, "PRAGMA table_info(" + table.toStdString() + ")");
    while (q.executeStep()) {
        QString c = QString::fromStdString(q.getColumn("name").getString()) + u' ' +
                    QString::fromStdString(q.getColumn("type").getString());
        if (q.getColumn("notnull").getInt() != 0)
            c += QStringLiteral(" NOT NULL");
        // dflt_value is NULL when the column declares no default; otherwise it holds the default's
        // expression as written in the schema.
        if (!q.getColumn("dflt_value").isNull())
            c += QStringLiteral(" DEFAULT ") + QString::fromStdString(q.getColumn("dflt_value").getString());
        // pk is the column's position in the primary key counted from 1, with 0 for a column
        // outside it, hence the test against 0 and not for 1.
        if (q.getColumn("pk").getInt() != 0)
            c += QStringLiteral(" PK");
        out << c;
    }
    return out;
}

// index_info lists the columns by their place in the index, so the joined text keeps the order
// that matters for lookups: ix_members_name gives "last_name,first_name".
QString indexColumns(SQLite::Database& db, const std::string& index)
{
    QStringList cols;
    SQLite::Statement q(db, "PRAGMA index_info(" + index + ")");
    while (q.executeStep())
        cols << QString::fromStdString(q.getColumn("name").getString());
    return cols.join(u',');
}

// SQLite backs a UNIQUE constraint with an index, so the constraints are found through the index
// list. The result is sorted because that list need not follow the order of declaration; callers
// must sort what they compare with it.
QStringList uniqueConstraintsOf(SQLite::Database& db, const QString& table)
{
    QStringList out;
    SQLite::Statement q(db, "PRAGMA index_list(" + table.toStdString() + ")");
    while (q.executeStep()) {
        // Origin "u" marks an index made for a UNIQUE constraint. Those from CREATE INDEX ("c")
        // and from a primary key ("pk") are passed over, which is why the text key of meta does
        // not show up as a unique set.
        if (q.getColumn("origin").getString() == "u")
            out << indexColumns(db, q.getColumn("name").getString());
    }
    out.sort();
    return out;
}

// Gives "column>table.column" for each foreign key, sorted like the unique sets. SQLite reports
// "to" as NULL when REFERENCES names no column, so the schema must name the parent column for the
// text to match.
QStringList referencesOf(SQLite::Database& db, const QString& table)
{
    QStringList out;
    SQLite::Statement q(db, "PRAGMA foreign_key_list(" + table.toStdString() + ")");
    while (q.executeStep()) {
        QString r = QString::fromStdString(q.getColumn("from").getString()) + u'>' +
                    QString::fromStdString(q.getColumn("table").getString()) + u'.' +
                    QString::fromStdString(q.getColumn("to").getString());
        if (q.getColumn("on_delete").getString() == "CASCADE")
            r += QStringLiteral(" CASCADE");
        out << r;
    }
    out.sort();
    return out;
}

class LocalSchemaTest : public LocalDbTest {};

TEST_F(LocalSchemaTest, NewFileHasEveryTableColumnAndConstraintInOrder)
{
    auto db = open(QStringLiteral("grace"));
    SQLite::Database sql = direct(db);

    // The same number is kept as text in the meta row schema_version, so both expectations change
    // together.
    EXPECT_EQ(count(sql, "PRAGMA user_version"), 2);
    QStringList expectedNames;
    for (const auto& t : expectedTables())
        expectedNames << QString::fromLatin1(t.name);
    // The name filter leaves out SQLite's own tables, such as sqlite_sequence, which comes into
    // being with the first AUTOINCREMENT table. Rows of sqlite_master are numbered as objects are
    // created, so rowid order is creation order. An extra table fails this as surely as a missing
    // one.
    EXPECT_EQ(strings(sql, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
              expectedNames);

    for (const auto& t : expectedTables()) {
        SCOPED_TRACE(t.name);
        const QString table = QString::fromLatin1(t.name);
        EXPECT_EQ(tableColumns(sql, table), t.synced ? t.columns + kSyncColumns : t.columns);

        QStringList unique = t.unique;
        if (t.synced)
            unique << QStringLiteral("sync_id");
        unique.sort();
        EXPECT_EQ(uniqueConstraintsOf(sql, table), unique);

        // Sorted on a copy to match referencesOf: pledges is written as campaign, member,
        // frequency, status but compared as campaign, frequency, member, status.
        QStringList refs = t.references;
        refs.sort();
        EXPECT_EQ(referencesOf(sql, table), refs);

        // Only the stored CREATE text tells whether a key is AUTOINCREMENT, which keeps SQLite
        // from giving the id of a deleted row to a new one. meta is the exception, being keyed by
        // text.
        const QString ddl = strings(sql, "SELECT sql FROM sqlite_master WHERE name = '" + table.toStdString() + "'").value(0);
        EXPECT_EQ(ddl.contains(QStringLiteral("AUTOINCREMENT")), table != QStringLiteral("meta")) << ddl.toStdString();
    }
}

TEST_F(LocalSchemaTest, NewFileHasTheIndexesInOrder)
{
    auto db = open(QStringLiteral("grace"));
    const QStringList expected = {
        "ix_documents_member documents(member_id)",
        "ix_members_number members(member_number)",
        "ix_members_name members(last_name,first_name)",
        "ix_contributions_date contributions(date)",
        "ix_contributions_member contributions(member_id)",
        "ix_lines_contribution contribution_lines(contribution_id)",
        "ix_group_members_group group_members(group_id)",
    };
    QStringList named;
    SQLite::Database file = direct(db);
    // Indexes that SQLite makes for UNIQUE and primary key constraints have no SQL text, so the
    // NULL test leaves just those made by CREATE INDEX.
    SQLite::Statement q(file, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid");
    while (q.executeStep()) {
        const std::string name = q.getColumn(0).getString();
        const QString entry = QString::fromStdString(name) + u' ' + QString::fromStdString(q.getColumn(1).getString()) +
                              u'(' + indexColumns(file, name) + u')';
        // Indexes added later for speed may follow; the ones every file needs come first.
        if (named.size() < expected.size())
            named << entry;
    }
    EXPECT_EQ(named, expected);
}

TEST_F(LocalSchemaTest, ForeignKeysAreEnforcedAndLinesGoWithTheirContribution)
{
    auto db = open(QStringLiteral("grace"));
    SQLite::Database sql = direct(db);
    // SQLite keeps this setting per connection, not in the file, so it is checked on the very
    // connection the statements below run on.
    EXPECT_EQ(count(sql, "PRAGMA foreign_keys"), 1);

    EXPECT_THROW(sql.exec("INSERT INTO contributions (date, member_id, sync_id) VALUES ('2026-03-01', 999, 's1')"),
                 SQLite::Exception);
    sql.exec("INSERT INTO members (first_name, last_name, sync_id) VALUES ('A', 'B', 'm1')");
    // The refused insert left nothing behind, so this contribution takes id 1, which the lines and
    // the delete below rely on.
    sql.exec("INSERT INTO contributions (date, member_id, sync_id) VALUES ('2026-03-01', 1, 'c1')");
    // Funds 1 and 2 need no insert: they are among the code lists every new file is given.
    sql.exec("INSERT INTO contribution_lines (contribution_id, fund_id, amount) VALUES (1, 1, 10), (1, 2, 5)");
    // The contribution still points at the member and that reference does not cascade, so the
    // delete is refused and not passed on.
    EXPECT_THROW(sql.exec("DELETE FROM members WHERE id = 1"), SQLite::Exception);
    sql.exec("DELETE FROM contributions WHERE id = 1");
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM contribution_lines"), 0);
}

// table_info does not show a column's collation, so the rule is tried out with names that differ
// only in case.
TEST_F(LocalSchemaTest, UserNamesAreUniqueWithoutRegardToCase)
{
    auto db = open(QStringLiteral("grace"));
    direct(db).exec("INSERT INTO users (user_name, password_hash, password_salt) VALUES ('Clerk@Grace.org', 'h', 's')");
    EXPECT_THROW(direct(db).exec("INSERT INTO users (user_name, password_hash, password_salt) VALUES ('clerk@grace.ORG', 'h', 's')"),
                 SQLite::Exception);
    // Finding the row by a third spelling shows that plain comparisons on the column ignore case
    // too, not just the unique constraint.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM users WHERE user_name = 'CLERK@GRACE.ORG'"), 1);
}

}  // namespace
