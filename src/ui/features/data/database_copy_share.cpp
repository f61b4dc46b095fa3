/*
 * Exports the church file by giving writeDatabaseCopy two callbacks, one choosing a path in the
 * private temporary directory and one doing the copying, and then opens the share sheet on the
 * path it returns; a failed copy skips the sharing.
 */
#include "ui/features/data/database_copy_share.h"

#include "data/local/database_copy.h"
#include "ui/features/shared/crud/file_actions.h"

#include <QDir>

QCoro::Task<void> exportDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock, std::shared_ptr<Desktop> desktop)
{
    DatabaseCopyTarget target{
        .pathFor = [](const QString& name) { return QDir(privateTempDirectory()).filePath(safeFileName(name)); },
        .copy = [](const QString& source, const QString& path) { copyFile(source, path); },
    };
    const QString path = co_await writeDatabaseCopy(std::move(database), std::move(clock), std::move(target));
    co_await shareLocalFile(desktop, path, DatabaseCopyText::mimeType, DatabaseCopyText::shareText, DatabaseCopyText::subject);
}
