/*
 * Gives the giving screens their rights and currency from a user function that is called anew each
 * time, so a change of sign-in shows at the next question. After a write, it also invalidates the
 * providers that the gift touches.
 */
#include "ui/features/giving/giving_scope.h"

#include "data/auth/auth_state.h"
#include "ui/features/shared/crud/record_actions.h"

Permissions GivingScope::permissions() const
{
    return permissionsOf(me ? me() : std::nullopt);
}

bool GivingScope::canDo(const QString& entity, const QString& action) const
{
    // The leading :: is needed: without it the name would find this member instead of the free
    // function.
    return ::canDo(me ? me() : std::nullopt, entity, action);
}

QString GivingScope::baseCurrency() const
{
    const std::optional<Me> user = me ? me() : std::nullopt;
    return user ? user->church.baseCurrency : QStringLiteral("KES");
}

GivingScope givingScope(AppScope* scope)
{
    GivingScope out{.scope = scope, .me = {}};
    // The function stays empty without a scope, which the methods above treat as nobody signed in.
    // It holds a plain pointer, so it must not outlive the scope.
    if (scope)
        out.me = [scope] { return scope->meProvider().read(); };
    return out;
}

void refreshAfterGiftWrite(AppScope* scope, qint64 contributionId, std::optional<qint64> memberId, std::optional<qint64> previousMemberId)
{
    if (!scope)
        return;
    scope->contributionDetailProvider(contributionId).invalidate();
    scope->contributionsControllerProvider().invalidate();
    scope->mainDashboardProvider().invalidate();
    scope->givingDashboardProvider().invalidate();
    if (memberId)
        scope->memberDetailProvider(*memberId).invalidate();
    // Moving a gift from member 7 to member 9, or to nobody, refreshes 7 too; 7 to 7 was done
    // above.
    if (previousMemberId && previousMemberId != memberId)
        scope->memberDetailProvider(*previousMemberId).invalidate();
}
