/*
 * Loads a chosen file under a size limit and turns a dialog URL into a path. A missing file
 * reports size 0, so only the failed open marks it unreadable.
 */
#include "ui/features/shared/content/picked_file.h"

#include <QFile>
#include <QFileInfo>

PickedFile readPickedFile(const QString& path, qint64 limit)
{
    PickedFile picked;
    const QFileInfo info(path);
    picked.name = info.fileName();
    picked.size = info.size();
    if (picked.size > limit)
        return picked;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        picked.unreadable = true;
        return picked;
    }
    // With a limit of 10, getting 11 bytes proves it too large.
    QByteArray bytes = file.read(limit + 1);
    picked.size = bytes.size();
    if (bytes.size() > limit)
        return picked;
    picked.bytes = std::move(bytes);
    return picked;
}

QString localPathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}
