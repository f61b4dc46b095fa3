/*
 * Builds the profile screen's context from two sources and registers its holder factory: the
 * account part points to an object shared with the sign-in screens, while the connection card's
 * part is made afresh each time.
 */
#include "ui/app/contexts/profile_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/data_contexts.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shared/account/account_context_holder.h"

ProfileContext profileContextOf(AppScope& scope)
{
    // The account pages' own context object, which the run keeps.
    return ProfileContext{.account = &scope.accountContextProvider(), .coreCard = coreCardContextOf(scope)};
}

void addProfileContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("ProfileScreen")}, [](AppScope& scope) { return std::make_unique<ProfileContextHolder>(profileContextOf(scope)); });
}
