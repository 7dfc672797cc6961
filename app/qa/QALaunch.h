#pragma once

#include "app/shell/QAModes.h"

// The program's QA modes and demo seeding, for the launch.
namespace QALaunch {

QAModes modes();

} // namespace QALaunch
