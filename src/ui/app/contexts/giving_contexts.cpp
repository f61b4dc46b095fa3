#include "ui/app/contexts/feature_contexts.h"

#include "ui/app/app_scope.h"
#include "ui/app/screen_contexts.h"

void addGivingContexts(ScreenContexts& contexts)
{
    (void)contexts;
}
