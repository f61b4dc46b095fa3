/*
 * Adapts the two list operations of the repository to the one Fetch signature that PagedController
 * calls, and gives each list its starting filter.
 */
#include "data/providers/paged_controller.h"

namespace {

QCoro::Task<Paged<MemberSummary>> fetchMembers(std::shared_ptr<ChurchRepository> repository, std::optional<QString> search, QString filter,
                                               int skip, int take)
{
    // The operations order their parameters differently, and swapped integers would still compile.
    // With 30 rows held, the next page is take 30, skip 30.
    co_return co_await repository->members(std::move(filter), std::move(search), take, skip);
}

QCoro::Task<Paged<ContributionSummary>> fetchContributions(std::shared_ptr<ChurchRepository> repository, std::optional<QString> search,
                                                           QString filter, int skip, int take)
{
    co_return co_await repository->contributions(std::move(search), skip, std::move(filter), take);
}

}  // namespace

// The filter given here is also the one startAfresh returns to.
MembersController::MembersController(RepositoryProvider& repository, QObject* parent)
    : PagedController<MemberSummary>(repository, fetchMembers, MemberFilter::active, parent)
{
}

ContributionsController::ContributionsController(RepositoryProvider& repository, QObject* parent)
    : PagedController<ContributionSummary>(repository, fetchContributions, ContributionStatusFilter::all, parent)
{
}
