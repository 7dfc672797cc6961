/*
 * Sleeps until just after the next local midnight, reports the new day and starts the next sleep,
 * so one coroutine follows another for as long as the watcher lives. The constructor starts the
 * chain and the destructor cancels the sleep under way.
 */
#include "app/windows/DayChangeWatcher.h"

#include "core/system/Clock.h"

#include <QPointer>

#include <QCoro/QCoroTask>

namespace {

QCoro::Task<void> sleepUntilNextDay(QPointer<DayChangeWatcher> watcher, Clock *clock, Calendar calendar,
                                    CancellationToken token, std::function<void()> changed)
{
    const QDateTime now = clock->now();
    // The outer startOfDay keeps the result at the day's first moment even if adding a day lands
    // on another hour. At 23:30:00 midnight is 1,800,000 ms away, so the wait is 1,801,000 ms.
    const QDateTime midnight = calendar.startOfDay(calendar.addingDays(calendar.startOfDay(now), 1));
    // A second past midnight, so that "now" is surely in the new day.
    const auto wait = std::chrono::milliseconds(std::max<qint64>(now.msecsTo(midnight), 0) + 1000);
    try {
        co_await clock->sleep(wait, token);
    } catch (const OperationCancelled &) {
        co_return;
    }
    // A QPointer is cleared only in QObject's own destructor, after ~DayChangeWatcher has run, so
    // the token is tested as well.
    if (watcher && !token.isCancelled())
        changed();
}

} // namespace

DayChangeWatcher::DayChangeWatcher(Clock &clock, Calendar calendar, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
{
    waitForNextDay();
}

DayChangeWatcher::~DayChangeWatcher()
{
    m_lifetime.cancel();
}

void DayChangeWatcher::waitForNextDay()
{
    QPointer<DayChangeWatcher> self(this);
    auto changed = [self] {
        if (!self)
            return;
        Q_EMIT self->dayChanged();
        // A slot of dayChanged may have deleted the watcher, so `self` is tested again.
        if (self)
            self->waitForNextDay();
    };
    // The task is not kept: a QCoro task starts at once and runs on without its Task object.
    sleepUntilNextDay(self, &m_clock, m_calendar, m_lifetime.token(), std::move(changed));
}
