#pragma once

#include "core/FexloCoreExport.h"

#include <QString>
#include <QStringList>

// How many of the corrections (runs of added words) a second attempt reproduced.
struct FEXLOCORE_EXPORT RetryScore
{
    qint64 total = 0;
    qint64 right = 0;
    // For each correction not reproduced, the words of it the attempt lacks, space-joined.
    QStringList missed;

    bool isPerfect() const { return right == total; }
    // "Right", "All 3 right" or "1 of 3 right, missed: goes, every day".
    QString line() const;

    bool operator==(const RetryScore &other) const = default;

    static RetryScore score(const QString &original, const QString &attempt, const QString &corrected);
};
