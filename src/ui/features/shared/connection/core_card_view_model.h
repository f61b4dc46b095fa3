#pragma once
// The profile's connection card: whether the church file syncs with the church server, a
// sync now, automatic sync on or off, and the last run.
#include "core/auth/core_connection.h"
#include "data/providers/provider.h"
#include "data/sync/auto_sync_controller.h"
#include "ui/features/shared/connection/connection_context.h"
#include "ui/features/shared/connection/connection_lapse.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CoreCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the card starts when it arrives.
    Q_PROPERTY(CoreCardContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(QString detailText READ detailText NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString syncButtonText READ syncButtonText NOTIFY changed)
    Q_PROPERTY(bool autoSync READ autoSync NOTIFY autoSyncChanged)
    Q_PROPERTY(QString syncLine READ syncLine NOTIFY changed)
    Q_PROPERTY(QString problemLine READ problemLine NOTIFY changed)
public:
    // Made by QML: shows nothing until its context is set.
    explicit CoreCardViewModel(QObject* parent = nullptr);
    explicit CoreCardViewModel(CoreCardContext context, QObject* parent = nullptr);

    CoreCardContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(CoreCardContextHolder* holder);

    // The card's texts of a connection (none or ended: the paused card) and of a run state.
    static QString statusFor(const std::optional<CoreConnection>& connection, const Clock& clock);
    static QString detailFor(const std::optional<CoreConnection>& connection, const Clock& clock);
    // "Last sync <when>: <summary>" of the last successful run; "" before the first.
    static QString syncLineOf(const AutoSyncState& state);
    // What went wrong: "Sync failed <when>: <error>" when the last run failed, else the
    // last error alone (a problem of a run that succeeded, or an ended session); "" when
    // nothing did.
    static QString problemLineOf(const AutoSyncState& state);

    bool valid() const;
    QString statusText() const;
    QColor statusColor() const;
    QString statusIcon() const;
    QString detailText() const;
    bool running() const;
    QString syncButtonText() const;
    // The stored setting.
    bool autoSync() const;
    QString syncLine() const;
    QString problemLine() const;

    // A run without progress; nothing while one runs.
    Q_INVOKABLE void syncNow();
    // Stores the choice; switched on, a due run then starts.
    Q_INVOKABLE void setAutoSync(bool on);
    QCoro::Task<void> runSetAutoSync(bool on);
    Q_INVOKABLE void resume();

Q_SIGNALS:
    void changed();
    void autoSyncChanged();

private:
    void start();
    void followAutoSync(const std::shared_ptr<AutoSyncController>& controller);

    QPointer<CoreCardContextHolder> m_holder;
    CoreCardContext m_context;
    // The paused face shows the moment the connection ends; made with the context's clock.
    std::unique_ptr<ConnectionLapse> m_lapse;
    std::shared_ptr<AutoSyncController> m_autoSync;
    QMetaObject::Connection m_autoSyncState;
    Subscription m_autoSyncWatch;
};
