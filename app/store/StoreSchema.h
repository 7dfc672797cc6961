#pragma once

#include <QSqlDatabase>
#include <QString>

// The store's one schema (version 1.0.0) and how it is put into a database.
namespace StoreSchema {

// Version 1.0.0, as kept in PRAGMA user_version (major * 10000 + minor * 100 + patch).
inline constexpr int userVersion = 10000;
QString versionText(int userVersion);

// Checks, without writing, that a database is this store: no application id, and either
// empty (no schema object at all; then `isEmpty` is set) or holding exactly this
// schema's tables and indexes and nothing else, carrying this version and passing
// SQLite's quick check. Gives an error text, empty on success.
QString inspect(QSqlDatabase &database, bool *isEmpty);
// Creates the tables in an empty database and records the version. Gives an error
// text, empty on success.
QString create(QSqlDatabase &database);
// Adds the indexes a store of this schema lacks (a store made before them). Gives an
// error text, empty on success.
QString addIndexes(QSqlDatabase &database);

} // namespace StoreSchema
