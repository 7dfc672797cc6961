#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>

// The source of "now" and of waits. Code that needs the time or a pause takes a Clock,
// so tests can pin the time and finish waits without sleeping (tests/support/FakeClock).
class FEXLOCORE_EXPORT Clock
{
public:
    virtual ~Clock();

    // The current point in time, in UTC.
    virtual QDateTime now() const = 0;

    // Waits `duration` on the monotonic clock; throws OperationCancelled when `token`
    // is cancelled first.
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token) = 0;

    // The real clock.
    static Clock &system();
};
