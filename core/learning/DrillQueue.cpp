/*
 * Walks a list of ids and puts a missed id back at most once, as m_retested remembers it.
 */
#include "core/learning/DrillQueue.h"

#include <algorithm>

DrillQueue::DrillQueue(QStringList items)
    : m_items(std::move(items))
{
}

std::optional<QString> DrillQueue::current() const
{
    if (m_position < 0 || m_position >= m_items.size())
        return std::nullopt;
    return m_items.at(m_position);
}

qsizetype DrillQueue::uniqueCount() const
{
    return QSet<QString>(m_items.cbegin(), m_items.cend()).size();
}

void DrillQueue::advance(bool missed)
{
    if (m_position < 0 || m_position >= m_items.size())
        return;
    const QString id = m_items.at(m_position);
    if (missed && !m_retested.contains(id)) {
        m_retested.insert(id);
        // A miss at position 0 of 5 goes back in at index 3; at position 3 the end, 5, is used.
        m_items.insert(std::min(m_items.size(), m_position + retestGap + 1), id);
    }
    ++m_position;
}
