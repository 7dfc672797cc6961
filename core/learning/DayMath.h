#pragma once

#include "core/system/Calendar.h"

#include <QDateTime>

namespace DayMath {

// The start of the day `days` calendar days after the day of `now`; `now` itself when the
// calendar cannot produce that date.
inline QDateTime startOfDayAfter(const QDateTime &now, qint64 days, const Calendar &calendar)
{
    const QDate day = calendar.dayOf(now).addDays(days);
    if (!day.isValid())
        return now;
    const QDateTime start = calendar.startOfDay(day);
    return start.isValid() ? start : now;
}

} // namespace DayMath
