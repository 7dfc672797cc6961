/*
 * Gives the modes' coroutines a wait that does not throw and a way to stop the program.
 */
#include "app/qa/QATasks.h"

#include "core/system/Cancellation.h"
#include "core/system/Clock.h"

#include <QCoreApplication>
#include <QTimer>

namespace QATasks {

QCoro::Task<void> pause(Clock &clock, std::chrono::milliseconds duration)
{
    const CancellationToken never;
    try {
        auto sleeping = clock.sleep(duration, never);
        co_await std::move(sleeping);
    } catch (...) {
    }
}

void endApplication(int exitCode)
{
    // exit() has no effect before exec(), so the call waits in a timer.
    QTimer::singleShot(0, QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); });
}

} // namespace QATasks
