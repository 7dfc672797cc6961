#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

// The wording and pulse of the loading indicator: after a while of waiting its text
// changes to reassure the user, and it pulses in opacity.
namespace LoaderStage {

// Seconds of waiting before "Almost there…".
inline constexpr double almost = 5;
// Seconds of waiting before "Still working…".
inline constexpr double still = 12;
// Seconds of one pulse.
inline constexpr double pulsePeriod = 2;

// The text to show `elapsed` seconds after loading began.
FEXLOCORE_EXPORT QString text(const QString &base, double elapsed);
// The opacity at `t` seconds: 1 at the start of each period, eased down to 0.5 at its
// middle and back up.
FEXLOCORE_EXPORT double pulseOpacity(double t);

} // namespace LoaderStage
