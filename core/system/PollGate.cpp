/*
 * Reports only the steps between zero and one watcher, so overlapping views start and stop polling
 * once.
 */
#include "core/system/PollGate.h"

bool PollGate::appear()
{
    ++watchers;
    return watchers == 1;
}

bool PollGate::disappear()
{
    if (watchers <= 0)
        return false;
    --watchers;
    return watchers == 0;
}
