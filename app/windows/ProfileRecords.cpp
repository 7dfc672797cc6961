/*
 * Reads the store once into lists and derives the samples and the checks of a day from them. The
 * derived lists come from memory alone, so they show the store as it was at the last read.
 */
#include "app/windows/ProfileRecords.h"

#include "app/store/ModelContext.h"
#include "app/store/StoreQueries.h"

#include <algorithm>

ProfileRecords ProfileRecords::read(ModelContext &context, const QDateTime &now, const Calendar &calendar)
{
    // The values follow the field order of the struct. The leading :: picks the store query, which
    // the member of the same name would otherwise hide.
    return {allMistakes(context), allChunks(context), ::eventsSince(context, eventsFrom(now, calendar)),
            context.hasEvents()};
}

QDateTime ProfileRecords::eventsFrom(const QDateTime &now, const Calendar &calendar)
{
    // Today is one of the 14 days, hence 13: on 20 March the first day is 7 March.
    return calendar.startOfDay(calendar.dayOf(now).addDays(-13));
}

MistakeSample sampleOf(const MistakeRecord &record)
{
    MistakeSample sample;
    sample.category = record.category;
    sample.date = record.lastSeenAt;
    sample.original = record.original;
    sample.corrected = record.corrected;
    sample.wrong = record.wrong;
    sample.fix = record.fix;
    sample.sourceApp = record.sourceApp;
    sample.count = record.seenCount;
    sample.runID = record.runID;
    return sample;
}

QList<MistakeSample> ProfileRecords::samples() const
{
    QList<MistakeSample> samples;
    samples.reserve(mistakes.size());
    for (const auto &record : mistakes)
        samples.append(sampleOf(*record));
    return samples;
}

QList<std::shared_ptr<CheckEvent>> ProfileRecords::eventsSince(const QDateTime &from) const
{
    // The binary search relies on events being oldest first; an event dated exactly at the given
    // moment is kept.
    const auto first = std::lower_bound(events.cbegin(), events.cend(), from,
                                        [](const auto &event, const QDateTime &at) { return event->date < at; });
    return QList<std::shared_ptr<CheckEvent>>(first, events.cend());
}

QList<RecentCheck> ProfileRecords::todayChecks(const QDateTime &now, const Calendar &calendar) const
{
    // Only today's events can pass the day filter; the rest need no conversion.
    QList<RecentCheck> checks;
    for (const auto &event : eventsSince(calendar.startOfDay(now))) {
        if (std::optional<RecentCheck> check = recentCheck(*event))
            checks.append(std::move(*check));
    }
    return RecentCheck::today(checks, now, calendar);
}
