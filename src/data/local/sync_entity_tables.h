#pragma once
#include <QList>
#include <QString>

// The synced tables under their entity keys, in the order the sync and the deletion
// records use them, with the name the sync's texts and report give each kind.
struct SyncEntityTable {
    QString key;
    QString table;
    QString label;
};
extern const QList<SyncEntityTable> syncEntityTables;
