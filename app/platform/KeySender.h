#pragma once

#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>

// The editing shortcuts this program sends to another application.
enum class EditKey
{
    Copy,
    Paste,
    // A terminal's paste: Ctrl+Shift+V.
    TerminalPaste,
    // Shift+Insert: pastes the PRIMARY selection in xterm and urxvt.
    InsertPrimary,
};

// Sends synthetic key presses to the focused application.
class KeySender
{
public:
    virtual ~KeySender();
    // Sends the shortcut once the user has let go of the keys that are still held
    // (a bounded wait; a cancelled wait sends at once). Never throws.
    virtual QCoro::Task<void> send(EditKey key, CancellationToken token) = 0;
};
