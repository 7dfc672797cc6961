#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>

#include <optional>

// How often the user writes English first (a check or a mixed text) rather than typing in
// the native language only (say mode): today's checks and the seven days before.
struct FEXLOCORE_EXPORT EnglishFirstStats
{
    struct Event
    {
        QDateTime date;
        InputMode mode;
    };

    qint64 englishFirstToday = 0;
    qint64 turkishOnlyToday = 0;
    // The English-first share of the seven days before today; nothing without checks there.
    std::optional<double> previousShare;

    EnglishFirstStats() = default;
    EnglishFirstStats(const QList<Event> &events, const QDateTime &now, const Calendar &calendar);

    qint64 totalToday() const { return englishFirstToday + turkishOnlyToday; }
    std::optional<double> shareToday() const;

    // Consecutive days with a check, ending today, or yesterday when today has none yet.
    static qint64 streak(const QList<QDateTime> &days, const QDateTime &now, const Calendar &calendar);

    bool operator==(const EnglishFirstStats &other) const = default;
};
