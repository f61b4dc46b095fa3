#pragma once
// The contexts that several features' contexts are made of, built over the run's scope.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"
#include "ui/features/shared/screen_context.h"

class AppScope;

// The quick forms over the scope's repository, code lists, data version, toaster and sheets.
FormContext formContextOf(AppScope& scope);
// The dashboards' and community screens' providers, rights, sheets and navigation.
ScreenContext screenContextOf(AppScope& scope);
