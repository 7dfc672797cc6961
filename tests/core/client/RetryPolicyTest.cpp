/*
 * Checks which errors are worth a second attempt, how they are named in the log, and how once runs
 * a body at most twice with a pause between. A scripted body supplies the failures, a fake clock
 * stands in for the pause, and a log capture records the lines written. Where a retry should
 * finish, a timer advances the clock; where no pause is expected, or the test cancels during one,
 * the clock is left still.
 */
#include "core/client/RetryPolicy.h"
#include "core/models/APIError.h"
#include "core/models/Json.h"
#include "tests/support/LogCapture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Lets QTest hold a thrown error of any type as a column value, so rows can mix APIError,
// OperationCancelled and standard exceptions.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

std::exception_ptr http(int status, const QString &code = QStringLiteral("x"))
{
    return std::make_exception_ptr(APIError::http(status, code, QStringLiteral("message")));
}

// A body that fails with the given errors in turn, then returns its attempt number.
struct ScriptedBody
{
    QList<std::exception_ptr> failures;
    int calls = 0;

    // The returned function holds a pointer to this object, so the ScriptedBody must outlive every
    // call of it.
    std::function<QCoro::Task<int>()> function()
    {
        return [this]() -> QCoro::Task<int> {
            const int attempt = ++calls;
            // With one failure in the list, call 1 throws failures[0] and call 2 returns 2, so a
            // result also tells which attempt produced it. The co_return makes the lambda a
            // coroutine, so the error is stored in the task and reaches the caller that awaits it.
            if (attempt <= failures.size())
                std::rethrow_exception(failures[attempt - 1]);
            co_return attempt;
        };
    }
};

// Advances the clock whenever a sleep waits, so retries finish without real time.
struct AutoAdvance
{
    // Keeps a reference to the clock, so it must be declared after the clock and is then destroyed
    // before it.
    explicit AutoAdvance(FakeClock &clock)
    {
        // An interval of 0 fires on each turn of the event loop, so a pending sleep is ended as
        // soon as the loop runs again.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&clock] {
            if (clock.pendingSleeps() > 0)
                clock.advance(RetryPolicy::delay);
        });
        timer.start();
    }
    QTimer timer;
};

} // namespace

class RetryPolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retryableErrors_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("500") << http(500) << true;
        QTest::newRow("502") << http(502) << true;
        QTest::newRow("503") << http(503) << true;
        QTest::newRow("599") << http(599) << true;
        // 501 lies between retryable codes but is excluded, so the rule is not simply "500 to
        // 599"; 499 and 600 check the two ends of the range.
        QTest::newRow("501") << http(501) << false;
        QTest::newRow("499") << http(499) << false;
        QTest::newRow("404") << http(404) << false;
        QTest::newRow("429") << http(429) << false;
        QTest::newRow("600") << http(600) << false;
        // The error code outranks the status: 503 and 500 are retried above, but not with the code
        // "killed" or "global_cap".
        QTest::newRow("503 killed") << http(503, "killed") << false;
        QTest::newRow("500 global_cap") << http(500, "global_cap") << false;
        QTest::newRow("unreachable") << std::make_exception_ptr(APIError::unreachable("down")) << true;
        QTest::newRow("stream") << std::make_exception_ptr(APIError::stream("c", "m")) << false;
        QTest::newRow("decoding") << std::make_exception_ptr(APIError::decoding("d")) << false;
        QTest::newRow("cancelled") << std::make_exception_ptr(OperationCancelled()) << false;
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("x")) << false;
    }
    void retryableErrors()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, retryable);
        QCOMPARE(RetryPolicy::isRetryable(error), retryable);
    }

    void kindNamesTheError_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("kind");
        QTest::newRow("http") << std::make_exception_ptr(APIError::http(401, "invalid_token", "gone"))
                              << "http 401 invalid_token";
        // The separating space is written even when the code is empty, so the expected name ends
        // in a space.
        QTest::newRow("http empty code") << std::make_exception_ptr(APIError::http(500, "", "m")) << "http 500 ";
        QTest::newRow("stream") << std::make_exception_ptr(APIError::stream("quota", "m")) << "stream quota";
        QTest::newRow("decoding") << std::make_exception_ptr(APIError::decoding("d")) << "decoding";
        QTest::newRow("unreachable") << std::make_exception_ptr(APIError::unreachable("u")) << "unreachable";
        QTest::newRow("cancelled") << std::make_exception_ptr(OperationCancelled()) << "cancelled";
        // An error of another type is named by its class, without a namespace: std::runtime_error
        // below gives just "runtime_error".
        QTest::newRow("other type") << std::make_exception_ptr(DecodingError("x")) << "DecodingError";
        QTest::newRow("std type") << std::make_exception_ptr(std::runtime_error("x")) << "runtime_error";
    }
    void kindNamesTheError()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, kind);
        QCOMPARE(RetryPolicy::kind(error), kind);
    }

    void delayIsSixHundredMilliseconds() { QCOMPARE(RetryPolicy::delay, 600ms); }

    // A return value of 1 means that the first attempt succeeded; nothing was slept and nothing
    // logged.
    void successNeedsNoRetry()
    {
        FakeClock clock;
        ScriptedBody body;
        LogCapture log("ai.tessolt.fexlo.api");
        QCOMPARE(AsyncTest::run(RetryPolicy::once<int>("/x", RetryPolicy::delay, body.function(), clock)), 1);
        QVERIFY(clock.requestedSleeps().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void passingFailureThenSuccessReturnsTheSecondValue()
    {
        FakeClock clock;
        AutoAdvance advance(clock);
        ScriptedBody body{{http(503, "busy")}};
        LogCapture log("ai.tessolt.fexlo.api");
        // The 2 is the attempt number. One failure is followed by one pause of 600 ms and one line
        // at info level, since the call as a whole succeeds.
        QCOMPARE(AsyncTest::run(RetryPolicy::once<int>("/drill", RetryPolicy::delay, body.function(), clock)), 2);
        QCOMPARE(clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
        QCOMPARE(log.texts(), QStringList{"/drill: http 503 busy, retrying once"});
        QCOMPARE(log.lines().first().type, QtInfoMsg);
    }

    // When both attempts fail, the caller gets the second error, so the two carry different
    // messages to tell them apart.
    void twoFailuresThrowTheSecond()
    {
        FakeClock clock;
        AutoAdvance advance(clock);
        ScriptedBody body{{std::make_exception_ptr(APIError::unreachable("first")),
                           std::make_exception_ptr(APIError::unreachable("second"))}};
        LogCapture log("ai.tessolt.fexlo.api");
        try {
            AsyncTest::run(RetryPolicy::once<int>("/correct", RetryPolicy::delay, body.function(), clock));
            // Reached only if the call returns without throwing.
            QFAIL("expected an error");
        } catch (const APIError &error) {
            QCOMPARE(error, APIError::unreachable("second"));
        }
        QCOMPARE(body.calls, 2);
        QCOMPARE(log.texts(), (QStringList{"/correct: unreachable, retrying once",
                                           "/correct: failed after retry: unreachable"}));
        // The first line only announces the retry; the final failure is the one logged as
        // critical.
        QCOMPARE(log.lines().last().type, QtCriticalMsg);
    }

    void lastingFailureIsThrownAtOnce_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("404") << http(404, "nope") << "/me: failed: http 404 nope";
        QTest::newRow("503 killed") << http(503, "killed") << "/me: failed: http 503 killed";
        QTest::newRow("500 global_cap") << http(500, "global_cap") << "/me: failed: http 500 global_cap";
        QTest::newRow("decoding") << std::make_exception_ptr(APIError::decoding("d")) << "/me: failed: decoding";
        QTest::newRow("stream") << std::make_exception_ptr(APIError::stream("q", "")) << "/me: failed: stream q";
    }
    // An error that is not retryable ends the call after one body run, without a pause and with a
    // single critical line. The clock is not advanced here, so an unwanted retry would stay stuck
    // in its pause.
    void lastingFailureIsThrownAtOnce()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, logLine);
        FakeClock clock;
        ScriptedBody body{{error}};
        LogCapture log("ai.tessolt.fexlo.api");
        QVERIFY_THROWS_EXCEPTION(APIError,
                                 AsyncTest::run(RetryPolicy::once<int>("/me", RetryPolicy::delay, body.function(), clock)));
        QCOMPARE(body.calls, 1);
        QVERIFY(clock.requestedSleeps().isEmpty());
        QCOMPARE(log.texts(), QStringList{logLine});
        QCOMPARE(log.lines().first().type, QtCriticalMsg);
    }

    // Cancelling is no failure of the request, so the first attempt's cancellation goes to the
    // caller without any log line.
    void cancellationFromTheFirstAttemptPassesSilently()
    {
        FakeClock clock;
        ScriptedBody body{{std::make_exception_ptr(OperationCancelled())}};
        LogCapture log("ai.tessolt.fexlo.api");
        QVERIFY_THROWS_EXCEPTION(OperationCancelled,
                                 AsyncTest::run(RetryPolicy::once<int>("/x", RetryPolicy::delay, body.function(), clock)));
        QCOMPARE(body.calls, 1);
        QVERIFY(log.lines().isEmpty());
    }

    // After a retry has been announced, its end is logged whatever the cause, so a cancellation
    // shows up here though it is silent on the first attempt.
    void cancellationFromTheSecondAttemptIsLogged()
    {
        FakeClock clock;
        AutoAdvance advance(clock);
        ScriptedBody body{{http(502), std::make_exception_ptr(OperationCancelled())}};
        LogCapture log("ai.tessolt.fexlo.api");
        QVERIFY_THROWS_EXCEPTION(OperationCancelled,
                                 AsyncTest::run(RetryPolicy::once<int>("/x", RetryPolicy::delay, body.function(), clock)));
        QCOMPARE(log.texts(), (QStringList{"/x: http 502 x, retrying once", "/x: failed after retry: cancelled"}));
    }

    void cancellingDuringThePauseEndsWithoutASecondAttempt()
    {
        FakeClock clock;
        ScriptedBody body{{http(503)}};
        CancellationSource source;
        LogCapture log("ai.tessolt.fexlo.api");
        auto task = RetryPolicy::once<int>("/x", RetryPolicy::delay, body.function(), clock, source.token());
        // A pending sleep proves that the first attempt has failed and the pause has begun;
        // cancelling earlier would test another path. No timer advances the clock, so only the
        // cancellation can end the pause.
        QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 1; }));
        source.cancel();
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, AsyncTest::run(std::move(task)));
        QCOMPARE(body.calls, 1);
        // The cancelled pause adds no line of its own: only the announcement of the retry remains,
        // and the second attempt never runs.
        QCOMPARE(log.texts(), QStringList{"/x: http 503 x, retrying once"});
    }

    // A body without a value goes through once<void>, so the attempts are counted by a local
    // variable instead of the return value: call 1 throws and call 2 succeeds.
    void voidBodiesAreRetriedToo()
    {
        FakeClock clock;
        AutoAdvance advance(clock);
        int calls = 0;
        std::function<QCoro::Task<void>()> body = [&calls]() -> QCoro::Task<void> {
            if (++calls == 1)
                throw APIError::unreachable("down");
            co_return;
        };
        QVERIFY(AsyncTest::run(RetryPolicy::once<void>("/x", RetryPolicy::delay, body, clock)));
        QCOMPARE(calls, 2);
    }
};

FEXLO_TEST(RetryPolicyTest)
#include "RetryPolicyTest.moc"
