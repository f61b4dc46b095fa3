/*
 * Registers one holder factory for both community screens, whose context is the shared screen
 * context taken over as it stands, with nothing of its own added.
 */
#include "ui/app/contexts/community_contexts.h"

#include "ui/app/contexts/feature_contexts.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/app/screen_contexts.h"

CommunityContext communityContextOf(AppScope& scope)
{
    return screenContextOf(scope);
}

void addCommunityContexts(ScreenContexts& contexts)
{
    contexts.add({QStringLiteral("CommunityScreen"), QStringLiteral("GroupDetailScreen")},
                 [](AppScope& scope) { return std::make_unique<CommunityContextHolder>(communityContextOf(scope)); });
}
