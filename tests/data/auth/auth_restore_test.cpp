/*
 * Puts a session into the secure store, builds a controller and checks the state its restore ends
 * in, what remains stored and how often the server was asked. A local session opens its church
 * file, a server session is checked by its expiry and then by auth/me, and the demo session needs
 * neither. The restore ends only after the constructor has returned, so the last two tests build
 * the controller themselves to watch the time before and during it.
 */
#include "auth_fixture.h"

#include <QDir>
#include <QFile>

#include <functional>

class RestoreTest : public AuthTest {
protected:
    // Token and session get the same expiry, counted from the fixed clock, so 30 stays 30 seconds
    // however long the test runs. The address needs no account behind it, which is how a case gets
    // auth/me to answer 401 to a session that has not expired.
    Session serverSession(const QString& email, int secondsLeft)
    {
        const QDateTime expiry = clock->nowUtc().addSecs(secondsLeft);
        return Session{.token = server.issueToken(email, expiry), .userName = email, .mode = SessionMode::server, .expiresAt = expiry};
    }

    // The key goes into the session unchecked, so a case can plant one that is no valid church
    // key.
    static Session localSession(const QString& key)
    {
        return Session{.token = QString(), .userName = kClerk, .mode = SessionMode::local, .tenant = key};
    }

    void store(const Session& session) { runTask(storage->write(session)); }
};

