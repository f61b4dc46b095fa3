/*
 * Picks a start folder from a list of candidates and records the folder of each chosen place. The
 * hash in memory is asked before the settings store, so a choice counts at once, even while its
 * detached write is still running or after that write has failed.
 */
#include "ui/widgets/file_folders.h"

#include "core/config/app_settings.h"
#include "core/error_reporter/error_reporter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <QCoro/QCoroTask>

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A folder that cannot be kept is only not offered next time.
QCoro::Task<void> keep(std::shared_ptr<SettingsStore> store, QString key, QString folder)
{
    try {
        // The parameters are taken by value, so the strings and a share of the store live on in
        // the coroutine while it is suspended, even if the FileFolders goes.
        co_await store->setText(std::move(key), std::move(folder));
    } catch (...) {
    }
}

}  // namespace

FileFolders::FileFolders(std::shared_ptr<SettingsStore> store, QString proposed) : m_store(std::move(store)), m_proposed(std::move(proposed)) {}

QString FileFolders::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString FileFolders::key(const QString& kind)
{
    return QStringLiteral("file_folder_") + kind;
}

QString FileFolders::startFolder(const QString& kind) const
{
    QString left = m_left.value(kind);
    if (left.isEmpty() && m_store)
        left = m_store->text(key(kind)).value_or(QString());
    for (const QString& candidate : {left, m_proposed, QDir::homePath()}) {
        if (isFolder(candidate))
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return QDir::rootPath();
}

void FileFolders::remember(const QString& kind, const QString& place)
{
    const QFileInfo info(place);
    // A file gives its parent, whether it exists or not: "/a/b/new.csv" gives "/a/b".
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (place.isEmpty() || !isFolder(folder))
        return;
    const QString clean = QDir::cleanPath(folder);
    if (m_left.value(kind) == clean)
        return;
    m_left.insert(kind, clean);
    if (m_store)
        ErrorReporter::detached(keep(m_store, key(kind), clean));
}
