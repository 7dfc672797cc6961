/*
 * Translates records to and from their table rows, with one RecordRows specialization per record
 * type. A reader hands read() a row and the index of the first record column, and the fields are
 * filled by walking right from there; a writer has bind() append the values to a prepared query.
 * Both follow the order of the columns string, so the string, count, read() and bind() have to
 * change together, along with the table's CREATE statement. The RowValues helpers beneath them use
 * SQL NULL to keep a missing value apart from an empty or zero one.
 */
#pragma once

#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/SqliteRows.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

// How each record type maps to its table: the column list in schema order, reading a
// row (columns after the row id) and binding a record's values in the same order.
// Rows are read through SqliteRows and written through QSqlQuery.
template<typename T>
struct RecordRows;

namespace RowValues {

// An invalid date becomes a NULL, which the reading overload turns back into an invalid date. A
// valid one is stored as its instant, whatever its time zone: 01:00:01 on 1 January 1970 at UTC+1
// is stored as 1000.
inline QVariant date(const QDateTime &value)
{
    return value.isValid() ? QVariant(value.toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qint64>());
}
inline QDateTime date(const SqliteRows &row, int column)
{
    // Made once: every date of every row read is placed in it.
    static const QTimeZone utc = QTimeZone::utc();
    // NULL is tested first because integer() reads it as 0, which would turn a missing date into 1
    // January 1970.
    return row.isNull(column) ? QDateTime() : QDateTime::fromMSecsSinceEpoch(row.integer(column), utc);
}
inline QVariant text(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}
inline std::optional<QString> optionalText(const SqliteRows &row, int column)
{
    // text() gives an empty string for NULL, so without this test a missing value could not be
    // told from a stored empty one.
    return row.isNull(column) ? std::nullopt : std::optional<QString>(row.text(column));
}
inline QVariant integer(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}
inline std::optional<qint64> optionalInteger(const SqliteRows &row, int column)
{
    // A stored 0 comes back as 0 and a NULL as nothing; integer() alone gives 0 for both.
    return row.isNull(column) ? std::nullopt : std::optional<qint64>(row.integer(column));
}
// The id columns of mistakes and chunks are UNIQUE as text, so ids must keep this one spelling:
// the same id written with braces would pass as a different one.
inline QVariant uuid(const QUuid &value)
{
    return value.toString(QUuid::WithoutBraces);
}
inline QVariant uuid(const std::optional<QUuid> &value)
{
    return value ? uuid(*value) : QVariant(QMetaType::fromType<QString>());
}
inline std::optional<QUuid> optionalUuid(const SqliteRows &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    const QUuid id = QUuid::fromString(row.text(column));
    // Text that is not a UUID parses to a null QUuid and is reported as missing, so a caller never
    // gets a null id inside the optional.
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

} // namespace RowValues

template<>
struct RecordRows<MistakeRecord>
{
    static constexpr const char *table = "MistakeRecord";
    static constexpr const char *columns =
        "id, createdAt, lastSeenAt, seenCount, original, corrected, wrong, fix, category,"
        " explanationTR, explanationEN, sourceApp, remoteID, runID, needsSync, retries,"
        " retriesCorrect, ease, intervalDays, reps, lapses, due";
    // Equals the names in columns, the c++ steps in read() and the values in bind().
    static constexpr int count = 22;

    // `c` is the index of the first record column. With the row id in column 0 it is 1, so id is
    // read from column 1 and due from column 22. Each field has its own statement, which fixes the
    // order of the c++ steps.
    static void read(const SqliteRows &q, int c, MistakeRecord &r)
    {
        using namespace RowValues;
        r.id = QUuid::fromString(q.text(c++));
        r.createdAt = date(q, c++);
        r.lastSeenAt = date(q, c++);
        r.seenCount = q.integer(c++);
        r.original = q.text(c++);
        r.corrected = q.text(c++);
        r.wrong = q.text(c++);
        r.fix = q.text(c++);
        r.category = q.text(c++);
        r.explanationTR = q.text(c++);
        r.explanationEN = q.text(c++);
        r.sourceApp = optionalText(q, c++);
        r.remoteID = optionalInteger(q, c++);
        r.runID = optionalText(q, c++);
        // Written as 0 or 1, but a different non-zero number also reads as true.
        r.needsSync = q.integer(c++) != 0;
        r.retries = q.integer(c++);
        r.retriesCorrect = q.integer(c++);
        r.ease = q.real(c++);
        r.intervalDays = q.integer(c++);
        r.reps = q.integer(c++);
        r.lapses = q.integer(c++);
        r.due = date(q, c++);
    }

