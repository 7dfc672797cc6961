#include "core/learning/EnglishFirstStats.h"

#include <QSet>

EnglishFirstStats::EnglishFirstStats(const QList<Event> &events, const QDateTime &now, const Calendar &calendar)
{
    const QDate today = calendar.dayOf(now);
    QDate weekStart = today.addDays(-7);
    if (!weekStart.isValid())
        weekStart = today;
    qint64 previous = 0;
    qint64 previousEnglishFirst = 0;
    for (const Event &event : events) {
        const QDate day = calendar.dayOf(event.date);
        if (day == today) {
            if (event.mode == InputMode::say)
                ++turkishOnlyToday;
            else
                ++englishFirstToday;
        } else if (weekStart <= day && day < today) {
            ++previous;
            if (event.mode != InputMode::say)
                ++previousEnglishFirst;
        }
    }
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
    QSet<QDate> checked;
    for (const QDateTime &moment : days)
        checked.insert(calendar.dayOf(moment));
    QDate cursor = calendar.dayOf(now);
    if (!checked.contains(cursor)) {
        const QDate yesterday = cursor.addDays(-1);
        if (yesterday.isValid())
            cursor = yesterday;
    }
    qint64 count = 0;
    while (checked.contains(cursor)) {
        ++count;
        const QDate before = cursor.addDays(-1);
        if (!before.isValid())
            break;
        cursor = before;
    }
    return count;
}
