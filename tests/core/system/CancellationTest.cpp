/*
 * Checks how a cancel request travels from a source through its tokens to callbacks, linked
 * sources and suspended coroutines, and how the fake clock wakes sleepers. A coroutine that is
 * waiting when its token is cancelled ends with OperationCancelled.
 */
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"
#include "core/system/Completion.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <QTimer>

class CancellationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbacksRunOnceAndRegistrationsUnregister()
    {
        CancellationSource source;
        int first = 0;
        int second = 0;
        // The returned registration must be kept, because destroying it removes the callback. That
        // is why the dropped one below does not run.
        auto keep = source.token().onCancel([&first] { ++first; });
        {
            auto dropped = source.token().onCancel([&second] { ++second; });
        }
        source.cancel();
        source.cancel();
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        int late = 0;
        // Registering on a token that is already cancelled runs the callback at once, so a late
        // caller does not miss the request.
        auto lateRegistration = source.token().onCancel([&late] { ++late; });
        QCOMPARE(late, 1);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, source.token().throwIfCancelled());
    }

    void linkedSourceFollowsItsParent()
    {
        CancellationSource parent;
        CancellationSource child(parent.token());
        QVERIFY(!child.isCancelled());
        parent.cancel();
        QVERIFY(child.isCancelled());
        QVERIFY(!CancellationToken().isCancelled());
    }

    void completionResolvesAndCancels()
    {
        Completion<int> value;
        // The timer holds a copy, yet resolving it wakes the waiter on the other copy: copies of a
        // Completion share one state.
        QTimer::singleShot(1, [value]() mutable { value.resolve(42); });
        QCOMPARE(AsyncTest::run([](Completion<int> c) -> QCoro::Task<int> { co_return co_await c.wait(); }(value)).value(), 42);

        Completion<int> never;
        CancellationSource source;
        QTimer::singleShot(1, [&source] { source.cancel(); });
        QVERIFY_THROWS_EXCEPTION(OperationCancelled,
            AsyncTest::run([](Completion<int> c, CancellationToken t) -> QCoro::Task<int> {
                co_return co_await c.wait(t);
            }(never, source.token())));
    }

    void systemClockSleepIsCancellable()
    {
        CancellationSource source;
        // The cancel has to cut the one-hour sleep short, or the test would hang.
        QTimer::singleShot(1, [&source] { source.cancel(); });
        QVERIFY_THROWS_EXCEPTION(OperationCancelled,
            AsyncTest::run(Clock::system().sleep(std::chrono::hours(1), source.token())));
    }

    void fakeClockWakesSleepersInDeadlineOrder()
    {
        FakeClock clock;
        QList<int> order;
        auto sleeper = [](FakeClock &c, int ms, QList<int> &out) -> QCoro::Task<void> {
            co_await c.sleep(std::chrono::milliseconds(ms), {});
            out.append(ms);
        };
        // The returned tasks are dropped on purpose. QCoro tasks start at once and go on without
        // their handle, so both sleepers are already registered here.
        sleeper(clock, 600, order);
        sleeper(clock, 100, order);
        QCOMPARE(clock.pendingSleeps(), 2);
        clock.advance(std::chrono::milliseconds(99));
        // One turn of the event loop lets a sleeper that was woken too early show itself before
        // the order is checked.
        QVERIFY(AsyncTest::waitUntil([&] { return true; }));
        QCoreApplication::processEvents();
        QCOMPARE(order, QList<int>{});
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(AsyncTest::waitUntil([&] { return order.size() == 1; }));
        // Sleeps count from when they began: 99 + 1 + 500 reaches 600 ms.
        clock.advance(std::chrono::milliseconds(500));
        QVERIFY(AsyncTest::waitUntil([&] { return order.size() == 2; }));
        QCOMPARE(order, (QList<int>{100, 600}));
    }
};

FEXLO_TEST(CancellationTest)
#include "CancellationTest.moc"
