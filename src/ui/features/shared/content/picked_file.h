#pragma once
// A file the user picked, read only when it fits: its size is checked before reading, and
// at most limit + 1 bytes are read (a file that grew meanwhile is still refused), so a wrong
// pick of a huge file never fills the memory.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct PickedFile {
    QString name;  // the base name, never the folder
    qint64 size = 0;
    std::optional<QByteArray> bytes;  // none: over the limit or unreadable
    bool unreadable = false;

    // The toast for a file that could not be read.
    QString unreadableText() const { return QStringLiteral("%1 could not be read.").arg(name); }
};

PickedFile readPickedFile(const QString& path, qint64 limit);
// The local path of a file dialog's URL (or a plain path).
QString localPathOf(const QUrl& url);
