/*
 * Answers the campaign and pledge calls by handing the feature's name to notAvailableYet, without
 * reading their arguments.
 */
#include "data/repositories/local_church_repository.h"

// Campaigns and pledges of the church file; replaced wholesale by their own code.

QCoro::Task<QList<Campaign>> LocalChurchRepository::campaigns()
{
    notAvailableYet(QStringLiteral("Campaigns"));
    // The co_return makes this a coroutine, so an exception thrown in its body is kept in the task
    // and reaches the caller at co_await, not at the call.
    co_return {};
}

QCoro::Task<void> LocalChurchRepository::createCampaign(NewCampaign c)
{
    notAvailableYet(QStringLiteral("Campaigns"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::updateCampaign(Campaign existing, NewCampaign c)
{
    notAvailableYet(QStringLiteral("Campaigns"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::deleteCampaign(Campaign c)
{
    notAvailableYet(QStringLiteral("Campaigns"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::createPledge(NewPledge p)
{
    // Pledge calls pass a name of their own, apart from the campaigns'.
    notAvailableYet(QStringLiteral("Pledges"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::updatePledge(Pledge existing, NewPledge p)
{
    notAvailableYet(QStringLiteral("Pledges"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::deletePledge(Pledge p)
{
    notAvailableYet(QStringLiteral("Pledges"));
    co_return;
}
