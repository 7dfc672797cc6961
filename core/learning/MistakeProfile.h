#pragma once

#include "core/FexloCoreExport.h"
#include "core/learning/MistakeSample.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The stored mistakes grouped by category over the last `windowDays` days (today
// included), compared with the window of the same length just before.
struct FEXLOCORE_EXPORT MistakeProfile
{
    struct FEXLOCORE_EXPORT Category
    {
        QString key;
        qint64 count = 0;
        qint64 previousCount = 0;
        // Per day of the window, oldest first, today last.
        QList<qint64> daily;
        // Newest first, at most the examples asked for.
        QList<MistakeSample> examples;

        QString id() const { return key; }
        // Positive when there were more mistakes than in the window before.
        qint64 trend() const { return count - previousCount; }
        bool operator==(const Category &other) const = default;
    };

    qint64 windowDays = 0;
    // Categories with mistakes in the window: most frequent first, equal counts by key.
    QList<Category> categories;
    qint64 total = 0;

    MistakeProfile() = default;
    // `windowDays` and `examplesPerCategory` are not negative.
    MistakeProfile(const QList<MistakeSample> &samples, const QDateTime &now, qint64 windowDays,
                   qint64 examplesPerCategory, const Calendar &calendar);

    QList<Category> top3() const { return categories.mid(0, 3); }
    bool isEmpty() const { return total == 0; }
    bool operator==(const MistakeProfile &other) const = default;
};
