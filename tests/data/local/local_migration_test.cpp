/*
 * Opens church files that are old, blocked, too new or no database at all, and checks what is left
 * on disk. Each test first places such a file where the registry will look for it, using its own
 * SQLite connection, and closes that connection before calling open. Opening then brings the file
 * to user_version 2 or throws an ApiException. A failed upgrade or creation must leave the file as
 * it was found, so those tests read it again afterwards.
 */
#include "local_db_fixture.h"
#include "version1_file.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class LocalMigrationTest : public LocalDbTest {
protected:
    // A file as version 1 of the schema left it (the frozen fixture), holding a user, a
    // member and one document category of its own.
    QString makeVersion1File(const QString& tenant)
    {
        // pathFor names the file without creating it, so the registry meets this one at its first
        // open.
        const QString path = pathFor(tenant);
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(kVersion1File);
        return path;
    }

    // Every table's columns and every index, to compare one file with another.
    static QStringList shape(SQLite::Database& db)
    {
        QStringList out;
        for (const QString& table : strings(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            // SQLite takes no bound parameter for a table name, so the name is joined into the
            // text.
            SQLite::Statement q(db, "PRAGMA table_info(" + table.toStdString() + ")");
            while (q.executeStep()) {
                out << table + u'.' + QString::fromStdString(q.getColumn("name").getString()) + u' ' +
                           QString::fromStdString(q.getColumn("type").getString()) + u' ' +
                           QString::number(q.getColumn("notnull").getInt()) + u' ' +
                           QString::fromStdString(q.getColumn("dflt_value").getString());
            }
        }
        // This includes the indexes SQLite makes for UNIQUE and primary key constraints, so a
        // missing constraint of that kind shows up as well.
        out << strings(db, "SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name");
        return out;
    }
};

TEST_F(LocalMigrationTest, Version1FileGainsWhatVersion2AddedAndKeepsItsRows)
{
    makeVersion1File(QStringLiteral("grace"));
    auto db = open(QStringLiteral("grace"));
    SQLite::Database sql = direct(db);

    EXPECT_EQ(count(sql, "PRAGMA user_version"), 2);
    EXPECT_EQ(runTask(db->meta("schema_version")), QStringLiteral("2"));
    // A church created from nothing is the measure: both ways must end in the same schema.
    SQLite::Database fresh = direct(open(QStringLiteral("fresh")));
    EXPECT_EQ(shape(sql), shape(fresh));

    EXPECT_EQ(strings(sql, "SELECT first_name || ' ' || last_name || ' ' || sync_id FROM members"),
              QStringList({"MARY WANJIRU m-1"}));
    EXPECT_EQ(strings(sql, "SELECT user_name || ' ' || is_active FROM users"), QStringList({"clerk@grace.org 1"}));

    // The category the file already had stays as it was; the others are added.
    EXPECT_EQ(strings(sql, "SELECT name || '|' || IFNULL(extra, 'null') || '|' || sort_order FROM lookups "
                           "WHERE kind = 'document_category' AND code = 'LETTER'"),
              QStringList({"OLD LETTERS|null|9"}));
    // The category kept from the old file and the eleven added ones.
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM lookups WHERE kind = 'document_category'"), 12);
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM lookups WHERE kind = 'sermon_type'"), 2);
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM lookups WHERE kind = 'sermon_topic'"), 18);
    EXPECT_EQ(strings(sql, "SELECT name FROM lookups WHERE kind = 'sermon_topic' AND code = '013'"),
              QStringList({"GIVING & STEWARDSHIP"}));
    // The file's own two rows and the content lookups it lacked; nothing else is seeded.
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM lookups"), 2 + 11 + 2 + 18);
    EXPECT_EQ(strings(sql, "SELECT name FROM lookups WHERE kind = 'fund'"), QStringList({"TITHE"}));
}

TEST_F(LocalMigrationTest, FailedUpgradeLeavesTheFileAtVersion1)
{
    const QString path = makeVersion1File(QStringLiteral("grace"));
    {
        // A table in the way makes the upgrade fail part way through.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // The upgrade creates a table of this name itself, so it fails there.
        db.exec("CREATE TABLE sermons (x INTEGER)");
    }
    EXPECT_THROW(open(QStringLiteral("grace")), ApiException);

    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // These checks look for traces of single upgrade steps: new columns, new tables, added lookups
    // and the version in both places. One that stayed would mean the steps were not undone
    // together.
    EXPECT_EQ(count(db, "PRAGMA user_version"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM pragma_table_info('members') WHERE name = 'server_updated_at'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM pragma_table_info('users') WHERE name = 'is_active'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('documents', 'deletions')"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM lookups WHERE kind = 'document_category'"), 1);
    EXPECT_EQ(strings(db, "SELECT value FROM meta WHERE key = 'schema_version'"), QStringList({"1"}));
}

TEST_F(LocalMigrationTest, FailedCreationLeavesNoHalfMadeFile)
{
    const QString path = pathFor(QStringLiteral("grace"));
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Blocks the creation of a new file in the same way, with one of the tables it has to
        // make.
        db.exec("CREATE TABLE deletions (x INTEGER)");
    }
    EXPECT_THROW(open(QStringLiteral("grace")), ApiException);
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // Zero is what SQLite reports for a file whose version was never set, so the next open
        // treats it as new.
        EXPECT_EQ(count(db, "PRAGMA user_version"), 0);
        EXPECT_EQ(strings(db, "SELECT name FROM sqlite_master"), QStringList({"deletions"}));
        db.exec("DROP TABLE deletions");
    }
    // With the obstacle gone, a later run builds the file in full.
    reopenLater();
    auto db = open(QStringLiteral("grace"));
    EXPECT_EQ(count(db, "PRAGMA user_version"), 2);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM lookups"), 104);
}

TEST_F(LocalMigrationTest, NewerFileIsRefusedUnchangedAndTheRefusalIsKept)
{
    const QString path = pathFor(QStringLiteral("grace"));
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // One above the version 2 that this code writes.
        db.exec("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version = 3");
    }
    QString first;
    try {
        open(QStringLiteral("grace"));
        ADD_FAILURE() << "opened";
    } catch (const ApiException& e) {
        first = e.message();
        EXPECT_TRUE(first.contains(QStringLiteral("newer version"))) << first.toStdString();
    }
    try {
        // The same registry is asked again in another case and must give the same message.
        open(QStringLiteral("GRACE"));
        ADD_FAILURE() << "opened";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), first);
    }
    EXPECT_TRUE(exists(QStringLiteral("grace")));

    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(count(db, "PRAGMA user_version"), 3);
    // The second name is the index SQLite makes for the text primary key, so no table or index was
    // added.
    EXPECT_EQ(strings(db, "SELECT name FROM sqlite_master"), QStringList({"meta", "sqlite_autoindex_meta_1"}));
}

TEST_F(LocalMigrationTest, FileThatIsNoDatabaseFailsAsApiException)
{
    QFile file(pathFor(QStringLiteral("grace")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A database file starts with a fixed SQLite header. These bytes don't have it, so SQLite
    // refuses the file when it first reads it.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(open(QStringLiteral("grace")), ApiException);
}

}  // namespace
