/*
 * Checks how SessionStorage turns a Session into keys of a secure store and back. The fixture
 * shares an in-memory store with the storage under test, so a test can seed values or make chosen
 * keys fail beforehand. Each coroutine is run through runTask(), and then the logged changes, in
 * their order, and the values left behind are compared.
 */
#include "core/auth/session_storage.h"

#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kExpiry = QDateTime::fromString(QStringLiteral("2030-01-01T12:00:00Z"), Qt::ISODate);

// The log a full clear leaves: one entry for each key, in the order of SessionKeys::all. Put in
// front of the expected writes, it also proves that nothing is written before the last key has
// been removed.
QStringList removals()
{
    QStringList out;
    for (const QString& key : SessionKeys::all)
        out.append(QStringLiteral("remove ") + key);
    return out;
}

class SessionStorageTest : public ::testing::Test {
protected:
    // Must stay declared before storage, whose initializer uses it: members are built in the order
    // of their declaration.
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    SessionStorage storage{store};
};

}  // namespace

TEST_F(SessionStorageTest, WriteClearsAllKeysThenWritesOnlyThoseOfTheMode)
{
    struct Case {
        const char* name;
        Session session;
        QStringList writes;
        QMap<QString, QString> values;
    };
    // Each mode leaves its own set of keys: demo a single flag, local no token, server no mode
    // key. The expiry is written with milliseconds, as "2030-01-01T12:00:00.000Z", and its key is
    // left out when the session has none.
    const Case cases[] = {
        {"demo", Session::demo(), {"write tavrilon_demo"}, {{"tavrilon_demo", "true"}}},
        {"local",
         Session{.userName = "clerk@grace.test", .mode = SessionMode::local, .tenant = "church-12"},
         {"write tavrilon_mode", "write tavrilon_user", "write tavrilon_tenant"},
         {{"tavrilon_mode", "local"}, {"tavrilon_user", "clerk@grace.test"}, {"tavrilon_tenant", "church-12"}}},
        {"server with expiry",
         Session{.token = "tok", .userName = "op@host.test", .mode = SessionMode::server, .expiresAt = kExpiry},
         {"write tavrilon_token", "write tavrilon_user", "write tavrilon_expires_at"},
         {{"tavrilon_token", "tok"}, {"tavrilon_user", "op@host.test"}, {"tavrilon_expires_at", "2030-01-01T12:00:00.000Z"}}},
        {"server without expiry",
         Session{.token = "tok", .userName = "op@host.test", .mode = SessionMode::server},
         {"write tavrilon_token", "write tavrilon_user"},
         {{"tavrilon_token", "tok"}, {"tavrilon_user", "op@host.test"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a full store, so every stale key of another mode has to go.
        for (const QString& key : SessionKeys::all)
            store->values.insert(key, QStringLiteral("stale"));
        // Emptied in each round, or the entries of the case before would still be in the
        // comparison.
        store->log.clear();
        runTask(storage.write(c.session));
        EXPECT_EQ(store->changes(), removals() + c.writes);
        EXPECT_EQ(store->values, c.values);
        // The round trip also shows that the expiry text with milliseconds reads back as the same
        // moment as kExpiry.
        EXPECT_EQ(runTask(storage.read()), c.session);
    }
}

TEST_F(SessionStorageTest, ReadFollowsDemoThenLocalThenServerRules)
{
    struct Case {
        const char* name;
        QMap<QString, QString> values;
        std::optional<Session> session;
    };
    // Flag and mode are matched exactly: "TRUE" gives no session, and "LOCAL" with a token is read
    // as a server session. Once the mode is "local" there is no way back to the token, so a
    // missing tenant or user gives none. A server session is more lenient: without a user its name
    // is empty, and an expiry such as "next week" is dropped while the session stays.
    const Case cases[] = {
        {"empty store", {}, std::nullopt},
        {"demo wins over a server token", {{"tavrilon_demo", "true"}, {"tavrilon_token", "tok"}, {"tavrilon_user", "x"}}, Session::demo()},
        {"demo flag must be exactly true", {{"tavrilon_demo", "TRUE"}}, std::nullopt},
        {"local", {{"tavrilon_mode", "local"}, {"tavrilon_user", "u"}, {"tavrilon_tenant", "t"}},
         Session{.userName = "u", .mode = SessionMode::local, .tenant = "t"}},
        {"local without church key", {{"tavrilon_mode", "local"}, {"tavrilon_user", "u"}, {"tavrilon_token", "tok"}}, std::nullopt},
        {"local without user", {{"tavrilon_mode", "local"}, {"tavrilon_tenant", "t"}}, std::nullopt},
        {"mode in other case is no local session", {{"tavrilon_mode", "LOCAL"}, {"tavrilon_token", "tok"}, {"tavrilon_user", "u"}},
         Session{.token = "tok", .userName = "u", .mode = SessionMode::server}},
        {"empty server token", {{"tavrilon_token", ""}, {"tavrilon_user", "u"}}, std::nullopt},
        {"server without user", {{"tavrilon_token", "tok"}}, Session{.token = "tok", .userName = "", .mode = SessionMode::server}},
        {"server with expiry", {{"tavrilon_token", "tok"}, {"tavrilon_user", "u"}, {"tavrilon_expires_at", "2030-01-01T12:00:00Z"}},
         Session{.token = "tok", .userName = "u", .mode = SessionMode::server, .expiresAt = kExpiry}},
        {"unparsable expiry", {{"tavrilon_token", "tok"}, {"tavrilon_user", "u"}, {"tavrilon_expires_at", "next week"}},
         Session{.token = "tok", .userName = "u", .mode = SessionMode::server}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->values = c.values;
        store->log.clear();
        EXPECT_EQ(runTask(storage.read()), c.session);
        // Reading a missing or incomplete session changes nothing.
        EXPECT_TRUE(store->changes().isEmpty());
        EXPECT_EQ(store->values, c.values);
    }
}

TEST_F(SessionStorageTest, StoreFailingWhileReadingClearsTheSession)
{
    store->values = {{"tavrilon_token", "tok"}, {"tavrilon_user", "u"}, {"tavrilon_expires_at", "2030-01-01T12:00:00Z"}};
    // A failed read counts for more than a missing value. Without an expiry the token and user
    // would still make a session; an error while reading it gives none and removes every key, and
    // the caller sees no exception.
    store->failReads = {SessionKeys::expiresAt};
    EXPECT_EQ(runTask(storage.read()), std::nullopt);
    EXPECT_EQ(store->changes(), removals());
    EXPECT_TRUE(store->values.isEmpty());
}

TEST_F(SessionStorageTest, ClearGoesOnPastAKeyThatFailsToGo)
{
    for (const QString& key : SessionKeys::all)
        store->values.insert(key, QStringLiteral("x"));
    store->failRemoves = {SessionKeys::user};
    EXPECT_NO_THROW(runTask(storage.clear()));
    // The removal that failed is logged too, so the list is complete although the user key is
    // still in the store.
    EXPECT_EQ(store->changes(), removals());
    EXPECT_EQ(store->values.keys(), QStringList{SessionKeys::user});
}

TEST_F(SessionStorageTest, WriteFailureReachesTheCallerAfterWhatWasDone)
{
    store->values = {{"tavrilon_demo", "true"}};
    store->failWrites = {SessionKeys::user};
    EXPECT_THROW(runTask(storage.write(Session{.token = "tok", .userName = "u", .mode = SessionMode::server, .expiresAt = kExpiry})),
                 ApiException);
    // The write of the user is logged but stores nothing, and the expiry is not tried after it.
    // The token written before stays, while the seeded demo flag is gone, since the clearing came
    // first.
    EXPECT_EQ(store->changes(), removals() + QStringList({"write tavrilon_token", "write tavrilon_user"}));
    EXPECT_EQ(store->values, (QMap<QString, QString>{{"tavrilon_token", "tok"}}));
}
