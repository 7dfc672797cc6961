#pragma once

#include "core/FexloCoreExport.h"

// Counts the views that currently want a value polled, so a poll timer runs only while
// at least one of them is on screen. A plain value, kept on one thread by its owner.
class FEXLOCORE_EXPORT PollGate
{
public:
    PollGate() = default;

    // A view starts watching; true when polling must start now (the first watcher).
    bool appear();
    // A view stops watching; true when polling must stop now (the last watcher left).
    // An unmatched call changes nothing and returns false.
    bool disappear();
    bool isPolling() const { return watchers > 0; }

    bool operator==(const PollGate &other) const = default;

    int watchers = 0;
};
