#include "ui/routing/router.h"

#include "ui/engine/engine_instance.h"

#include <QJSEngine>

namespace {

const QString kSplash = QStringLiteral("/splash");

// Routes shown alone on the root stack, with no shell under them.
bool showsAlone(const RouteMatch& match)
{
    return match.path == QLatin1String("/splash") || match.path == QLatin1String("/login") || match.path == QLatin1String("/platform");
}

}  // namespace

Router::Router(QObject* parent) : Router(&redirect, parent) {}

Router::Router(RedirectFunction redirect, QObject* parent) : QObject(parent), m_redirect(std::move(redirect))
{
    Entry splash;
    splash.id = m_nextId++;
    splash.match = matchRoute(kSplash);
    splash.location = kSplash;
    m_root.append(splash);
    m_location = kSplash;
}

Router::~Router()
{
    // Nobody awaiting a page may be left hanging.
    for (qsizetype i = m_root.size() - 1; i >= 0; --i) {
        if (m_root[i].handle)
            m_root[i].handle->close(QVariant());
    }
}

Router* RouterSingleton::create(QQmlEngine*, QJSEngine* js)
{
    return EngineInstance<Router>::create(js, [] { return new Router; });
}

PageHandle* Router::go(const QString& location)
{
    return navigate(resolve(location), Mode::go);
}

PageHandle* Router::push(const QString& location)
{
    return navigate(resolve(location), Mode::push);
}

PageHandle* Router::replace(const QString& location)
{
    return navigate(resolve(location), Mode::replace);
}

bool Router::pop(const QVariant& result)
{
    // The branches hold only their first screens, so only the root stack has pages to take.
    if (m_root.size() < 2)
        return false;
    apply(int(m_root.size()) - 1, {}, result);
    return true;
}

PageHandle* Router::pushPage(const QVariant& component, const QVariantMap& properties)
{
    Entry page;
    page.kind = EntryKind::page;
    if (QObject* object = component.value<QObject*>())
        page.componentObject = object;
    else
        page.componentValue = component;
    page.properties = properties;
    return apply(int(m_root.size()), {page});
}

void Router::goBranch(int branch)
{
    const QList<BranchDef>& branches = RouteTable::branches();
    if (branch < 0 || branch >= branches.size())
        return;
    const QString path = branches[branch].path;
    if (!hasShell()) {
        go(path);
        return;
    }
    const Target target = resolve(path);
    if (target.location != path) {
        navigate(target, Mode::go);
        return;
    }
    if (branch == m_branch)
        Q_EMIT branchReset(branch);
    else
        setBranch(branch);
    apply(1, {});
}

QVariantList Router::entries() const
{
    QVariantList out;
    for (const Entry& entry : m_root)
        out.append(describe(entry));
    return out;
}

QVariantMap Router::branchRoute(int branch) const
{
    const QList<BranchDef>& branches = RouteTable::branches();
    if (branch < 0 || branch >= branches.size())
        return {};
    return {{"kind", QStringLiteral("branch")},
            {"screen", branches[branch].screen},
            {"path", branches[branch].path},
            {"location", branches[branch].path},
            {"page", pageKindName(PageKind::none)},
            {"arguments", QVariantMap()}};
}

void Router::setAuth(const RouteAuth& auth)
{
    m_auth = auth;
    Q_EMIT authChanged();
    const QString here = location();
    if (!m_redirect(m_auth, locationPath(here)))
        return;
    navigate(resolve(here), Mode::go);
}

QString Router::location() const
{
    return m_location;
}

Router::Target Router::resolve(const QString& location) const
{
    QString current = location;
    for (int hop = 0;; ++hop) {
        const std::optional<QString> next = m_redirect(m_auth, locationPath(current));
        if (!next)
            break;
        if (hop == maxHops)
            return {location, std::nullopt};
        current = *next;
    }
    return {current, matchRoute(current)};
}

PageHandle* Router::navigate(const Target& target, Mode mode)
{
    const bool alone = target.match && showsAlone(*target.match);
    const std::optional<int> branch = target.match ? target.match->branch : std::nullopt;
    if (alone || branch)
        mode = Mode::go;
    if (mode == Mode::push && !hasShell())
        mode = Mode::go;
    if (mode == Mode::replace && !(hasShell() && m_root.size() > 1))
        mode = Mode::go;

    switch (mode) {
    case Mode::push:
        return apply(int(m_root.size()), {routeEntry(target)});
    case Mode::replace:
        return apply(int(m_root.size()) - 1, {routeEntry(target)});
    case Mode::go:
        break;
    }

    if (alone) {
        const Entry& bottom = m_root.first();
        if (bottom.kind == EntryKind::route && bottom.match && bottom.match->path == target.match->path)
            return apply(1, {});
        return apply(0, {routeEntry(target)});
    }
    if (branch) {
        if (!hasShell()) {
            setBranch(*branch);
            return apply(0, {shellEntry()});
        }
        setBranch(*branch);
        Q_EMIT branchReset(*branch);
        return apply(1, {});
    }
    if (hasShell())
        return apply(1, {routeEntry(target)});
    setBranch(0);
    return apply(0, {shellEntry(), routeEntry(target)});
}

