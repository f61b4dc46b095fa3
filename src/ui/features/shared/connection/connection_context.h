#pragma once
// What the connection card (the profile's) and the resume sheet stand on, and the object that
// carries the card's to QML. The application fills them; tests fill them from their own scope.
#include "core/utils/clock.h"
#include "data/providers/provider.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AppSettingsController;
class AuthController;
class AutoSyncController;
class CoreConnectionController;
class Toaster;

namespace SyncLook {
inline const QColor green = QColor::fromRgba(0xFF05A173);
inline const QColor orange = QColor::fromRgba(0xFFD78521);
}  // namespace SyncLook

// The resume sheet's, taken when it opens: the sign-in names the user, the saved connection
// is renewed, then a sync runs. Everything outlives the sheet.
struct ResumeSyncContext {
    AuthController* auth = nullptr;
    CoreConnectionController* connection = nullptr;
    Provider<std::shared_ptr<AutoSyncController>>* autoSync = nullptr;
    Toaster* toaster = nullptr;

    bool isComplete() const { return auth && connection && autoSync && toaster; }
};

// The connection card's: the saved connection, its automatic sync and the stored setting;
// everything outlives the view models made on it.
struct CoreCardContext {
    CoreConnectionController* connection = nullptr;
    Provider<std::shared_ptr<AutoSyncController>>* autoSync = nullptr;
    AppSettingsController* settings = nullptr;
    Toaster* toaster = nullptr;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    // Opens the resume sheet over the window, without waiting for it.
    std::function<void()> resumeSync;

    bool isComplete() const { return connection && autoSync && settings && toaster && clock; }
};

// A connection card's `context`, made by the application with its page's.
class CoreCardContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application with the page that shows the card")
public:
    explicit CoreCardContextHolder(CoreCardContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const CoreCardContext& context() const { return m_context; }

private:
    CoreCardContext m_context;
};
