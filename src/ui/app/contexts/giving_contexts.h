#pragma once
// The giving screens' context over the run's scope.
#include "ui/features/giving/giving_context.h"

class AppScope;

GivingContext givingContextOf(AppScope& scope);
