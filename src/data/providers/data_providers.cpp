/*
 * Binds every data provider to the single repository call that fills it. Each small coroutine
 * takes a repository and, for the keyed ones, an id or key, awaits one operation and returns its
 * answer; the constructor hands these coroutines to the providers as function pointers together
 * with the shared repository provider. The providers decide when to run them, so no fetching logic
 * lives here. Resetting between sessions goes through the same objects and starts no reads.
 */
#include "data/providers/data_providers.h"

#include <memory>

namespace {

using Repository = std::shared_ptr<ChurchRepository>;

// The repository comes by value, here and in the coroutines below: the coroutine frame then owns a
// share of it, so a rebuild of the repository during the wait cannot destroy the one still
// answering.
QCoro::Task<Lookups> lookupsOf(Repository repository) { co_return co_await repository->lookups(); }
QCoro::Task<MainDashboard> mainDashboardOf(Repository repository) { co_return co_await repository->mainDashboard(); }
QCoro::Task<GivingDashboard> givingDashboardOf(Repository repository) { co_return co_await repository->givingDashboard(); }
QCoro::Task<MembershipDashboard> membershipDashboardOf(Repository repository) { co_return co_await repository->membershipDashboard(); }
QCoro::Task<QList<ChurchGroup>> groupsOf(Repository repository) { co_return co_await repository->groups(); }
QCoro::Task<QList<ChurchService>> servicesOf(Repository repository) { co_return co_await repository->services(); }
QCoro::Task<QList<Campaign>> campaignsOf(Repository repository) { co_return co_await repository->campaigns(); }
QCoro::Task<QList<AppUser>> usersOf(Repository repository) { co_return co_await repository->users(); }
QCoro::Task<QList<AppRole>> rolesOf(Repository repository) { co_return co_await repository->roles(); }
QCoro::Task<MemberDetail> memberOf(Repository repository, qint64 id) { co_return co_await repository->member(id); }
QCoro::Task<ContributionDetail> contributionOf(Repository repository, qint64 id) { co_return co_await repository->contribution(id); }
QCoro::Task<QList<GroupMember>> groupMembersOf(Repository repository, qint64 groupId) { co_return co_await repository->groupMembers(groupId); }
QCoro::Task<QList<ExportKind>> exportKindsOf(Repository repository) { co_return co_await repository->exportKinds(); }
QCoro::Task<ExportTable> exportOf(Repository repository, ExportKey key)
{
    // A named local: GCC 12 can destroy an aggregate temporary of a co_await twice.
    ExportFilter filter{.from = key.from, .to = key.to, .status = key.status};
    co_return co_await repository->exportTable(key.kind, std::move(filter));
}

}  // namespace

// The paged controllers keep a reference to the repository provider, so it must outlive this
// object.
DataProviders::DataProviders(RepositoryProvider& repository)
    : lookupsProvider(Lifetime::kept, repository, lookupsOf),
      mainDashboardProvider(Lifetime::autoDispose, repository, mainDashboardOf),
      givingDashboardProvider(Lifetime::autoDispose, repository, givingDashboardOf),
      membershipDashboardProvider(Lifetime::autoDispose, repository, membershipDashboardOf),
      groupsProvider(Lifetime::autoDispose, repository, groupsOf),
      servicesProvider(Lifetime::autoDispose, repository, servicesOf),
      campaignsProvider(Lifetime::autoDispose, repository, campaignsOf),
      usersProvider(Lifetime::autoDispose, repository, usersOf),
      rolesProvider(Lifetime::autoDispose, repository, rolesOf),
      memberDetailProvider(repository, memberOf),
      contributionDetailProvider(repository, contributionOf),
      groupMembersProvider(repository, groupMembersOf),
      exportKindsProvider(Lifetime::autoDispose, repository, exportKindsOf),
      exportProvider(repository, exportOf),
      membersControllerProvider(repository),
      contributionsControllerProvider(repository)
{
}

void DataProviders::startAfresh()
{
    // Clears the search and filter directly instead of through setSearch and setFilter, which
    // would each reload the list.
    membersControllerProvider.startAfresh();
    contributionsControllerProvider.startAfresh();
    // The lookups are built with Lifetime::kept, so losing their last watcher is not what drops
    // them; they have to be released here.
    lookupsProvider.releaseIfUnused();
    exportProvider.releaseUnused();
}
