/*
 * Checks a gate that lets one coroutine body run at a time and passes the turn on in arrival
 * order, plus two small rules for restoring the clipboard and for polling. Runs sends named bodies
 * through the gate; each logs its start, suspends on a Completion and goes on when the test calls
 * let with its name. The order is then read from the log and any overlap from mostActive.
 */
#include "core/system/Cancellation.h"
#include "core/system/ClipboardRestore.h"
#include "core/system/Completion.h"
#include "core/system/PollGate.h"
#include "core/system/ReplaceGate.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <map>
#include <stdexcept>

namespace {

// Records when bodies start and end; each body holds until the test lets it finish.
struct Runs
{
    ReplaceGate gate;
    QStringList log;
    int active = 0;
    int mostActive = 0;
    // Names must be unique within one Runs: emplace keeps an existing entry, so a second body of
    // the same name would wait on a Completion that let cannot reach.
    std::map<QString, Completion<>> finish;
    std::map<QString, QString> results;

    // The name comes by value because the coroutine's frame must own it after the caller has
    // returned.
    QCoro::Task<QString> body(QString name)
    {
        log << name + "+";
        ++active;
        mostActive = std::max(mostActive, active);
        Completion<> done;
        // The stored copy shares its state with done, so resolving it in let ends the wait below.
        finish.emplace(name, done);
        co_await done.wait();
        --active;
        log << name + "-";
        co_return name.toUpper();
    }

    // Starts a run and keeps its result once it ends.
    void start(const QString &name)
    {
        // The lambda takes parameters and captures nothing: it is a temporary, and captures would
        // die with it while the coroutine is still suspended. The inner body is a named local, so
        // it outlives the wait for a turn.
        [](Runs &runs, QString n) -> QCoro::Task<void> {
            auto body = [&runs, n] { return runs.body(n); };
            const QString value = co_await runs.gate.run(body);
            runs.results[n] = value;
        }(*this, name);
    }

    bool started(const QString &name) const { return finish.count(name) > 0; }

    // Call this only once started(name) holds, since at throws for an unknown name. It waits until
    // the caller has stored its result, so the gate has been freed or handed on by then.
    void let(const QString &name)
    {
        finish.at(name).resolve();
        QVERIFY(AsyncTest::waitUntil([&] { return results.count(name) > 0; }));
    }
};

} // namespace

class ReplaceGateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freeGateRunsAtOnceAndIsFreeAfterwards()
    {
        Runs runs;
        QVERIFY(!runs.gate.isBusy());
        runs.start("a");
        // The body starts without a trip through the event loop.
        QVERIFY(runs.started("a"));
        QVERIFY(runs.gate.isBusy());
        QCOMPARE(runs.gate.waitingCount(), 0);
        runs.let("a");
        QCOMPARE(runs.results.at("a"), QString("A"));
        QVERIFY(!runs.gate.isBusy());
        QCOMPARE(runs.gate.waitingCount(), 0);
    }

    void waitersRunOneAfterAnotherInArrivalOrder()
    {
        Runs runs;
        runs.start("holder");
        for (const QString name : {"one", "two", "three"})
            runs.start(name);
        QCOMPARE(runs.gate.waitingCount(), 3);
        QCoreApplication::processEvents();
        QVERIFY(!runs.started("one"));

        const QStringList order{"holder", "one", "two", "three"};
        for (int i = 0; i + 1 < order.size(); ++i) {
            runs.let(order[i]);
            QVERIFY(AsyncTest::waitUntil([&] { return runs.started(order[i + 1]); }));
            // One fewer waits after each handover. With i = 0 the holder is done and "one" runs,
            // leaving 4 - 0 - 2 = 2.
            QCOMPARE(runs.gate.waitingCount(), int(order.size()) - i - 2);
        }
        runs.let("three");
        QCOMPARE(runs.log, QStringList({"holder+", "holder-", "one+", "one-", "two+", "two-", "three+", "three-"}));
        QCOMPARE(runs.mostActive, 1);
        QVERIFY(!runs.gate.isBusy());
    }

    void newcomerAtHandoverQueuesBehindTheWaiter()
    {
        Runs runs;
        // The holder's caller starts "late" right after the holder's run returns: the gate
        // has just been handed to "waiter", which has not resumed yet.
        bool handedOver = false;
        [](Runs &r, bool &handed) -> QCoro::Task<void> {
            auto body = [&r] { return r.body("holder"); };
            const QString value = co_await r.gate.run(body);
            r.results["holder"] = value;
            // The gate still counts as busy although the holder has ended and the queue is empty.
            // That is what keeps "late" from slipping in ahead of the waiter.
            handed = r.gate.isBusy() && r.gate.waitingCount() == 0 && !r.started("waiter");
            r.start("late");
        }(runs, handedOver);
        runs.start("waiter");
        runs.let("holder");
        QVERIFY(handedOver);
        QVERIFY(AsyncTest::waitUntil([&] { return runs.started("waiter"); }));
        QVERIFY(!runs.started("late"));
        QCOMPARE(runs.gate.waitingCount(), 1);
        runs.let("waiter");
        QVERIFY(AsyncTest::waitUntil([&] { return runs.started("late"); }));
        runs.let("late");
        QCOMPARE(runs.log, QStringList({"holder+", "holder-", "waiter+", "waiter-", "late+", "late-"}));
    }

    void cancelledWaiterKeepsItsTurn()
    {
        Runs runs;
        CancellationSource caller;
        bool sawCancelled = false;
        runs.start("holder");
        auto cancelledRun = [](Runs &r, CancellationToken token, bool &saw) -> QCoro::Task<void> {
            // The gate is not given the token, so cancelling does not take the run out of the
            // queue. The body has to look at the token itself when its turn comes.
            auto body = [&r, token, &saw]() -> QCoro::Task<void> {
                saw = token.isCancelled();
                r.log << "cancelled-body";
                co_return;
            };
            co_await r.gate.run(body);
        }(runs, caller.token(), sawCancelled);
        runs.start("after");
        caller.cancel();
        QCoreApplication::processEvents();
        QCOMPARE(runs.gate.waitingCount(), 2);

        runs.let("holder");
        QVERIFY(AsyncTest::waitUntil([&] { return runs.started("after"); }));
        QVERIFY(sawCancelled);
        runs.let("after");
        QCOMPARE(runs.log, QStringList({"holder+", "holder-", "cancelled-body", "after+", "after-"}));
        QVERIFY(!runs.gate.isBusy());
    }

    void throwingBodyStillReleasesTheGate()
    {
        Runs runs;
        runs.start("holder");
        bool threw = false;
        [](ReplaceGate &gate, bool &caught) -> QCoro::Task<void> {
            try {
                auto body = []() -> QCoro::Task<int> {
                    throw OperationCancelled();
                    // This unreachable co_return makes the lambda a coroutine, so the exception is
                    // kept in the task and surfaces at a co_await instead of at the call.
                    co_return 0;
                };
                co_await gate.run(body);
            } catch (const OperationCancelled &) {
                caught = true;
            }
        }(runs.gate, threw);
        runs.start("next");
        runs.let("holder");
        QVERIFY(AsyncTest::waitUntil([&] { return runs.started("next"); }));
        QVERIFY(threw);
        runs.let("next");
        QVERIFY(!runs.gate.isBusy());
    }

    void clipboardRestore_data()
    {
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<bool>("restore");
        // Only an unchanged counter allows the restore. A lower value is refused as well, so the
        // comparison has to be equality and not current <= written.
        QTest::newRow("untouched") << qint64(41) << qint64(41) << true;
        QTest::newRow("another program copied") << qint64(41) << qint64(42) << false;
        QTest::newRow("counter went back") << qint64(41) << qint64(40) << false;
    }

    void clipboardRestore()
    {
        QFETCH(qint64, written);
        QFETCH(qint64, current);
        QFETCH(bool, restore);
        QCOMPARE(ClipboardRestore::shouldRestore(written, current), restore);
    }

    // appear and disappear return true only for the call that has to start or stop the polling,
    // when the watchers go from 0 to 1 or from 1 to 0. An extra disappear returns false and leaves
    // the count at 0, not -1.
    void pollGateStartsForTheFirstAndStopsForTheLast()
    {
        PollGate gate;
        QVERIFY(!gate.isPolling());
        QCOMPARE(gate.appear(), true);
        QVERIFY(gate.isPolling());
        QCOMPARE(gate.appear(), false);
        QCOMPARE(gate.disappear(), false);
        QVERIFY(gate.isPolling());
        QCOMPARE(gate.disappear(), true);
        QVERIFY(!gate.isPolling());
        QCOMPARE(gate.disappear(), false);
        QCOMPARE(gate.watchers, 0);
        QCOMPARE(gate, PollGate());
        // An unmatched disappear left nothing owed: the next view starts polling again.
        QCOMPARE(gate.appear(), true);
    }
};

FEXLO_TEST(ReplaceGateTest)
#include "ReplaceGateTest.moc"
