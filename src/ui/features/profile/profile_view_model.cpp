/*
 * Turns the signed-in account, its permissions and the app settings into the texts, lists and row
 * maps a QML page binds to. The account getters read the current auth state on each call and cache
 * nothing, so profileChanged only has to make the page read again. start() ties the controllers'
 * signals to the page's own and needs the context in place, because a second call returns early.
 * Without an auth controller the page looks signed out. Row taps leave through navigation
 * callbacks, the theme and sign-out through detached tasks.
 */
#include "ui/features/profile/profile_view_model.h"

#include "core/config/app_settings.h"
#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "data/auth/auth_controller.h"

#include <QVariantMap>

namespace {

// Builds the map of one QML row; a key given twice keeps its later value, since insert replaces.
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
    // A second run would connect both signals again, and each state change would then notify the
    // page twice.
    if (m_started)
        return;
    m_started = true;
    if (m_context.auth)
        connect(m_context.auth, &AuthController::stateChanged, this, &ProfileViewModel::profileChanged);
    if (m_context.settings)
        connect(m_context.settings, &AppSettingsController::stateChanged, this, &ProfileViewModel::themeModeChanged);
    // Sent even when no state has changed, so bindings evaluated before the context came in are
    // read again.
    Q_EMIT profileChanged();
    Q_EMIT themeModeChanged();
}

// A missing auth controller and nobody being signed in both come out as nullopt, so callers test
// one condition.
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
    // The leading :: picks the free function; plain isDemo would find this member, which takes no
    // state.
    return m_context.auth && ::isDemo(m_context.auth->state());
}

bool ProfileViewModel::isLocal() const
{
    return m_context.auth && localDatabaseOf(m_context.auth->state()) != nullptr;
}

// The one source for sections() and sectionEntries(), so both have the same order and length. A
// signed-in account with a local database and no demo gets all 8 sections; a demo without a local
// database gets 6, losing core and account. The last number goes out as "entrance": 0 for the
// header, 1 for the church, 2 shared by the middle sections, 3 for the last.
QList<ProfileViewModel::Shown> ProfileViewModel::shownSections() const
{
    if (!signedIn())
        return {};
    QList<Shown> out;
    out.append({Section::HeaderSection, "header", QString(), 0});
    out.append({Section::ChurchSection, "church", QStringLiteral("Your church"), 1});
    if (isLocal())
        out.append({Section::CoreSection, "core", QStringLiteral("Desktop core"), 2});
    out.append({Section::LinksSection, "links", QStringLiteral("Church"), 2});
    out.append({Section::DataSection, "data", QStringLiteral("Data"), 2});
    out.append({Section::AppearanceSection, "appearance", QStringLiteral("Appearance"), 2});
    if (!isDemo())
        out.append({Section::AccountSection, "account", QStringLiteral("Account"), 2});
    out.append({Section::AboutSection, "about", QStringLiteral("About"), 3});
    return out;
}

QVariantList ProfileViewModel::sectionEntries() const
{
    QVariantList out;
    for (const Shown& s : shownSections())
        out.append(entry({{QStringLiteral("key"), QString::fromLatin1(s.key)}, {QStringLiteral("title"), s.title}, {QStringLiteral("entrance"), s.entrance}}));
    return out;
}

QList<int> ProfileViewModel::sections() const
{
    QList<int> out;
    for (const Shown& s : shownSections())
        out.append(int(s.section));
    return out;
}

// Once signed in there are 5 rows whatever is filled in: a missing telephone, email or address
// becomes an empty value, and trimming turns one made of blanks into the same.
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
    // "link" carries the number of the Link value that openRow() takes. The chevron is off for the
    // tour alone, the one row here that opens no route.
    const auto link = [](Link row, const char* key, const QString& title, const QString& subtitle, bool chevron = true) {
        return entry({{QStringLiteral("key"), QString::fromLatin1(key)},
                      {QStringLiteral("link"), int(row)},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("subtitle"), subtitle},
                      {QStringLiteral("chevron"), chevron}});
    };
    QVariantList out;
    // Every signed-in user gets this row and the permission only changes its subtitle, whereas
    // documents and users below drop out without theirs.
    out.append(link(Link::Sermons, "sermons", QStringLiteral("Sermons & devotionals"),
                    me->permissions.canManageSermons ? QStringLiteral("Notes, covers and YouTube links · add and edit")
                                                     : QStringLiteral("Notes and YouTube links")));
    if (me->can(QStringLiteral("documents"), QStringLiteral("read")))
        out.append(link(Link::Documents, "documents", QStringLiteral("Documents"), QStringLiteral("Forms, policies and member certificates")));
    out.append(link(Link::Tour, "tour", QStringLiteral("Show the app tour"), QString(), false));
    out.append(link(Link::Exports, "exports", QStringLiteral("Export data"), QStringLiteral("Members, giving, pledges, attendance … to Excel or CSV")));
    if (me->permissions.canManageUsers)
        out.append(link(Link::Users, "users", QStringLiteral("Users & roles"), QStringLiteral("Add users and assign roles")));
    return out;
}

QString ProfileViewModel::dataSubtitle() const
{
    return isLocal() ? QStringLiteral("Excel import · export this phone's data · sync & recon") : QStringLiteral("Excel import");
}

QString ProfileViewModel::aboutData() const
{
    // Tested first, so a demo account that also has a local database is still described as demo
    // data.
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

void ProfileViewModel::openRow(Link link)
{
    const AccountNavigation& nav = m_context.navigation;
    // The tour has a callback instead of a route, so it is done before the switch; its case there
    // only completes the enum.
    if (link == Link::Tour) {
        if (nav.replayTour)
            nav.replayTour();
        return;
    }
    QString route;
    switch (link) {
    case Link::Sermons:
        route = QStringLiteral("/sermons");
        break;
    case Link::Documents:
        route = QStringLiteral("/documents");
        break;
    case Link::Exports:
        route = QStringLiteral("/exports");
        break;
    case Link::Users:
        route = QStringLiteral("/users");
        break;
    case Link::Data:
        route = QStringLiteral("/data");
        break;
    case Link::Tour:
        break;
    }
    if (!route.isEmpty() && nav.push)
        nav.push(route);
}

void ProfileViewModel::chooseTheme(const QString& mode)
{
    ErrorReporter::detached(runChooseTheme(mode));
}

// Takes the name by value because the coroutine can outlive the caller's string. The name is
// turned back into a ThemeMode by comparing it with each mode's own name, so an unknown one
// matches nothing and writes nothing.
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
