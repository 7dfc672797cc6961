#pragma once

#include "core/system/Clock.h"
#include "core/system/Completion.h"

#include <QTimeZone>

#include <chrono>
#include <map>

// A clock for tests: `now()` is whatever the test set, and sleeps end only when the test
// advances the clock past their deadline. Nothing waits for wall-clock time.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));

    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime &now) { m_now = now.toUTC(); }

    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token) override;

    // Moves time forward and wakes every sleep whose deadline has passed.
    void advance(std::chrono::milliseconds by);
    // Number of sleeps currently waiting.
    int pendingSleeps() const { return int(m_sleepers.size()); }
    // The durations asked of sleep(), in order.
    const QList<std::chrono::milliseconds> &requestedSleeps() const { return m_requested; }

private:
    QDateTime m_now;
    std::chrono::milliseconds m_elapsed{0};
    quint64 m_nextId = 0;
    std::multimap<std::chrono::milliseconds, std::pair<quint64, Completion<>>> m_sleepers;
    QList<std::chrono::milliseconds> m_requested;
};
