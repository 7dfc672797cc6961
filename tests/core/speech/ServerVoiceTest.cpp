/*
 * Tests the race between a transcriber and a time limit on a fake clock, so 25 seconds pass
 * without real waiting. A scripted transcriber plays the server and counts its calls and
 * cancellations, while the clock tells which sleeps were asked for and which are still pending. A
 * test starts the task, waits where needed until the expected sleeps are pending, moves the clock,
 * then runs the task to its end and checks the outcome against those counts. Failures, silence and
 * cancellation are expected as a fallback outcome, not as an exception.
 */
#include "core/models/APIError.h"
#include "core/speech/ServerVoice.h"
#include "core/system/Completion.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <deque>
#include <variant>

using namespace std::chrono_literals;

namespace {

// A transcriber that answers from a script: a text, an error, or never.
class ScriptedTranscriber final : public SpeechToText
{
public:
    struct Never
    {
    };
    using Step = std::variant<QString, APIError, Never>;

    // Steps are taken from the front, one per call; once the script is empty, further calls hang
    // as Never does.
    std::deque<Step> script;
    int calls = 0;
    int cancelledCalls = 0;
    std::optional<SpokenLanguage> lastLanguage;

    QCoro::Task<QString> transcribe(QByteArray, std::optional<SpokenLanguage> language, CancellationToken cancel) override
    {
        ++calls;
        lastLanguage = language;
        // This has to be a copy, since pop_front destroys the element a reference would point to.
        const Step step = script.empty() ? Step(Never{}) : script.front();
        if (!script.empty())
            script.pop_front();
        if (const auto *text = std::get_if<QString>(&step))
            co_return *text;
        if (const auto *error = std::get_if<APIError>(&step))
            throw *error;
        // Nothing completes this, so the wait ends through the token. The cancellation is counted
        // and then rethrown, so that the caller sees a cancelled call and not an answer.
        Completion<QString> never;
        try {
            co_return co_await never.wait(cancel);
        } catch (const OperationCancelled &) {
            ++cancelledCalls;
            throw;
        }
    }
};

// The outcome for a server that failed or stayed silent; an answer with blank text has a different
// line, spelled out in the rows below.
ServerVoiceOutcome fallback()
{
    return ServerVoiceOutcome::fallback(ServerVoice::fallbackLine());
}

} // namespace

class ServerVoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAnswer_data()
    {
        QTest::addColumn<QList<ScriptedTranscriber::Step>>("script");
        QTest::addColumn<ServerVoiceOutcome>("outcome");
        QTest::addColumn<int>("calls");
        using Steps = QList<ScriptedTranscriber::Step>;
        const APIError busy = APIError::http(503, "stt_busy", "busy");
        QTest::newRow("trimmed text") << Steps{QString(" \n hello world \t")} << ServerVoiceOutcome::text("hello world") << 1;
        QTest::newRow("empty text") << Steps{QString("")} << ServerVoiceOutcome::fallback("The server heard nothing, used this phone's speech.") << 1;
        QTest::newRow("blank text") << Steps{QString(" \n ")} << ServerVoiceOutcome::fallback("The server heard nothing, used this phone's speech.") << 1;
        QTest::newRow("unreachable") << Steps{APIError::unreachable("offline")} << fallback() << 1;
        // Status and code decide together: 503 with killed and 500 with stt_busy are final, while
        // 503 with stt_busy, stt_unavailable or http_503 gets one more try.
        QTest::newRow("503 killed: no second try") << Steps{APIError::http(503, "killed", "")} << fallback() << 1;
        QTest::newRow("500 stt_busy: no second try") << Steps{APIError::http(500, "stt_busy", "")} << fallback() << 1;
        QTest::newRow("401 invalid token") << Steps{APIError::http(401, "invalid_token", "")} << fallback() << 1;
        QTest::newRow("bad reply") << Steps{APIError::decoding("bad")} << fallback() << 1;
        QTest::newRow("busy then text") << Steps{busy, QString("merhaba")} << ServerVoiceOutcome::text("merhaba") << 2;
        QTest::newRow("unavailable then text") << Steps{APIError::http(503, "stt_unavailable", ""), QString("ok")} << ServerVoiceOutcome::text("ok") << 2;
        QTest::newRow("503 without a code then text") << Steps{APIError::http(503, "http_503", ""), QString("ok")} << ServerVoiceOutcome::text("ok") << 2;
        QTest::newRow("busy twice: no third try") << Steps{busy, busy, QString("never asked")} << fallback() << 2;
        QTest::newRow("busy then blank") << Steps{busy, QString(" ")} << ServerVoiceOutcome::fallback("The server heard nothing, used this phone's speech.") << 2;
    }

    void firstAnswer()
    {
        QFETCH(QList<ScriptedTranscriber::Step>, script);
        QFETCH(ServerVoiceOutcome, outcome);
        QFETCH(int, calls);
        FakeClock clock;
        ScriptedTranscriber transcriber;
        transcriber.script.assign(script.begin(), script.end());
        auto task = ServerVoice::transcribe("audio", SpokenLanguage::en, transcriber, ServerVoice::timeout, clock);
        if (calls == 2) {
            // The second try waits one second on the clock, next to the 25 s timer.
            QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 2; }));
            QCOMPARE(transcriber.calls, 1);
            // At 999 ms the retry must still be waiting; one more millisecond makes the full
            // second and lets the second call start. Events are processed in between so that an
            // early retry would show in the count.
            clock.advance(999ms);
            QCoreApplication::processEvents();
            QCOMPARE(transcriber.calls, 1);
            clock.advance(1ms);
        }
        QCOMPARE(AsyncTest::run(std::move(task)), std::optional<ServerVoiceOutcome>(outcome));
        QCOMPARE(transcriber.calls, calls);
        QCOMPARE(transcriber.lastLanguage, std::optional<SpokenLanguage>(SpokenLanguage::en));
        // Both children have ended: no sleep is left waiting.
        QCOMPARE(clock.pendingSleeps(), 0);
        QVERIFY(clock.requestedSleeps().contains(std::chrono::milliseconds(ServerVoice::timeout)));
        // The one-second sleep must appear exactly when a second try was made, whereas the limit's
        // sleep is asked for even when the answer comes at once.
        QCOMPARE(clock.requestedSleeps().contains(1000ms), calls == 2);
    }

    void silentServerFallsBackAtTheLimitAndIsCalledOff()
    {
        FakeClock clock;
        ScriptedTranscriber transcriber;
        auto task = ServerVoice::transcribe("audio", std::nullopt, transcriber, ServerVoice::timeout, clock);
        QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 1; }));
        clock.advance(24999ms);
        QCoreApplication::processEvents();
        QCOMPARE(transcriber.cancelledCalls, 0);
        // 24999 + 1 ms reaches the 25 s limit. The fallback alone would not show that the hanging
        // call was ended, so the cancelled count is checked too.
        clock.advance(1ms);
        QCOMPARE(AsyncTest::run(std::move(task)), std::optional<ServerVoiceOutcome>(fallback()));
        QCOMPARE(transcriber.cancelledCalls, 1);
        QCOMPARE(transcriber.lastLanguage, std::nullopt);
    }

    void zeroLimit()
    {
        FakeClock clock;
        ScriptedTranscriber silent;
        auto task = ServerVoice::transcribe("audio", std::nullopt, silent, 0ms, clock);
        clock.advance(0ms);
        QCOMPARE(AsyncTest::run(std::move(task)), std::optional<ServerVoiceOutcome>(fallback()));

        // A transcriber that has already delivered wins over a zero limit.
        ScriptedTranscriber quick;
        quick.script.push_back(QString("fast"));
        // The clock is not moved here, and the transcriber returns its text without suspending, so
        // the answer is ready at once.
        auto delivered = ServerVoice::transcribe("audio", std::nullopt, quick, 0ms, clock);
        QCOMPARE(AsyncTest::run(std::move(delivered)), std::optional<ServerVoiceOutcome>(ServerVoiceOutcome::text("fast")));
    }

    void cancelledCallerGetsTheFallbackAfterBothEnd()
    {
        FakeClock clock;
        ScriptedTranscriber silent;
        CancellationSource caller;
        auto task = ServerVoice::transcribe("audio", std::nullopt, silent, ServerVoice::timeout, clock, caller.token());
        // Waiting for the timer makes the cancel hit a race already under way. The clock never
        // moves in this test, so the fallback comes from the cancel and not from the limit.
        QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 1; }));
        caller.cancel();
        QCOMPARE(AsyncTest::run(std::move(task)), std::optional<ServerVoiceOutcome>(fallback()));
        QCOMPARE(silent.cancelledCalls, 1);
        QCOMPARE(clock.pendingSleeps(), 0);
    }
};

FEXLO_TEST(ServerVoiceTest)
#include "ServerVoiceTest.moc"
