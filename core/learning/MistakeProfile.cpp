/*
 * Sorts mistake samples into the current window or the equally long one before it, and sums them
 * per category in one pass. Day numbers counted from the start of the earlier window decide which
 * sum a sample enters. The groups are then reduced to those with current mistakes, cut to their
 * newest examples, ordered and moved into the public list, and the total is summed from those same
 * groups.
 */
#include "core/learning/MistakeProfile.h"

#include "core/learning/DayMath.h"
#include "core/text/Unicode.h"

#include <QHash>

#include <algorithm>

MistakeProfile::MistakeProfile(const QList<MistakeSample> &samples, const QDateTime &now, qint64 windowDays,
                               qint64 examplesPerCategory, const Calendar &calendar)
    : windowDays(windowDays)
{
    const QDate today = calendar.dayOf(now);
    // Today is part of the window, hence the 1: with 7 days and today the 20th, the window starts
    // on the 14th and the earlier one on the 7th.
    const QDate start = today.addDays(1 - windowDays);
    const QDate previousStart = start.addDays(-windowDays);
    if (!today.isValid() || !start.isValid() || !previousStart.isValid())
        return;

    struct Group
    {
        Category category;
        QString sortKey;
    };
    QList<Group> groups; // in order of first use, so ties never depend on hashing
    QHash<QString, qsizetype> groupOfKey;
    // The returned reference points into `groups`, which a later call may grow and move, so it
    // must be used before the next call.
    const auto group = [&](const QString &key) -> Category & {
        const QString composed = Unicode::equivalenceKey(key);
        auto found = groupOfKey.constFind(composed);
        if (found == groupOfKey.cend()) {
            Category fresh;
            fresh.key = key;
            // Filled with zeros up front, so days without mistakes keep their place and the index
            // below is always in range.
            fresh.daily = QList<qint64>(std::max<qint64>(windowDays, 0), 0);
            found = groupOfKey.insert(composed, groups.size());
            groups.append(Group{fresh, composed});
        }
        return groups[*found].category;
    };

    // Days previousStart ... today: the previous window, then the window.
    const DayMath::DayRange days(previousStart, 2 * windowDays, calendar);
    for (const MistakeSample &sample : samples) {
        const std::optional<qint64> day = days.indexOf(sample.date);
        // Samples outside both windows count nowhere.
        if (!day)
            continue;
        // With 7 days, indexes 0 to 6 are the earlier window and 7 to 13 the current one; today is
        // 13 and lands in daily[6].
        if (*day >= windowDays) {
            Category &category = group(sample.category);
            category.count += sample.count;
            category.daily[*day - windowDays] += sample.count;
            category.examples.append(sample);
        } else {
            group(sample.category).previousCount += sample.count;
        }
    }

    QList<Group> kept;
    for (Group &entry : groups) {
        // A category seen only in the earlier window is dropped here, even though its
        // previousCount is set.
        if (entry.category.count <= 0)
            continue;
        QList<MistakeSample> &examples = entry.category.examples;
        std::stable_sort(examples.begin(), examples.end(),
                         [](const MistakeSample &a, const MistakeSample &b) { return a.date > b.date; });
        // Cutting after the sort keeps the newest samples; the counts were summed before and still
        // cover the ones removed.
        if (examples.size() > examplesPerCategory)
            examples.resize(std::max<qint64>(examplesPerCategory, 0));
        kept.append(std::move(entry));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Group &a, const Group &b) {
        if (a.category.count != b.category.count)
            return a.category.count > b.category.count;
        return Unicode::less(a.sortKey, b.sortKey);
    });
    for (Group &entry : kept) {
        total += entry.category.count;
        categories.append(std::move(entry.category));
    }
}
