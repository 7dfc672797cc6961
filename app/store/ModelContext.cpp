/*
 * Keeps the records of one SQLite database in memory and writes their changes back together. A
 * fetch gives one shared object per row and keeps a snapshot beside it; inserts, removals and
 * plain edits stay in memory until save() finds them and writes the tables in one transaction. The
 * bookkeeping moves on only after the database has committed, so a failed save leaves its changes
 * pending for a timer to try again, while a damaged database stops writing. While it stands in for
 * a file that could not be made, save() first tries that file and moves the records there.
 */
#include "app/store/ModelContext.h"

#include "app/store/RecordRows.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

ModelContext::ModelContext(QSqlDatabase database, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_mistakes(std::make_unique<Table<MistakeRecord>>())
    , m_chunks(std::make_unique<Table<ChunkRecord>>())
    , m_events(std::make_unique<Table<CheckEvent>>())
{
    // Each firing runs a whole save(). The code that meets a failure starts the timer again, so
    // the attempts end once nothing is left to retry.
    m_retry.setSingleShot(true);
    m_retry.setInterval(std::chrono::seconds(30));
    connect(&m_retry, &QTimer::timeout, this, [this] { (void)save(); });
}

ModelContext::~ModelContext() = default;

template<>
ModelContext::Table<MistakeRecord> &ModelContext::table<MistakeRecord>()
{
    return *m_mistakes;
}
template<>
ModelContext::Table<ChunkRecord> &ModelContext::table<ChunkRecord>()
{
    return *m_chunks;
}
template<>
ModelContext::Table<CheckEvent> &ModelContext::table<CheckEvent>()
{
    return *m_events;
}

// Adds the object of each row to `records`, loading only rows not met before. The query must give
// the row id in column 0 and the columns of RecordRows after it. When it returns false the list
// may be half filled, so callers rebuild it from the registry.
template<typename T>
bool ModelContext::readRows(Table<T> &state, SqliteRows &query, QList<std::shared_ptr<T>> &records)
{
    using Rows = RecordRows<T>;
    while (query.next()) {
        const qint64 row = query.integer(0);
        // Removed in memory, but still in the table until the next save.
        if (state.deleted.contains(row))
            continue;
        // A row already loaded keeps its object, so unsaved edits survive the fetch and its
        // holders share one instance.
        auto found = state.registered.find(row);
        if (found != state.registered.end()) {
            records.append(found->second.object);
            continue;
        }
        auto record = std::make_shared<T>(FromRow());
        Rows::read(query, 1, *record);
        record->m_rowID = row;
        // The entry's snapshot is copied before a caller can edit the record; later differences
        // from it count as unsaved changes.
        state.registered.emplace(row, typename Table<T>::Entry{record, *record});
        records.append(record);
    }
    if (!query.error().isEmpty()) {
        // What this context holds stays usable; the store as a whole has failed.
        stopWriting(query.error());
        return false;
    }
    return true;
}

// Gives the table's rows without the removed ones, plus the records not yet saved. After one full
// read `complete` lets the registry answer alone, because commit() keeps it up to date.
template<typename T>
QList<std::shared_ptr<T>> ModelContext::fetchAll()
{
    using Rows = RecordRows<T>;
    Table<T> &state = table<T>();
    QList<std::shared_ptr<T>> records;
    if (state.complete) {
        records.reserve(qsizetype(state.registered.size() + state.inserted.size()));
        for (const auto &[row, entry] : state.registered)
            records.append(entry.object);
    } else if (!state.deleteAll) {
        SqliteRows query(m_database, QStringLiteral("SELECT rowid, %1 FROM %2")
                                         .arg(QLatin1StringView(Rows::columns), QLatin1StringView(Rows::table)));
        records.reserve(qsizetype(state.registered.size() + state.inserted.size()));
        if (readRows(state, query, records)) {
            state.complete = true;
        } else {
            // The read broke off: what is loaded is still given, though the table may hold more.
            records.clear();
            for (const auto &[row, entry] : state.registered) {
                if (!state.deleted.contains(row))
                    records.append(entry.object);
            }
        }
    }
    for (const auto &record : state.inserted)
        records.append(record);
    return records;
}

// Say rows 5 and 6 are loaded and 7 is not: the id pass stops at 7 and the second query reads all
// three, yet readRows() still gives the known objects for 5 and 6. Rows saved by this context are
// registered by commit(), so they don't cause the second query.
QList<std::shared_ptr<CheckEvent>> ModelContext::fetchEventsSince(const QDateTime &from)
{
    Table<CheckEvent> &state = *m_events;
    QList<std::shared_ptr<CheckEvent>> records;
    const auto recent = [&from](const std::shared_ptr<CheckEvent> &event) { return event->date >= from; };
    // A complete registry knows the rows already, and after removeAll() no stored row counts, so
    // neither case needs the database.
    bool read = state.complete || state.deleteAll;
    const std::optional<qint64> since = from.isValid() ? std::optional<qint64>(from.toMSecsSinceEpoch()) : std::nullopt;
    if (!read) {
        // The row ids first: rows loaded before are not read again (SQLite would copy
        // each long text of theirs only to have it dropped), so a view read after every
        // save costs what the new rows hold.
        SqliteRows ids(m_database, QStringLiteral("SELECT rowid FROM %1 WHERE date >= ?")
                                       .arg(QLatin1StringView(RecordRows<CheckEvent>::table)));
        ids.bind(1, since);
        bool loaded = true;
        while (loaded && ids.next()) {
            const qint64 row = ids.integer(0);
            loaded = state.deleted.contains(row) || state.registered.contains(row);
        }
        // An error of the id query is not reported here: it leads to the full query, which reports
        // its own.
        if (loaded && ids.error().isEmpty()) {
            read = true;
            for (const auto &[row, entry] : state.registered) {
                if (!state.deleted.contains(row) && recent(entry.object))
                    records.append(entry.object);
            }
        }
    }
    if (!read) {
        records.clear();
        SqliteRows query(m_database, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE date >= ?")
                                         .arg(QLatin1StringView(RecordRows<CheckEvent>::columns),
                                              QLatin1StringView(RecordRows<CheckEvent>::table)));
        query.bind(1, since);
        read = readRows(state, query, records);
    }
    // Two cases are answered from the registry: a failed read, whose list may be half filled, and
    // a complete table, for which nothing was queried.
    if (!read || state.complete) {
        records.clear();
        for (const auto &[row, entry] : state.registered) {
            if (!state.deleted.contains(row) && recent(entry.object))
                records.append(entry.object);
        }
    }
    // A loaded event's date may have changed since it was stored.
    records.removeIf([&](const std::shared_ptr<CheckEvent> &event) { return !recent(event); });
    for (const auto &record : state.inserted) {
        if (recent(record))
            records.append(record);
    }
    return records;
}

// Goes from the cheapest answer to the dearest: pending records, the registry, then row ids from
// the table.
bool ModelContext::hasEvents()
{
    Table<CheckEvent> &state = *m_events;
    if (!state.inserted.empty())
        return true;
    if (state.complete || state.deleteAll)
        return !state.registered.empty();
    if (std::any_of(state.registered.cbegin(), state.registered.cend(),
                    [&](const auto &item) { return !state.deleted.contains(item.first); }))
        return true;
    // Only rows not yet loaded are left to look at: any that is not deleted.
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT rowid FROM %1").arg(QLatin1StringView(RecordRows<CheckEvent>::table)))) {
        stopWriting(query.lastError().text());
        return false;
    }
    // One row found is not enough, as it may be a removed one: with 4 removed and 9 not loaded,
    // the loop passes 4 and stops at 9.
    while (query.next()) {
        if (!state.deleted.contains(query.value(0).toLongLong()))
            return true;
    }
    return false;
}

