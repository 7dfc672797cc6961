/*
 * Keeps a pause as its end time alone, so it runs out without a timer: queries compare that end
 * with the given `now`.
 */
#include "core/system/PauseState.h"

#include <cmath>

PauseState PauseState::pause(const QDateTime &now, double length)
{
    return PauseState(now.addMSecs(qint64(std::llround(length * 1000))));
}

bool PauseState::isPaused(const QDateTime &now) const
{
    return until && *until > now;
}

std::optional<double> PauseState::remaining(const QDateTime &now) const
{
    if (!isPaused(now))
        return std::nullopt;
    return now.msecsTo(*until) / 1000.0;
}
