#include "data/repositories/local_church_repository.h"

// Dashboards of the church file; replaced wholesale by their own code.

QCoro::Task<MainDashboard> LocalChurchRepository::mainDashboard()
{
    notAvailableYet(QStringLiteral("Dashboards"));
    co_return {};
}

QCoro::Task<GivingDashboard> LocalChurchRepository::givingDashboard()
{
    notAvailableYet(QStringLiteral("Dashboards"));
    co_return {};
}

QCoro::Task<MembershipDashboard> LocalChurchRepository::membershipDashboard()
{
    notAvailableYet(QStringLiteral("Dashboards"));
    co_return {};
}