// Both the number and the object must match. Say A had row 7 and was deleted, and B was then given
// row 7: A still carries 7, but the entry holds B. So insert() adds A as a new row, and remove()
// on A leaves B alone.
template<typename T>
bool ModelContext::holdsRow(const Table<T> &state, const std::shared_ptr<T> &record)
{
    // A record deleted earlier keeps the number of its old row, which a later one may
    // have been given, and after a move to the file any number is the memory's.
    if (record->m_rowID == 0)
        return false;
    const auto found = state.registered.find(record->m_rowID);
    return found != state.registered.end() && found->second.object == record;
}

template<typename T>
void ModelContext::insert(const std::shared_ptr<T> &record)
{
    if (!record)
        return;
    Table<T> &state = table<T>();
    if (holdsRow(state, record))
        return;
    // Removed since the last save: it goes back to its row.
    const auto removed = state.deleted.find(record->m_rowID);
    // The node goes back with its old snapshot, so edits made around the removal are still found
    // by the next save.
    if (removed != state.deleted.end() && removed->second.object == record) {
        state.registered.insert(state.deleted.extract(removed));
        return;
    }
    // The set spares a search of the vector. It holds raw pointers that the shared pointers in
    // `inserted` keep valid, so the two must change together.
    if (!state.insertedSet.contains(record.get())) {
        state.insertedSet.insert(record.get());
        state.inserted.push_back(record);
    }
}

