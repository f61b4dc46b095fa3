#pragma once
#include <SQLiteCpp/SQLiteCpp.h>

// The statements that build and upgrade a church file. The caller owns the transaction of
// create and migrateFromVersion1: each runs inside one, so a failure leaves the file as it was.
namespace local_schema {

// Every table and index of the current version, on an empty file.
void create(SQLite::Database& db);
// Upgrades a version-1 file's tables and indexes, then adds the content lookups and the
// new schema version to meta.
void migrateFromVersion1(SQLite::Database& db);
// Adds, in one transaction of its own, the indexes the repository's queries want that the
// file does not have yet. Outside the caller's transaction: it opens its own.
void addSpeedIndexes(SQLite::Database& db);

}  // namespace local_schema
