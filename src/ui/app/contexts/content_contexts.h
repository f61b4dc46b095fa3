#pragma once
// The sermon and document screens' context over the run's scope.
#include "ui/features/shared/content/content_context.h"

class AppScope;

ContentContext contentContextOf(AppScope& scope);
