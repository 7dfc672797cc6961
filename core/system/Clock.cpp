/*
 * Implements the real clock: the system time gives "now", and a single-shot timer settles a
 * Completion that the sleeping coroutine awaits.
 */
#include "core/system/Clock.h"

#include "core/system/Completion.h"

#include <QTimer>

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token) override
    {
        token.throwIfCancelled();
        Completion<> elapsed;
        QTimer timer; // stops with this frame, so a cancelled sleep leaves no timer behind
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        // The lambda's copy of `elapsed` shares its state with the one awaited below, so the
        // timeout wakes this coroutine through the event loop.
        QObject::connect(&timer, &QTimer::timeout, [elapsed]() mutable { elapsed.resolve(); });
        timer.start(duration);
        co_await elapsed.wait(token);
    }
};

} // namespace

Clock::~Clock() = default;

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
