/*
 * Walks the units from the largest down and words the distance in the first one that fits at least
 * once. Division drops the remainder, and calendar dates play no part: 36 hours back is
 * "yesterday" whatever the time of day, and 13 days back is "last week".
 */
#include "app/ui/RelativeTime.h"

#include <array>
#include <cstdlib>

namespace {

struct Unit
{
    qint64 seconds;
    const char *singular;
    const char *plural;
    const char *shortSingular;
    const char *shortPlural;
    const char *last; // the named form one unit back, or nothing
    const char *next; // the named form one unit ahead, or nothing
};

constexpr qint64 day = 86'400;
// Months and years have fixed lengths here, so 364 days back is "12 months ago".
constexpr std::array<Unit, 6> unitTable{{
    {365 * day, "year", "years", "yr", "yr", "last year", "next year"},
    {30 * day, "month", "months", "mo", "mo", "last month", "next month"},
    {7 * day, "week", "weeks", "wk", "wk", "last week", "next week"},
    {day, "day", "days", "day", "days", "yesterday", "tomorrow"},
    {3600, "hour", "hours", "hr", "hr", nullptr, nullptr},
    {60, "minute", "minutes", "min", "min", nullptr, nullptr},
}};

} // namespace

namespace RelativeTime {

QString named(const QDateTime &date, const QDateTime &now, Units units)
{
    // Negative for the past.
    const qint64 distance = now.secsTo(date);
    const qint64 size = std::llabs(distance);
    for (const Unit &unit : unitTable) {
        const qint64 amount = size / unit.seconds;
        if (amount < 1)
            continue;
        // Only last is tested, so a unit must fill both named forms or neither.
        if (amount == 1 && unit.last)
            return QString::fromLatin1(distance < 0 ? unit.last : unit.next);
        const bool wide = units == Units::wide;
        const char *name = amount == 1 ? (wide ? unit.singular : unit.shortSingular)
                                       : (wide ? unit.plural : unit.shortPlural);
        const QString words = QStringLiteral("%1 %2").arg(amount).arg(QLatin1String(name));
        return distance < 0 ? words + QStringLiteral(" ago") : QStringLiteral("in ") + words;
    }
    // Reached when the distance is under 60 seconds either way.
    return QStringLiteral("now");
}

} // namespace RelativeTime
