/*
 * Keeps the app's preferences in QSettings and publishes them as one state value, and brings the
 * server address into a uniform form. The controller builds its state from the store once, at
 * construction; after that each setter saves first and replaces the state only when the save
 * succeeded. The store applies a change in memory at once, syncs it later and puts the old value
 * back if that fails.
 */
#include "core/config/app_settings.h"

#include "core/config/build_config.h"
#include "core/network/api_exception.h"

#include <QCoro/QCoroTimer>
#include <QSettings>

using namespace std::chrono_literals;

// These names are also the stored form, which build() compares against. Renaming one makes choices
// already saved under the old name unrecognised.
QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

// An empty argument means "keep the current value", so this cannot reset lastUserName to none.
AppSettings AppSettings::copyWith(std::optional<ThemeMode> newThemeMode, std::optional<QString> newLastUserName, std::optional<bool> newAutoSync) const
{
    AppSettings out = *this;
    if (newThemeMode)
        out.themeMode = *newThemeMode;
    if (newLastUserName)
        out.lastUserName = std::move(newLastUserName);
    if (newAutoSync)
        out.autoSync = *newAutoSync;
    return out;
}

QString SettingsKeys::localChurch(const QString& userName)
{
    // Trimming and lower-casing give one key per user however the name was typed: " Ann " and
    // "ann" both lead to "local_church:ann".
    return QStringLiteral("local_church:") + userName.trimmed().toLower();
}

// ---- QSettingsStore ----

QSettingsStore::QSettingsStore() : m_settings(std::make_unique<QSettings>()) {}

QSettingsStore::QSettingsStore(const QString& iniFile) : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QSettingsStore::~QSettingsStore() = default;

std::optional<QString> QSettingsStore::text(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> QSettingsStore::flag(const QString& key) const
{
    // A real boolean is taken as it is; text must spell true or false in any letter case. Anything
    // else, such as "1" or a missing key, gives none and leaves the default to the caller.
    const QVariant value = m_settings->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Text formats (ini files) hand booleans back as text.
    const QString t = value.toString();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QCoro::Task<void> QSettingsStore::setText(QString key, QString value)
{
    return store(std::move(key), QVariant(std::move(value)));
}

QCoro::Task<void> QSettingsStore::setFlag(QString key, bool value)
{
    return store(std::move(key), QVariant(value));
}

QCoro::Task<void> QSettingsStore::remove(QString key)
{
    // An invalid QVariant is the signal for store() to delete the key instead of setting it.
    return store(std::move(key), QVariant());
}

QCoro::Task<void> QSettingsStore::store(QString key, QVariant value)
{
    // Taken before the change so that a failed sync can be undone; an invalid value records that
    // the key did not exist. QCoro tasks start running when called, so the new value is readable
    // through text() and flag() before the caller awaits the task.
    const QVariant previous = m_settings->value(key);
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
    // The value reaches the disk on a later turn of the event loop, as QSettings itself
    // would do; the caller learns of a failed write when it does.
    co_await QCoro::sleepFor(0ms);
    m_settings->sync();
    // Without the rollback, later reads would return a value that the caller was told had not been
    // saved.
    if (m_settings->status() != QSettings::NoError) {
        if (previous.isValid())
            m_settings->setValue(key, previous);
        else
            m_settings->remove(key);
        throw ApiException(QStringLiteral("The settings could not be saved."));
    }
}

// ---- AppSettingsController ----

AppSettingsController::AppSettingsController(std::shared_ptr<SettingsStore> store, QString serverUrl, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_state(build(*m_store, std::move(serverUrl)))
{
}

// The server address comes from the caller and is not read from the store. A missing or unknown
// theme name matches no mode, so themeMode keeps its default; automatic sync is on unless false
// was stored.
AppSettings AppSettingsController::build(const SettingsStore& store, QString serverUrl)
{
    AppSettings out;
    out.serverUrl = std::move(serverUrl);
    const std::optional<QString> theme = store.text(SettingsKeys::themeMode);
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (theme == themeModeName(mode)) {
            out.themeMode = mode;
            break;
        }
    }
    out.lastUserName = store.text(SettingsKeys::lastUserName);
    out.autoSync = store.flag(SettingsKeys::autoSync).value_or(true);
    return out;
}

QCoro::Task<void> AppSettingsController::setThemeMode(ThemeMode mode)
{
    // If the store throws here, the state stays as it was and no signal goes out. The copy is made
    // from m_state after the wait, so a different setting changed in the meantime is not
    // overwritten.
    co_await m_store->setText(SettingsKeys::themeMode, themeModeName(mode));
    setState(m_state.copyWith(mode));
}

QCoro::Task<void> AppSettingsController::setLastUserName(QString name)
{
    co_await m_store->setText(SettingsKeys::lastUserName, name);
    setState(m_state.copyWith(std::nullopt, name));
}

QCoro::Task<void> AppSettingsController::setAutoSync(bool on)
{
    co_await m_store->setFlag(SettingsKeys::autoSync, on);
    setState(m_state.copyWith(std::nullopt, std::nullopt, on));
}

void AppSettingsController::setState(AppSettings next)
{
    // Assigned before the signal, so that slots reading the state see the new values.
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

// ---- server address ----

QString normalizeServerUrl()
{
    return normalizeServerUrl(QString::fromUtf8(BuildConfig::serverUrl));
}

QString normalizeServerUrl(const QString& address)
{
    QString url = address.trimmed();
    if (url.isEmpty())
        return address;
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) {
        // Addresses that look like this machine or a local network get plain http, all others
        // https. These are text prefixes, not address ranges: "localhost:8080/" gets http and then
        // loses its slash, while an address starting with "172.16." gets https.
        const bool local = url.startsWith(QLatin1String("localhost")) || url.startsWith(QLatin1String("10."))
                        || url.startsWith(QLatin1String("192.168.")) || url.startsWith(QLatin1String("127."));
        url.prepend(local ? QLatin1String("http://") : QLatin1String("https://"));
    }
    // Removes every trailing slash, not just one.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