TEST_F(RestoreTest, TheStoredSessionDecidesTheFirstState)
{
    const QString newerFile = QStringLiteral("This church data was saved by a newer version of Solvendara. Update Solvendara to open it.");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::optional<SessionMode> signedIn;  // else signed out with the message
        std::optional<QString> message;
        bool sessionKept;
        std::function<void(const SignedIn&)> check;
        bool closedPort = false;
        int meAsked = 0;  // requests to "auth/me"
    };
    const Case cases[] = {
        {"no session", [] {}, std::nullopt, std::nullopt, false, {}},
        {"local session",
         [&] {
             start();
             runTask(auth().signIn(kClerk, kClerkPassword));
             controller.reset();
         },
         SessionMode::local, std::nullopt, true,
         [](const SignedIn& in) {
             ASSERT_TRUE(in.localDatabase);
             EXPECT_EQ(in.localDatabase->tenant(), QStringLiteral("church-12"));
             EXPECT_EQ(in.me.displayName, QStringLiteral("Jane Clerk"));  // the kept server profile
         }},
        {"a file of a newer version",
         [&] {
             // SQLite creates the file but not its folder. The file is made past the registry, as
             // a bare database whose version number is higher than the app accepts.
             QDir().mkpath(path(QStringLiteral("data")));
             SQLite::Database db(databases->pathFor(QStringLiteral("church-12")).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             db.exec("PRAGMA user_version = 3");
             store(localSession(QStringLiteral("church-12")));
         },
         std::nullopt, AuthText::localNotOpened + newerFile, false, {}},
        {"a church key that is not valid", [&] { store(localSession(QStringLiteral("../church"))); }, std::nullopt,
         AuthText::localNotOpened + QStringLiteral("This church key is not valid. Use only letters, digits, dots, hyphens and underscores."), false, {}},
        {"server session expiring in 30 s", [&] { store(serverSession(kOperator, 30)); }, std::nullopt, ErrorText::sessionExpired, false, {}},
        {"auth/me answers 401", [&] { store(serverSession(QStringLiteral("gone@solvendara.test"), 3600)); }, std::nullopt,
         ErrorText::sessionExpired, false, {}, false, 1},
        {"closed port", [&] { store(serverSession(kOperator, 3600)); }, std::nullopt, ErrorText::unreachable, true, {}, true},
        {"server session", [&] { store(serverSession(kOperator, 3600)); }, SessionMode::server, std::nullopt, true,
         [](const SignedIn& in) {
             EXPECT_TRUE(in.me.isPlatformAdmin);
             EXPECT_FALSE(in.localDatabase);
         },
         false, 1},
        {"demo", [&] { store(Session::demo()); }, SessionMode::demo, std::nullopt, true,
         [](const SignedIn& in) { EXPECT_EQ(in.session, Session::demo()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        secure->values.clear();
        databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{});
        c.prepare();
        // Taken after the preparation: a session that is kept must leave exactly these keys, one
        // that is dropped must leave none.
        const QStringList before = sessionKeys();
        // A new registry, so that the restore opens the church file itself and is not handed a
        // database the preparation left open.
        databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{});
        server.clearRequests();

        start(c.closedPort ? std::optional<QString>(closedAddress()) : std::nullopt);
        if (c.signedIn) {
            const auto* in = std::get_if<SignedIn>(&state());
            ASSERT_NE(in, nullptr) << signedOutMessage().value_or("-").toStdString();
            EXPECT_EQ(in->session.mode, *c.signedIn);
            if (c.check)
                c.check(*in);
        } else {
            EXPECT_EQ(signedOutMessage(), c.message);
        }
        EXPECT_EQ(sessionKeys(), c.sessionKept ? before : QStringList());
        // Two cases with a server session expect 0 for different reasons: the expiring one is
        // dropped before anything is sent, and the closed-port one sends its request to another
        // address.
        EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/v1/auth/me")).size(), c.meAsked);
        // The rounds share the data folder; a file left here, such as the one marked version 3,
        // would meet the next case that uses church-12.
        QFile::remove(databases->pathFor(QStringLiteral("church-12")));
        controller.reset();
        databases.reset();
    }
}

TEST_F(RestoreTest, RestoreRunsOnceOnTheNextTurn)
{
    runTask(storage->write(Session::demo()));
    settings = std::make_unique<AppSettingsController>(settingsStore, server.baseUrl());
    // Built here and not by start(), which returns only once the restoring state is over.
    AuthController auth(AuthServices{.sessionStorage = storage,
                                     .settings = settings.get(),
                                     .secureStore = secure,
                                     .clock = clock,
                                     .databases = databases,
                                     .demoWait = std::chrono::milliseconds(0)});
    // No event has been handled since the constructor ran, so connecting to the signal after this
    // line misses no change.
    EXPECT_TRUE(std::holds_alternative<AuthRestoring>(auth.state()));
    int changes = 0;
    QObject::connect(&auth, &AuthController::stateChanged, [&] { ++changes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<SignedIn>(auth.state()); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(changes, 1);
}

TEST_F(RestoreTest, AControllerGoneBeforeItsRestoreEndsIsLeftAlone)
{
    store(serverSession(kOperator, 3600));
    // The delay keeps the restore waiting for auth/me while the controller is destroyed.
    server.fault("GET", QStringLiteral("/api/v1/auth/me"), TestFault{.delay = std::chrono::milliseconds(200)});
    settings = std::make_unique<AppSettingsController>(settingsStore, server.baseUrl());
    const long holders = storage.use_count();  // the restore's run holds the storage to its end
    auto auth = std::make_unique<AuthController>(AuthServices{.sessionStorage = storage,
                                                              .settings = settings.get(),
                                                              .secureStore = secure,
                                                              .clock = clock,
                                                              .databases = databases,
                                                              .demoWait = std::chrono::milliseconds(0)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("GET", QStringLiteral("/api/v1/auth/me")).size() == 1; }, 5000));
    // From here only the run itself can hold the storage beyond the earlier count, so the count
    // falling back to holders marks the end of the run.
    auth.reset();
    // The answer arrives with nobody to take it; the run ends without touching the controller.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storage.use_count() == holders; }, 5000)) << "the restore never ended";
    EXPECT_EQ(server.answered("GET", QStringLiteral("/api/v1/auth/me")), 1);
    // Token, user name and expiry: an answer that nobody takes does not clear the session.
    EXPECT_EQ(sessionKeys().size(), 3);
}
