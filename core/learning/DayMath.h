#pragma once

#include "core/system/Calendar.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <vector>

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

// A run of consecutive local days, `first` onwards, that tells which of them holds a
// moment by comparing instants with the days' starts: the same answer as
// `calendar.dayOf`, without converting every moment into the zone.
class DayRange
{
public:
    DayRange(QDate first, qint64 days, const Calendar &calendar)
    {
        m_starts.reserve(static_cast<size_t>(std::max<qint64>(days, 0)) + 1);
        for (qint64 k = 0; k <= days; ++k)
            m_starts.push_back(calendar.startOfDay(first.addDays(k)).toMSecsSinceEpoch());
    }

    // The index of the day that holds `moment`, or nothing outside the range.
    std::optional<qint64> indexOf(const QDateTime &moment) const
    {
        if (m_starts.size() < 2 || !moment.isValid())
            return std::nullopt;
        const qint64 ms = moment.toMSecsSinceEpoch();
        if (ms < m_starts.front() || ms >= m_starts.back())
            return std::nullopt;
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), ms);
        return static_cast<qint64>(next - m_starts.begin()) - 1;
    }

private:
    std::vector<qint64> m_starts;
};

} // namespace DayMath
