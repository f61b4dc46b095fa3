#pragma once
// The application's locations: the route table in matching order, the five shell branches,
// and matching a location (path and query) to its route and arguments.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// How a route's page comes in: splash without a transition, sign-in and console fading,
// forms sliding up as full-screen dialogs, everything else with the platform's transition.
enum class PageKind { none, fade, modal, plain };
QString pageKindName(PageKind kind);

struct RouteDef {
    QString path;  // "" for the shell, whose branches carry the paths
    QString screen;
    PageKind page = PageKind::plain;
    QStringList arguments;  // "id", "member", "kind", "name"
};

struct BranchDef {
    QString path;
    QString screen;
};

class RouteTable {
public:
    // Matching tries these in order, so each "new" path comes before the ":id" beside it.
    static const QList<RouteDef>& routes();
    static const QList<BranchDef>& branches();
    static int shellRoute();
    // The branch whose path is exactly `path`.
    static std::optional<int> branchOf(const QString& path);
};

struct RouteMatch {
    QString location;  // as asked, query included
    QString path;      // without the query
    int route = -1;    // index into RouteTable::routes()
    std::optional<int> branch;  // a shell branch's path (route is then the shell)
    QString screen;
    PageKind page = PageKind::plain;
    // "id" and "member" as qint64 ("member" only when the query holds a number), "kind"
    // "members" or "contributions", "name" decoded or "Group".
    QVariantMap arguments;
};

// The path of a location: everything before its first "?".
QString locationPath(const QString& location);

// None when no route takes the location: an unknown path, or an ":id" that is not 1 to 18
// ASCII digits.
std::optional<RouteMatch> matchRoute(const QString& location);
