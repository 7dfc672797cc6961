/*
 * Checks a stream with one producer and one reader: events are queued until the reader asks for
 * them, and an end or an error is delivered after them. The termination handler tells the producer
 * that the reader has gone, so it runs when the stream is dropped or its wait is cancelled, but
 * not when the producer finished first.
 */
#include "core/system/EventStream.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QTimer>

namespace {

QCoro::Task<QList<int>> drain(EventStream<int> stream, CancellationToken token = {})
{
    QList<int> seen;
    // The loop tests whether there is an event, not its value, so a 0 would not end it. An empty
    // result is the end of the stream.
    while (auto value = co_await stream.next(token))
        seen.append(*value);
    co_return seen;
}

} // namespace

class EventStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversQueuedEventsThenEnds()
    {
        auto [stream, producer] = EventStream<int>::make();
        producer.yield(1);
        producer.yield(2);
        // The first two events wait in the queue, while this one arrives later through a copy of
        // the producer.
        QTimer::singleShot(5, [producer] {
            producer.yield(3);
            producer.finish();
        });
        const auto seen = AsyncTest::run(drain(std::move(stream)));
        QCOMPARE(seen.value(), (QList<int>{1, 2, 3}));
    }

    void errorComesAfterQueuedEvents()
    {
        auto [stream, producer] = EventStream<int>::make();
        producer.yield(7);
        // The error does not overtake the queued 7: the reader gets the event first and the
        // exception on its next call.
        producer.fail(std::make_exception_ptr(std::runtime_error("boom")));
        QList<int> seen;
        bool threw = false;
        AsyncTest::run([](EventStream<int> s, QList<int> &out, bool &failed) -> QCoro::Task<void> {
            try {
                while (auto v = co_await s.next())
                    out.append(*v);
            } catch (const std::runtime_error &) {
                failed = true;
            }
        }(std::move(stream), seen, threw));
        QCOMPARE(seen, QList<int>{7});
        QVERIFY(threw);
    }

    void droppingTheStreamTerminatesTheProducerOnce()
    {
        int terminations = 0;
        {
            // Leaving this scope without finish() drops the stream, which is what must call the
            // handler.
            auto [stream, producer] = EventStream<int>::make();
            producer.onTermination([&terminations] { ++terminations; });
            producer.yield(1);
            QVERIFY(!producer.isTerminated());
        }
        QCOMPARE(terminations, 1);
    }

    void cancellingTheWaitEndsTheStream()
    {
        auto [stream, producer] = EventStream<int>::make();
        int terminations = 0;
        producer.onTermination([&terminations] { ++terminations; });
        CancellationSource source;
        QTimer::singleShot(5, [&source] { source.cancel(); });
        bool cancelled = false;
        // The stream is moved into the coroutine and destroyed with it. Cancelling has already
        // terminated it by then, so the count must stay at 1.
        AsyncTest::run([](EventStream<int> s, CancellationToken t, bool &out) -> QCoro::Task<void> {
            try {
                co_await s.next(t);
            } catch (const OperationCancelled &) {
                out = true;
            }
        }(std::move(stream), source.token(), cancelled));
        QVERIFY(cancelled);
        QCOMPARE(terminations, 1);
        QVERIFY(producer.isTerminated());
        producer.yield(2); // dropped, no crash
    }

    void finishedStreamDoesNotCallTermination()
    {
        int terminations = 0;
        {
            auto [stream, producer] = EventStream<int>::make();
            producer.onTermination([&terminations] { ++terminations; });
            // Once the producer has finished, dropping the stream is no news to it, and the count
            // stays 0.
            producer.finish();
            QVERIFY(AsyncTest::run(drain(std::move(stream))).has_value());
        }
        QCOMPARE(terminations, 0);
    }
};

FEXLO_TEST(EventStreamTest)
#include "EventStreamTest.moc"
