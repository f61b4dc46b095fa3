/*
 * Registers the shell's holder factory, which makes its context in place from the scope's router
 * and its tour.
 */
#include "ui/app/contexts/feature_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/screen_contexts.h"
#include "ui/features/shell/shell_context.h"

void addShellContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("AppShell")}, [](AppScope& scope) {
        return std::make_unique<ShellContextHolder>(ShellContext{.router = &scope.routerProvider(), .tour = &scope.appTourProvider()});
    });
}
