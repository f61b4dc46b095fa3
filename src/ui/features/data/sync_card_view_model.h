#pragma once
// The data screen's sync card: the saved connection, a recon or a sync of the church file
// with the church database, their progress, error, outcome and report.
#include "data/providers/provider.h"
#include "data/sync/sync_service.h"
#include "ui/features/data/data_context.h"
#include "ui/features/shared/connection/connection_lapse.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SyncCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the card starts when it arrives.
    Q_PROPERTY(DataContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // A saved connection that is still valid: recon and sync; otherwise only the resume.
    Q_PROPERTY(bool connected READ connected NOTIFY connectionChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY connectionChanged)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString outcomeLine READ outcomeLine NOTIFY resultChanged)
    Q_PROPERTY(QStringList problems READ problems NOTIFY resultChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY resultChanged)
    Q_PROPERTY(QVariantMap report READ reportView NOTIFY resultChanged)
public:
    // Made by QML: shows nothing until its context is set.
    explicit SyncCardViewModel(QObject* parent = nullptr);
    explicit SyncCardViewModel(DataContext context, QObject* parent = nullptr);

    DataContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(DataContextHolder* holder);

    bool connected() const;
    QString userName() const;
    // A recon or sync of this card's is under way.
    bool busy() const { return m_busy; }
    // A run is under way, from this card or elsewhere.
    bool running() const;
    bool actionsEnabled() const { return !m_busy && !running(); }
    bool showProgress() const { return m_busy || running(); }
    QString progressText() const;
    QString error() const { return m_error; }
    QString outcomeLine() const;
    QStringList problems() const;
    bool hasReport() const { return m_report.has_value(); }
    QVariantMap reportView() const;

    const std::optional<SyncReport>& report() const { return m_report; }
    const std::optional<SyncOutcome>& outcome() const { return m_outcome; }

    Q_INVOKABLE void recon();
    Q_INVOKABLE void sync();
    Q_INVOKABLE void resume();

    QCoro::Task<void> runRecon();
    QCoro::Task<void> runSync();

Q_SIGNALS:
    void connectionChanged();
    void stateChanged();
    void resultChanged();

private:
    void start();
    void followAutoSync(const std::shared_ptr<AutoSyncController>& controller);
    void setBusy(bool busy, const QString& progress = QString());
    void setProgress(const QString& text);
    void setError(const QString& error);

    QPointer<DataContextHolder> m_holder;
    DataContext m_context;
    // Only the resume is offered from the moment the connection ends; made with the context's clock.
    std::unique_ptr<ConnectionLapse> m_lapse;
    std::shared_ptr<LocalDatabase> m_database;
    std::shared_ptr<AutoSyncController> m_autoSync;
    QMetaObject::Connection m_autoSyncState;
    Subscription m_autoSyncWatch;
    bool m_busy = false;
    QString m_progress;
    QString m_error;
    std::optional<SyncReport> m_report;
    std::optional<SyncOutcome> m_outcome;
};