template<typename T>
void ModelContext::remove(const std::shared_ptr<T> &record)
{
    if (!record)
        return;
    Table<T> &state = table<T>();
    // A pending record has no row yet, so dropping it from the list is enough.
    auto pending = std::find(state.inserted.begin(), state.inserted.end(), record);
    if (pending != state.inserted.end()) {
        state.insertedSet.remove(record.get());
        state.inserted.erase(pending);
        return;
    }
    // The node moves with its object and snapshot, which is what lets insert() undo the removal.
    if (holdsRow(state, record))
        state.deleted.insert(state.registered.extract(record->m_rowID));
}

// The database is not touched yet: `deleteAll` makes fetches pass over the stored rows until
// save() empties the table. Records inserted afterwards are written after that DELETE and so
// survive it.
template<typename T>
void ModelContext::removeAll()
{
    Table<T> &state = table<T>();
    state.registered.clear();
    state.inserted.clear();
    state.insertedSet.clear();
    state.deleted.clear();
    state.deleteAll = true;
    state.complete = false;
}

template<typename T>
bool ModelContext::isStored(const std::shared_ptr<T> &record)
{
    if (m_standIn || !record || record->m_rowID == 0)
        return false;
    Table<T> &state = table<T>();
    if (state.deleteAll || state.deleted.contains(record->m_rowID))
        return false;
    const auto found = state.registered.find(record->m_rowID);
    return found != state.registered.end() && found->second.object == record
        && record->values() == found->second.snapshot.values();
}

// No flag marks an edited record: each loaded object is compared with its snapshot, so assigning a
// field is enough to have it saved.
template<typename T>
bool ModelContext::hasChanges(Table<T> &state) const
{
    if (state.deleteAll || !state.inserted.empty() || !state.deleted.empty())
        return true;
    return std::any_of(state.registered.cbegin(), state.registered.cend(), [](const auto &item) {
        return item.second.object->values() != item.second.snapshot.values();
    });
}

bool ModelContext::hasChanges()
{
    return hasChanges(*m_mistakes) || hasChanges(*m_chunks) || hasChanges(*m_events);
}

// Sends one table's changes inside the transaction that save() opened. It alters neither `state`
// nor the records, and new row numbers go only to `newRows`, so after a rollback the same changes
// can be written again.
template<typename T>
bool ModelContext::write(Table<T> &state, std::vector<std::pair<std::shared_ptr<T>, qint64>> &newRows)
{
    using Rows = RecordRows<T>;
    const QLatin1StringView tableName(Rows::table);
    QSqlQuery query(m_database);

    if (state.deleteAll) {
        if (!query.exec(QStringLiteral("DELETE FROM %1").arg(tableName)))
            return writeFailed(query);
    } else if (!state.deleted.empty()) {
        if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(tableName)))
            return writeFailed(query);
        for (const auto &[row, entry] : state.deleted) {
            query.addBindValue(row);
            if (!query.exec())
                return writeFailed(query);
        }
    }

    bool updatePrepared = false;
    for (const auto &[row, entry] : state.registered) {
        if (entry.object->values() == entry.snapshot.values())
            continue;
        // Prepared at the first changed record only. Columns "a, b" become "a = ?, b = ?", so the
        // row number must be bound last.
        if (!updatePrepared) {
            const QStringList columns = QString::fromLatin1(Rows::columns).split(QStringLiteral(", "));
            QStringList assignments;
            for (const QString &column : columns)
                assignments.append(column.trimmed() + QStringLiteral(" = ?"));
            if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                   .arg(tableName, assignments.join(QStringLiteral(", ")))))
                return writeFailed(query);
            updatePrepared = true;
        }
        Rows::bind(query, *entry.object);
        query.addBindValue(entry.object->m_rowID);
        if (!query.exec())
            return writeFailed(query);
    }

    if (!state.inserted.empty()) {
        QStringList marks;
        for (int i = 0; i < Rows::count; ++i)
            marks.append(QStringLiteral("?"));
        if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tableName, QLatin1StringView(Rows::columns), marks.join(QLatin1Char(',')))))
            return writeFailed(query);
        for (const auto &record : state.inserted) {
            Rows::bind(query, *record);
            if (!query.exec())
                return writeFailed(query);
            newRows.emplace_back(record, query.lastInsertId().toLongLong());
        }
    }
    return true;
}

