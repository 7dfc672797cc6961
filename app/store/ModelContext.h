#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class MistakeRecord;
class ChunkRecord;
class CheckEvent;
class QDateTime;
class QSqlQuery;
class SqliteRows;

// The unit of work over the store: records are loaded once per row and kept, so every
// fetch hands out the same object for the same row and changes made in memory show in
// later fetches. Inserts, deletes and changed properties reach the database only at
// save(), in one transaction. Main thread only.
//
// Record types: MistakeRecord, ChunkRecord, CheckEvent.
class ModelContext : public QObject
{
    Q_OBJECT

public:
    explicit ModelContext(QSqlDatabase database, QObject *parent = nullptr);
    ~ModelContext() override;

    // Every record of the type, unsaved inserts included and unsaved deletes left out,
    // in no particular order. A failing read gives what the context holds in memory.
    template<typename T>
    QList<std::shared_ptr<T>> fetchAll();

    // The check events dated at or after `from`, with the same rules as fetchAll. Until
    // the table is loaded whole it reads only those rows, so a view of recent days does
    // not pay for the whole history.
    QList<std::shared_ptr<CheckEvent>> fetchEventsSince(const QDateTime &from);
    // Whether any check event exists, unsaved inserts included and unsaved deletes left out.
    bool hasEvents();

    // Inserts a record (at the next save). One removed since the last save stays at its
    // row instead, with the values it was stored with: the delete is taken back.
    template<typename T>
    void insert(const std::shared_ptr<T> &record);
    // Deletes one record (at the next save).
    template<typename T>
    void remove(const std::shared_ptr<T> &record);
    // Deletes every record of the type, loaded or not (at the next save).
    template<typename T>
    void removeAll();

    bool hasChanges();
    // Writes every pending change in one transaction; on failure nothing is written,
    // the changes stay pending and false is returned. A write that failed (a full disk,
    // a file grown past its limit) is tried again at the next save and, until one
    // succeeds, after each retry interval (30 s). After a failed read, or a save that
    // found the file damaged, nothing more is written, so the file stays as it was for
    // the next start.
    bool save();
    // The record's current values are in the store file: it was saved and has not
    // changed since. Never while the records are kept in memory in place of the file.
    template<typename T>
    bool isStored(const std::shared_ptr<T> &record);
    // A save failed and changes wait for the next one that works.
    bool isWritePending() const { return m_writeFailing; }

    // This context's database is memory standing in for the store file, which could not
    // be opened (for `reason`, the context's failure). With `openFile`, the file is tried
    // again at each save, after each retry interval and at the store's closing: it hands
    // the context the opened file through moveTo() and gives whether it did. Without it
    // (a file that is not this store's) the records stay in memory for the run.
    void standInForFile(const QString &reason, std::function<bool()> openFile = {});
    bool isStandIn() const { return m_standIn; }
    // The file is still to be tried.
    bool waitsForFile() const { return m_standIn && bool(m_openFile); }
    // Goes on over `file`, an opened store, in place of the memory: every record held
    // (changed or not) is written into it at the next save, beside what it already holds.
    void moveTo(QSqlDatabase file);
    void setRetryInterval(std::chrono::milliseconds interval) { m_retry.setInterval(interval); }
    // Drops every pending change: inserts and deletes are forgotten and changed records
    // take back their stored values (after a failed save, for one).
    void discardChanges();

    // The store's failure: the first failed read (which stops every later write), a save
    // that failed and has not been followed by one that worked, or, noted by its maker,
    // an on-disk store that could not be opened, for the in-memory store used in its
    // place; nothing while all is well.
    std::optional<QString> failure() const { return m_failure; }
    void reportFailure(const QString &reason);
    // What the user is told about a failure: "History can't be saved: <reason>".
    static QString failureMessage(const QString &reason);

    QSqlDatabase database() const { return m_database; }

Q_SIGNALS:
    // After a save that wrote something: readers showing records should read again.
    void didSave();
    // When the store starts failing: at its first failure, and again at a failed save
    // after saves had worked again.
    void failed();
    // A save worked after failed ones: everything that waited is in the file.
    void recovered();

private:
    template<typename T>
    struct Table
    {
        struct Entry
        {
            std::shared_ptr<T> object;
            T snapshot;
        };
        // Loaded records by row, in row order (the order of a plain table read).
        std::map<qint64, Entry> registered;
        std::vector<std::shared_ptr<T>> inserted;
        QSet<const T *> insertedSet; // the same records, for a quick look-up
        // Rows to delete at the next save, with their records as they were registered.
        std::map<qint64, Entry> deleted;
        bool deleteAll = false;
        // Every row of the table is registered: this context is the store's only writer,
        // so after one whole read later reads need no query.
        bool complete = false;
    };

    template<typename T>
    Table<T> &table();
    // Registers the rows a query gives (its first column the row id) and appends their
    // records, the ones already loaded as they are; false when the query fails.
    template<typename T>
    bool readRows(Table<T> &table, SqliteRows &query, QList<std::shared_ptr<T>> &records);
    template<typename T>
    bool hasChanges(Table<T> &table) const;
    template<typename T>
    bool write(Table<T> &table, std::vector<std::pair<std::shared_ptr<T>, qint64>> &newRows);
    template<typename T>
    void discard(Table<T> &table);
    template<typename T>
    void commit(Table<T> &table, const std::vector<std::pair<std::shared_ptr<T>, qint64>> &newRows);
    // Every record the table holds becomes an insert into another database.
    template<typename T>
    void detach(Table<T> &table);
    // Tries the file a stand-in waits for; true when the context moved to it.
    bool tryFile();
    // Whether `record` is the one loaded at its row.
    template<typename T>
    static bool holdsRow(const Table<T> &table, const std::shared_ptr<T> &record);
    // A save worked: a failure of writing is over.
    void writesWork();

    bool writeFailed(const QSqlQuery &query);
    void stopWriting(const QString &reason);
    // A save failed with `error`: stops writing when the file is damaged, otherwise keeps
    // the changes for a later try.
    void saveFailed(const QSqlError &error, const QString &reason);

    QSqlDatabase m_database;
    std::optional<QString> m_failure;
    bool m_stopped = false;
    bool m_writeFailing = false;
    bool m_standIn = false;
    std::function<bool()> m_openFile;
    QTimer m_retry;
    QSqlError m_writeSqlError;
    std::unique_ptr<Table<MistakeRecord>> m_mistakes;
    std::unique_ptr<Table<ChunkRecord>> m_chunks;
    std::unique_ptr<Table<CheckEvent>> m_events;
};
