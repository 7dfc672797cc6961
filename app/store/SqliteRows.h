#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A forward-only read of one SELECT on the SQLite connection under a QSqlDatabase (the
// QSQLITE driver), through SQLite's own interface. Qt's driver asks SQLite for every text
// in UTF-16, which SQLite converts character by character into fresh memory, and keeps
// each value as a QVariant: reading a year of records that way cost more than every
// figure computed from them. Here a text comes as SQLite stores it and becomes a QString
// at once. Main thread, like the connection.
class SqliteRows
{
public:
    SqliteRows(const QSqlDatabase &database, const QString &statement);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Binds parameter `index` (from 1), NULL for nothing; before the first next().
    void bind(int index, std::optional<qint64> value);
    // Steps to the next row: false at the end and after a failure.
    bool next();
    // Why preparing, binding or stepping failed; empty while all is well.
    QString error() const { return m_error; }

    // The current row's values, columns from 0. A NULL reads as 0 or an empty text.
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    void fail();

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};
