/*
 * Simulates time for coroutines: sleep() parks a completion under its deadline, and advance()
 * resolves those due, earliest first.
 */
#include "tests/support/FakeClock.h"

FakeClock::FakeClock(QDateTime start)
    : m_now(start.toUTC())
{
}

QCoro::Task<void> FakeClock::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    m_requested.append(duration);
    token.throwIfCancelled();
    Completion<> done;
    const quint64 id = m_nextId++;
    m_sleepers.emplace(m_elapsed + duration, std::make_pair(id, done));
    try {
        co_await done.wait(token);
    } catch (...) {
        // Found by id, since sleeps with the same deadline share a key.
        for (auto it = m_sleepers.begin(); it != m_sleepers.end(); ++it) {
            if (it->second.first == id) {
                m_sleepers.erase(it);
                break;
            }
        }
        throw;
    }
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    // Deadlines count in m_elapsed, not m_now, so setNow() wakes no sleeper.
    m_elapsed += by;
    m_now = m_now.addMSecs(by.count());
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= m_elapsed) {
        auto done = m_sleepers.begin()->second.second;
        // Removed before resolving, so a sleep() begun by the woken task meets a consistent map.
        m_sleepers.erase(m_sleepers.begin());
        done.resolve();
    }
}
