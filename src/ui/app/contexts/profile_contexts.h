#pragma once
// The profile screen's context over the run's scope.
#include "ui/features/profile/profile_context.h"

class AppScope;

ProfileContext profileContextOf(AppScope& scope);
