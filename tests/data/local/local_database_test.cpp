/*
 * Follows a church's file through the registry: opening it by key, asking whether it exists,
 * discarding it and moving a damaged one aside. The last tests cover the meta values and the forms
 * of timestamps and sync ids. Keys are lowered before they name a file, so ABC and abc lead to one
 * instance. What is still open decides what the registry may do, so the tests drop their pointer,
 * or swap the registry with reopenLater, before a step that needs the file closed.
 */
#include "local_db_fixture.h"

#include "support/damaged_church_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

class LocalDatabaseTest : public LocalDbTest {};

TEST_F(LocalDatabaseTest, KeysInAnyCaseShareOneInstance)
{
    // Two openings started together share one, as do later ones in another case.
    auto first = registry().open(QStringLiteral("ABC"));
    auto second = registry().open(QStringLiteral("abc"));
    auto a = runTask(std::move(first));
    auto b = runTask(std::move(second));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(open(QStringLiteral("Abc")).get(), a.get());
    EXPECT_EQ(a->tenant(), QStringLiteral("abc"));
    EXPECT_EQ(a->path(), QDir(dir()).filePath(QStringLiteral("tavrilon_abc.db")));
    EXPECT_TRUE(QFile::exists(a->path()));
    EXPECT_EQ(pathFor(QStringLiteral("ABC")), a->path());

    EXPECT_NE(open(QStringLiteral("other")).get(), a.get());
}

