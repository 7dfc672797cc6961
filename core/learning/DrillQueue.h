#pragma once

#include "core/FexloCoreExport.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The order of one drill run. An item missed for the first time comes back once, after
// two other items (or at the end when fewer remain).
class FEXLOCORE_EXPORT DrillQueue
{
public:
    static constexpr qsizetype retestGap = 2;

    explicit DrillQueue(QStringList items = {});

    const QStringList &items() const { return m_items; }
    qsizetype position() const { return m_position; }
    std::optional<QString> current() const;
    bool isFinished() const { return m_position >= m_items.size(); }
    // Distinct ids: a retested id counts once.
    qsizetype uniqueCount() const;

    // Moves on; a first miss puts the current id back for a retest. No-op when finished.
    void advance(bool missed);

    bool operator==(const DrillQueue &other) const = default;

private:
    QStringList m_items;
    qsizetype m_position = 0;
    QSet<QString> m_retested;
};
