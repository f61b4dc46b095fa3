#include "ui/features/profile/profile_view_model.h"

#include "core/config/app_settings.h"
#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "data/auth/auth_controller.h"

#include <QVariantMap>

namespace {

QVariantMap entry(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [k, v] : values)
        map.insert(k, v);
    return map;
}

}  // namespace

ProfileViewModel::ProfileViewModel(QObject* parent) : AccountViewModel(parent) {}

ProfileViewModel::ProfileViewModel(AccountContext context, QObject* parent) : AccountViewModel(std::move(context), parent) {}

void ProfileViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_context.auth)
        connect(m_context.auth, &AuthController::stateChanged, this, &ProfileViewModel::profileChanged);
    if (m_context.settings)
        connect(m_context.settings, &AppSettingsController::stateChanged, this, &ProfileViewModel::themeModeChanged);
    Q_EMIT profileChanged();
    Q_EMIT themeModeChanged();
}

static std::optional<Me> currentMe(const AccountContext& context)
{
    return context.auth ? meOf(context.auth->state()) : std::nullopt;
}

bool ProfileViewModel::signedIn() const
{
    return currentMe(m_context).has_value();
}

QString ProfileViewModel::displayName() const
{
    const auto me = currentMe(m_context);
    return me ? Fmt::title(me->displayName) : QString();
}

QString ProfileViewModel::userName() const
{
    const auto me = currentMe(m_context);
    return me ? me->userName : QString();
}

QStringList ProfileViewModel::pills() const
{
    const auto me = currentMe(m_context);
    if (!me)
        return {};
    QStringList out = me->roles;
    if (isDemo())
        out.append(QStringLiteral("Demo"));
    return out;
}

bool ProfileViewModel::isDemo() const
{
    return m_context.auth && ::isDemo(m_context.auth->state());
}

bool ProfileViewModel::isLocal() const
{
    return m_context.auth && localDatabaseOf(m_context.auth->state()) != nullptr;
}

QVariantList ProfileViewModel::sections() const
{
    if (!signedIn())
        return {};
    QVariantList out;
    const auto add = [&out](const char* key, const QString& title, int entrance) {
        out.append(entry({{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("title"), title}, {QStringLiteral("entrance"), entrance}}));
    };
    add("header", QString(), 0);
    add("church", QStringLiteral("Your church"), 1);
    if (isLocal())
        add("core", QStringLiteral("Desktop core"), 2);
    add("links", QStringLiteral("Church"), 2);
    add("data", QStringLiteral("Data"), 2);
    add("appearance", QStringLiteral("Appearance"), 2);
    if (!isDemo())
        add("account", QStringLiteral("Account"), 2);
    add("about", QStringLiteral("About"), 3);
    return out;
}

QVariantList ProfileViewModel::churchRows() const
{
    const auto me = currentMe(m_context);
    if (!me)
        return {};
    const ChurchInfo& c = me->church;
    const auto row = [](const QString& label, const QString& value) { return entry({{QStringLiteral("label"), label}, {QStringLiteral("value"), value.trimmed()}}); };
    return {row(QStringLiteral("Name"), Fmt::title(c.name)),
            row(QStringLiteral("Telephone"), c.telephone.value_or(QString())),
            row(QStringLiteral("Email"), c.email.value_or(QString())),
            row(QStringLiteral("Address"), c.address.value_or(QString())),
            row(QStringLiteral("Reporting currency"), c.baseCurrency)};
}

QVariantList ProfileViewModel::churchLinks() const
{
    const auto me = currentMe(m_context);
    if (!me)
        return {};
    const auto link = [](const char* key, const QString& title, const QString& subtitle, bool chevron = true) {
        return entry({{QStringLiteral("key"), QString::fromLatin1(key)},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("subtitle"), subtitle},
                      {QStringLiteral("chevron"), chevron}});
    };
    QVariantList out;
    out.append(link("sermons", QStringLiteral("Sermons & devotionals"),
                    me->permissions.canManageSermons ? QStringLiteral("Notes, covers and YouTube links · add and edit")
                                                     : QStringLiteral("Notes and YouTube links")));
    if (me->can(QStringLiteral("documents"), QStringLiteral("read")))
        out.append(link("documents", QStringLiteral("Documents"), QStringLiteral("Forms, policies and member certificates")));
    out.append(link("tour", QStringLiteral("Show the app tour"), QString(), false));
    out.append(link("exports", QStringLiteral("Export data"), QStringLiteral("Members, giving, pledges, attendance … to Excel or CSV")));
    if (me->permissions.canManageUsers)
        out.append(link("users", QStringLiteral("Users & roles"), QStringLiteral("Add users and assign roles")));
    return out;
}

QString ProfileViewModel::dataSubtitle() const
{
    return isLocal() ? QStringLiteral("Excel import · export this phone's data · sync & recon") : QStringLiteral("Excel import");
}

QString ProfileViewModel::aboutData() const
{
    if (isDemo())
        return QStringLiteral("Demo data on this device");
    return isLocal() ? QStringLiteral("On this phone, synced with your church") : QStringLiteral("Your church, online");
}

QString ProfileViewModel::signOutText() const
{
    return isDemo() ? QStringLiteral("You will leave the demo church.") : QStringLiteral("You will need your password to sign in again.");
}

QString ProfileViewModel::themeMode() const
{
    return themeModeName(m_context.settings ? m_context.settings->state().themeMode : ThemeMode::system);
}

void ProfileViewModel::openRow(const QString& key)
{
    static const QHash<QString, QString> routes{{QStringLiteral("sermons"), QStringLiteral("/sermons")},
                                                {QStringLiteral("documents"), QStringLiteral("/documents")},
                                                {QStringLiteral("exports"), QStringLiteral("/exports")},
                                                {QStringLiteral("users"), QStringLiteral("/users")},
                                                {QStringLiteral("data"), QStringLiteral("/data")}};
    const AccountNavigation& nav = m_context.navigation;
    if (key == QLatin1String("tour")) {
        if (nav.replayTour)
            nav.replayTour();
    } else if (routes.contains(key) && nav.push) {
        nav.push(routes.value(key));
    }
}

void ProfileViewModel::chooseTheme(const QString& mode)
{
    ErrorReporter::detached(runChooseTheme(mode));
}

QCoro::Task<void> ProfileViewModel::runChooseTheme(QString mode)
{
    AppSettingsController* settings = m_context.settings;
    if (!settings || mode == themeMode())
        co_return;
    for (ThemeMode m : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(m) == mode)
            co_await settings->setThemeMode(m);
    }
}

void ProfileViewModel::signOut()
{
    if (m_context.auth)
        ErrorReporter::detached(m_context.auth->signOut());
}
