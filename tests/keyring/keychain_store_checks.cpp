// Checks of the real system keychain. They run only through run_with_keyring.sh (see
// tests/CMakeLists.txt): WithKeyring inside a private D-Bus session with gnome-keyring,
// WithoutKeyring where no keychain can be reached.
#include "core/auth/keychain_secure_store.h"
#include "core/auth/session_storage.h"
#include "core/network/api_exception.h"
#include "data/sync/core_connection_controller.h"

#include "support/run_task.h"

#include <QDirIterator>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A service name of its own per run, so checks never meet each other's entries.
QString freshService()
{
    return QStringLiteral("SolvendaraCheck-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

TEST(WithKeyring, WritesReadsAndDeletesAndMissingKeysReadAsAbsent)
{
    KeychainSecureStore store(freshService());
    // Nothing has been written under this fresh service name, so the read must give nullopt and
    // the removal must pass quietly. Callers can thus clear a key without first asking whether it
    // exists.
    EXPECT_EQ(runTask(store.read(QStringLiteral("tavrilon_token"))), std::nullopt);
    EXPECT_NO_THROW(runTask(store.remove(QStringLiteral("tavrilon_token"))));

    // The space and the non-ASCII letters check that the text comes back from the keychain
    // unchanged, whatever encoding it passes through.
    const QString secret = QStringLiteral("eyJ0eXAi.eyJleHAiOjF9.c2ln ünïcode");
    runTask(store.write(QStringLiteral("tavrilon_token"), secret));
    EXPECT_EQ(runTask(store.read(QStringLiteral("tavrilon_token"))), secret);
    // A second write under the same key must replace the first value, not fail or leave the old
    // one to be read.
    runTask(store.write(QStringLiteral("tavrilon_token"), QStringLiteral("second")));
    EXPECT_EQ(runTask(store.read(QStringLiteral("tavrilon_token"))), QStringLiteral("second"));
    runTask(store.remove(QStringLiteral("tavrilon_token")));
    EXPECT_EQ(runTask(store.read(QStringLiteral("tavrilon_token"))), std::nullopt);
}

TEST(WithKeyring, SessionAndConnectionSurviveANewStore)
{
    const QString service = freshService();
    const Session session{.userName = QStringLiteral("clerk@grace.test"), .mode = SessionMode::local, .tenant = QStringLiteral("church-12")};
    const CoreConnection connection{QStringLiteral("https://api.example"), QStringLiteral("clerk@grace.test"), QStringLiteral("tok"),
                                    QDateTime::fromString(QStringLiteral("2030-01-01T12:00:00Z"), Qt::ISODate)};
    {
        // The block ends the first store's life before another is opened on the same service name,
        // so the values read below cannot come from that object's memory.
        auto store = std::make_shared<KeychainSecureStore>(service);
        runTask(SessionStorage(store).write(session));
        runTask(CoreConnectionController::save(store, QStringLiteral("church-12"), connection));
    }
    auto reopened = std::make_shared<KeychainSecureStore>(service);
    SessionStorage storage(reopened);
    EXPECT_EQ(runTask(storage.read()), session);
    const auto text = runTask(reopened->read(CoreConnectionController::key(QStringLiteral("church-12"))));
    EXPECT_EQ(CoreConnection::fromJson(text), connection);

    // Clearing through the same classes that wrote the entries checks that they agree on the keys,
    // and leaves neither entry behind in the keychain.
    runTask(storage.clear());
    runTask(CoreConnectionController::forget(reopened, QStringLiteral("church-12")));
    EXPECT_EQ(runTask(storage.read()), std::nullopt);
    EXPECT_EQ(runTask(reopened->read(CoreConnectionController::key(QStringLiteral("church-12")))), std::nullopt);
}

TEST(WithoutKeyring, WriteFailsAndTheFailureReachesTheCaller)
{
    auto store = std::make_shared<KeychainSecureStore>(freshService());
    // A random part, 32 hex digits, makes the text unique to this run, so a match in the file scan
    // below can only come from this write.
    const QString secret = QStringLiteral("secret-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    try {
        runTask(store->write(QStringLiteral("tavrilon_token"), secret));
        // Reached only when the write did not throw. ADD_FAILURE records the failure and lets the
        // test go on, so the scan for a leaked secret still runs.
        ADD_FAILURE() << "the write went through";
    } catch (const ApiException& e) {
        // The refusal says why and what to do on such a desktop.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The system keychain could not be used: "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("install and start one (such as GNOME Keyring or KWallet), then sign in again.")))
            << e.message().toStdString();
    }

    // Nothing fell back to a plain file anywhere in the throwaway home.
    for (const QString& root : {qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_DATA_HOME")}) {
        // An unset variable reads as an empty string; failing here keeps the scan from passing
        // without having looked in that directory.
        ASSERT_FALSE(root.isEmpty());
        // Hidden entries are included because settings usually live under dot names, which the
        // iterator would otherwise skip. If the XDG folders lie inside HOME, their files are just
        // read twice.
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            // A file that cannot be opened fails the test, since it could hold the secret unseen.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << f.fileName().toStdString();
        }
    }
    // The storage layer must pass the store's refusal on, or a caller would believe the session
    // was kept.
    EXPECT_THROW(runTask(SessionStorage(store).write(Session::demo())), ApiException);
    // Reading never fails: the session just reads as none.
    EXPECT_EQ(runTask(SessionStorage(store).read()), std::nullopt);
}
