#pragma once

#include "app/platform/KeySender.h"

class Clock;

// Ctrl+C and Ctrl+V through XTest. Two things must hold first, or the keys go astray:
// no keyboard grab of ours is active (the shortcut's press starts one until its key is
// released, and keys sent meanwhile come back to us), and the user has let go of the
// modifiers (held Ctrl+Alt turn Ctrl+C into Ctrl+Alt+C; a synthetic release cannot
// cancel a physically held key).
class X11KeySender final : public KeySender
{
public:
    explicit X11KeySender(Clock &clock);
    QCoro::Task<void> send(EditKey key, CancellationToken token) override;

    // Longest wait for the modifiers to be released, in 10 ms polls.
    static constexpr int modifierPolls = 200;
    // XTest is there to send with.
    static bool isAvailable();

private:
    Clock &m_clock;
};
