/*
 * Answers the repository's calls for campaigns, pledges, groups and services with one and the same
 * error. Each method awaits answer() and then throws what notYet() builds, so no data is read or
 * changed and the arguments go unused.
 */
#include "data/repositories/demo_church_repository.h"

#include "core/network/api_exception.h"
#include "data/repositories/demo_church_data.h"

namespace {
// The one place for the message, so that all methods here fail with the same text.
ApiException notYet()
{
    return ApiException(QStringLiteral("This part of the demo is not available yet."));
}
}  // namespace

QCoro::Task<QList<Campaign>> DemoChurchRepository::campaigns()
{
    // The co_await makes this a coroutine, so the exception is kept in the task and reaches the
    // caller when the task is awaited, not at the call itself.
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::createCampaign(NewCampaign c)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::updateCampaign(Campaign existing, NewCampaign c)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::deleteCampaign(Campaign c)
{
    co_await answer();
    throw notYet();
}

// A Task<void> fails in the same way: a caller that never awaits the task does not see the error.
QCoro::Task<void> DemoChurchRepository::createPledge(NewPledge p)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::updatePledge(Pledge existing, NewPledge p)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::deletePledge(Pledge p)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<QList<ChurchGroup>> DemoChurchRepository::groups()
{
    co_await answer();
    throw notYet();
}

// The group id is not looked at, so an unknown group gets the same answer as a known one.
QCoro::Task<QList<GroupMember>> DemoChurchRepository::groupMembers(qint64 groupId)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::createGroup(NewGroup g)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::updateGroup(ChurchGroup existing, NewGroup g)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::deleteGroup(ChurchGroup g)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role)
{
    co_await answer();
    throw notYet();
}

// No co_return is needed for the list, because the throw ends every path.
QCoro::Task<QList<ChurchService>> DemoChurchRepository::services(int take)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::createService(NewService s)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::updateService(ChurchService existing, NewService s)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::deleteService(ChurchService s)
{
    co_await answer();
    throw notYet();
}
