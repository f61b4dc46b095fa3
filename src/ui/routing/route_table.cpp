#include "ui/routing/route_table.h"

#include <QByteArray>

namespace {

const QString kShellScreen = QStringLiteral("AppShell");

// Record ids in paths and queries: 1 to 18 ASCII digits, so they always fit a qint64.
std::optional<qint64> recordId(const QString& text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

// A query component as a form encodes it: "+" is a space, then percent-decoding as UTF-8.
QString decodeComponent(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// The first value of `key` in the query; none when absent.
std::optional<QString> queryValue(const QString& query, const QString& key)
{
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = decodeComponent(eq < 0 ? pair : pair.left(eq));
        if (name == key)
            return eq < 0 ? QString() : decodeComponent(pair.mid(eq + 1));
    }
    return std::nullopt;
}

// Matches `segments` against a pattern such as "/member/:id/edit"; fills the path parameters.
bool matchPattern(const QString& pattern, const QStringList& segments, QVariantMap& params)
{
    const QStringList parts = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != segments.size())
        return false;
    QVariantMap found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString& segment = segments[i];
        if (part == QLatin1String(":id")) {
            const std::optional<qint64> id = recordId(segment);
            if (!id)
                return false;
            found.insert(QStringLiteral("id"), *id);
        } else if (part.startsWith(QLatin1Char(':'))) {
            if (segment.isEmpty())
                return false;
            found.insert(part.mid(1), segment);
        } else if (part != segment) {
            return false;
        }
    }
    params = found;
    return true;
}

}  // namespace

QString pageKindName(PageKind kind)
{
    switch (kind) {
    case PageKind::none:
        return QStringLiteral("none");
    case PageKind::fade:
        return QStringLiteral("fade");
    case PageKind::modal:
        return QStringLiteral("modal");
    case PageKind::plain:
        break;
    }
    return QStringLiteral("plain");
}

const QList<RouteDef>& RouteTable::routes()
{
    static const QList<RouteDef> table = {
        {"/splash", "SplashScreen", PageKind::none, {}},
        {"/login", "LoginScreen", PageKind::fade, {}},
        {"", kShellScreen, PageKind::none, {}},
        {"/member/new", "MemberFormScreen", PageKind::modal, {}},
        {"/member/:id", "MemberDetailScreen", PageKind::plain, {"id"}},
        {"/member/:id/edit", "MemberFormScreen", PageKind::modal, {"id"}},
        {"/contribution/new", "ContributionFormScreen", PageKind::modal, {"member"}},
        {"/contribution/:id", "ContributionDetailScreen", PageKind::plain, {"id"}},
        {"/contribution/:id/edit", "ContributionFormScreen", PageKind::modal, {"id"}},
        {"/sermons", "SermonsScreen", PageKind::plain, {}},
        {"/sermons/new", "SermonFormScreen", PageKind::modal, {}},
        {"/sermons/:id", "SermonDetailScreen", PageKind::plain, {"id"}},
        {"/sermons/:id/edit", "SermonFormScreen", PageKind::modal, {"id"}},
        {"/documents", "DocumentsScreen", PageKind::plain, {}},
        {"/exports", "ExportsScreen", PageKind::plain, {}},
        {"/users", "UsersScreen", PageKind::plain, {}},
        {"/platform", "PlatformScreen", PageKind::fade, {}},
        {"/data", "DataScreen", PageKind::plain, {}},
        {"/data/import/:kind", "ImportScreen", PageKind::plain, {"kind"}},
        {"/group/:id", "GroupDetailScreen", PageKind::plain, {"id", "name"}},
    };
    return table;
}

const QList<BranchDef>& RouteTable::branches()
{
    static const QList<BranchDef> table = {
        {"/home", "HomeScreen"},
        {"/members", "MembersScreen"},
        {"/giving", "GivingScreen"},
        {"/community", "CommunityScreen"},
        {"/profile", "ProfileScreen"},
    };
    return table;
}

int RouteTable::shellRoute()
{
    return 2;
}

std::optional<int> RouteTable::branchOf(const QString& path)
{
    const QList<BranchDef>& all = branches();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].path == path)
            return int(i);
    }
    return std::nullopt;
}

QString locationPath(const QString& location)
{
    const qsizetype q = location.indexOf(QLatin1Char('?'));
    return q < 0 ? location : location.left(q);
}

std::optional<RouteMatch> matchRoute(const QString& location)
{
    const QString path = locationPath(location);
    const QString query = path.size() < location.size() ? location.mid(path.size() + 1) : QString();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;

    RouteMatch match;
    match.location = location;
    match.path = path;

    if (const std::optional<int> branch = RouteTable::branchOf(path)) {
        match.route = RouteTable::shellRoute();
        match.branch = branch;
        match.screen = RouteTable::branches()[*branch].screen;
        match.page = PageKind::none;
        return match;
    }

    // Split keeping empty segments, so "/members/" or "//member/1" match nothing.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    const QList<RouteDef>& routes = RouteTable::routes();
    for (qsizetype i = 0; i < routes.size(); ++i) {
        const RouteDef& route = routes[i];
        if (route.path.isEmpty() || !matchPattern(route.path, segments, match.arguments))
            continue;
        match.route = int(i);
        match.screen = route.screen;
        match.page = route.page;
        if (route.arguments.contains(QLatin1String("member"))) {
            const std::optional<QString> member = queryValue(query, QStringLiteral("member"));
            if (const std::optional<qint64> id = member ? recordId(*member) : std::nullopt)
                match.arguments.insert(QStringLiteral("member"), *id);
        }
        if (route.arguments.contains(QLatin1String("kind"))) {
            const bool members = match.arguments.value(QStringLiteral("kind")).toString() == QLatin1String("members");
            match.arguments.insert(QStringLiteral("kind"), members ? QStringLiteral("members") : QStringLiteral("contributions"));
        }
        if (route.arguments.contains(QLatin1String("name")))
            match.arguments.insert(QStringLiteral("name"), queryValue(query, QStringLiteral("name")).value_or(QStringLiteral("Group")));
        return match;
    }
    return std::nullopt;
}
