#pragma once
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QSettings;

enum class ThemeMode { system, light, dark };
QString themeModeName(ThemeMode mode);

// The desktop user's preferences, with the church server address fixed at build time.
struct AppSettings {
    QString serverUrl;  // normalised; never changes while the application runs
    ThemeMode themeMode = ThemeMode::system;
    std::optional<QString> lastUserName;
    bool autoSync = true;

    // Each given value replaces its field; an omitted one keeps it (so lastUserName cannot
    // be cleared this way). serverUrl is always kept.
    AppSettings copyWith(std::optional<ThemeMode> themeMode = std::nullopt, std::optional<QString> lastUserName = std::nullopt,
                         std::optional<bool> autoSync = std::nullopt) const;

    bool operator==(const AppSettings&) const = default;
};

// Keys of the settings store.
namespace SettingsKeys {
inline const QString themeMode = QStringLiteral("theme_mode");
inline const QString lastUserName = QStringLiteral("last_user_name");
inline const QString autoSync = QStringLiteral("auto_sync");
// The key of the user's local church database: "local_church:" + user name, trimmed and in lower case.
QString localChurch(const QString& userName);
}  // namespace SettingsKeys

// The key-value settings store. Reads never fail; a write finishes asynchronously and
// throws ApiException when the store cannot keep it.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QString> text(const QString& key) const = 0;
    // A value that is not a boolean reads as absent.
    virtual std::optional<bool> flag(const QString& key) const = 0;
    virtual QCoro::Task<void> setText(QString key, QString value) = 0;
    virtual QCoro::Task<void> setFlag(QString key, bool value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The platform settings (the registry on Windows, a config file elsewhere) through QSettings.
class QSettingsStore final : public SettingsStore {
public:
    QSettingsStore();  // the application's own settings
    explicit QSettingsStore(const QString& iniFile);
    ~QSettingsStore() override;

    std::optional<QString> text(const QString& key) const override;
    std::optional<bool> flag(const QString& key) const override;
    QCoro::Task<void> setText(QString key, QString value) override;
    QCoro::Task<void> setFlag(QString key, bool value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    // An invalid value removes the key.
    QCoro::Task<void> store(QString key, QVariant value);

    std::unique_ptr<QSettings> m_settings;
};

// The build-time church server address, normalised: trimmed, a scheme put in front when
// it has none (http for local and private addresses, https otherwise), trailing "/" removed.
QString normalizeServerUrl();
QString normalizeServerUrl(const QString& address);

// Holds AppSettings. The setters store first and change the state only once the write has
// finished: a caller that needs the new state awaits the setter.
class AppSettingsController : public QObject {
    Q_OBJECT
public:
    explicit AppSettingsController(std::shared_ptr<SettingsStore> store, QString serverUrl = normalizeServerUrl(), QObject* parent = nullptr);

    const AppSettings& state() const { return m_state; }
    SettingsStore& store() const { return *m_store; }
    // For work that may outlive this controller (a failed sign-in putting things back).
    std::shared_ptr<SettingsStore> sharedStore() const { return m_store; }

    QCoro::Task<void> setThemeMode(ThemeMode mode);
    QCoro::Task<void> setLastUserName(QString name);
    QCoro::Task<void> setAutoSync(bool on);

    static AppSettings build(const SettingsStore& store, QString serverUrl);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(AppSettings next);

    std::shared_ptr<SettingsStore> m_store;
    AppSettings m_state;
};

