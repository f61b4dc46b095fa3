#pragma once
// What the data screen, its cards, the profile's connection card and the resume sheet stand
// on. The composition root fills it (dataContextOf); tests fill it from their own scope.
#include "core/utils/clock.h"
#include "data/models/accounts.h"
#include "data/providers/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppScope;
class AppSettingsController;
class AuthController;
class AutoSyncController;
class CoreConnectionController;
class LocalDatabase;
class Sheets;
class Toaster;

// Copies the church file and hands it to the desktop; failures reach the card.
using DatabaseCopyExport = std::function<QCoro::Task<void>(std::shared_ptr<LocalDatabase>)>;

// The church file, the sign-in, the saved connection and its sync; everything outlives the
// view models made on it.
struct DataContext {
    Provider<std::shared_ptr<LocalDatabase>>* database = nullptr;
    Provider<Permissions>* permissions = nullptr;
    Provider<bool>* isDemo = nullptr;
    AuthController* auth = nullptr;
    CoreConnectionController* connection = nullptr;
    Provider<std::shared_ptr<AutoSyncController>>* autoSync = nullptr;
    AppSettingsController* settings = nullptr;
    Toaster* toaster = nullptr;
    Sheets* sheets = nullptr;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    DatabaseCopyExport exportCopy;
    // Pushes a route ("/data/import/members").
    std::function<void(QString location)> push;
};

DataContext dataContextOf(AppScope& scope);
