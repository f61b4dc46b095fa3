#pragma once
// The home screen's context over the run's scope.
#include "ui/features/home/home_context.h"

class AppScope;

HomeContext homeContextOf(AppScope& scope);
