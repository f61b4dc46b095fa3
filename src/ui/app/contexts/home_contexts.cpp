/*
 * Registers the home screen's holder factory, whose context is the shared screen context passed on
 * without additions.
 */
#include "ui/app/contexts/home_contexts.h"

#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/app/screen_contexts.h"

HomeContext homeContextOf(AppScope& scope)
{
    return screenContextOf(scope);
}

void addHomeContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("HomeScreen")}, [](AppScope& scope) { return std::make_unique<HomeContextHolder>(homeContextOf(scope)); });
}
