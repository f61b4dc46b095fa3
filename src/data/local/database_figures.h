#pragma once
// What the data screen's database card tells of a church file: its counts, what is not yet
// synced, the last sync and the file's size.
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LocalDatabase;

struct DatabaseFigures {
    qint64 members = 0;
    qint64 contributions = 0;
    qint64 pledges = 0;
    qint64 groups = 0;
    qint64 services = 0;
    qint64 unsynced = 0;              // rows of the synced kinds never synced; documents and sermons aside
    std::optional<QString> lastSync;  // the stored last_sync_at
    qint64 size = 0;                  // bytes of the file

    bool operator==(const DatabaseFigures&) const = default;
};

// Every figure from one statement in one job, so they all come from the same state of the
// file, whatever the sync writes meanwhile.
QCoro::Task<DatabaseFigures> readDatabaseFigures(std::shared_ptr<LocalDatabase> database);
