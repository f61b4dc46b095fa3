#include "ui/journeys/kit/journey.h"

#include "data/auth/auth_controller.h"

#include "support/damaged_church_file.h"
#include "support/memory_settings_store.h"
#include "support/test_church_server.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>

namespace {

// The administrator's church (the server numbers it 7), as the clock of a journey names a
// file moved aside.
const QString kAdminChurch = QStringLiteral("church-7");
const QString kAdminChurchAside = QStringLiteral("tavrilon_church-7.damaged-20250312-093000.db");

// The administrator signed in here before, and the church file was cut to half since.
JourneyOptions withDamagedChurchFile()
{
    JourneyOptions options;
    options.beforeStart = [](const QString& folder, MemorySettingsStore& settings) {
        damaged_files::makeChurchFile(folder, kAdminChurch);
        damaged_files::truncateToHalf(QDir(folder).filePath(QStringLiteral("tavrilon_church-7.db")));
        settings.values.insert(QStringLiteral("local_church:") + QString::fromLatin1(kChurchAdmin), kAdminChurch);
    };
    return options;
}

// The window as it is, into the folder SOLVENDARA_JOURNEY_SHOTS names (when it does).
void keepPicture(Journey& j, const char* name)
{
    const QString folder = qEnvironmentVariable("SOLVENDARA_JOURNEY_SHOTS");
    if (folder.isEmpty() || !j.window())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(j.window()->grabWindow().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
}

class DamagedFileJourney : public JourneyTest {};

// Offline, the sign-in page says the church file is damaged and where it lies, and the file
// stays as it was.
TEST_F(DamagedFileJourney, OfflineTheMessageNamesTheFile)
{
    Journey& j = start(withDamagedChurchFile());
    const auto before = damaged_files::folderContents(j.churchFolder());
    j.server().close();
    const QString message = AuthText::localNotOpened + AuthText::damagedFileLeft(QDir(j.churchFolder()).filePath(QStringLiteral("tavrilon_church-7.db")));

    ASSERT_TRUE(j.click("Email / user name"));
    j.key(Qt::Key_A, Qt::ControlModifier);
    j.type(QString::fromLatin1(kChurchAdmin));
    ASSERT_TRUE(j.click("Password"));
    j.type(QString::fromLatin1(kChurchPassword));
    ASSERT_TRUE(j.click("Sign in"));
    ASSERT_TRUE(j.waitFor(message));
    ASSERT_TRUE(j.settle(j.find(message), 300));
    keepPicture(j, "damaged-file-offline");
    EXPECT_TRUE(j.shows("Welcome back"));
    EXPECT_EQ(damaged_files::folderContents(j.churchFolder()), before);
}

// With the server, the sign-in goes on to home over a new church file, and a notice that
// stays until it is read says where the damaged one went.
TEST_F(DamagedFileJourney, OnlineTheFileIsMovedAsideAndTheNoticeSaysWhere)
{
    Journey& j = start(withDamagedChurchFile());
    const QByteArray damaged = damaged_files::folderContents(j.churchFolder()).value(QStringLiteral("tavrilon_church-7.db"));
    ASSERT_TRUE(j.signIn(QString::fromLatin1(kChurchAdmin), QString::fromLatin1(kChurchPassword)));
    const QString notice = AuthText::damagedFileSetAside(QDir(j.churchFolder()).filePath(kAdminChurchAside));
    ASSERT_TRUE(j.waitFor(AuthText::damagedFileSetAsideTitle));
    ASSERT_TRUE(j.waitFor(notice));
    ASSERT_TRUE(j.settle(j.find(notice), 300));
    keepPicture(j, "damaged-file-set-aside");
    EXPECT_EQ(damaged_files::folderContents(j.churchFolder()).value(kAdminChurchAside), damaged);

    ASSERT_TRUE(j.click("OK"));
    ASSERT_TRUE(j.waitGone(notice));
    // The new file serves: the data screen reads it.
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Import, export & sync"));
    ASSERT_TRUE(j.waitFor("This phone's database"));
}

}  // namespace
