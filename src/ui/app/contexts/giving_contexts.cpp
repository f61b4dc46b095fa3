/*
 * Builds the giving screens' context and registers one holder factory for the three of them. Reads
 * go through provider pointers or lookups by id, while writes go to the repository and are
 * followed by a refresh callback that invalidates what they may have changed. Sheets and
 * navigation are callbacks that go back to the scope when called.
 */
#include "ui/app/contexts/giving_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"
#include "ui/routing/router.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"

GivingContext givingContextOf(AppScope& scope)
{
    // The closures copy this pointer, so they are valid only while the scope itself lives.
    AppScope* run = &scope;
    GivingContext c;
    c.me = &scope.meProvider();
    c.lookups = &scope.lookupsProvider();
    c.campaigns = &scope.campaignsProvider();
    c.dashboard = &scope.givingDashboardProvider();
    c.contributions = &scope.contributionsControllerProvider();
    // The reference in the return type is needed: a deduced type would drop it and ask for a copy
    // of the provider.
    c.contributionDetail = [run](qint64 id) -> AsyncProvider<ContributionDetail>& { return run->contributionDetailProvider(id); };
    c.memberDetail = [run](qint64 id) -> AsyncProvider<MemberDetail>& { return run->memberDetailProvider(id); };
    c.repository = [run] { return run->repository(); };
    // Invalidates the contribution, the list and both dashboards in each case, and member details
    // only for the ids given, since a contribution may have no member.
    c.refreshAfterWrite = [run](qint64 contributionId, std::optional<qint64> memberId, std::optional<qint64> previousMemberId) {
        run->contributionDetailProvider(contributionId).invalidate();
        run->contributionsControllerProvider().invalidate();
        run->mainDashboardProvider().invalidate();
        run->givingDashboardProvider().invalidate();
        if (memberId)
            run->memberDetailProvider(*memberId).invalidate();
        // Covers a contribution moved between members. From 3 to 5 both details are refreshed;
        // with 5 before and after, only the first check acts; from 3 to no member, the empty
        // optional differs from 3, so 3 is still refreshed.
        if (previousMemberId && previousMemberId != memberId)
            run->memberDetailProvider(*previousMemberId).invalidate();
    };
    c.deleteFlow = scope.deleteFlow();
    // The form's context is taken when the sheet opens.
    c.campaignSheet = [run](std::optional<Campaign> campaign) { return showNewCampaignSheet(formContextOf(*run), std::move(campaign)); };
    c.pledgeSheet = [run](QList<Campaign> campaigns) { return showNewPledgeSheet(formContextOf(*run), std::move(campaigns)); };
    c.sheets = &scope.sheetsProvider();
    c.toaster = &scope.toasterProvider();
    c.navigation.push = [run](QString location) { run->routerProvider().push(location); };
    c.navigation.replace = [run](QString location) { run->routerProvider().replace(location); };
    c.navigation.pop = [run] { run->routerProvider().pop(); };
    c.clock = scope.clock();
    return c;
}

void addGivingContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("GivingScreen"), QStringLiteral("ContributionFormScreen"), QStringLiteral("ContributionDetailScreen")},
                 [](AppScope& scope) { return std::make_unique<GivingContextHolder>(givingContextOf(scope)); });
}
