#include "ui/routing/route_redirect.h"

#include "ui/routing/route_table.h"

std::optional<QString> redirect(const RouteAuth& auth, const QString& location)
{
    const QString path = locationPath(location);
    const auto to = [&](const char* target) -> std::optional<QString> {
        const QString where = QString::fromLatin1(target);
        if (path == where)
            return std::nullopt;
        return where;
    };

    switch (auth.state) {
    case SignInKind::restoring:
        return to("/splash");
    case SignInKind::signedOut:
        return to("/login");
    case SignInKind::signedIn:
        break;
    }
    if (auth.isPlatformAdmin)
        return to("/platform");

    const Permissions& can = auth.permissions;
    if (path == QLatin1String("/platform") || path == QLatin1String("/splash") || path == QLatin1String("/login"))
        return QStringLiteral("/home");
    if ((path.startsWith(QLatin1String("/giving")) || path.startsWith(QLatin1String("/contribution"))) && !can.canViewGiving)
        return QStringLiteral("/home");
    // The shell hides the register from a user who may not view members; its screen checks
    // no right of its own, so it is gated here (its forms then reach "/home" in two steps).
    if (path == QLatin1String("/members") && !can.canViewMembers)
        return QStringLiteral("/home");
    if (path == QLatin1String("/member/new") && !can.canEditMembers)
        return QStringLiteral("/members");
    if (path == QLatin1String("/contribution/new") && !can.canRecordGiving)
        return QStringLiteral("/giving");
    if (path.startsWith(QLatin1String("/member/")) && path.endsWith(QLatin1String("/edit")) && !can.canEditMembers)
        return QStringLiteral("/members");
    if ((path == QLatin1String("/sermons/new") || (path.startsWith(QLatin1String("/sermons/")) && path.endsWith(QLatin1String("/edit"))))
        && !can.canManageSermons)
        return QStringLiteral("/sermons");
    if (path == QLatin1String("/users") && !can.canManageUsers)
        return QStringLiteral("/profile");
    return std::nullopt;
}
