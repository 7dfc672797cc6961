#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

#include <optional>

// What a key press inside the application's own windows does. `command` is the
// platform's shortcut modifier (Ctrl on this desktop); `option` and `control` are the
// other modifiers, which must not be held.
enum class AppKeyCommand { settings, closeWindow, quit };

namespace AppKeyCommands {

// Only the shortcut modifier alone counts; the characters (without modifiers) are
// compared lower-cased as a whole: "," settings, "w" close the window, "q" quit.
FEXLOCORE_EXPORT std::optional<AppKeyCommand> match(const std::optional<QString> &characters, bool command, bool shift, bool option, bool control);

} // namespace AppKeyCommands
