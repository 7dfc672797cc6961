/*
 * Names the category missed most lately and chooses which ids a drill takes. Candidates are split
 * into due and not due, sorted and joined into one pool of indices. Places are filled in two
 * passes over that pool, first from the gap category up to its share, then from whatever is left.
 * The gap is passed in, so planning does not depend on how it was found.
 */
#include "core/learning/DrillPlanner.h"

#include "core/learning/DrillScheduler.h"
#include "core/learning/MistakeProfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::optional<QString> DrillPlanner::currentGap(const QList<MistakeSample> &samples, const QDateTime &now,
                                                const Calendar &calendar)
{
    const MistakeProfile profile(samples, now, gapWindowDays, 5, calendar);
    if (profile.categories.isEmpty())
        return std::nullopt;
    // Nothing is sorted here, so the answer rests on the order in which the profile lists its
    // categories.
    return profile.categories.first().key;
}

QStringList DrillPlanner::plan(const QList<Candidate> &candidates, const std::optional<QString> &gap,
                               const QDateTime &now, qint64 count, bool includeNotDue)
{
    // The pool, as indices into `candidates`.
    std::vector<qsizetype> due;
    std::vector<qsizetype> notDue;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        (DrillScheduler::isDue(candidates[i].card, now) ? due : notDue).push_back(i);
    std::stable_sort(due.begin(), due.end(), [&](qsizetype a, qsizetype b) {
        const Candidate &x = candidates[a];
        const Candidate &y = candidates[b];
        if (x.card.due != y.card.due)
            return x.card.due < y.card.due;
        // The sort is stable, so candidates with equal due time and weight keep their input order.
        return x.weight > y.weight;
    });
    std::vector<qsizetype> pool = std::move(due);
    if (includeNotDue) {
        std::stable_sort(notDue.begin(), notDue.end(),
                         [&](qsizetype a, qsizetype b) { return candidates[a].card.due < candidates[b].card.due; });
        pool.insert(pool.end(), notDue.begin(), notDue.end());
    }
    // From here on count is at least 1, so the casts to size_t below cannot turn a negative number
    // into a huge one.
    if (pool.empty() || count <= 0)
        return {};

    // Picked places, as positions in the pool.
    std::vector<size_t> picked;
    if (gap) {
        // A count of 5 gives 3 gap places, and a count of 1 still gives 1, since 0.6 rounds up.
        // When the gap has fewer candidates, the second pass fills the places left over.
        const auto gapPlaces = static_cast<size_t>(std::llround(static_cast<double>(count) * gapShare));
        for (size_t p = 0; p < pool.size() && picked.size() < gapPlaces; ++p) {
            if (candidates[pool[p]].category == *gap)
                picked.push_back(p);
        }
    }
    // Compares whole candidates, not positions, so an equal copy of a picked one is passed over
    // too.
    const auto alreadyPicked = [&](const Candidate &candidate) {
        return std::any_of(picked.begin(), picked.end(),
                           [&](size_t p) { return candidates[pool[p]] == candidate; });
    };
    for (size_t p = 0; p < pool.size() && picked.size() < static_cast<size_t>(count); ++p) {
        if (!alreadyPicked(candidates[pool[p]]))
            picked.push_back(p);
    }

    // The gap decides which items are taken, not where they stand: list them in pool order,
    // each at the place of its first equal candidate.
    const auto firstPlace = [&](size_t p) {
        size_t first = 0;
        while (!(candidates[pool[first]] == candidates[pool[p]]))
            ++first;
        return first;
    };
    std::vector<std::pair<size_t, size_t>> order; // (first place, picking order)
    for (size_t k = 0; k < picked.size(); ++k)
        order.emplace_back(firstPlace(picked[k]), k);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList ids;
    for (const auto &[place, k] : order)
        ids.append(candidates[pool[picked[k]]].id);
    return ids;
}