// Brings memory in line with a transaction that has succeeded; run any earlier, it would make
// unsaved changes look stored.
template<typename T>
void ModelContext::commit(Table<T> &state, const std::vector<std::pair<std::shared_ptr<T>, qint64>> &newRows)
{
    if (state.deleteAll)
        state.complete = true; // the table is empty now, and every later row goes through here
    state.deleteAll = false;
    state.deleted.clear();
    state.inserted.clear();
    state.insertedSet.clear();
    for (auto &[row, entry] : state.registered) {
        if (entry.object->values() != entry.snapshot.values())
            entry.snapshot = *entry.object;
    }
    // A new row may have the number of one just deleted. That number is free here because remove()
    // took the old entry out of `registered`.
    for (const auto &[record, row] : newRows) {
        record->m_rowID = row;
        state.registered.emplace(row, typename Table<T>::Entry{record, *record});
    }
}

// The file is tried first, since a move turns the kept records into pending inserts, which this
// same call then writes. With nothing to write the result is true, even after writing was stopped.
bool ModelContext::save()
{
    const bool moved = tryFile();
    if (!hasChanges()) {
        // No write will follow to show that the file works, so opening it counts as the recovery.
        if (moved)
            writesWork();
        return true;
    }
    // After a failure the file is left as it is: a read that failed may have shown an
    // incomplete table, and writing into a damaged file can only add to the damage.
    if (m_stopped)
        return false;
    // This save takes the place of a waiting retry. While a file is awaited the timer must go on,
    // or an idle program would not try it again.
    if (!waitsForFile())
        m_retry.stop();
    if (!m_database.transaction()) {
        saveFailed(m_database.lastError(), m_database.lastError().text());
        return false;
    }
    std::vector<std::pair<std::shared_ptr<MistakeRecord>, qint64>> mistakes;
    std::vector<std::pair<std::shared_ptr<ChunkRecord>, qint64>> chunks;
    std::vector<std::pair<std::shared_ptr<CheckEvent>, qint64>> events;
    // The chain ends at the first table that fails; what the earlier ones wrote goes with the
    // rollback.
    const bool written = write(*m_mistakes, mistakes) && write(*m_chunks, chunks) && write(*m_events, events);
    if (!written || !m_database.commit()) {
        // Taken before the rollback, which may replace the connection's last error.
        const QSqlError error = written ? m_database.lastError() : m_writeSqlError;
        m_database.rollback();
        const QString reason = error.text();
        saveFailed(error, !reason.trimmed().isEmpty() ? reason : m_writeSqlError.text());
        return false;
    }
    commit(*m_mistakes, mistakes);
    commit(*m_chunks, chunks);
    commit(*m_events, events);
    // Signals come after the tables and row numbers are up to date, so a slot that fetches sees
    // the saved state.
    writesWork();
    Q_EMIT didSave();
    return true;
}

// Clears only a failure that a good write disproves. standInForFile() doesn't set m_writeFailing,
// so saves into memory don't hide that the file is missing.
void ModelContext::writesWork()
{
    if (!m_writeFailing)
        return;
    m_writeFailing = false;
    m_failure.reset();
    Q_EMIT recovered();
}

void ModelContext::standInForFile(const QString &reason, std::function<bool()> openFile)
{
    m_standIn = true;
    m_openFile = std::move(openFile);
    reportFailure(reason);
    if (m_openFile)
        m_retry.start();
}

bool ModelContext::tryFile()
{
    if (!waitsForFile())
        return false;
    // The function reaches moveTo() on this same context, which clears m_standIn. It is emptied
    // here and not in moveTo(), which runs while the function is still executing.
    if (m_openFile() && !m_standIn) {
        m_openFile = {};
        return true;
    }
    m_retry.start();
    return false;
}

