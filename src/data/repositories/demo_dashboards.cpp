/*
 * Answers the three dashboard calls with the same error, thrown after answer() has been awaited.
 */
#include "data/repositories/demo_church_repository.h"

#include "core/network/api_exception.h"
#include "data/repositories/demo_church_data.h"

namespace {
// Returns the exception and leaves the throw to the caller, so each method visibly ends there.
ApiException notYet()
{
    return ApiException(QStringLiteral("This part of the demo is not available yet."));
}
}  // namespace

QCoro::Task<MainDashboard> DemoChurchRepository::mainDashboard()
{
    co_await answer();
    throw notYet();
}

QCoro::Task<GivingDashboard> DemoChurchRepository::givingDashboard()
{
    co_await answer();
    throw notYet();
}

QCoro::Task<MembershipDashboard> DemoChurchRepository::membershipDashboard()
{
    co_await answer();
    throw notYet();
}
