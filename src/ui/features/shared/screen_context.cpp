#include "ui/features/shared/screen_context.h"

#include "ui/app/app_scope.h"
#include "ui/widgets/sheets.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"
#include "ui/features/shared/crud/desktop.h"

#include <QUrl>

ScreenContext screenContextOf(AppScope& scope)
{
    ScreenContext c;
    c.me = &scope.meProvider();
    c.permissions = &scope.permissionsProvider();
    c.rights = &scope.recordRightsProvider();
    c.mainDashboard = &scope.mainDashboardProvider();
    c.membershipDashboard = &scope.membershipDashboardProvider();
    c.groups = &scope.groupsProvider();
    c.services = &scope.servicesProvider();
    c.groupMembers = [&scope](qint64 id) -> AsyncProvider<QList<GroupMember>>& { return scope.groupMembersProvider(id); };
    c.repository = [&scope] { return scope.repository(); };
    c.deleteFlow = scope.deleteFlow();
    const QPointer<Sheets> sheets(&scope.sheetsProvider());
    c.sheets.groupSheet = [sheets](std::optional<ChurchGroup> group) { return showNewGroupSheet(sheets, std::move(group)); };
    c.sheets.attendanceSheet = [sheets](std::optional<ChurchService> service) { return showRecordAttendanceSheet(sheets, std::move(service)); };
    c.sheets.addGroupMemberSheet = [sheets](ChurchGroup group) { return showAddGroupMemberSheet(sheets, std::move(group)); };
    c.desktop = &scope.desktopProvider();
    c.clock = scope.clock();
    Router* router = &scope.routerProvider();
    c.navigation.push = [router](QString location) { router->push(location); };
    c.navigation.go = [router](QString location) { router->go(location); };
    c.navigation.pop = [router] { router->pop(); };
    return c;
}

std::optional<QUrl> phoneLink(const QString& scheme, const std::optional<QString>& phone)
{
    if (!phone)
        return std::nullopt;
    QString digits;
    for (const QChar c : *phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    url.setPath(QLatin1Char('+') + digits);
    return url;
}
