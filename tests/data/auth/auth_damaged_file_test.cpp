#include "auth_fixture.h"

#include "support/damaged_church_file.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>

#include <functional>

namespace {

const QString kDamagedKey = QStringLiteral("church-12");
// The fixture's clock, as the moved file's name writes it.
const QString kAsideName = QStringLiteral("tavrilon_church-12.damaged-20260310-093000.db");

}  // namespace

// The clerk's church file, made by a server sign-in and then damaged while the program was
// not running; each run starts with a registry that has not opened it.
class DamagedFileTest : public AuthTest {
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        start();
        signInAndOut(kClerk, kClerkPassword);
        controller.reset();
        databases.reset();  // lets go of the file
        folder = path(QStringLiteral("data"));
    }

    QString churchFile() const { return folder + QStringLiteral("/tavrilon_church-12.db"); }

    // A new run over the damaged file: a fresh registry, the controller restored.
    void restart(std::optional<QString> serverUrl = std::nullopt, int busyTimeoutMs = 5000)
    {
        controller.reset();
        databases = std::make_shared<LocalDatabaseRegistry>(folder, PresetChurches{});
        databases->setBusyTimeoutMs(busyTimeoutMs);
        start(serverUrl);
        server.clearRequests();
    }

    QString leftMessage() const
    {
        return AuthText::localNotOpened + AuthText::damagedFileLeft(databases->pathFor(kDamagedKey));
    }

    QString folder;
};

// Without the server, nothing can take a damaged file's place: every sign-in and every start
// says where the file lies, and the file and its folder stay exactly as they were.
TEST_F(DamagedFileTest, WithoutTheServerTheDamagedFileIsLeftAndNamed)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"cut to half", damaged_files::truncateToHalf},
        {"not a database", damaged_files::overwriteHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(churchFile());
        const auto before = damaged_files::folderContents(folder);
        restart(closedAddress());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ApiException e = failureOf(auth().signIn(kClerk, kClerkPassword));
            EXPECT_EQ(e.message(), leftMessage());
            EXPECT_FALSE(e.unauthorized());
            EXPECT_EQ(signedOutMessage(), std::nullopt);
        }
        EXPECT_EQ(failureOf(auth().signInLocal(kClerk, kClerkPassword)).message(), leftMessage());

        // A start with the session of that file stored.
        runTask(storage->write(Session{.userName = kClerk, .mode = SessionMode::local, .tenant = kDamagedKey}));
        restart(closedAddress());
        EXPECT_EQ(signedOutMessage(), leftMessage());
        EXPECT_EQ(sessionKeys(), QStringList());

        EXPECT_EQ(damaged_files::folderContents(folder), before) << "the folder changed";
        controller.reset();
        databases.reset();
        ASSERT_TRUE(QFile::remove(churchFile()));
        damaged_files::makeChurchFile(folder, kDamagedKey);
    }
}

// A server that has just accepted the password vouches for the church's records: the
// damaged file is moved aside untouched, a new file takes its place, and the user is told.
TEST_F(DamagedFileTest, AServerSignInMovesTheDamagedFileAsideAndStartsAfresh)
{
    damaged_files::truncateToHalf(churchFile());
    const QByteArray damagedBytes = damaged_files::folderContents(folder).value(QStringLiteral("tavrilon_church-12.db"));
    ASSERT_FALSE(damagedBytes.isEmpty());
    restart();
    QStringList notices;
    QObject::connect(&auth(), &AuthController::noticed, [&](const QString& title, const QString& message) {
        EXPECT_EQ(title, AuthText::damagedFileSetAsideTitle);
        notices.append(message);
    });

    runTask(auth().signIn(kClerk, kClerkPassword));
    const auto* in = std::get_if<SignedIn>(&state());
    ASSERT_NE(in, nullptr) << signedOutMessage().value_or(QString()).toStdString();
    EXPECT_EQ(in->session.tenant, kDamagedKey);
    EXPECT_EQ(in->me.displayName, QStringLiteral("Jane Clerk"));
    EXPECT_EQ(users(kDamagedKey), QStringList{QStringLiteral("clerk@grace.test / Jane Clerk")});
    EXPECT_TRUE(savedConnection(kDamagedKey)) << "the first sync has its connection";

    const QString aside = folder + u'/' + kAsideName;
    EXPECT_EQ(notices, QStringList{AuthText::damagedFileSetAside(aside)});
    const auto after = damaged_files::folderContents(folder);
    EXPECT_EQ(after.value(kAsideName), damagedBytes) << "moved, not written to";
    for (const QString& name : after.keys())
        EXPECT_TRUE(name == kAsideName || !name.contains(QStringLiteral("damaged"))) << "its search index and journals go: " << name.toStdString();

    // Signed out and in again: the new file opens, and nothing more is moved.
    runTask(auth().signOut());
    runTask(auth().signIn(kClerk, kClerkPassword));
    EXPECT_TRUE(std::holds_alternative<SignedIn>(state()));
    EXPECT_EQ(notices.size(), 1);
}

