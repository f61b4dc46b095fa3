#pragma once
// What the data screen, its cards and the import screen stand on, and the object that carries
// it to their pages. The application fills it (dataContextOf); tests fill it from their own scope.
#include "core/utils/clock.h"
#include "data/models/accounts.h"
#include "data/providers/provider.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AuthController;
class AutoSyncController;
class CoreConnectionController;
class DataVersion;
class Desktop;
class ExcelImporter;
class LocalDatabase;
class Toaster;

// Copies the church file and hands it to the desktop; failures reach the card.
using DatabaseCopyExport = std::function<QCoro::Task<void>(std::shared_ptr<LocalDatabase>)>;

// The church file, the sign-in, the saved connection and its sync, and the spreadsheet
// importer; everything outlives the view models made on it.
struct DataContext {
    Provider<std::shared_ptr<LocalDatabase>>* database = nullptr;
    Provider<Permissions>* permissions = nullptr;
    Provider<bool>* isDemo = nullptr;
    AuthController* auth = nullptr;
    CoreConnectionController* connection = nullptr;
    Provider<std::shared_ptr<AutoSyncController>>* autoSync = nullptr;
    Toaster* toaster = nullptr;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    DatabaseCopyExport exportCopy;
    // Pushes a route ("/data/import/members").
    std::function<void(QString location)> push;
    // Opens the resume sheet over the window, without waiting for it.
    std::function<void()> resumeSync;
    // Made for each check, import and template: over the repository of that moment and, in the
    // server mode, the session's client for the sync push.
    std::function<std::shared_ptr<ExcelImporter>()> importer;
    // Bumped once an import has saved rows.
    DataVersion* dataVersion = nullptr;
    // The template's share sheet.
    std::shared_ptr<Desktop> desktop;

    bool isComplete() const { return database && permissions && isDemo && auth && connection && autoSync && toaster && clock && importer && dataVersion; }
};

// A data or import page's `context`, made by the application.
class DataContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the data and import pages")
public:
    explicit DataContextHolder(DataContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const DataContext& context() const { return m_context; }

private:
    DataContext m_context;
};
