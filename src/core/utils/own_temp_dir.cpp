/*
 * Makes a private, locked temporary folder for the current run and sweeps away those left by runs
 * that ended. Construction stops at the first failed step with a text in m_error, and m_valid
 * turns true after the last. The sweep recognises a live folder by trying the same lock file.
 */
#include "core/utils/own_temp_dir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

OwnTempDir::OwnTempDir(const QString& use, const QString& root)
    : m_dir(QDir(root).filePath(namePrefix() + use + QStringLiteral("-XXXXXX")))
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    if (!QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        m_error = QStringLiteral("the folder could not be made private");
        return;
    }
    m_lock = std::make_unique<QLockFile>(m_dir.filePath(lockName()));
    // Only a dead owner makes a lock stale, however long this run lasts.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_error = QStringLiteral("the folder could not be locked");
        m_lock.reset();
        return;
    }
    m_valid = true;
}

// Unlocking comes before m_dir, the first member and so the last destroyed, deletes the folder:
// Windows can't delete a file still held open.
OwnTempDir::~OwnTempDir()
{
    if (m_lock)
        m_lock->unlock();
}

int removeLeftTempDirs(const QString& root, std::chrono::seconds unlockedAge)
{
    int removed = 0;
    const QDir folder(root);
    const QFileInfoList entries = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-qint64(unlockedAge.count()));
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(OwnTempDir::namePrefix(), Qt::CaseInsensitive))
            continue;
        const QString path = entry.absoluteFilePath();
        const QString lockPath = QDir(path).filePath(OwnTempDir::lockName());
        bool left = false;
        if (QFileInfo::exists(lockPath)) {
            // Taken only when its owner is gone: a live owner's lock is never stale here.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            if (lock.tryLock(0)) {
                lock.unlock();
                left = true;
            }
        } else {
            // With 24 hours, a folder changed 25 hours ago goes and one changed an hour ago stays,
            // as its maker may be about to lock it.
            left = entry.lastModified().toUTC() <= oldest;
        }
        if (left && QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}