// A server sign-in over a damaged file that fails later on (here for want of a keychain)
// leaves the folder as it found it: the damaged file back under its name, no new file.
TEST_F(DamagedFileTest, AFailedServerSignInPutsTheDamagedFileBack)
{
    damaged_files::overwriteHeader(churchFile());
    const auto before = damaged_files::folderContents(folder);
    restart();
    secure->unusable = QStringLiteral("No keychain service available");
    EXPECT_EQ(failureOf(auth().signIn(kClerk, kClerkPassword)).message(), QStringLiteral("No keychain service available"));
    secure->unusable.reset();
    EXPECT_EQ(signedOutMessage(), std::nullopt);
    // The search index was only the damaged file's cache.
    auto expected = before;
    expected.remove(QStringLiteral("tavrilon_church-12.db-search"));
    EXPECT_EQ(damaged_files::folderContents(folder), expected);
    EXPECT_EQ(settingsStore->text(SettingsKeys::localChurch(kClerk)), kDamagedKey);
}

// A file that merely cannot be opened now (another program holds it) is not damaged: the
// sign-in says so after the same words, with or without the server, and nothing is moved.
TEST_F(DamagedFileTest, ALockedFileIsNoDamagedFile)
{
    const auto before = damaged_files::folderContents(folder);
    SQLite::Database other(churchFile().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    const QString inUse = AuthText::localNotOpened + LocalStoreText::inUse;
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "server accepts" : "no server");
        restart(reachable ? std::nullopt : std::optional<QString>(closedAddress()), 50);
        const ApiException e = failureOf(auth().signIn(kClerk, kClerkPassword));
        EXPECT_EQ(e.message(), inUse);
        EXPECT_EQ(signedOutMessage(), std::nullopt);
        EXPECT_FALSE(savedConnection(kDamagedKey));
    }
    other.exec("ROLLBACK");
    EXPECT_EQ(damaged_files::folderContents(folder), before);
}

// The preset church's administrator signs in against its file alone: a damaged one is
// named, and the server, which has no such account, is not asked.
TEST_F(DamagedFileTest, APresetChurchsDamagedFileIsNamedWhileTheServerAnswers)
{
    controller.reset();
    const QString presetFolder = path(QStringLiteral("preset"));
    databases = std::make_shared<LocalDatabaseRegistry>(presetFolder, PresetChurches::fromText(QStringLiteral("stmark.local"), QStringLiteral("First#1")));
    start();
    runTask(auth().signIn(QStringLiteral("Admin@stmark.local"), QStringLiteral("First#1")));
    runTask(auth().signOut());
    controller.reset();
    databases = std::make_shared<LocalDatabaseRegistry>(presetFolder, PresetChurches::fromText(QStringLiteral("stmark.local"), QStringLiteral("First#1")));
    damaged_files::truncateToHalf(databases->pathFor(QStringLiteral("stmark.local")));
    const auto before = damaged_files::folderContents(presetFolder);
    start();
    server.clearRequests();

    const ApiException e = failureOf(auth().signIn(QStringLiteral("Admin@stmark.local"), QStringLiteral("First#1")));
    EXPECT_EQ(e.message(), AuthText::localNotOpened + AuthText::damagedFileLeft(databases->pathFor(QStringLiteral("stmark.local"))));
    EXPECT_EQ(loginRequests(), 0);
    EXPECT_EQ(damaged_files::folderContents(presetFolder), before);
}
