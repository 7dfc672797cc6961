/*
 * Turns a key press into an application command, checking the modifiers first and the characters
 * second.
 */
#include "core/system/AppKeyCommand.h"

#include "core/text/Unicode.h"

std::optional<AppKeyCommand> AppKeyCommands::match(const std::optional<QString> &characters, bool command, bool shift, bool option, bool control)
{
    if (!characters || !command || shift || option || control)
        return std::nullopt;
    // Lower-casing lets "W" typed with Caps Lock match, although Shift is refused above. Empty or
    // longer text such as "ww" matches nothing.
    const QString key = Unicode::lowercased(*characters);
    if (key == QLatin1String(","))
        return AppKeyCommand::settings;
    if (key == QLatin1String("w"))
        return AppKeyCommand::closeWindow;
    if (key == QLatin1String("q"))
        return AppKeyCommand::quit;
    return std::nullopt;
}
