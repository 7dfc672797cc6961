/*
 * Picks and orders the checks to list, and works out which row a selection step lands on. The
 * day's list is narrowed by calendar day first and then passes through the same filter and sort as
 * the recent list, so the two cannot drift apart.
 */
#include "core/learning/RecentCheck.h"

#include "core/text/Unicode.h"

#include <algorithm>
#include <limits>

QList<RecentCheck> RecentCheck::latest(const QList<RecentCheck> &checks, qsizetype limit)
{
    QList<RecentCheck> kept;
    for (const RecentCheck &check : checks) {
        if (!Unicode::isBlank(check.corrected))
            kept.append(check);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const RecentCheck &a, const RecentCheck &b) { return a.date > b.date; });
    // The cut follows the sort, so the oldest checks are the ones lost; a negative limit gives an
    // empty list.
    if (kept.size() > limit)
        kept.resize(std::max<qsizetype>(limit, 0));
    return kept;
}

QList<RecentCheck> RecentCheck::today(const QList<RecentCheck> &checks, const QDateTime &now,
                                      const Calendar &calendar)
{
    QList<RecentCheck> sameDay;
    for (const RecentCheck &check : checks) {
        if (calendar.isSameDay(check.date, now))
            sameDay.append(check);
    }
    // The largest possible limit means that nothing is cut.
    return latest(sameDay, std::numeric_limits<qsizetype>::max());
}

std::optional<qsizetype> RecentCheck::move(std::optional<qsizetype> index, qsizetype step, qsizetype count)
{
    if (count <= 0)
        return std::nullopt;
    // With nothing selected, a step of 1 gives row 0, and a step of -1 gives -2, which is clamped
    // to 0. From row 4 of 5, a step of 1 gives 5 and stays at 4.
    const qsizetype target = index.value_or(-1) + step;
    return std::clamp<qsizetype>(target, 0, count - 1);
}
