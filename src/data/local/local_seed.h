#pragma once
#include <QDateTime>
#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

struct PresetChurches;

// The rows a new church file starts with. Both run inside the caller's transaction.
namespace local_seed {

// Meta rows, every code list and, for a preset church with a configured password, its
// administrator account. `tenant` is the lower-case church key.
void seed(SQLite::Database& db, const QString& tenant, const PresetChurches& presets, const QDateTime& now);
// Document categories, sermon types and sermon topics; rows already present stay as they are.
void addContentLookups(SQLite::Database& db);

}  // namespace local_seed
