#pragma once
// The exports screen's context over the run's scope.
#include "ui/features/exports/exports_screen_view_model.h"

class AppScope;

ExportsContext exportsContextOf(AppScope& scope);
