/*
 * Builds the data behind the home and community pages from a map of options. `setUp` makes a
 * `ScreenDataState`, in which the chosen user feeds the rights and the demo repository feeds the
 * data providers, and wraps it in one context holder for each of the two areas. `contextFor` then
 * hands a page the holder that fits its screen, so `setUp` has to come first. An option can put a
 * loading, failing, altered or empty provider in place of a demo one. Replaced states are kept
 * until the kit is destroyed, since pages may still use them.
 */
#include "screen_data_kit.h"
#include "kit_clock.h"

#include "core/network/api_exception.h"
#include "data/providers/data_providers.h"
#include "data/providers/data_version.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/auth/auth_state.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/features/community/community_context.h"
#include "ui/features/home/home_context.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <coroutine>
#include <utility>
#include <vector>

namespace {

// Links and dialogs go nowhere in a test window.
class QuietDesktop final : public Desktop {
public:
    // Answers true, so the caller carries on as if the link had opened.
    bool openUrl(const QUrl&) override { return true; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<ShareChoice> shareSheet(QString) override { co_return ShareChoice::cancelled; }
};

// An answer held back until the kit goes, so a "loading" page stays loading and nothing is
// left suspended at the end.
// A page may ask more than once (a refresh starts another computation): every asker waits.
struct Gate {
    // The handles are only resumed from here, never destroyed; each frame still belongs to its own
    // task.
    std::vector<std::coroutine_handle<>> waiting;
    bool open = false;

    struct Awaiter {
        Gate* gate;
        // Once the gate is open a new asker does not suspend, since no later release would be sure
        // to wake it.
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiting.push_back(h); }
        void await_resume() const noexcept {}
    };

    // `open` is set first so a resumed coroutine that asks again passes straight through. The list
    // is swapped out before the loop, so nothing resumed here can change what is being walked.
    void release()
    {
        open = true;
        for (std::coroutine_handle<> h : std::exchange(waiting, {}))
            h.resume();
    }
};

// Never yields a dashboard: it waits while the gate is shut and then ends with an exception. The
// gate is a plain pointer and must outlive the wait.
QCoro::Task<MainDashboard> heldDashboard(Gate* gate)
{
    // A named local: GCC 12 can destroy an aggregate temporary of a co_await twice.
    Gate::Awaiter held{gate};
    co_await held;
    throw ApiException(QStringLiteral("The test window closed."));
}

// The `co_return` is never reached, but it makes this function a coroutine, so the exception is
// kept in the task instead of leaving the call itself.
QCoro::Task<MainDashboard> failedDashboard()
{
    throw ApiException(QStringLiteral("You're offline. Check your connection and try again."));
    co_return MainDashboard{};
}

// Only the flag is changed; the giving figures in the dashboard stay as the repository gave them.
QCoro::Task<MainDashboard> withoutGiving(std::shared_ptr<ChurchRepository> repository)
{
    MainDashboard d = co_await repository->mainDashboard();
    d.canViewGiving = false;
    co_return d;
}

// A finished answer with nothing in it, which is different from one still loading or one that
// failed.
QCoro::Task<QList<ChurchService>> noServices()
{
    co_return QList<ChurchService>{};
}

QCoro::Task<QList<GroupMember>> noMembers()
{
    co_return QList<GroupMember>{};
}

// A name missing from the map reads as an invalid `QVariant`, whose `toBool` is false, so a right
// is held only when it is named and true. Names not read here are ignored.
Permissions rightsOf(const QVariantMap& names)
{
    Permissions p;
    p.canViewMembers = names.value(QStringLiteral("canViewMembers")).toBool();
    p.canViewGiving = names.value(QStringLiteral("canViewGiving")).toBool();
    p.canRecordGiving = names.value(QStringLiteral("canRecordGiving")).toBool();
    p.canEditMembers = names.value(QStringLiteral("canEditMembers")).toBool();
    p.canManageGroups = names.value(QStringLiteral("canManageGroups")).toBool();
    p.canRecordAttendance = names.value(QStringLiteral("canRecordAttendance")).toBool();
    p.canManagePledges = names.value(QStringLiteral("canManagePledges")).toBool();
    p.canManageCampaigns = names.value(QStringLiteral("canManageCampaigns")).toBool();
    p.canManageUsers = names.value(QStringLiteral("canManageUsers")).toBool();
    p.canViewDocuments = names.value(QStringLiteral("canViewDocuments")).toBool();
    p.canManageDocuments = names.value(QStringLiteral("canManageDocuments")).toBool();
    p.canManageSermons = names.value(QStringLiteral("canManageSermons")).toBool();
    return p;
}

Me chosenUser(const QVariantMap& options)
{
    Me m;
    m.userName = QStringLiteral("ann@church.org");
    m.displayName = options.value(QStringLiteral("displayName"), QStringLiteral("ann wanjiru")).toString();
    m.permissions = rightsOf(options.value(QStringLiteral("rights")).toMap());
    m.church.name = QStringLiteral("GRACE community chapel");
    return m;
}

}  // namespace