    // Values meet their placeholders by position. Swapping two of them puts each in the other's
    // column, often without an error, since SQLite columns accept values of other types.
    static void bind(QSqlQuery &q, const MistakeRecord &r)
    {
        using namespace RowValues;
        // The plain fields are wrapped in QVariant because the type of a braced list in a
        // range-for is deduced only when its elements all have the same type.
        for (const QVariant &value :
             {uuid(r.id), date(r.createdAt), date(r.lastSeenAt), QVariant(r.seenCount), QVariant(r.original),
              QVariant(r.corrected), QVariant(r.wrong), QVariant(r.fix), QVariant(r.category),
              QVariant(r.explanationTR), QVariant(r.explanationEN), text(r.sourceApp), integer(r.remoteID),
              text(r.runID), QVariant(qint64(r.needsSync ? 1 : 0)), QVariant(r.retries),
              QVariant(r.retriesCorrect), QVariant(r.ease), QVariant(r.intervalDays), QVariant(r.reps),
              QVariant(r.lapses), date(r.due)})
            q.addBindValue(value);
    }
};

template<>
struct RecordRows<ChunkRecord>
{
    static constexpr const char *table = "ChunkRecord";
    static constexpr const char *columns =
        "id, createdAt, english, turkish, noteTR, noteEN, sourceApp, seenCount, retries,"
        " retriesCorrect, ease, intervalDays, reps, lapses, due";
    static constexpr int count = 15;

    // With c = 1, id comes from column 1, sourceApp from 7 and due from 15. Of the texts only
    // sourceApp can be missing; a NULL in the others reads as empty.
    static void read(const SqliteRows &q, int c, ChunkRecord &r)
    {
        using namespace RowValues;
        r.id = QUuid::fromString(q.text(c++));
        r.createdAt = date(q, c++);
        r.english = q.text(c++);
        r.turkish = q.text(c++);
        r.noteTR = q.text(c++);
        r.noteEN = q.text(c++);
        r.sourceApp = optionalText(q, c++);
        r.seenCount = q.integer(c++);
        r.retries = q.integer(c++);
        r.retriesCorrect = q.integer(c++);
        r.ease = q.real(c++);
        r.intervalDays = q.integer(c++);
        r.reps = q.integer(c++);
        r.lapses = q.integer(c++);
        r.due = date(q, c++);
    }

    static void bind(QSqlQuery &q, const ChunkRecord &r)
    {
        using namespace RowValues;
        for (const QVariant &value :
             {uuid(r.id), date(r.createdAt), QVariant(r.english), QVariant(r.turkish), QVariant(r.noteTR),
              QVariant(r.noteEN), text(r.sourceApp), QVariant(r.seenCount), QVariant(r.retries),
              QVariant(r.retriesCorrect), QVariant(r.ease), QVariant(r.intervalDays), QVariant(r.reps),
              QVariant(r.lapses), date(r.due)})
            q.addBindValue(value);
    }
};

template<>
struct RecordRows<CheckEvent>
{
    static constexpr const char *table = "CheckEvent";
    static constexpr const char *columns =
        "date, modeRaw, sourceApp, id, original, corrected, sourceBundleID, wrong, fix";
    static constexpr int count = 9;

    // The date comes first here and the id fourth, unlike in the other two tables. The id and the
    // texts other than modeRaw stay missing when NULL, and recentCheck() depends on that to pass
    // over events without a corrected text.
    static void read(const SqliteRows &q, int c, CheckEvent &r)
    {
        using namespace RowValues;
        r.date = date(q, c++);
        r.modeRaw = q.text(c++);
        r.sourceApp = optionalText(q, c++);
        r.id = optionalUuid(q, c++);
        r.original = optionalText(q, c++);
        r.corrected = optionalText(q, c++);
        r.sourceBundleID = optionalText(q, c++);
        r.wrong = optionalText(q, c++);
        r.fix = optionalText(q, c++);
    }

    // Empty optionals go in as NULL, such as wrong and fix for a check that found no mistake.
    static void bind(QSqlQuery &q, const CheckEvent &r)
    {
        using namespace RowValues;
        for (const QVariant &value :
             {date(r.date), QVariant(r.modeRaw), text(r.sourceApp), uuid(r.id), text(r.original),
              text(r.corrected), text(r.sourceBundleID), text(r.wrong), text(r.fix)})
            q.addBindValue(value);
    }
};
