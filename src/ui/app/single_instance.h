#pragma once
// The program runs once per user on a computer: two copies on one church file would each
// write back what the other had changed. The first start holds a lock file in the user's
// application-data folder and listens on a local socket of a name of its own; a second
// start finds the lock held, asks the first to show its window, and ends before it opens
// any church file, setting or session.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How long a second start waits for the first to take its request.
    static constexpr int requestWaitMs = 2000;

    // `folder` holds the lock file (made when missing); `serverName` names the local socket.
    SingleInstance(QString folder, QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // This user's: the lock in the application-data folder, a socket named after it.
    static std::unique_ptr<SingleInstance> forThisUser(QObject* parent = nullptr);

    enum class Claim {
        first,      // this start is the only one: it holds the lock and listens
        shown,      // another start runs, and was asked to show its window
        unanswered  // another start runs but did not take the request
    };
    // Tries once; the first start keeps the lock while this object lives.
    Claim claim();

Q_SIGNALS:
    // A later start asked for the window.
    void showRequested();

private:
    Claim askTheFirst();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};
