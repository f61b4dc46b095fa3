#pragma once
// The community screens' context over the run's scope.
#include "ui/features/community/community_context.h"

class AppScope;

CommunityContext communityContextOf(AppScope& scope);
