/*
 * Builds separate contexts for the member list, form and profile, joins them into one, and
 * registers a single holder factory for the three screens. Provider pointers are taken when the
 * context is built, while details by id, the repository and the pledge sheet are reached through
 * the scope when needed. The holder is also given the documents context, because the member
 * profile shows documents too.
 */
#include "ui/app/contexts/members_contexts.h"

#include "core/config/build_config.h"
#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"
#include "ui/routing/router.h"
#include "ui/widgets/toaster.h"

MemberListContext memberListContextOf(AppScope& scope)
{
    // Designated initialisers have to follow the order in which the struct declares its fields,
    // here and in the two contexts below; a field left out takes its default.
    return MemberListContext{.members = &scope.membersControllerProvider(),
                             .repository = &scope.repositoryProvider(),
                             .permissions = &scope.permissionsProvider(),
                             .router = &scope.routerProvider(),
                             .debouncers = timerDebouncers()};
}

MemberFormContext memberFormContextOf(AppScope& scope)
{
    // Both dashboards are handed over beside the member list, so the form can reach the figures a
    // saved member may alter. The detail lookup returns a reference to the scope's provider for
    // that id, not a copy.
    return MemberFormContext{.lookups = &scope.lookupsProvider(),
                             .detail = [&scope](qint64 id) -> AsyncProvider<MemberDetail>& { return scope.memberDetailProvider(id); },
                             .repository = [&scope] { return scope.repository(); },
                             .members = &scope.membersControllerProvider(),
                             .mainDashboard = &scope.mainDashboardProvider(),
                             .membershipDashboard = &scope.membershipDashboardProvider(),
                             .toaster = &scope.toasterProvider(),
                             .router = &scope.routerProvider(),
                             .clock = scope.clock()};
}

MemberProfileContext memberProfileContextOf(AppScope& scope)
{
    // The pledge callback returns nothing, so the profile gets no result from the sheet directly.
    // The form context is made only when the callback runs.
    return MemberProfileContext{.detail = [&scope](qint64 id) -> AsyncProvider<MemberDetail>& { return scope.memberDetailProvider(id); },
                                .permissions = &scope.permissionsProvider(),
                                .me = &scope.meProvider(),
                                .router = &scope.routerProvider(),
                                .desktop = &scope.desktopProvider(),
                                .deleteFlow = scope.deleteFlow(),
                                .repository = [&scope] { return scope.repository(); },
                                .chatAddress = QString::fromUtf8(BuildConfig::chatUrl),
                                // The profile reloads through the sheet's data-version bump.
                                .editPledge = [&scope](Pledge pledge) { showEditPledgeSheet(formContextOf(scope), std::move(pledge)); }};
}

MembersContext membersContextOf(AppScope& scope)
{
    return MembersContext{.list = memberListContextOf(scope), .form = memberFormContextOf(scope), .profile = memberProfileContextOf(scope)};
}

void addMembersContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("MembersScreen"), QStringLiteral("MemberDetailScreen"), QStringLiteral("MemberFormScreen")},
                 [](AppScope& scope) {
                     // The lookup happens when this factory runs, not at registration, so the
                     // order of the add calls is free as long as DocumentsScreen is registered by
                     // then. The name must match the one in addContentContexts, and the cast
                     // yields null if the object found is not a ContentContextHolder.
                     auto* documents = qobject_cast<ContentContextHolder*>(scope.screenContexts().forScreen(QStringLiteral("DocumentsScreen")));
                     return std::make_unique<MembersContextHolder>(membersContextOf(scope), documents);
                 });
}