PageHandle* Router::apply(int keep, QList<Entry> added, const QVariant& result)
{
    QList<Entry> dropped = m_root.mid(keep);
    m_root.resize(keep);
    QVariantList described;
    for (Entry& entry : added) {
        entry.id = m_nextId++;
        m_root.append(entry);
        described.append(describe(entry));
    }
    PageHandle* top = handleOf(m_root.last());

    QString here;
    for (qsizetype i = m_root.size() - 1; i >= 0 && here.isEmpty(); --i) {
        const Entry& entry = m_root[i];
        if (entry.kind == EntryKind::shell)
            here = RouteTable::branches()[m_branch].path;
        else if (entry.kind != EntryKind::page)
            here = entry.location;
    }
    const bool moved = here != m_location;
    m_location = here;

    Q_EMIT stackChanged(keep, described);
    if (moved)
        Q_EMIT locationChanged();
    // The dropped pages close from the top down; only the page a pop took gets its result.
    for (qsizetype i = dropped.size() - 1; i >= 0; --i) {
        if (dropped[i].handle)
            dropped[i].handle->close(i == dropped.size() - 1 ? result : QVariant());
    }
    return top;
}

Router::Entry Router::routeEntry(const Target& target)
{
    Entry entry;
    entry.kind = target.match ? EntryKind::route : EntryKind::notFound;
    entry.match = target.match;
    entry.location = target.location;
    return entry;
}

Router::Entry Router::shellEntry()
{
    Entry entry;
    entry.kind = EntryKind::shell;
    return entry;
}

PageHandle* Router::handleOf(Entry& entry)
{
    if (!entry.handle) {
        entry.handle = new PageHandle(this);
        // Handed to QML, it stays the router's to delete.
        QJSEngine::setObjectOwnership(entry.handle, QJSEngine::CppOwnership);
    }
    return entry.handle;
}

void Router::setBranch(int branch)
{
    if (branch == m_branch)
        return;
    m_branch = branch;
    Q_EMIT currentBranchChanged();
}

bool Router::hasShell() const
{
    return !m_root.isEmpty() && m_root.first().kind == EntryKind::shell;
}

QVariantMap Router::describe(const Entry& entry) const
{
    QVariantMap out;
    out.insert(QStringLiteral("id"), entry.id);
    switch (entry.kind) {
    case EntryKind::route:
        out.insert(QStringLiteral("kind"), QStringLiteral("route"));
        out.insert(QStringLiteral("screen"), entry.match->screen);
        out.insert(QStringLiteral("page"), pageKindName(entry.match->page));
        out.insert(QStringLiteral("location"), entry.location);
        out.insert(QStringLiteral("path"), entry.match->path);
        out.insert(QStringLiteral("arguments"), entry.match->arguments);
        break;
    case EntryKind::shell:
        out.insert(QStringLiteral("kind"), QStringLiteral("shell"));
        out.insert(QStringLiteral("screen"), RouteTable::routes()[RouteTable::shellRoute()].screen);
        out.insert(QStringLiteral("page"), pageKindName(PageKind::plain));
        break;
    case EntryKind::notFound:
        out.insert(QStringLiteral("kind"), QStringLiteral("notFound"));
        out.insert(QStringLiteral("page"), pageKindName(PageKind::plain));
        out.insert(QStringLiteral("location"), entry.location);
        break;
    case EntryKind::page:
        out.insert(QStringLiteral("kind"), QStringLiteral("page"));
        out.insert(QStringLiteral("page"), pageKindName(PageKind::plain));
        out.insert(QStringLiteral("component"), entry.componentObject ? QVariant::fromValue(entry.componentObject.data()) : entry.componentValue);
        out.insert(QStringLiteral("properties"), entry.properties);
        break;
    }
    return out;
}

QObject* Router::contextFor(const QString& screen) const
{
    return m_contexts ? m_contexts(screen) : nullptr;
}
