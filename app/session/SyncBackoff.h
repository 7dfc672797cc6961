#pragma once

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <chrono>

// When a mistake whose push keeps failing while the service answers may be pushed
// again: each failure doubles its wait, from `firstWait` up to `longestWait`; a push that
// goes through forgets it. Kept in memory for the program's run. Main thread.
class SyncBackoff
{
public:
    static constexpr std::chrono::minutes firstWait{10};
    static constexpr std::chrono::hours longestWait{24};

    // Whether the record must not be pushed at `now`.
    bool isWaiting(const QUuid &record, const QDateTime &now) const;
    void failed(const QUuid &record, const QDateTime &now);
    void succeeded(const QUuid &record) { m_entries.remove(record); }

private:
    struct Entry
    {
        int failures = 0;
        QDateTime retryAt;
    };
    QHash<QUuid, Entry> m_entries;
};
