#include "app/store/StoreSchema.h"

#include <QMap>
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

// Kept beside the tables, in new and older stores alike; the layout check ignores them.
const char *const indexStatements[] = {
    // Views of recent days read the events of those days only.
    "CREATE INDEX IF NOT EXISTS CheckEventDate ON CheckEvent (date)",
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

QString StoreSchema::inspect(QSqlDatabase &database, bool *isEmpty)
{
    // Only reads: a database that is not ours is never changed.
    *isEmpty = false;
    QSqlQuery query(database);
    // This program never sets an application id: any other one marks another program's file.
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next())
        return failure(query);
    if (query.value(0).toLongLong() != 0)
        return QStringLiteral("the file belongs to another application");
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failure(query);
    const int version = query.value(0).toInt();
    if (version != 0 && version != userVersion)
        return QStringLiteral("the store has schema version %1, this program reads %2")
            .arg(versionText(version), versionText(userVersion));

    // Every schema object: our tables, each as this program creates it, their indexes,
    // and nothing else (no view, trigger or table of another program).
    QMap<QString, QString> tables;
    QList<std::pair<QString, QString>> others; // (name, sql) of the objects that are not tables
    if (!query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master")))
        return failure(query);
    while (query.next()) {
        if (query.value(0).toString() == QLatin1String("table"))
            tables.insert(query.value(1).toString(), query.value(2).toString());
        else
            others.append({query.value(1).toString(), query.value(2).toString()});
    }
    if (query.lastError().isValid())
        return failure(query);
    if (version == 0) {
        if (!tables.isEmpty() || !others.isEmpty())
            return QStringLiteral("the store holds tables of an unknown layout");
        *isEmpty = true;
        return {};
    }
    QMap<QString, QString> expected;
    for (const char *statement : createStatements) {
        const QString text = QString::fromLatin1(statement);
        expected.insert(text.section(QLatin1Char(' '), 2, 2), text);
    }
    if (tables != expected)
        return QStringLiteral("the store holds tables of an unknown layout");
    // SQLite keeps an index's statement without its "IF NOT EXISTS".
    QStringList ourIndexes;
    for (const char *statement : indexStatements)
        ourIndexes.append(QString::fromLatin1(statement).remove(QLatin1String("IF NOT EXISTS ")));
    for (const auto &[name, sql] : others) {
        // SQLite's own indexes of the UNIQUE columns have no statement.
        const bool unique = name.startsWith(QLatin1String("sqlite_autoindex_")) && sql.isEmpty();
        if (!unique && !ourIndexes.contains(sql))
            return QStringLiteral("the store holds tables of an unknown layout");
    }

    // Damaged pages show here rather than as tables that read as empty later.
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return failure(query);
    QStringList problems;
    while (query.next())
        problems.append(query.value(0).toString());
    if (query.lastError().isValid())
        return failure(query);
    if (problems != QStringList{QStringLiteral("ok")})
        return QStringLiteral("the store is damaged (%1)").arg(problems.value(0));
    return {};
}

QString StoreSchema::create(QSqlDatabase &database)
{
    QSqlQuery query(database);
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

QString StoreSchema::addIndexes(QSqlDatabase &database)
{
    QSqlQuery query(database);
    for (const char *statement : indexStatements) {
        if (!query.exec(QString::fromLatin1(statement)))
            return failure(query);
    }
    return {};
}
