/*
 * Feeds the operator console from the account API. When a context arrives, a tab's start() calls
 * started(), which builds an AsyncProvider on the session's API and hands it to follow(); from
 * then on a change in the provider becomes stateChanged, and the getters compute their texts from
 * its current state. Writes go the other way: runToggle and runChange send a call through
 * runGuarded and, on success, invalidate the provider, so what is shown comes from a fresh read
 * and not from the value sent. m_context has to be filled before start(), because started() reads
 * it.
 */
#include "ui/features/platform/platform_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "data/auth/auth_controller.h"
#include "core/network/api_exception.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/toaster.h"
#include "data/account_api/account_api.h"
#include "data/models/json.h"

#include <QVariantMap>

namespace {

using Api = std::shared_ptr<AccountApi>;

// Without a scope (a view made outside a run) there is nobody to ask.
Provider<Api>& accountApiOf(const PlatformContext& context)
{
    if (context.accountApi)
        return *context.accountApi;
    // Made on first use, shared by later callers and never deleted, so the reference stays valid
    // for providers built on it until the process ends. Its value is a null Api, which present()
    // turns into an error.
    static auto* none = new Provider<Api>([] { return Api(); });
    return *none;
}

// The calls exist only while an operator is signed in; during a sign-out they fail plainly.
AccountApi& present(const Api& api)
{
    if (!api)
        throw ApiException(ErrorText::generic);
    return *api;
}

// The Api is taken by value so that the coroutine frame keeps the client alive while the request
// is suspended. present() runs inside the body, so its exception is stored in the task and reaches
// whoever awaits it; churchesOf and settingsOf work the same way.
QCoro::Task<Json> statsOf(Api api)
{
    present(api);
    co_return co_await api->platformStats();
}

QCoro::Task<QList<Json>> churchesOf(Api api)
{
    present(api);
    co_return co_await api->platformChurches();
}

QCoro::Task<Json> settingsOf(Api api)
{
    present(api);
    co_return co_await api->platformSettings();
}

QVariantMap tile(const QString& label, const QString& value, const QString& line, const QString& color, const QString& icon)
{
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("line"), line},
                       {QStringLiteral("color"), color},
                       {QStringLiteral("icon"), icon}};
}

struct SettingRow {
    const char* key;
    QString title;
    QString subtitle;
};

// The order here is the order of rows(). A key is used both to read the stored flag and to name
// the field sent on a change, so it must match the API's field name exactly.
const QList<SettingRow>& settingRows()
{
    static const QList<SettingRow> rows{
        {"allowSignup", QStringLiteral("Churches can register themselves"), QStringLiteral("Shows \"Register your church\" on the sign-in screens.")},
        {"requireEmailVerification", QStringLiteral("Email codes"),
         QStringLiteral("New accounts confirm their email; \"Forgot password\" works. Needs the API mail settings.")},
    };
    return rows;
}

}  // namespace

// ---- the frame ----

PlatformViewModel::PlatformViewModel(QObject* parent) : QObject(parent) {}

