/*
 * Builds one SELECT of seven columns, runs it as a job on the church file's database and fills the
 * figures by column position, so the SQL and the code reading it must change together. Failures
 * while querying leave the job as a database failure.
 */
#include "data/local/database_figures.h"

#include "data/local/local_database.h"
#include "data/local/local_store_failure.h"
#include "data/local/sync_entity_tables.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFileInfo>
#include <QStringList>

namespace {

// Files travel with their own records; their rows are not counted as waiting.
bool countsAsUnsynced(const SyncEntityTable& kind)
{
    return kind.table != QLatin1String("documents") && kind.table != QLatin1String("sermons");
}

QString figuresSql()
{
    QStringList unsynced;
    for (const SyncEntityTable& kind : syncEntityTables) {
        if (countsAsUnsynced(kind))
            unsynced << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE synced_at IS NULL)").arg(kind.table);
    }
    // The unsynced counts are added up into one column, as in "(count of a) + (count of b)"; with
    // no table counted, the empty gap between the commas would be a syntax error.
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM members), (SELECT COUNT(*) FROM contributions), (SELECT COUNT(*) FROM pledges), "
                          "(SELECT COUNT(*) FROM groups), (SELECT COUNT(*) FROM services), %1, "
                          "(SELECT value FROM meta WHERE key = 'last_sync_at')")
        .arg(unsynced.join(QStringLiteral(" + ")));
}

}  // namespace

QCoro::Task<DatabaseFigures> readDatabaseFigures(std::shared_ptr<LocalDatabase> database)
{
    // A named job: a temporary inside the co_await would be destroyed twice.
    auto job = [path = database->path()](SQLite::Database& db) {
        DatabaseFigures f;
        try {
            SQLite::Statement q(db, figuresSql().toStdString());
            if (q.executeStep()) {
                // Same order as columns 0 to 5 of the SELECT.
                qint64* const counts[] = {&f.members, &f.contributions, &f.pledges, &f.groups, &f.services, &f.unsynced};
                for (int i = 0; i < 6; ++i)
                    *counts[i] = q.getColumn(i).getInt64();
                // NULL when meta has no such row; lastSync then stays empty.
                if (!q.getColumn(6).isNull())
                    f.lastSync = QString::fromStdString(q.getColumn(6).getString());
            }
        } catch (const std::exception& e) {
            throw databaseFailure(LocalStoreText::notRead, e);
        }
        // Read from the file system, not the statement; a missing file gives 0.
        f.size = QFileInfo(path).size();
        return f;
    };
    DatabaseFigures figures = co_await database->run(std::move(job));
    co_return figures;
}
