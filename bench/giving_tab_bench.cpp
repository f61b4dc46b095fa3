// The giving tab's first page: the repository's page, grouped by day and applied to the
// tab's list model, beside the bare repository call it wraps (its floor here).
#include "bench_support.h"

#include "features/giving/contribution_groups.h"

#include <QDateTime>

namespace {

QCoro::Task<Paged<ContributionSummary>> firstPage()
{
    return church().repository->contributions(std::nullopt, 0, QStringLiteral("all"), 30);
}

BENCH_COMPARE(
    "giving/contributions_tab_first_page",
    [] {
        ContributionGroupsModel model;
        const Paged<ContributionSummary> page = runTask(firstPage());
        model.setGroups(groupContributionsByDay(page.items, QDateTime::currentDateTime()));
        benchmark::DoNotOptimize(model.rowCount());
    },
    [] { benchmark::DoNotOptimize(runTask(firstPage())); });

}  // namespace
