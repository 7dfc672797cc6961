/*
 * Counts today's events by mode, takes the English-first share of the week before, and measures
 * the run of days with a check. Both parts compare millisecond instants with the starts of local
 * days, so a day of 23 or 25 hours is still one day.
 */
#include "core/learning/EnglishFirstStats.h"

#include "core/learning/DayMath.h"

#include <algorithm>
#include <functional>
#include <vector>

EnglishFirstStats::EnglishFirstStats(const QList<Event> &events, const QDateTime &now, const Calendar &calendar)
{
    const QDate today = calendar.dayOf(now);
    QDate weekStart = today.addDays(-7);
    // Falling back to today makes lastIndex 0, which leaves a range of today alone.
    if (!weekStart.isValid())
        weekStart = today;
    qint64 previous = 0;
    qint64 previousEnglishFirst = 0;
    // Days weekStart ... today, today last.
    const qint64 lastIndex = weekStart.daysTo(today);
    // Normally lastIndex is 7, giving 8 days with indices 0 to 7. Events before the range or after
    // today get no index and are skipped.
    const DayMath::DayRange days(weekStart, lastIndex + 1, calendar);
    for (const Event &event : events) {
        const std::optional<qint64> day = days.indexOf(event.date);
        if (!day)
            continue;
        if (*day == lastIndex) {
            if (event.mode == InputMode::say)
                ++turkishOnlyToday;
            else
                ++englishFirstToday;
        } else {
            ++previous;
            if (event.mode != InputMode::say)
                ++previousEnglishFirst;
        }
    }
    // With no earlier events previousShare stays empty, which keeps "no data" apart from a share
    // of 0.
    if (previous > 0)
        previousShare = static_cast<double>(previousEnglishFirst) / static_cast<double>(previous);
}

std::optional<double> EnglishFirstStats::shareToday() const
{
    if (totalToday() == 0)
        return std::nullopt;
    return static_cast<double>(englishFirstToday) / static_cast<double>(totalToday());
}

qint64 EnglishFirstStats::streak(const QList<QDateTime> &days, const QDateTime &now, const Calendar &calendar)
{
    // The checks as instants, newest first; the cursor only moves back in time, so one
    // pointer walks them once and each day is tested against its two boundaries.
    std::vector<qint64> moments;
    moments.reserve(static_cast<size_t>(days.size()));
    for (const QDateTime &moment : days) {
        if (moment.isValid())
            moments.push_back(moment.toMSecsSinceEpoch());
    }
    std::sort(moments.begin(), moments.end(), std::greater<>());
    size_t next = 0;
    // Must be asked about days that never move forward, since the moments it passes are not looked
    // at again. A match does not move next, so the loop below can ask about the same day a second
    // time.
    const auto hasCheck = [&](QDate day) {
        const qint64 start = calendar.startOfDay(day).toMSecsSinceEpoch();
        const qint64 end = calendar.startOfDay(day.addDays(1)).toMSecsSinceEpoch();
        while (next < moments.size() && moments[next] >= end)
            ++next;
        return next < moments.size() && moments[next] >= start;
    };

    QDate cursor = calendar.dayOf(now);
    if (!cursor.isValid())
        return 0;
    if (!hasCheck(cursor)) {
        // Not yet extended today: the streak still counts up to yesterday.
        const QDate yesterday = cursor.addDays(-1);
        if (yesterday.isValid())
            cursor = yesterday;
    }
    qint64 count = 0;
    while (hasCheck(cursor)) {
        ++count;
        const QDate before = cursor.addDays(-1);
        if (!before.isValid())
            break;
        cursor = before;
    }
    return count;
}
