#pragma once
// Church files as a damaged disk or a bad copy leaves them, and what a folder holds, to show
// that nothing in it changed.
#include "data/local/local_database.h"

#include "support/run_task.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <memory>

namespace damaged_files {

// A new church file of the key in `folder`, closed again, with its search index beside it.
inline void makeChurchFile(const QString& folder, const QString& key)
{
    auto registry = std::make_shared<LocalDatabaseRegistry>(folder, PresetChurches{});
    testing_support::runTask(registry->open(key));
}

// The file cut to half its size, as a copy that stopped part way leaves it.
inline void truncateToHalf(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.resize(file.size() / 2);
}

// The file's first bytes overwritten: SQLite no longer takes it for a database.
inline void overwriteHeader(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.write(QByteArray(100, 'x'));
}

// Every file of the folder by name, with a hash of its bytes.
inline QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        else
            out.insert(name, QByteArray("<unreadable>"));
    }
    return out;
}

}  // namespace damaged_files
