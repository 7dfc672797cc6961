#pragma once

#include "core/system/Calendar.h"
#include "core/system/Cancellation.h"

#include <QObject>

class Clock;

// Tells when the local day changes (at midnight of the calendar's zone) while a view
// that shows "today" is open. Main thread only; `clock` must outlive the watcher.
class DayChangeWatcher final : public QObject
{
    Q_OBJECT

public:
    DayChangeWatcher(Clock &clock, Calendar calendar, QObject *parent = nullptr);
    ~DayChangeWatcher() override;

Q_SIGNALS:
    void dayChanged();

private:
    void waitForNextDay();

    Clock &m_clock;
    Calendar m_calendar;
    CancellationSource m_lifetime;
};
