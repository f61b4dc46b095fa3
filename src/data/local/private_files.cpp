/*
 * Takes group and other access away from a folder or file by setting an owner-only mode through
 * Qt. A refused change is only reported as a warning, so callers get no result to check; in the
 * Windows branch both functions are empty.
 */
#include "data/local/private_files.h"

#include <QFile>
#include <QFileInfo>

namespace private_files {

#if defined(Q_OS_WIN)

void keepFolderPrivate(const QString&) {}
void keepFilePrivate(const QString&, bool) {}

#else

void keepFolderPrivate(const QString& folder)
{
    // The owner needs the execute bit to enter the folder and open what is inside.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (QFileInfo(folder).isDir() && !QFile::setPermissions(folder, own))
        qWarning("the folder %s could not be made private", qPrintable(folder));
}

void keepFilePrivate(const QString& path, bool create)
{
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        if (!create)
            return;
        // NewOnly: made here with its mode, or already made by someone else and tightened below.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, own))
            return;
    }
    if (!QFile::setPermissions(path, own))
        qWarning("the file %s could not be made private", qPrintable(path));
}

#endif

}  // namespace private_files
