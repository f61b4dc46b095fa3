#include "ui/app/contexts/profile_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/data_contexts.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/account/account_services.h"

ProfileContext profileContextOf(AppScope& scope)
{
    // The account pages' own context, as the scope's account services hold it.
    return ProfileContext{.account = scope.accountServicesProvider().context(), .coreCard = coreCardContextOf(scope)};
}

void addProfileContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("ProfileScreen")}, [](AppScope& scope) { return std::make_unique<ProfileContextHolder>(profileContextOf(scope)); });
}
