#include "app/store/StoreSchema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Dates are whole milliseconds since 1970 (UTC); optional properties are NULL when
// missing; Booleans are 0 or 1.
const char *const createStatements[] = {
    "CREATE TABLE MistakeRecord ("
    " id TEXT NOT NULL UNIQUE, createdAt INTEGER, lastSeenAt INTEGER, seenCount INTEGER,"
    " original TEXT, corrected TEXT, wrong TEXT, fix TEXT, category TEXT,"
    " explanationTR TEXT, explanationEN TEXT, sourceApp TEXT, remoteID INTEGER, runID TEXT,"
    " needsSync INTEGER, retries INTEGER NOT NULL DEFAULT 0, retriesCorrect INTEGER NOT NULL DEFAULT 0,"
    " ease REAL, intervalDays INTEGER, reps INTEGER, lapses INTEGER, due INTEGER)",
    "CREATE TABLE ChunkRecord ("
    " id TEXT NOT NULL UNIQUE, createdAt INTEGER, english TEXT, turkish TEXT, noteTR TEXT,"
    " noteEN TEXT, sourceApp TEXT, seenCount INTEGER, retries INTEGER NOT NULL DEFAULT 0,"
    " retriesCorrect INTEGER NOT NULL DEFAULT 0, ease REAL, intervalDays INTEGER, reps INTEGER,"
    " lapses INTEGER, due INTEGER)",
    "CREATE TABLE CheckEvent ("
    " date INTEGER, modeRaw TEXT, sourceApp TEXT, id TEXT, original TEXT, corrected TEXT,"
    " sourceBundleID TEXT, wrong TEXT, fix TEXT)",
};

QString failure(const QSqlQuery &query)
{
    return query.lastError().text();
}

} // namespace

QString StoreSchema::versionText(int version)
{
    return QStringLiteral("%1.%2.%3").arg(version / 10000).arg(version / 100 % 100).arg(version % 100);
}

QString StoreSchema::prepare(QSqlDatabase &database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failure(query);
    const int version = query.value(0).toInt();
    if (version == userVersion)
        return {};
    if (version != 0)
        return QStringLiteral("the store has schema version %1, this program reads %2")
            .arg(versionText(version), versionText(userVersion));

    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) || !query.next())
        return failure(query);
    if (query.value(0).toInt() != 0)
        return QStringLiteral("the store holds tables of an unknown layout");

    if (!database.transaction())
        return database.lastError().text();
    for (const char *statement : createStatements) {
        if (!query.exec(QString::fromLatin1(statement))) {
            const QString error = failure(query);
            database.rollback();
            return error;
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion))) {
        const QString error = failure(query);
        database.rollback();
        return error;
    }
    if (!database.commit())
        return database.lastError().text();
    return {};
}
