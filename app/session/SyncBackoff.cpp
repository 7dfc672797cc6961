/*
 * Keeps a failure count and a retry time for each record; a record without an entry never waits.
 */
#include "app/session/SyncBackoff.h"

#include <algorithm>

bool SyncBackoff::isWaiting(const QUuid &record, const QDateTime &now) const
{
    const auto found = m_entries.constFind(record);
    return found != m_entries.cend() && now < found->retryAt;
}

void SyncBackoff::failed(const QUuid &record, const QDateTime &now)
{
    Entry &entry = m_entries[record];
    // 10 min, 20, 40, ... doubled no further than the longest wait.
    const int doublings = std::min(entry.failures, 8);
    ++entry.failures;
    // The first failure waits 10 min, the eighth 1280; the ninth would reach 2560 and is cut to
    // 1440.
    const auto wait = std::min<std::chrono::milliseconds>(firstWait * (1 << doublings), longestWait);
    entry.retryAt = now.addMSecs(wait.count());
}
