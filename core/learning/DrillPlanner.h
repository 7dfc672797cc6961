#pragma once

#include "core/FexloCoreExport.h"
#include "core/learning/MistakeSample.h"
#include "core/learning/ReviewCard.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Which stored mistakes and chunks the daily drill takes, favouring the category the user
// got wrong most often lately.
class FEXLOCORE_EXPORT DrillPlanner
{
public:
    DrillPlanner() = delete;

    struct FEXLOCORE_EXPORT Candidate
    {
        QString id;
        QString category; // a mistake category key, or "chunk"
        ReviewCard card;
        qint64 weight = 0; // breaks ties among items due at the same instant

        bool operator==(const Candidate &other) const = default;
    };

    static constexpr qint64 gapWindowDays = 14;
    static constexpr double gapShare = 0.6;

    // The most frequent category of the last 14 days, or nothing.
    static std::optional<QString> currentGap(const QList<MistakeSample> &samples, const QDateTime &now,
                                             const Calendar &calendar);
    // Up to `count` ids in pool order: due items first (as the scheduler orders them), then,
    // with `includeNotDue`, the rest by due date. About 60% of the places go to the gap.
    static QStringList plan(const QList<Candidate> &candidates, const std::optional<QString> &gap,
                            const QDateTime &now, qint64 count, bool includeNotDue);
};
