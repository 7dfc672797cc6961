#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

// The longest time the event loop was kept from a timer that should fire every 5 ms: in
// all, and while `during` holds (when one is given).
class EventLoopBlocks
{
public:
    explicit EventLoopBlocks(std::function<bool()> during = {})
        : m_during(std::move(during))
    {
        m_ticks.setInterval(5);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_lastTick);
            if (m_during && m_during())
                m_longestDuring = std::max(m_longestDuring, now - m_lastTick);
            m_lastTick = now;
        });
    }

    void start()
    {
        m_clock.start();
        m_ticks.start();
    }
    // Ends the measure: the time since the last tick counts too, less a wait of the
    // benchmark's own at the end. Returns the whole measured time, in ms.
    double finish(std::chrono::milliseconds ownWait = {})
    {
        m_ticks.stop();
        const qint64 end = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, end - m_lastTick - qint64(ownWait.count()) * 1'000'000);
        return double(end) / 1e6;
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestDuringMs() const { return double(m_longestDuring) / 1e6; }

private:
    std::function<bool()> m_during;
    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
    qint64 m_longestDuring = 0;
};
