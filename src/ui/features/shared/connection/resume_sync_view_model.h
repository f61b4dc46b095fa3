#pragma once
// The resume sheet: the signed-in user's password renews the saved connection, then a sync
// starts.
#include "ui/features/shared/connection/connection_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ResumeSyncViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made when the resume sheet opens")
    // Read when the sheet opens.
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    // Made when the sheet opens, with the context of that moment.
    explicit ResumeSyncViewModel(ResumeSyncContext context, QObject* parent = nullptr);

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
    void passwordChanged();
    void busyChanged();
    void errorChanged();
    // The connection is renewed: the sheet closes.
    void finished();

private:
    void setBusy(bool busy);
    void setError(const QString& error);

    ResumeSyncContext m_context;
    QString m_password;
    bool m_busy = false;
    QString m_error;
    bool m_shown = true;
};

class Sheets;

inline const QUrl resumeSyncSheetUrl{QStringLiteral("qrc:/Solvendara/ui/features/shared/connection/ResumeSyncSheet.qml")};

// Opens the resume sheet over the window; ends when it closes.
QCoro::Task<void> showResumeSyncSheet(QPointer<Sheets> sheets, ResumeSyncContext context);
// The same without waiting, for the cards' buttons.
void openResumeSyncSheet(QPointer<Sheets> sheets, ResumeSyncContext context);
