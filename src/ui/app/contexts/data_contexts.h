#pragma once
// The data and import screens' contexts, and the connection card's and resume sheet's, over
// the run's scope.
#include "ui/features/data/data_context.h"
#include "ui/features/shared/connection/connection_context.h"

class AppScope;

DataContext dataContextOf(AppScope& scope);
CoreCardContext coreCardContextOf(AppScope& scope);
// The sheet's, taken when it opens.
ResumeSyncContext resumeSyncContextOf(AppScope& scope);
// Opens the resume sheet over the scope's window, without waiting for it.
void openResumeSyncSheetOf(AppScope& scope);
