#pragma once

#include "core/FexloCoreExport.h"

#include <QDateTime>

#include <optional>

// The user's pause of the application: while it lasts the global shortcuts do nothing.
struct FEXLOCORE_EXPORT PauseState
{
    // Seconds of a pause of the default length (one hour).
    static constexpr double defaultLength = 3600;

    PauseState() = default;
    explicit PauseState(std::optional<QDateTime> until)
        : until(std::move(until))
    {
    }

    // A pause that ends `length` seconds after `now`.
    static PauseState pause(const QDateTime &now, double length);

    // True while the end lies after `now` (a pause ending exactly now is over).
    bool isPaused(const QDateTime &now) const;
    // Seconds left of the pause; nothing when not paused at `now`.
    std::optional<double> remaining(const QDateTime &now) const;

    bool operator==(const PauseState &other) const = default;

    // The end of the pause; nothing when not paused.
    std::optional<QDateTime> until;
};
