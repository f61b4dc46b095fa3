/*
 * Answers questions about rights and currency by reading the current user on each call, treating a
 * missing provider like nobody signed in.
 */
#include "ui/features/giving/giving_context.h"

#include "data/auth/auth_state.h"

namespace {

std::optional<Me> givingUser(Provider<std::optional<Me>>* me)
{
    return me ? me->read() : std::nullopt;
}

}  // namespace

Permissions GivingContext::permissions() const
{
    return permissionsOf(givingUser(me));
}

bool GivingContext::canDo(const QString& entity, const QString& action) const
{
    // The leading :: is needed, as the member would otherwise hide the free function.
    return ::canDo(givingUser(me), entity, action);
}

QString GivingContext::baseCurrency() const
{
    const std::optional<Me> user = givingUser(me);
    return user ? user->church.baseCurrency : QStringLiteral("KES");
}
