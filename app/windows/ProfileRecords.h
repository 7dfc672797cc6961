#pragma once

#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "core/learning/MistakeSample.h"
#include "core/learning/RecentCheck.h"
#include "core/system/Calendar.h"

#include <QList>

#include <memory>

class ModelContext;

// Everything the profile window shows is computed from these reads of the store. Its
// pages look at no more than the last 14 days of checks, so only those are read: a long
// history of checks costs the window nothing.
struct ProfileRecords
{
    QList<std::shared_ptr<MistakeRecord>> mistakes; // most recently seen first
    QList<std::shared_ptr<ChunkRecord>> chunks;     // newest first
    QList<std::shared_ptr<CheckEvent>> events;      // since the first of the 14 days, oldest first
    bool anyEvents = false;                         // a check of any date exists

    // The pages' days end on the day of `now`.
    static ProfileRecords read(ModelContext &context, const QDateTime &now, const Calendar &calendar);
    // The first moment whose checks the pages may show.
    static QDateTime eventsFrom(const QDateTime &now, const Calendar &calendar);

    // One sample per mistake, in the order of `mistakes`.
    QList<MistakeSample> samples() const;
    // The checks with a corrected text on the day of `now`, newest first.
    QList<RecentCheck> todayChecks(const QDateTime &now, const Calendar &calendar) const;
    // The events dated at or after `from` (a suffix of `events`).
    QList<std::shared_ptr<CheckEvent>> eventsSince(const QDateTime &from) const;
};

MistakeSample sampleOf(const MistakeRecord &record);