PlatformViewModel::PlatformViewModel(PlatformContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void PlatformViewModel::setContextHolder(PlatformContextHolder* holder)
{
    if (!holder || m_holder)
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

// The signal is also sent by hand, so a subtitle read before the context came is read again even
// if the user does not change.
void PlatformViewModel::start()
{
    if (m_context.me)
        m_me = m_context.me->watch([this](const std::optional<Me>&) { Q_EMIT userChanged(); });
    Q_EMIT userChanged();
}

QString PlatformViewModel::subtitle() const
{
    const std::optional<Me> me = m_context.me ? m_context.me->read() : std::nullopt;
    return QStringLiteral("Platform console · ") + (me ? me->userName : QString());
}

QStringList PlatformViewModel::tabs() const
{
    return {QStringLiteral("Overview"), QStringLiteral("Churches"), QStringLiteral("Settings")};
}

void PlatformViewModel::setCurrentTab(int tab)
{
    // tabs() has three entries, so 0 to 2 are accepted while -1 and 3 leave the tab alone.
    // Choosing the current tab again sends no signal.
    if (tab < 0 || tab >= tabs().size() || tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT currentTabChanged();
}

void PlatformViewModel::signOut()
{
    if (m_context.auth)
        ErrorReporter::detached(m_context.auth->signOut());
}

// ---- what every tab shares ----

PlatformTabViewModel::PlatformTabViewModel(QObject* parent) : QObject(parent) {}

void PlatformTabViewModel::setContextHolder(PlatformContextHolder* holder)
{
    // m_holder stays null in a tab built straight from a PlatformContext, so there it is m_started
    // that refuses a holder and keeps the running provider.
    if (!holder || m_holder || m_started)
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

// Must be called from a derived constructor's body or later: started() is pure virtual here and
// cannot be reached while the base is still being built. The closing signal comes after started(),
// so listeners already read the new provider's state.
void PlatformTabViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    started();
    Q_EMIT stateChanged();
}

// A value wins over everything else: while there is one, loading or an error still gives Data or
// Empty. Without one, an error counts only when nothing is loading, so an old error text during a
// new load gives Loading. Before start(), the defaults of Loaded give Loading too.
PlatformTabViewModel::State PlatformTabViewModel::state() const
{
    const Loaded s = loaded();
    if (s.hasValue)
        return isEmpty() ? State::Empty : State::Data;
    if (!s.loading && !s.error.isEmpty())
        return State::Error;
    return State::Loading;
}

bool PlatformTabViewModel::refreshing() const
{
    const Loaded s = loaded();
    return s.loading && s.hasValue;
}

QString PlatformTabViewModel::errorText() const
{
    return loaded().error;
}

void PlatformTabViewModel::retry()
{
    if (m_provider)
        m_provider->invalidate();
}

std::shared_ptr<AccountApi> PlatformTabViewModel::api() const
{
    return accountApiOf(m_context).read();
}

void PlatformTabViewModel::toast(const QString& text, bool error) const
{
    if (m_context.toaster)
        m_context.toaster->show(text, error);
}

// ---- Overview ----

PlatformOverviewViewModel::PlatformOverviewViewModel(PlatformContext context, QObject* parent) : PlatformTabViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void PlatformOverviewViewModel::started()
{
    m_stats = std::make_unique<AsyncProvider<Json>>(Lifetime::autoDispose, accountApiOf(m_context), statsOf);
    follow(*m_stats);
}

// An empty list until there is an answer. Members is a plain number at the top level, while the
// other three totals sit in their own objects: {"churches": {"newThisMonth": 3}} gives the line "3
// new this month".
QVariantList PlatformOverviewViewModel::tiles() const
{
    if (!m_stats || !m_stats->state().hasValue())
        return {};
    const Json& stats = m_stats->state().value();
    const JsonRead read(stats);
    const Json churchesJson = read.obj("churches");
    const Json usersJson = read.obj("users");
    const Json givingJson = read.obj("giving");
    const JsonRead churches(churchesJson);
    const JsonRead users(usersJson);
    const JsonRead giving(givingJson);
    return {tile(QStringLiteral("Churches"), Fmt::count(churches.number("total")),
                 QString::number(churches.integer("newThisMonth")) + QStringLiteral(" new this month"), QStringLiteral("#810262"),
                 QStringLiteral("church")),
            tile(QStringLiteral("Users"), Fmt::count(users.number("total")), QStringLiteral("staff and members"), QStringLiteral("#2364AA"),
                 QStringLiteral("people")),
            tile(QStringLiteral("Members"), Fmt::count(read.number("members")), QStringLiteral("across every church"), QStringLiteral("#05A173"),
                 QStringLiteral("groups")),
            tile(QStringLiteral("Giving"), Fmt::moneyCompact(giving.number("total")),
                 Fmt::moneyCompact(giving.number("thisMonth")) + QStringLiteral(" this month"), QStringLiteral("#D78521"),
                 QStringLiteral("payments"))};
}

QVariantList PlatformOverviewViewModel::topChurches() const
{
    if (!m_stats || !m_stats->state().hasValue())
        return {};
    const Json& stats = m_stats->state().value();
    const JsonRead read(stats);
    const Json churchesJson = read.obj("churches");
    const JsonRead churches(churchesJson);
    QVariantList out;
    for (const QVariantMap& row : churches.list("top", [](const Json& item) {
             const JsonRead church(item);
             return QVariantMap{{QStringLiteral("name"), church.str("name")},
                                {QStringLiteral("members"), Fmt::whole(church.number("members")) + QStringLiteral(" members")}};
         }))
        out.append(row);
    return out;
}

// ---- Churches ----

PlatformChurchesViewModel::PlatformChurchesViewModel(QObject* parent) : PlatformTabViewModel(parent)
{
    // First of the listeners, so whoever follows `stateChanged` reads the new rows.
    connect(this, &PlatformTabViewModel::stateChanged, this, &PlatformChurchesViewModel::showChurches);
}

// Delegates to the other constructor so that showChurches is connected before start() sends its
// stateChanged; otherwise that signal would not reach the rows.
PlatformChurchesViewModel::PlatformChurchesViewModel(PlatformContext context, QObject* parent) : PlatformChurchesViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void PlatformChurchesViewModel::started()
{
    m_churches = std::make_unique<AsyncProvider<QList<Json>>>(Lifetime::autoDispose, accountApiOf(m_context), churchesOf);
    follow(*m_churches);
}

// Rebuilds the whole model from the provider. Row i must stay item i of the provider's list,
// because toggleSuspended uses the row number as an index into that list; sorting or filtering
// only here would make it act on the wrong church.
void PlatformChurchesViewModel::showChurches()
{
    if (!m_churches || !m_churches->state().hasValue()) {
        m_rows->clear();
        return;
    }
    QList<QVariantMap> out;
    for (const Json& item : m_churches->state().value()) {
        const JsonRead church(item);
        const bool suspended = church.flag("isSuspended");
        out.append(QVariantMap{{QStringLiteral("id"), church.integer("id")},
                               {QStringLiteral("name"), church.str("name")},
                               {QStringLiteral("line"), Fmt::count(church.number("members")) + QStringLiteral(" members · ") +
                                                            QString::number(church.integer("users")) + QStringLiteral(" users")},
                               {QStringLiteral("suspended"), suspended},
                               {QStringLiteral("action"), suspended ? QStringLiteral("Re-activate") : QStringLiteral("Suspend")}});
    }
    m_rows->setRows(out);
}

bool PlatformChurchesViewModel::isEmpty() const
{
    return m_churches && m_churches->state().hasValue() && m_churches->state().value().isEmpty();
}

void PlatformChurchesViewModel::toggleSuspended(int row)
{
    // The row is checked against the list as it is now, and the id is taken out at once, so a
    // reload during the call cannot change which church it concerns.
    if (!m_churches || !m_churches->state().hasValue() || row < 0 || row >= m_churches->state().value().size())
        return;
    const JsonRead church(m_churches->state().value().at(row));
    ErrorReporter::detached(runToggle(church.integer("id"), !church.flag("isSuspended")));
}

// `suspended` is the state wanted, not the present one: for a church with isSuspended false the
// caller passes true, and the toast reads "Church suspended."
QCoro::Task<void> PlatformChurchesViewModel::runToggle(qint64 id, bool suspended)
{
    QCoro::Task<void> run = runGuarded(
        this, [calls = api(), id, suspended] { return present(calls).suspendChurch(id, suspended); },
        [this, suspended](const Json&) {
            m_churches->invalidate();
            toast(suspended ? QStringLiteral("Church suspended.") : QStringLiteral("Church re-activated."));
        },
        [this](const QString& error) { toast(error, true); });  // the list stays as it was
    co_await std::move(run);
}

// ---- Settings ----

PlatformSettingsViewModel::PlatformSettingsViewModel(PlatformContext context, QObject* parent) : PlatformTabViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void PlatformSettingsViewModel::started()
{
    m_settings = std::make_unique<AsyncProvider<Json>>(Lifetime::autoDispose, accountApiOf(m_context), settingsOf);
    follow(*m_settings);
}

bool PlatformSettingsViewModel::value(const QString& key) const
{
    if (!m_settings || !m_settings->state().hasValue())
        return false;
    return JsonRead(m_settings->state().value()).flag(key.toStdString());
}

// The rows exist before the settings have loaded, with their values false; stateChanged makes the
// view ask again once the answer is there.
QVariantList PlatformSettingsViewModel::rows() const
{
    QVariantList out;
    for (const SettingRow& row : settingRows()) {
        const QString key = QString::fromLatin1(row.key);
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("title"), row.title},
                               {QStringLiteral("subtitle"), row.subtitle},
                               {QStringLiteral("value"), value(key)}});
    }
    return out;
}

void PlatformSettingsViewModel::change(const QString& key, bool value)
{
    ErrorReporter::detached(runChange(key, value));
    // Sent without waiting for the answer, so the switch falls back to the stored value while the
    // save is under way.
    Q_EMIT storedValueShown();
}

// The key is taken by value because the coroutine can outlive the call from change(), whose
// argument is only a reference. change("allowSignup", false) sends {"allowSignup": false}.
QCoro::Task<void> PlatformSettingsViewModel::runChange(QString key, bool value)
{
    Json changed = Json::object();
    changed[key.toStdString()] = value;
    QCoro::Task<void> run = runGuarded(
        this, [calls = api(), changed] { return present(calls).savePlatformSettings(changed); },
        [this](const Json&) {
            m_settings->invalidate();
            toast(QStringLiteral("Platform settings saved."));
            Q_EMIT storedValueShown();
        },
        [this](const QString& error) {
            toast(error, true);
            Q_EMIT storedValueShown();
        });
    co_await std::move(run);
}
