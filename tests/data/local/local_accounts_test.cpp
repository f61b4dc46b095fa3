/*
 * Checks how a password becomes a stored salt and hash, and how accounts are saved and changed
 * with them. The first tests call the static hashing functions directly with fixed or random
 * salts. The account tests write through the tasks of an open church, then read the users table
 * over a second connection and pass the stored salt and hash to verifyPassword. Account names
 * match in any case, and a changed password comes with a new salt.
 */
#include "local_db_fixture.h"

#include <gtest/gtest.h>

namespace {

// Vectors from an independent PBKDF2-HMAC-SHA256 (Python's hashlib), 20,000 rounds.
TEST(LocalPasswordHash, MatchesKnownAnswers)
{
    const QString salt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");  // bytes 0..15
    // The second password has characters outside ASCII, so its hash also depends on how the text
    // is turned into bytes. The third is empty and must still give a hash.
    const std::pair<QString, QString> vectors[] = {
        {QStringLiteral("correct horse battery staple"), QStringLiteral("4UJj0C97dw987QpPMv3TxtPGq8Nc4lcilGulfeu9GCk=")},
        {QStringLiteral("pässwörd ✓"), QStringLiteral("HxxJMhxRZspg31P4h/1EcBtKSmSf5A/vrltYtZrFpo8=")},
        {QString(), QStringLiteral("bKENAFnIqZJk1p9b2GPyCbv1QBuKStrLX08ZA8ZQPyc=")},
    };
    for (const auto& [password, hash] : vectors) {
        SCOPED_TRACE(password.toStdString());
        EXPECT_EQ(LocalDatabase::hashPassword(password, salt), hash);
    }
}

TEST(LocalPasswordHash, SaltsAndHashesHaveTheirStoredForm)
{
    const QString salt = LocalDatabase::randomSalt();
    // Sixteen bytes are five groups of three and one byte over. Base64 writes six groups of four
    // characters, 24 in all, the last padded with two equals signs.
    EXPECT_EQ(salt.size(), 24);
    EXPECT_TRUE(salt.endsWith(QStringLiteral("==")));
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1()).size(), 16);
    EXPECT_NE(LocalDatabase::randomSalt(), salt);

    const QString hash = LocalDatabase::hashPassword(QStringLiteral("secret"), salt);
    // A SHA-256 result has 32 bytes: ten groups of three and two bytes over, so eleven groups of
    // four characters, 44 in all, with one equals sign.
    EXPECT_EQ(hash.size(), 44);
    EXPECT_TRUE(hash.endsWith(u'='));
}

TEST(LocalPasswordHash, VerifiesOnlyTheRightPasswordWithItsSalt)
{
    const QString salt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
    const QString password = QStringLiteral("correct horse battery staple");
    const QString hash = QStringLiteral("4UJj0C97dw987QpPMv3TxtPGq8Nc4lcilGulfeu9GCk=");
    struct Case {
        const char* what;
        QString password;
        QString salt;
        QString hash;
        bool accepted;
    };
    // Each refused case changes one part of the accepted one. Cutting the hash to 43 characters
    // drops just its closing equals sign, which a lenient Base64 decoder would overlook, so the
    // stored text has to match in full.
    const Case cases[] = {
        {"right password", password, salt, hash, true},
        {"wrong password", QStringLiteral("correct horse battery stapler"), salt, hash, false},
        {"other case", password.toUpper(), salt, hash, false},
        {"other salt", password, LocalDatabase::randomSalt(), hash, false},
        {"hash one short", password, salt, hash.left(43), false},
        {"hash one long", password, salt, hash + u'A', false},
        {"empty hash", password, salt, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalDatabase::verifyPassword(c.password, c.salt, c.hash), c.accepted);
    }
}

