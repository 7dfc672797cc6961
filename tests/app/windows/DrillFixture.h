#pragma once

#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"

#include <QTimeZone>

#include <memory>

// Stored records for the drill and popover tests, built field by field.
namespace DrillFixture {

inline const Calendar utc{QTimeZone::utc()};
inline const QDateTime now{QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc()};

inline QDateTime day(int offset)
{
    return utc.startOfDay(now).addDays(offset);
}

inline std::shared_ptr<MistakeRecord> mistake(const QString &original, const QString &corrected, const QString &wrong,
                                              const QString &fix, const QString &category = QStringLiteral("article.missing"),
                                              QDateTime due = day(0), qint64 seenCount = 1,
                                              QDateTime lastSeen = day(-1).addSecs(3600 * 15))
{
    auto record = std::make_shared<MistakeRecord>();
    record->original = original;
    record->corrected = corrected;
    record->wrong = wrong;
    record->fix = fix;
    record->category = category;
    record->explanationTR = QStringLiteral("açıklama");
    record->explanationEN = QStringLiteral("explanation");
    record->createdAt = lastSeen;
    record->lastSeenAt = lastSeen;
    record->seenCount = seenCount;
    record->due = due;
    return record;
}

inline std::shared_ptr<ChunkRecord> chunk(const QString &english, const QString &turkish, QDateTime due = day(0),
                                          const QString &noteTR = {}, const QString &noteEN = {})
{
    auto record = std::make_shared<ChunkRecord>();
    record->english = english;
    record->turkish = turkish;
    record->noteTR = noteTR;
    record->noteEN = noteEN;
    record->createdAt = day(-3);
    record->due = due;
    return record;
}

} // namespace DrillFixture
