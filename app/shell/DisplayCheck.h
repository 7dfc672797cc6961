#pragma once

#include <QString>

#include <optional>

// Whether the program can open a window here. Qt aborts with a long message when it
// has no display; we check first so that the user gets one clear line instead.
namespace DisplayCheck {

// Nothing when a display (or an offscreen platform chosen on purpose) is available,
// else the one line to print.
std::optional<QString> problem();

} // namespace DisplayCheck
