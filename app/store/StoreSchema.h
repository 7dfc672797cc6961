#pragma once

#include <QSqlDatabase>
#include <QString>

// The store's one schema (version 1.0.0) and how it is put into a database.
namespace StoreSchema {

// Version 1.0.0, as kept in PRAGMA user_version (major * 10000 + minor * 100 + patch).
inline constexpr int userVersion = 10000;
QString versionText(int userVersion);

// Creates the tables in an empty database and records the version, or checks that an
// existing database carries this version. Gives an error text, empty on success.
QString prepare(QSqlDatabase &database);

} // namespace StoreSchema
