#pragma once

#include "app/platform/HotkeyGrabber.h"

#include <QKeySequence>
#include <QSet>

// Grabs in memory. `taken` are combinations another application holds; `lost` are
// grabs of ours that vanished behind our back (the probe says they are gone).
class FakeHotkeyGrabber final : public HotkeyGrabber
{
    Q_OBJECT

public:
    QSet<int> grabbed;
    QSet<int> taken;
    QSet<int> lost;
    QList<QString> calls;

    bool grab(QKeyCombination combination) override
    {
        calls.append(QStringLiteral("grab ") + QKeySequence(combination).toString());
        if (taken.contains(combination.toCombined()))
            return false;
        grabbed.insert(combination.toCombined());
        lost.remove(combination.toCombined());
        return true;
    }
    void ungrab(QKeyCombination combination) override
    {
        calls.append(QStringLiteral("ungrab ") + QKeySequence(combination).toString());
        grabbed.remove(combination.toCombined());
    }
    bool isHeld(QKeyCombination combination) override
    {
        return grabbed.contains(combination.toCombined()) && !lost.contains(combination.toCombined());
    }
    void press(QKeyCombination combination)
    {
        if (grabbed.contains(combination.toCombined()) && !lost.contains(combination.toCombined()))
            Q_EMIT pressed(combination);
    }
};
