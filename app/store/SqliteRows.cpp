/*
 * Borrows the raw SQLite connection from Qt's driver, prepares one statement on it and steps
 * through its rows. A failure at any stage is kept in m_error and ends the reading, so callers
 * loop until next() is false and then look at error() to tell the end of the rows from a failure.
 */
#include "app/store/SqliteRows.h"

#include <QSqlDriver>

#include <sqlite3.h>

SqliteRows::SqliteRows(const QSqlDatabase &database, const QString &statement)
{
    const QSqlDriver *driver = database.driver();
    const QVariant handle = driver && database.isOpen() ? driver->handle() : QVariant();
    // The variant holds a sqlite3 pointer only under the SQLite driver; the type name is checked
    // because the cast itself checks nothing.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_connection) {
        m_error = QStringLiteral("the store is not open");
        return;
    }
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(m_connection, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
        fail();
}

SqliteRows::~SqliteRows()
{
    // Finalizing a null statement does nothing. The connection stays open, as it belongs to the
    // driver.
    sqlite3_finalize(m_statement);
}

void SqliteRows::fail()
{
    // The first reason is kept, since a later failure may only follow from it.
    if (m_error.isEmpty())
        m_error = m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection)) : QStringLiteral("the store is not open");
}

void SqliteRows::bind(int index, std::optional<qint64> value)
{
    if (!m_statement)
        return;
    const int result = value ? sqlite3_bind_int64(m_statement, index, *value) : sqlite3_bind_null(m_statement, index);
    if (result != SQLITE_OK)
        fail();
}

bool SqliteRows::next()
{
    if (!m_statement || !m_error.isEmpty())
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail();
    return false;
}

bool SqliteRows::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteRows::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteRows::text(int column) const
{
    // The pointer first, then its length: the length of the form just made.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}
