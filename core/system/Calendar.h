#pragma once

#include "core/FexloCoreExport.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The calendar a caller passes to every function that depends on days: a time zone and
// the first day of the week. Day arithmetic is calendar arithmetic in that zone (a day
// across a daylight-saving change is 23 or 25 hours), never n x 86,400 s.
class FEXLOCORE_EXPORT Calendar
{
public:
    explicit Calendar(QTimeZone zone = QTimeZone::utc(), Qt::DayOfWeek firstWeekday = Qt::Monday);

    // The user's calendar: the system time zone, weeks starting on Monday.
    static Calendar current();

    QTimeZone timeZone() const { return m_zone; }
    Qt::DayOfWeek firstWeekday() const { return m_firstWeekday; }

    // The local date that contains `moment`.
    QDate dayOf(const QDateTime &moment) const;
    // The first instant of `date` in this zone, in UTC.
    QDateTime startOfDay(QDate date) const;
    // The first instant of the day that contains `moment`, in UTC.
    QDateTime startOfDay(const QDateTime &moment) const;
    // `moment` moved by `days` whole calendar days, keeping its local time of day (or
    // the nearest valid time where that falls in a gap), in UTC.
    QDateTime addingDays(const QDateTime &moment, int days) const;
    // Calendar days from the day of `from` to the day of `to` (negative when earlier).
    qint64 daysBetween(const QDateTime &from, const QDateTime &to) const;
    bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    // `moment` in this zone, for reading its local fields.
    QDateTime local(const QDateTime &moment) const;

    bool operator==(const Calendar &other) const = default;

private:
    QTimeZone m_zone;
    Qt::DayOfWeek m_firstWeekday;
};
