/*
 * Builds the two contexts that other features reuse: one for the quick forms and one for the home
 * and community screens. The screen context's sheet callbacks each build a new form context when
 * they run, so the two meet only at the moment a sheet opens. Both hold references to the scope
 * and must not outlive it.
 */
#include "ui/app/contexts/shared_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"
#include "ui/routing/router.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"

FormContext formContextOf(AppScope& scope)
{
    FormContext context;
    context.repository = [&scope] { return scope.repository(); };
    context.lookups = &scope.lookupsProvider();
    context.dataVersion = &scope.dataVersionProvider();
    context.toaster = &scope.toasterProvider();
    context.clock = scope.clock();
    const QPointer<Sheets> sheets(&scope.sheetsProvider());
    // The inner lambda's reference is bound to the scope itself, not to the outer closure, so the
    // picker may go on using it after this callback has returned. The sheets pointer is copied and
    // turns null if they are destroyed first.
    context.pickMember = [sheets, &scope] { return ::pickMember(sheets, [&scope] { return scope.repository(); }); };
    context.sheets = sheets;
    return context;
}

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
    // Spelling out the reference return type hands back the scope's own provider for that group;
    // without it the lambda would try to copy it.
    c.groupMembers = [&scope](qint64 id) -> AsyncProvider<QList<GroupMember>>& { return scope.groupMembersProvider(id); };
    c.repository = [&scope] { return scope.repository(); };
    c.deleteFlow = scope.deleteFlow();
    // The form's context is taken when the sheet opens.
    c.sheets.groupSheet = [&scope](std::optional<ChurchGroup> group) { return showNewGroupSheet(formContextOf(scope), std::move(group)); };
    c.sheets.attendanceSheet = [&scope](std::optional<ChurchService> service) {
        return showRecordAttendanceSheet(formContextOf(scope), std::move(service));
    };
    c.sheets.addGroupMemberSheet = [&scope](ChurchGroup group) { return showAddGroupMemberSheet(formContextOf(scope), std::move(group)); };
    c.desktop = &scope.desktopProvider();
    c.clock = scope.clock();
    // Held without a guard, so the router must still exist whenever a screen navigates.
    Router* router = &scope.routerProvider();
    c.navigation.push = [router](QString location) { router->push(location); };
    c.navigation.go = [router](QString location) { router->go(location); };
    c.navigation.pop = [router] { router->pop(); };
    return c;
}
