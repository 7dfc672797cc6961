#pragma once

#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

// How each record type maps to its table: the column list in schema order, reading a
// row (columns after the row id) and binding a record's values in the same order.
template<typename T>
struct RecordRows;

namespace RowValues {

inline QVariant date(const QDateTime &value)
{
    return value.isValid() ? QVariant(value.toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qint64>());
}
inline QDateTime date(const QVariant &value)
{
    // Made once: every date of every row read is placed in it.
    static const QTimeZone utc = QTimeZone::utc();
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), utc);
}
inline QVariant text(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}
inline std::optional<QString> optionalText(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}
inline QVariant integer(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}
inline std::optional<qint64> optionalInteger(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}
inline QVariant uuid(const QUuid &value)
{
    return value.toString(QUuid::WithoutBraces);
}
inline QVariant uuid(const std::optional<QUuid> &value)
{
    return value ? uuid(*value) : QVariant(QMetaType::fromType<QString>());
}
inline std::optional<QUuid> optionalUuid(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QUuid id = QUuid::fromString(value.toString());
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
    static constexpr int count = 22;

    static void read(const QSqlQuery &q, int c, MistakeRecord &r)
    {
        using namespace RowValues;
        r.id = QUuid::fromString(q.value(c++).toString());
        r.createdAt = date(q.value(c++));
        r.lastSeenAt = date(q.value(c++));
        r.seenCount = q.value(c++).toLongLong();
        r.original = q.value(c++).toString();
        r.corrected = q.value(c++).toString();
        r.wrong = q.value(c++).toString();
        r.fix = q.value(c++).toString();
        r.category = q.value(c++).toString();
        r.explanationTR = q.value(c++).toString();
        r.explanationEN = q.value(c++).toString();
        r.sourceApp = optionalText(q.value(c++));
        r.remoteID = optionalInteger(q.value(c++));
        r.runID = optionalText(q.value(c++));
        r.needsSync = q.value(c++).toLongLong() != 0;
        r.retries = q.value(c++).toLongLong();
        r.retriesCorrect = q.value(c++).toLongLong();
        r.ease = q.value(c++).toDouble();
        r.intervalDays = q.value(c++).toLongLong();
        r.reps = q.value(c++).toLongLong();
        r.lapses = q.value(c++).toLongLong();
        r.due = date(q.value(c++));
    }

    static void bind(QSqlQuery &q, const MistakeRecord &r)
    {
        using namespace RowValues;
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

    static void read(const QSqlQuery &q, int c, ChunkRecord &r)
    {
        using namespace RowValues;
        r.id = QUuid::fromString(q.value(c++).toString());
        r.createdAt = date(q.value(c++));
        r.english = q.value(c++).toString();
        r.turkish = q.value(c++).toString();
        r.noteTR = q.value(c++).toString();
        r.noteEN = q.value(c++).toString();
        r.sourceApp = optionalText(q.value(c++));
        r.seenCount = q.value(c++).toLongLong();
        r.retries = q.value(c++).toLongLong();
        r.retriesCorrect = q.value(c++).toLongLong();
        r.ease = q.value(c++).toDouble();
        r.intervalDays = q.value(c++).toLongLong();
        r.reps = q.value(c++).toLongLong();
        r.lapses = q.value(c++).toLongLong();
        r.due = date(q.value(c++));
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

    static void read(const QSqlQuery &q, int c, CheckEvent &r)
    {
        using namespace RowValues;
        r.date = date(q.value(c++));
        r.modeRaw = q.value(c++).toString();
        r.sourceApp = optionalText(q.value(c++));
        r.id = optionalUuid(q.value(c++));
        r.original = optionalText(q.value(c++));
        r.corrected = optionalText(q.value(c++));
        r.sourceBundleID = optionalText(q.value(c++));
        r.wrong = optionalText(q.value(c++));
        r.fix = optionalText(q.value(c++));
    }

    static void bind(QSqlQuery &q, const CheckEvent &r)
    {
        using namespace RowValues;
        for (const QVariant &value :
             {date(r.date), QVariant(r.modeRaw), text(r.sourceApp), uuid(r.id), text(r.original),
              text(r.corrected), text(r.sourceBundleID), text(r.wrong), text(r.fix)})
            q.addBindValue(value);
    }
};
