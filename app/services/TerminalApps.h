#pragma once

#include <QString>

#include <optional>

// How the fix is pasted into an application.
enum class PasteWay
{
    standard,        // Ctrl+V
    terminalPaste,   // a terminal's Ctrl+Shift+V (its Ctrl+V goes to the program inside)
    primarySelection // Shift+Insert, which pastes the PRIMARY selection (xterm, urxvt)
};

// Terminal emulators, known by their window class. A synthetic Ctrl+C there interrupts
// the program that runs in the terminal, so their selection is read from PRIMARY only,
// and a fix is pasted with the terminal's own paste key.
namespace TerminalApps {

bool isTerminal(const std::optional<QString> &windowClass);
PasteWay pasteWay(const std::optional<QString> &windowClass);

} // namespace TerminalApps
