/*
 * Builds the operator console's context from four of the scope's providers (account calls, current
 * user, sign-in and toaster) and registers its holder factory; it holds plain pointers, so the
 * scope's objects must outlive it.
 */
#include "ui/app/contexts/platform_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/screen_contexts.h"

PlatformContext platformContextOf(AppScope& scope)
{
    return PlatformContext{.accountApi = &scope.accountApiProvider(),
                           .me = &scope.meProvider(),
                           .auth = &scope.authControllerProvider(),
                           .toaster = &scope.toasterProvider()};
}

void addPlatformContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("PlatformScreen")}, [](AppScope& scope) { return std::make_unique<PlatformContextHolder>(platformContextOf(scope)); });
}