// Turns loaded and pending records into inserts for an empty table; removed ones are not carried
// over. Row numbers become 0 because they belong to the old database.
template<typename T>
void ModelContext::detach(Table<T> &state)
{
    std::vector<std::shared_ptr<T>> records;
    records.reserve(state.registered.size() + state.inserted.size());
    for (const auto &[row, entry] : state.registered)
        records.push_back(entry.object);
    records.insert(records.end(), state.inserted.begin(), state.inserted.end());
    state = Table<T>();
    for (const auto &record : records) {
        record->m_rowID = 0;
        state.insertedSet.insert(record.get());
    }
    state.inserted = std::move(records);
}

// The fetches must come before m_database is replaced, since they read the old one. Nothing is
// written here: the save() that led to the move does that next.
void ModelContext::moveTo(QSqlDatabase file)
{
    // Every row of the memory is loaded first: nothing of it is left behind.
    (void)fetchAll<MistakeRecord>();
    (void)fetchAll<ChunkRecord>();
    (void)fetchAll<CheckEvent>();
    detach(*m_mistakes);
    detach(*m_chunks);
    detach(*m_events);
    m_database = std::move(file);
    m_standIn = false;
    m_stopped = false;
    // The failure stands until what was kept is in the file.
    m_writeFailing = true;
}

// The error is copied because the query ends with write(). The fixed false lets a caller record it
// and leave in one statement.
bool ModelContext::writeFailed(const QSqlQuery &query)
{
    m_writeSqlError = query.lastError();
    return false;
}

void ModelContext::saveFailed(const QSqlError &error, const QString &reason)
{
    // SQLite's primary result codes for a file that is not a sound database: writing on
    // can only add to the damage.
    constexpr int corrupt = 11;
    constexpr int notADatabase = 26;
    // Extended codes keep the primary code in the low byte: 267 & 0xff is 11, so a finer report of
    // corruption also stops writing.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == corrupt || code == notADatabase) {
        stopWriting(reason);
        return;
    }
    // Most likely no room on the disk: the changes stay pending and are written when
    // writing works again.
    if (!m_failure)
        m_writeFailing = true;
    // This call fills m_failure, so the check above must come first. A failure reported earlier
    // for another cause leaves m_writeFailing as it was, and a later good write won't clear it by
    // mistake.
    reportFailure(reason);
    m_retry.start();
}

// From here save() refuses pending changes, while records in memory can still be read and edited;
// moveTo() lifts the stop.
void ModelContext::stopWriting(const QString &reason)
{
    m_stopped = true;
    reportFailure(reason);
}

// The first reason stands until writesWork() clears it, so repeated retries don't emit failed()
// again.
void ModelContext::reportFailure(const QString &reason)
{
    if (m_failure)
        return;
    m_failure = reason.trimmed().isEmpty() ? QStringLiteral("the store can't be read or written") : reason.trimmed();
    Q_EMIT failed();
}

QString ModelContext::failureMessage(const QString &reason)
{
    return QStringLiteral("History can't be saved: ") + reason;
}

template<typename T>
void ModelContext::discard(Table<T> &state)
{
    // Assigned through the pointer, so whoever holds the record sees the old values too.
    for (auto &[row, entry] : state.registered) {
        if (entry.object->values() != entry.snapshot.values())
            *entry.object = entry.snapshot;
    }
    // Deleted rows left the registry: read the table again to find them.
    if (state.deleteAll || !state.deleted.empty())
        state.complete = false;
    state.deleteAll = false;
    // The entries of removed records end here: the next fetch makes new objects for their rows,
    // and pointers kept from before are no longer tied to them.
    state.deleted.clear();
    state.inserted.clear();
    state.insertedSet.clear();
}

void ModelContext::discardChanges()
{
    discard(*m_mistakes);
    discard(*m_chunks);
    discard(*m_events);
}

// The template bodies are in this source, so other sources can link only to the types instantiated
// here.
#define FEXLO_CONTEXT_RECORD(T)                                                   \
    template QList<std::shared_ptr<T>> ModelContext::fetchAll<T>();                \
    template void ModelContext::insert<T>(const std::shared_ptr<T> &);             \
    template void ModelContext::remove<T>(const std::shared_ptr<T> &);             \
    template void ModelContext::removeAll<T>();                                    \
    template bool ModelContext::isStored<T>(const std::shared_ptr<T> &);

// A new record type also needs a table() specialization and a place in hasChanges(), save(),
// moveTo() and discardChanges(), which name each table by hand.
FEXLO_CONTEXT_RECORD(MistakeRecord)
FEXLO_CONTEXT_RECORD(ChunkRecord)
FEXLO_CONTEXT_RECORD(CheckEvent)