class LocalAccountsTest : public LocalDbTest {
protected:
    struct Account {
        QString userName, displayName, salt, hash;
        // Starts at -1, so a flag that was not read can't pass for 0 or 1.
        int isAdmin = -1, isActive = -1;
    };
    // Ordered by id, so the tests can take index 0 as the first account saved and index 1 as the
    // second.
    static QList<Account> accounts(const std::shared_ptr<LocalDatabase>& db)
    {
        QList<Account> out;
        SQLite::Database file = direct(db);
        SQLite::Statement q(file, "SELECT user_name, display_name, password_salt, password_hash, is_admin, is_active "
                                     "FROM users ORDER BY id");
        while (q.executeStep()) {
            out.append({QString::fromStdString(q.getColumn(0).getString()), QString::fromStdString(q.getColumn(1).getString()),
                        QString::fromStdString(q.getColumn(2).getString()), QString::fromStdString(q.getColumn(3).getString()),
                        q.getColumn(4).getInt(), q.getColumn(5).getInt()});
        }
        return out;
    }
};

TEST_F(LocalAccountsTest, SaveUserCreatesThenOverwritesTheSameNameInAnyCase)
{
    auto db = open(QStringLiteral("grace"));
    runTask(db->saveUser({.userName = "Clerk@Grace.org", .displayName = "Clerk", .password = "first pass", .isAdministrator = true}));
    auto rows = accounts(db);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].userName, QStringLiteral("Clerk@Grace.org"));
    EXPECT_EQ(rows[0].isAdmin, 1);
    EXPECT_TRUE(LocalDatabase::verifyPassword("first pass", rows[0].salt, rows[0].hash));
    const QString firstSalt = rows[0].salt;

    // Switched off behind the task's back, to show that saving the account again makes it active.
    direct(db).exec("UPDATE users SET is_active = 0");
    // isAdministrator is left out here, and the save takes the right away. The name keeps its
    // first spelling, while the display name and password are replaced.
    runTask(db->saveUser({.userName = "CLERK@grace.org", .displayName = "Church Clerk", .password = "second pass"}));
    rows = accounts(db);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].userName, QStringLiteral("Clerk@Grace.org"));
    EXPECT_EQ(rows[0].displayName, QStringLiteral("Church Clerk"));
    EXPECT_EQ(rows[0].isAdmin, 0);
    EXPECT_EQ(rows[0].isActive, 1);
    EXPECT_NE(rows[0].salt, firstSalt);
    EXPECT_TRUE(LocalDatabase::verifyPassword("second pass", rows[0].salt, rows[0].hash));
    EXPECT_FALSE(LocalDatabase::verifyPassword("first pass", rows[0].salt, rows[0].hash));
}

TEST_F(LocalAccountsTest, SetPasswordChangesOnlyTheNamedAccount)
{
    auto db = open(QStringLiteral("grace"));
    runTask(db->saveUser({.userName = "Clerk@Grace.org", .displayName = "Clerk", .password = "old"}));
    runTask(db->saveUser({.userName = "pastor@grace.org", .displayName = "Pastor", .password = "pastor's"}));
    const auto before = accounts(db);

    runTask(db->setPassword("clerk@GRACE.org", "new"));
    const auto after = accounts(db);
    EXPECT_NE(after[0].salt, before[0].salt);
    EXPECT_TRUE(LocalDatabase::verifyPassword("new", after[0].salt, after[0].hash));
    EXPECT_EQ(after[1].salt, before[1].salt);
    EXPECT_EQ(after[1].hash, before[1].hash);

    // An unknown name is no error and adds no account.
    EXPECT_NO_THROW(runTask(db->setPassword("nobody@grace.org", "x")));
    EXPECT_EQ(accounts(db).size(), 2);
}

TEST_F(LocalAccountsTest, DatabaseFailuresArriveAsApiException)
{
    auto db = open(QStringLiteral("grace"));
    // With the table gone the SQL in both tasks fails, and callers must see that as an
    // ApiException, not as SQLite's own exception type.
    direct(db).exec("DROP TABLE users");
    EXPECT_THROW(runTask(db->saveUser({.userName = "a@b.c", .password = "x"})), ApiException);
    EXPECT_THROW(runTask(db->setPassword("a@b.c", "x")), ApiException);
}

}  // namespace
