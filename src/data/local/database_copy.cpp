#include "data/local/database_copy.h"

#include "data/local/church_file_copy.h"
#include "data/local/local_database.h"

QString databaseCopyName(const QString& tenant, const QDateTime& at)
{
    return QStringLiteral("tavrilon_%1_%2-%3.db").arg(tenant, at.toString(QStringLiteral("yyyy-MM-dd")), at.toString(QStringLiteral("HHmm")));
}

QCoro::Task<QString> writeDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock, DatabaseCopyTarget target)
{
    const QDateTime at = clock->now();
    co_await database->setMeta(QStringLiteral("exported_at"), isoTimestamp(at));
    const QString path = target.pathFor(databaseCopyName(database->tenant(), at));
    // A partial copy never takes the name: the target appears only once complete.
    // A named local: GCC 12 can destroy a temporary of a co_await expression twice.
    std::function<void(QString)> copy = [path, copyTo = std::move(target.copy)](const QString& source) { copyTo(source, path); };
    co_await copyChurchFile(database, std::move(copy));
    co_return path;
}