TEST_F(LocalDatabaseTest, KeysThatCouldEscapeTheFolderAreRefusedBeforeTouchingTheDisk)
{
    // Besides separators and parent folders, the list has a drive prefix, a space, a letter
    // outside ASCII and a question mark. The key ending in a newline catches a pattern whose end
    // anchor also matches before a final line break. Two dots in a row are refused even inside a
    // name, while the single dots in A.B-C below are accepted.
    const QString keys[] = {"", "../abc", "..", ".hidden", "a..b", "a/b", "a\\b", "c:abc",
                            "two words", "ab\u00e9", "abc\n", "abc.db?x"};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        try {
            open(key);
            // This records a failure without throwing, so the handler below sees just what open
            // threw.
            ADD_FAILURE() << "opened";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode(), 400);
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_THROW(pathFor(key), ApiException);
        // Unlike pathFor, exists answers false for a bad key instead of throwing.
        EXPECT_FALSE(exists(key));
    }
    // Hidden entries are listed too, or a file made for the key .hidden would go unnoticed.
    EXPECT_TRUE(QDir(dir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    for (const QString key : {"grace-church", "st.marys_2", "A.B-C"}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(LocalDatabase::isValidTenant(key));
    }
}

TEST_F(LocalDatabaseTest, ExistsCountsOpenedKeysAndFilesButCreatesNothing)
{
    EXPECT_FALSE(exists(QStringLiteral("grace")));
    EXPECT_FALSE(QFile::exists(pathFor(QStringLiteral("grace"))));

    auto db = open(QStringLiteral("grace"));
    EXPECT_TRUE(exists(QStringLiteral("GRACE")));
    ASSERT_TRUE(QFile::remove(db->path()));
    // The file is gone from the disk, but the key is still open in this registry, and that is
    // enough.
    EXPECT_TRUE(exists(QStringLiteral("grace")));

    // A file from an earlier run counts although this process never opened it.
    QFile stray(pathFor(QStringLiteral("hope")));
    // Opening for writing creates an empty file, so existence is judged without looking at the
    // content.
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    EXPECT_TRUE(exists(QStringLiteral("hope")));
}

TEST_F(LocalDatabaseTest, ADiscardedFileGoesOnlyOnceNothingHoldsIt)
{
    auto db = open(QStringLiteral("grace"));
    runTask(db->setMeta(QStringLiteral("note"), QStringLiteral("kept")));
    const QString file = db->path();
    // The refusal comes back as false, and the open database can still be read afterwards.
    EXPECT_FALSE(registry().discard(QStringLiteral("GRACE"))) << "still held";
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(runTask(db->meta(QStringLiteral("note"))), QStringLiteral("kept"));

    db.reset();
    EXPECT_TRUE(registry().discard(QStringLiteral("GRACE")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(exists(QStringLiteral("grace")));
    // Opened again, it is a new file.
    EXPECT_EQ(runTask(open(QStringLiteral("grace"))->meta(QStringLiteral("note"))), std::nullopt);
    // A key that is not valid is also answered with false, not with an exception.
    EXPECT_FALSE(registry().discard(QStringLiteral("../grace")));
}

// A file SQLite finds damaged is refused as such, and moved aside whole: its journal goes with
// it, its search index is deleted, and no other file is ever overwritten.
TEST_F(LocalDatabaseTest, ADamagedFileIsMovedAsideUnderAFreeName)
{
    const QDateTime at(QDate(2026, 3, 10), QTime(9, 30, 5));
    // Makes a church file, cuts it in half and checks that opening it reports the damage. Returns
    // the damaged bytes, so that they can be compared after the move.
    const auto damage = [this](const QString& key) {
        open(key);
        // The registry that opened the file is replaced before the file is cut, so the next open
        // reads the damaged file from disk instead of returning the instance already open.
        reopenLater();
        damaged_files::truncateToHalf(pathFor(key));
        try {
            open(key);
            ADD_FAILURE() << "a damaged file opened";
        } catch (const ApiException& e) {
            EXPECT_TRUE(isDamagedChurchFile(e)) << e.message().toStdString();
            EXPECT_EQ(e.message(), LocalStoreText::damaged);
            // The empty fallback turns a missing path into a plain mismatch.
            EXPECT_EQ(e.details()->value("path", std::string()), pathFor(key).toStdString());
        }
        return damaged_files::folderContents(dir()).value(QStringLiteral("tavrilon_") + key + QStringLiteral(".db"));
    };

    const QByteArray first = damage(QStringLiteral("grace"));
    QFile journal(pathFor(QStringLiteral("grace")) + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("left by a crash");
    journal.close();
    const QString aside = registry().setAsideDamaged(QStringLiteral("GRACE"), at);
    EXPECT_EQ(aside, QDir(dir()).filePath(QStringLiteral("tavrilon_grace.damaged-20260310-093005.db")));
    auto files = damaged_files::folderContents(dir());
    // The whole folder is compared, so this also shows that nothing is left under the original
    // name.
    EXPECT_EQ(files.keys(), (QStringList{QStringLiteral("tavrilon_grace.damaged-20260310-093005.db"),
                                         QStringLiteral("tavrilon_grace.damaged-20260310-093005.db-journal")}));
    EXPECT_EQ(files.value(QStringLiteral("tavrilon_grace.damaged-20260310-093005.db")), first);

    // Damaged again within the same second: the first stays as it is.
    const QByteArray second = damage(QStringLiteral("grace"));
    EXPECT_EQ(registry().setAsideDamaged(QStringLiteral("grace"), at), QDir(dir()).filePath(QStringLiteral("tavrilon_grace.damaged-20260310-093005-2.db")));
    files = damaged_files::folderContents(dir());
    EXPECT_EQ(files.value(QStringLiteral("tavrilon_grace.damaged-20260310-093005.db")), first);
    EXPECT_EQ(files.value(QStringLiteral("tavrilon_grace.damaged-20260310-093005-2.db")), second);
    EXPECT_FALSE(exists(QStringLiteral("grace")));

    // An open file is never moved.
    open(QStringLiteral("grace"));
    const auto before = damaged_files::folderContents(dir());
    // The pointer returned by open was dropped at once, yet the move is refused: here it counts
    // that the registry opened the file, not that a caller holds it.
    EXPECT_THROW(registry().setAsideDamaged(QStringLiteral("grace"), at), ApiException);
    EXPECT_EQ(damaged_files::folderContents(dir()), before);
}

TEST_F(LocalDatabaseTest, MetaReadsAndReplaces)
{
    auto db = open(QStringLiteral("grace"));
    EXPECT_EQ(runTask(db->meta(QStringLiteral("last_sync_at"))), std::nullopt);
    runTask(db->setMeta(QStringLiteral("last_sync_at"), QStringLiteral("2026-03-01T07:15:30.123Z")));
    runTask(db->setMeta(QStringLiteral("last_sync_at"), QStringLiteral("2026-03-02T08:00:00.000Z")));
    EXPECT_EQ(runTask(db->meta(QStringLiteral("last_sync_at"))), QStringLiteral("2026-03-02T08:00:00.000Z"));
    // The second setMeta replaced the row instead of adding one.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM meta WHERE key = 'last_sync_at'"), 1);

    // A later run reads the same file as it was left.
    reopenLater();
    auto again = open(QStringLiteral("grace"));
    // The old instance is still alive, so a different pointer shows that the new registry opened
    // the file itself.
    EXPECT_NE(again.get(), db.get());
    EXPECT_EQ(runTask(again->meta(QStringLiteral("last_sync_at"))), QStringLiteral("2026-03-02T08:00:00.000Z"));
    // As many lookups as in a newly made file, so opening it again did not seed them twice.
    EXPECT_EQ(count(again, "SELECT COUNT(*) FROM lookups"), 104);
}

TEST(LocalTimestamps, WrittenInUtcWithMilliseconds)
{
    // Three hours ahead of UTC, so 10:15:30.123 is written as 07:15:30.123Z.
    const QDateTime nairobi(QDate(2026, 3, 1), QTime(10, 15, 30, 123), QTimeZone(3 * 3600));
    EXPECT_EQ(isoTimestamp(nairobi), QStringLiteral("2026-03-01T07:15:30.123Z"));
    // The year is padded to four digits, which keeps the texts at one width and in time order when
    // sorted.
    EXPECT_EQ(isoTimestamp(QDateTime(QDate(999, 1, 2), QTime(3, 4, 5), Qt::UTC)), QStringLiteral("0999-01-02T03:04:05.000Z"));

    const QDateTime now = QDateTime::currentDateTime();
    // Nothing is lost on the way, since QDateTime and the text both go down to the millisecond.
    EXPECT_EQ(parseTimestamp(isoTimestamp(now)), now.toUTC());
}

TEST(LocalTimestamps, ParsedLeniently)
{
    const QDateTime instant(QDate(2026, 3, 1), QTime(7, 15, 30, 123), Qt::UTC);
    struct Case {
        Json value;
        std::optional<QDateTime> expected;
    };
    // The first three are one instant: 10:15 at +03:00 is 07:15 in UTC, and .123456 is cut to
    // .123. Texts without a zone are read as local time, and a bare date as its midnight. A number
    // is refused, as are a 30 February and an hour 25.
    const Case cases[] = {
        {"2026-03-01T07:15:30.123Z", instant},
        {"2026-03-01T10:15:30.123+03:00", instant},
        {"2026-03-01T07:15:30.123456Z", instant},
        {"2026-03-01 07:15:30", QDateTime(QDate(2026, 3, 1), QTime(7, 15, 30), Qt::LocalTime)},
        {"2026-03-01", QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime)},
        {nullptr, std::nullopt},
        {1772349330123, std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-03-01T25:00:00Z", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const auto parsed = parseTimestamp(c.value);
        EXPECT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed && c.expected) {
            EXPECT_EQ(*parsed, *c.expected);
            // QDateTime's equality compares instants, so whether the result is in UTC or local
            // time needs its own check.
            EXPECT_EQ(parsed->timeSpec(), c.expected->timeSpec());
        }
    }
}

TEST(LocalSyncIds, AreLowerCaseVersion4Uuids)
{
    // The fixed 4 is the UUID's version, and the group that starts with 8, 9, a or b carries its
    // variant.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = newSyncId();
    const QString b = newSyncId();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

}  // namespace
