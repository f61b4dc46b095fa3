#pragma once
// The resume sheet: the signed-in user's password renews the saved connection, then a sync
// starts.
#include "ui/features/data/scope_view_model.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

class ResumeSyncViewModel : public ScopeViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString message READ message NOTIFY started)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit ResumeSyncViewModel(QObject* parent = nullptr) : ScopeViewModel(nullptr, parent) {}
    explicit ResumeSyncViewModel(AppScope* scope, QObject* parent = nullptr);

    // "Your sync session with the church server has ended. Enter the password of <user> to continue."
    QString message() const;
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    // The sheet has gone: a resume that ends later changes nothing on it.
    void dismissed() { m_shown = false; }
    bool shown() const { return m_shown; }

    // The password as typed; a second call while one runs does nothing.
    Q_INVOKABLE void resume();
    QCoro::Task<void> runResume();

Q_SIGNALS:
    void started();
    void passwordChanged();
    void busyChanged();
    void errorChanged();
    // The connection is renewed: the sheet closes.
    void finished();

protected:
    void start() override { Q_EMIT started(); }

private:
    void setBusy(bool busy);
    void setError(const QString& error);

    QString m_password;
    bool m_busy = false;
    QString m_error;
    bool m_shown = true;
};

inline const QUrl resumeSyncSheetUrl{QStringLiteral("qrc:/Solvendara/ui/features/data/ResumeSyncSheet.qml")};

// Opens the resume sheet over the window; ends when it closes.
QCoro::Task<void> showResumeSyncSheet(AppScope& scope);
// The same without waiting, for the cards' buttons.
void openResumeSyncSheet(AppScope& scope);
