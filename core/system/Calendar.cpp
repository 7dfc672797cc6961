/*
 * Does day arithmetic by converting a moment to this zone's local date, working on the date, and
 * returning instants in UTC. dayOf() is the common step, so two moments share a day only as seen
 * in this zone.
 */
#include "core/system/Calendar.h"

Calendar::Calendar(QTimeZone zone, Qt::DayOfWeek firstWeekday)
    : m_zone(std::move(zone))
    , m_firstWeekday(firstWeekday)
{
}

Calendar Calendar::current()
{
    return Calendar(QTimeZone::systemTimeZone(), Qt::Monday);
}

QDateTime Calendar::local(const QDateTime &moment) const
{
    return moment.toTimeZone(m_zone);
}

QDate Calendar::dayOf(const QDateTime &moment) const
{
    return local(moment).date();
}

QDateTime Calendar::startOfDay(QDate date) const
{
    // Where a daylight-saving change skips midnight, the day's first instant is later than 00:00.
    return date.startOfDay(m_zone).toUTC();
}

QDateTime Calendar::startOfDay(const QDateTime &moment) const
{
    return startOfDay(dayOf(moment));
}

QDateTime Calendar::addingDays(const QDateTime &moment, int days) const
{
    const QDateTime here = local(moment);
    const QDate date = here.date().addDays(days);
    QDateTime moved(date, here.time(), m_zone);
    // An invalid 02:30 is tried again as 03:30 on the same date.
    if (!moved.isValid()) // the time of day falls in a daylight-saving gap
        moved = QDateTime(date, here.time().addSecs(3600), m_zone);
    return moved.toUTC();
}

qint64 Calendar::daysBetween(const QDateTime &from, const QDateTime &to) const
{
    // Counts dates, not elapsed hours: 23:59 to 00:01 the next day is 1, and 00:01 to 23:59 on one
    // day is 0.
    return dayOf(from).daysTo(dayOf(to));
}

bool Calendar::isSameDay(const QDateTime &a, const QDateTime &b) const
{
    return dayOf(a) == dayOf(b);
}
