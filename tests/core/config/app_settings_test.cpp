#include "core/config/app_settings.h"

#include "core/network/api_exception.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

TEST(NormalizeServerUrl, SchemeAndTrailingSlashes)
{
    struct Case {
        const char* address;
        const char* normalised;
    };
    const Case cases[] = {
        {"  192.168.1.20/  ", "http://192.168.1.20"},
        {"localhost:80//", "http://localhost:80"},
        {"10.0.0.5:8080", "http://10.0.0.5:8080"},
        {"127.0.0.1:5000/", "http://127.0.0.1:5000"},
        {"church.example.org", "https://church.example.org"},
        {"172.16.0.1", "https://172.16.0.1"},
        {"https://api.solvendara.app///", "https://api.solvendara.app"},
        {"http://church.example.org/", "http://church.example.org"},
        {"   ", "   "},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(normalizeServerUrl(QString::fromLatin1(c.address)), QString::fromLatin1(c.normalised));
    }
    EXPECT_FALSE(normalizeServerUrl().endsWith(QLatin1Char('/')));
}

class AppSettingsTest : public TempDirTest {
protected:
    QString file() const { return path(QStringLiteral("settings.ini")); }

    void writeRaw(const QString& key, const QVariant& value)
    {
        QSettings raw(file(), QSettings::IniFormat);
        raw.setValue(key, value);
    }

    AppSettings load() { return AppSettingsController(std::make_shared<QSettingsStore>(file()), QStringLiteral("https://s")).state(); }
};

TEST_F(AppSettingsTest, MissingAndUnrecognisedValuesReadAsDefaults)
{
    AppSettings fresh = load();
    EXPECT_EQ(fresh, (AppSettings{.serverUrl = "https://s", .themeMode = ThemeMode::system, .lastUserName = std::nullopt, .autoSync = true}));

    struct Case {
        const char* theme;
        ThemeMode mode;
    };
    const Case themes[] = {{"dark", ThemeMode::dark}, {"light", ThemeMode::light}, {"system", ThemeMode::system},
                           {"Dark", ThemeMode::system}, {"blue", ThemeMode::system}};
    for (const Case& c : themes) {
        SCOPED_TRACE(c.theme);
        writeRaw(SettingsKeys::themeMode, QString::fromLatin1(c.theme));
        EXPECT_EQ(load().themeMode, c.mode);
    }

    struct Flag {
        QVariant stored;
        bool autoSync;
    };
    const Flag flags[] = {{QVariant(false), false}, {QVariant(true), true}, {QVariant(QStringLiteral("maybe")), true}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.stored.toString().toStdString());
        writeRaw(SettingsKeys::autoSync, f.stored);
        EXPECT_EQ(load().autoSync, f.autoSync);
    }
}

TEST_F(AppSettingsTest, SettersChangeTheStateOnlyOnceStoredAndSurviveARestart)
{
    auto store = std::make_shared<QSettingsStore>(file());
    AppSettingsController controller(store, QStringLiteral("https://s"));
    int changes = 0;
    QObject::connect(&controller, &AppSettingsController::stateChanged, [&changes] { ++changes; });

    QCoro::Task<void> pending = controller.setLastUserName(QStringLiteral("clerk@grace.test"));
    EXPECT_EQ(controller.state().lastUserName, std::nullopt);  // not yet: the write has not finished
    runTask(std::move(pending));
    EXPECT_EQ(controller.state().lastUserName, QStringLiteral("clerk@grace.test"));

    runTask(controller.setThemeMode(ThemeMode::dark));
    runTask(controller.setAutoSync(false));
    EXPECT_EQ(changes, 3);

    store.reset();
    const AppSettings reread = load();
    EXPECT_EQ(reread, (AppSettings{.serverUrl = "https://s", .themeMode = ThemeMode::dark, .lastUserName = "clerk@grace.test", .autoSync = false}));
}

TEST_F(AppSettingsTest, FailedWriteReachesTheCallerAndKeepsTheState)
{
    // A settings file inside a regular file can never be written.
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto store = std::make_shared<QSettingsStore>(path(QStringLiteral("blocker/settings.ini")));
    AppSettingsController controller(store, QStringLiteral("https://s"));

    EXPECT_THROW(runTask(controller.setAutoSync(false)), ApiException);
    EXPECT_TRUE(controller.state().autoSync);
    EXPECT_EQ(store->flag(SettingsKeys::autoSync), std::nullopt);

    EXPECT_THROW(runTask(controller.setLastUserName(QStringLiteral("x"))), ApiException);
    EXPECT_EQ(controller.state().lastUserName, std::nullopt);
}

TEST(AppSettings, CopyWithKeepsOmittedFieldsAndTheServerAddress)
{
    const AppSettings base{.serverUrl = "https://s", .themeMode = ThemeMode::light, .lastUserName = "a", .autoSync = false};
    EXPECT_EQ(base.copyWith(), base);
    EXPECT_EQ(base.copyWith(ThemeMode::dark).themeMode, ThemeMode::dark);
    EXPECT_EQ(base.copyWith(std::nullopt, std::nullopt, true),
              (AppSettings{.serverUrl = "https://s", .themeMode = ThemeMode::light, .lastUserName = "a", .autoSync = true}));
    EXPECT_EQ(SettingsKeys::localChurch(QStringLiteral("  Clerk@Grace.Test ")), QStringLiteral("local_church:clerk@grace.test"));
}
