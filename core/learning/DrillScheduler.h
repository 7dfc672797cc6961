#pragma once

#include "core/FexloCoreExport.h"
#include "core/learning/ReviewCard.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <vector>

// Spaced repetition in whole calendar days: new cards, grading, relapses, the due test
// and the drill order. Everything is a pure function of its arguments.
class FEXLOCORE_EXPORT DrillScheduler
{
public:
    DrillScheduler() = delete;

    static constexpr qint64 dailyCount = 3;
    static constexpr double startEase = 2.5;
    static constexpr double minEase = 1.3;
    static constexpr qint64 maxIntervalDays = 180;

    // A card first due at the start of tomorrow.
    static ReviewCard newCard(const QDateTime &now, const Calendar &calendar);
    static ReviewCard review(const ReviewCard &card, Grade grade, const QDateTime &now, const Calendar &calendar);
    // The mistake came back outside the drill: forgotten, but the run of good reviews stays.
    static ReviewCard relapse(const ReviewCard &card, const QDateTime &now, const Calendar &calendar);
    static qint64 nextInterval(const ReviewCard &card, Grade grade);
    static bool isDue(const ReviewCard &card, const QDateTime &now) { return card.due <= now; }

    // The due items, earliest due first, then heavier first, then in input order; at most
    // `limit` (not negative) of them.
    template <typename Item, typename CardOf, typename WeightOf>
    static QList<Item> pickDue(const QList<Item> &items, const QDateTime &now, qsizetype limit, CardOf card,
                               WeightOf weight);

    // The interval each grade would give.
    static QMap<Grade, qint64> preview(const ReviewCard &card);
    // "tomorrow", "in 12 days", "in 2 mo".
    static QString intervalLabel(qint64 days);
    // Whether a typed drill answer reproduces the corrected sentence, or has the fix as
    // whole words without the wrong part.
    static bool isCorrect(const QString &answer, const QString &corrected, const QString &wrong, const QString &fix);
};

template <typename Item, typename CardOf, typename WeightOf>
QList<Item> DrillScheduler::pickDue(const QList<Item> &items, const QDateTime &now, qsizetype limit, CardOf card,
                                    WeightOf weight)
{
    struct Entry
    {
        qsizetype index;
        QDateTime due;
        qint64 weight;
    };
    std::vector<Entry> due;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ReviewCard itemCard = card(items[i]);
        if (isDue(itemCard, now))
            due.push_back({i, itemCard.due, static_cast<qint64>(weight(items[i]))});
    }
    std::stable_sort(due.begin(), due.end(), [](const Entry &a, const Entry &b) {
        if (a.due != b.due)
            return a.due < b.due;
        return a.weight > b.weight;
    });
    QList<Item> picked;
    const qsizetype n = std::min<qsizetype>(std::max<qsizetype>(limit, 0), static_cast<qsizetype>(due.size()));
    picked.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        picked.append(items[due[static_cast<size_t>(k)].index]);
    return picked;
}
