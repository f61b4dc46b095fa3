#pragma once
#include <QList>
#include <QString>

// The synced tables under their entity keys, in the order the sync and the deletion
// records use them.
struct SyncEntityTable {
    QString key;
    QString table;
};
extern const QList<SyncEntityTable> syncEntityTables;
