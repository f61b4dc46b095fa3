#include "ui/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray kSingleInstanceShowRequest = QByteArrayLiteral("show\n");

}  // namespace

SingleInstance::SingleInstance(QString folder, QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_lock(QDir(folder).filePath(QStringLiteral("solvendara.lock")))
{
    QDir().mkpath(folder);
    // Only a lock whose process has ended is taken over, never one of a program that runs.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine(64) == kSingleInstanceShowRequest)
                        Q_EMIT showRequested();
                }
                // Nothing a start sends is longer.
                if (socket->bytesAvailable() > 64)
                    socket->abort();
            });
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

std::unique_ptr<SingleInstance> SingleInstance::forThisUser(QObject* parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder names the user; on Windows a pipe's name is seen by every session.
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return std::make_unique<SingleInstance>(folder, QStringLiteral("solvendara-") + QString::fromLatin1(hash), parent);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_lock.tryLock(0))
        return askTheFirst();
    // A socket left by a first start that ended without closing it.
    QLocalServer::removeServer(m_serverName);
    m_server.listen(m_serverName);
    return Claim::first;
}

SingleInstance::Claim SingleInstance::askTheFirst()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(requestWaitMs))
        return Claim::unanswered;
    socket.write(kSingleInstanceShowRequest);
    if (!socket.waitForBytesWritten(requestWaitMs))
        return Claim::unanswered;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(requestWaitMs);
    return Claim::shown;
}
