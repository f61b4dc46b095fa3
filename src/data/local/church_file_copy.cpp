#include "data/local/church_file_copy.h"

#include "data/local/local_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

QCoro::Task<void> copyChurchFile(std::shared_ptr<LocalDatabase> database, std::function<void(QString source)> copy)
{
    // A named local: GCC 12 can destroy a temporary of a co_await expression twice.
    auto job = [source = database->path(), copy = std::move(copy)](SQLite::Database& db) {
        // The file is in rollback-journal mode, so this changes nothing; kept for a file
        // someone switched to WAL.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        copy(source);
    };
    co_await database->run(std::move(job));
}
