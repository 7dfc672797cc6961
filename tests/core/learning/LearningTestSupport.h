#pragma once

#include "core/system/Calendar.h"

#include <QDateTime>
#include <QTimeZone>

// Pinned zones for day arithmetic: Istanbul keeps UTC+3 all year; New York moves its
// clocks forward on 8 March 2026 and back on 1 November 2026; Berlin forward on 29 March.
namespace LearningTest {

inline Calendar calendar(const QByteArray &zone)
{
    return Calendar(QTimeZone(zone));
}

// A local wall-clock time in `zone`, as the UTC instant the code under test sees.
inline QDateTime at(const QByteArray &zone, QDate date, QTime time = QTime(0, 0))
{
    return QDateTime(date, time, QTimeZone(zone)).toUTC();
}

} // namespace LearningTest
