#pragma once
// The operator console's context over the run's scope.
#include "ui/features/platform/platform_context.h"

class AppScope;

PlatformContext platformContextOf(AppScope& scope);