// The lambdas inside capture `this`, so a state must stay at one address; it is held by
// `unique_ptr`, and retiring it moves only the pointer.
struct ScreenDataState {
    // The user is in place before the members below are made: RecordRights reads it at
    // once, and `me` keeps what it read first.
    explicit ScreenDataState(const QVariantMap& options) : user(chosenUser(options))
    {
        permissions.dependsOn(me);
        // This is the same version object that the delete flow's `bumpDataVersion` acts on in
        // `context()`.
        repository.dependsOn(&version, &DataVersion::stateChanged);

        // "demo" or an unknown value matches no branch and leaves `mainDashboard` null, which
        // makes `context()` fall back to the demo provider.
        const QString dashboard = options.value(QStringLiteral("dashboard"), QStringLiteral("demo")).toString();
        if (dashboard == QLatin1String("loading"))
            mainDashboard = std::make_unique<AsyncProvider<MainDashboard>>(Lifetime::kept, [this] { return heldDashboard(&gate); });
        else if (dashboard == QLatin1String("failed"))
            mainDashboard = std::make_unique<AsyncProvider<MainDashboard>>(Lifetime::kept, [] { return failedDashboard(); });
        else if (dashboard == QLatin1String("noGiving"))
            mainDashboard = std::make_unique<AsyncProvider<MainDashboard>>(Lifetime::kept, repository, withoutGiving);
        if (options.value(QStringLiteral("services")).toString() == QLatin1String("empty"))
            services = std::make_unique<AsyncProvider<QList<ChurchService>>>(Lifetime::kept, [] { return noServices(); });
        if (options.value(QStringLiteral("groupMembers")).toString() == QLatin1String("empty"))
            members = std::make_unique<AsyncProvider<QList<GroupMember>>>(Lifetime::kept, [] { return noMembers(); });
    }

    // Runs before any member is destroyed, so coroutines resumed here still find the providers
    // they answer to.
    ~ScreenDataState() { gate.release(); }

    // `setUp` calls this twice, and both results point at the same providers, so the home and
    // community pages share one set of data.
    ScreenContext context()
    {
        ScreenContext c;
        c.me = &me;
        c.permissions = &permissions;
        c.rights = &rights;
        c.mainDashboard = mainDashboard ? mainDashboard.get() : &data.mainDashboardProvider;
        c.membershipDashboard = &data.membershipDashboardProvider;
        c.groups = &data.groupsProvider;
        c.services = services ? services.get() : &data.servicesProvider;
        // With the empty replacement every group id gets the same provider; otherwise each id is
        // passed on to the demo data.
        c.groupMembers = [this](qint64 id) -> AsyncProvider<QList<GroupMember>>& { return members ? *members : data.groupMembersProvider(id); };
        c.repository = [this] { return repository.read(); };
        // Always answers no, so a page's delete is never confirmed.
        c.deleteFlow.confirm = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
        c.deleteFlow.bumpDataVersion = [this] { version.bump(); };
        c.desktop = &desktop;
        c.clock = clock;  // the demo church's day
        return c;
    }

    // Members are made in this order and destroyed in reverse. The gate comes first so it outlasts
    // the held dashboard's provider, the clock comes before the repository built on it, and the
    // two holders come last so they go before the providers they point to.
    Gate gate;
    std::shared_ptr<Clock> clock = qmlKitClock();
    std::shared_ptr<ChurchRepository> demo = std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0));
    DataVersion version;
    std::optional<Me> user;
    Provider<std::optional<Me>> me{[this] { return user; }};
    Provider<Permissions> permissions{[this] { return permissionsOf(me.read()); }};
    RecordRights rights{[this] { return me.read(); }, &me, &ProviderNode::changed};
    RepositoryProvider repository{[this] { return demo; }};
    DataProviders data{repository};
    QuietDesktop desktop;
    std::unique_ptr<AsyncProvider<MainDashboard>> mainDashboard;
    std::unique_ptr<AsyncProvider<QList<ChurchService>>> services;
    std::unique_ptr<AsyncProvider<QList<GroupMember>>> members;
    std::unique_ptr<HomeContextHolder> home;
    std::unique_ptr<CommunityContextHolder> community;
};

void ScreenDataKit::attach(QQmlEngine* engine)
{
    auto* kit = new ScreenDataKit(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("screenData"), kit);
}

ScreenDataKit::ScreenDataKit(QQmlEngine* engine) : QObject(engine), m_engine(engine) {}

// Defined here, where `ScreenDataState` is complete, as the `unique_ptr` members need in order to
// delete it.
ScreenDataKit::~ScreenDataKit() = default;

QObject* ScreenDataKit::contextFor(const QString& screen)
{
    if (!m_state)
        return nullptr;
    QObject* context = nullptr;
    // The group detail page shares the community holder; any other name leaves the context null.
    if (screen == QLatin1String("HomeScreen"))
        context = m_state->home.get();
    else if (screen == QLatin1String("CommunityScreen") || screen == QLatin1String("GroupDetailScreen"))
        context = m_state->community.get();
    // QML may take ownership of a parentless object returned from an invokable and collect it. The
    // state's `unique_ptr` already owns this one, so it would be deleted twice.
    if (context)
        QQmlEngine::setObjectOwnership(context, QQmlEngine::CppOwnership);
    return context;
}

void ScreenDataKit::setUp(const QVariantMap& options)
{
    // The new state is complete, holders included, before `m_state` changes, so `contextFor` never
    // sees half of one.
    auto next = std::make_unique<ScreenDataState>(options);
    next->home = std::make_unique<HomeContextHolder>(next->context());
    next->community = std::make_unique<CommunityContextHolder>(next->context());
    // The pages made on the last one may still be going; it goes with the kit.
    if (m_state)
        m_retired.push_back(std::move(m_state));
    m_state = std::move(next);
}
