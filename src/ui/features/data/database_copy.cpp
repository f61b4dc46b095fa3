/*
 * Writes a dated copy of the church file into the private temporary directory and then offers it
 * for sharing. The export time is stored before the copying starts, and sharing waits for the
 * finished path.
 */
#include "ui/features/data/database_copy.h"

#include "data/local/church_file_copy.h"
#include "data/local/local_database.h"
#include "ui/features/shared/crud/file_actions.h"

#include <QDir>

#include <functional>

QString databaseCopyName(const QString& tenant, const QDateTime& at)
{
    // The name goes down to the minute, so two copies of one tenant within a minute share it. All
    // three values are filled in at once, so a "%2" inside the tenant stays as it is.
    return QStringLiteral("tavrilon_%1_%2-%3.db").arg(tenant, at.toString(QStringLiteral("yyyy-MM-dd")), at.toString(QStringLiteral("HHmm")));
}

QCoro::Task<QString> writeDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock)
{
    // Read once, so the stored time and the name agree.
    const QDateTime at = clock->now();
    co_await database->setMeta(QStringLiteral("exported_at"), isoTimestamp(at));
    const QString target = QDir(privateTempDirectory()).filePath(safeFileName(databaseCopyName(database->tenant(), at)));
    // A partial copy never takes the name: the target appears only once complete.
    // A named local: GCC 12 can destroy a temporary of a co_await expression twice.
    std::function<void(QString)> copy = [target](const QString& source) { copyFile(source, target); };
    co_await copyChurchFile(database, std::move(copy));
    co_return target;
}

QCoro::Task<void> exportDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock, std::shared_ptr<Desktop> desktop)
{
    const QString path = co_await writeDatabaseCopy(std::move(database), std::move(clock));
    co_await shareLocalFile(desktop, path, DatabaseCopyText::mimeType, DatabaseCopyText::shareText, DatabaseCopyText::subject);
}
