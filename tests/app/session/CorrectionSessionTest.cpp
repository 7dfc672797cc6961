/*
 * Drives CorrectionSession through whole runs, using a SessionFixture whose live and offline test
 * clients record each request. A test either queues a script of events and an optional error
 * before startFix(), or takes the producer of a recorded call and yields the events itself.
 * goLive() comes first where the router should count the service as reachable. Events reach the
 * session later, not inside the yield, so checks on their effect follow settle(), waitForEnd() or
 * waitUntil(). The outcome is read from the session's phase and result, the recorded answers, the
 * router and the captured log.
 */
#include "tests/app/session/SessionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <new>
#include <stdexcept>

// Lets InputMode be the type of a test data column and be read back with QFETCH.
Q_DECLARE_METATYPE(InputMode)

namespace {

// What the user sees when a transfer was cancelled without the user asking for it.
const QString interrupted = QStringLiteral("The request was interrupted. Press ↩ to try again.");
const QString turkish = QStringLiteral("Bugün çok yorgunum ve eve gitmek istiyorum");

// Turns the error name of a data row into the exception that ends the script. An empty or unknown
// name gives a null pointer, so that stream ends without an error. Some of the errors carry the
// word "refused", which the test then looks for in the log to prove that an error's own text stays
// out of it.
std::exception_ptr errorOf(const QString &kind)
{
    if (kind == QLatin1String("unreachable"))
        return std::make_exception_ptr(APIError::unreachable(QStringLiteral("refused")));
    if (kind == QLatin1String("http429"))
        return std::make_exception_ptr(APIError::http(429, QStringLiteral("limit"), QStringLiteral("x")));
    if (kind == QLatin1String("http500"))
        return std::make_exception_ptr(APIError::http(500, QStringLiteral("boom"), QString()));
    if (kind == QLatin1String("stream"))
        return std::make_exception_ptr(APIError::stream(QStringLiteral("busy"), QStringLiteral("Try later.")));
    if (kind == QLatin1String("too slow"))
        return std::make_exception_ptr(APIError::tooSlow());
    if (kind == QLatin1String("stream-empty"))
        return std::make_exception_ptr(APIError::stream(QStringLiteral("busy"), QString()));
    if (kind == QLatin1String("out of memory"))
        return std::make_exception_ptr(std::bad_alloc());
    if (kind == QLatin1String("runtime"))
        return std::make_exception_ptr(std::runtime_error("refused: a library's own words"));
    return nullptr;
}

// Whether a line of the correction log contains `fragment`.
bool logged(const LogCapture &log, const QString &fragment)
{
    // Only this one category is searched, so lines logged under other categories can neither
    // satisfy nor break a check.
    for (const QString &text : log.texts(QStringLiteral("ai.tessolt.fexlo.fix")))
        if (text.contains(fragment))
            return true;
    return false;
}

} // namespace

// Each test slot builds its own SessionFixture, so scripts, recorded answers and the router's
// state never carry over from one test or data row to the next.
class CorrectionSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one good run from the request to the recorded answer. No script is queued, so the
    // call stays open and the test decides when each event arrives.
    void aRunStreamsAndEndsDone()
    {
        SessionFixture f;
        f.goLive();
        CorrectionSession &s = *f.session;
        QSignalSpy streamed(&s, &CorrectionSession::streamedChanged);
        // The spaces and the line break around the text show that the request is trimmed.
        s.setInput(QStringLiteral("  I goed home.\n"));
        s.startFix(QStringLiteral("sound polite"));
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
        QVERIFY(!s.usedOffline());
        QCOMPARE(f.liveAPI->calls.size(), 1);
        const CorrectRequest &request = f.liveAPI->calls[0].request;
        QCOMPARE(request.text, QStringLiteral("I goed home."));
        QCOMPARE(s.input(), QStringLiteral("  I goed home.\n")); // the input keeps its spaces
        // Only the intent was passed to startFix(); the session fills in the tone, the mode and
        // the names itself.
        QCOMPARE(request.tone, QStringLiteral("casual"));
        QCOMPARE(request.mode, InputMode(InputMode::check));
        QCOMPARE(request.intent, std::optional<QString>(QStringLiteral("sound polite")));
        QCOMPARE(request.names, std::optional<QStringList>(QStringList{QStringLiteral("Fexlo")}));
        QVERIFY(!request.preview);

        auto producer = f.liveAPI->calls[0].producer;
        producer.yield(StreamEvent::delta(QStringLiteral("I went")));
        producer.yield(StreamEvent::delta(QStringLiteral(" home.")));
        SessionFixture::settle();
        QCOMPARE(s.streamed(), QStringLiteral("I went home."));
        QCOMPARE(streamed.size(), 2); // one notification per delta
        // The latency is known once a delta has arrived. A run whose result comes without any
        // delta has none, as offlineRunsKeepNoServerIds checks.
        QVERIFY(s.latencyMs());
        // The streamed text is already complete here, but deltas alone never end a run: it takes a
        // result to reach done.
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
        producer.yield(StreamEvent::result(makeAnswer(QStringLiteral("I went home."))));
        producer.yield(StreamEvent::saved(42));
        producer.yield(StreamEvent::done(120, 30, QStringLiteral("run-7")));
        producer.finish();
        QVERIFY(f.waitForEnd());
        QCOMPARE(s.phase(), CorrectionPhase::done());
        QCOMPARE(s.result()->corrected, QStringLiteral("I went home."));
        QCOMPARE(s.runID(), std::optional<QString>(QStringLiteral("run-7")));
        QVERIFY(s.doneMs());
        QCOMPARE(f.recorded.size(), 1);
        // The 42 arrived in an event of its own after the result, and still belongs to the single
        // recorded entry.
        QCOMPARE(f.recorded[0].mistakeID, std::optional<qint64>(42));
        QCOMPARE(s.seenCount(), qint64(3));
    }

    // Each row pairs an error with two texts: the message the user sees in the failed phase, and
    // the fragment that the log line must hold. The empty error name lets the stream end normally
    // but without a result, which counts as a decoding failure.
    void failuresShowTheirText_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("withResult");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logText");
        QTest::newRow("no result") << "" << false << "The server sent something unexpected." << "decoding";
        QTest::newRow("limit") << "http429" << false << "You reached today's limit. It resets tomorrow." << "http 429 limit";
        QTest::newRow("server") << "http500" << false << "The Quendix server had a problem. Try again." << "http 500 boom";
        // A stream error's own text is shown when it has one. The next row has none and falls back
        // to a general sentence, while the log shows the same code for both.
        QTest::newRow("stream error") << "stream" << false << "Try later." << "stream busy";
        QTest::newRow("stream error without text") << "stream-empty" << false << "Something went wrong while fixing."
                                                   << "stream busy";
        QTest::newRow("unreachable") << "unreachable" << false << "Can't reach Quendix. Check your connection."
                                     << "unreachable";
        // Out of time while the service was answering: in reach, so not offline.
        QTest::newRow("too slow") << "too slow" << false << "The answer took too long. Try again."
                                  << "stream too_slow";
        // Other errors never show their own text (an exception's name) to the user.
        QTest::newRow("out of memory") << "out of memory" << false << "Something went wrong." << "bad_alloc";
        QTest::newRow("another exception") << "runtime" << false << "Something went wrong." << "runtime_error";
    }

    void failuresShowTheirText()
    {
        QFETCH(QString, error);
        QFETCH(bool, withResult);
        QFETCH(QString, message);
        QFETCH(QString, logText);
        SessionFixture f;
        f.goLive();
        TestAPI::Script script;
        // The delta gives every row some partial text that the failure must clear. For the row
        // without an error, the done event closes a stream that never brought a result.
        script.events = {StreamEvent::delta(QStringLiteral("I went home")), StreamEvent::done(1, 1, std::nullopt)};
        if (withResult)
            script.events.append(StreamEvent::result(makeAnswer(QStringLiteral("x"))));
        script.error = errorOf(error);
        f.liveAPI->scripts.push_back(script);
        // The capture has to exist before startFix(), or the failure's log line could be missed.
        LogCapture log;
        f.session->setInput(QStringLiteral("I goed home"));
        f.session->startFix();
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.session->phase(), CorrectionPhase::failed(message));
        // Nothing of the partial answer is kept.
        QCOMPARE(f.session->streamed(), QString());
        // A real failure keeps its exception here, unlike a cancelled transfer, which leaves
        // lastError empty.
        QVERIFY(f.session->lastError);
        QVERIFY(logged(log, QStringLiteral("fix failed: ") + logText));
        QVERIFY(!logged(log, QStringLiteral("refused"))); // an error's own texts are never logged
        QVERIFY(f.recorded.isEmpty());
        // Only an unreachable service turns the router offline and takes away its live client. In
        // the other rows, such as an HTTP 500 or a slow answer, the connection stays live, so the
        // next run still goes to the service.
        const bool offline = error == QLatin1String("unreachable");
        QCOMPARE(f.router->connection().kind(),
                 offline ? APIRouter::Connection::Kind::offline : APIRouter::Connection::Kind::live);
        QCOMPARE(f.router->live() == nullptr, offline);
    }

    void aStreamWithoutResultNamesWhatCame()
    {
        SessionFixture f;
        f.goLive();
        TestAPI::Script script;
        // The deltas alternate between "word 0 and more" and "word 1 and more". With the done
        // event that makes 46 events, but the message expected below stops at 40 and names each
        // distinct start once, cut to 12 characters as in "delta(word 0". The done event comes
        // after the fortieth, so it is not listed.
        for (int i = 0; i < 45; ++i)
            script.events.append(StreamEvent::delta(QStringLiteral("word %1 and more").arg(i % 2)));
        script.events.append(StreamEvent::done(1, 1, std::nullopt));
        f.liveAPI->scripts.push_back(script);
        f.session->setInput(QStringLiteral("text"));
        f.session->startFix();
        QVERIFY(f.waitForEnd());
        try {
            // An exception pointer can be looked into only by rethrowing it. It must not be null
            // here, so this relies on the failed run having set lastError.
            std::rethrow_exception(f.session->lastError);
        } catch (const APIError &e) {
            QCOMPARE(e.kind(), APIError::Case::Decoding);
            QCOMPARE(e.message(), QStringLiteral("no result (40 events: delta(word 0,delta(word 1; api TestAPI)"));
        }
    }

    // In say mode an answer that merely repeats the input is no translation. The scripted answer
    // is the input in upper case, so an exact text comparison would not notice the echo. Such a
    // run fails with its own message and records nothing.
    void aSayEchoFails()
    {
        SessionFixture f;
        f.goLive();
        // The service answers in check mode with the Turkish text given back.
        f.liveAPI->scripts.push_back({{StreamEvent::result(makeAnswer(turkish.toUpper(), InputMode::check))}, {}});
        f.session->setInput(turkish);
        f.session->startFix();
        QCOMPARE(f.session->mode(), InputMode(InputMode::say));
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.session->phase(),
                 CorrectionPhase::failed(QStringLiteral("I couldn't turn that into English. Say it again, or type it.")));
        QVERIFY(f.recorded.isEmpty());

        // A real translation of the same request is accepted, and keeps the say mode.
        f.liveAPI->scripts.push_back(
            {{StreamEvent::result(makeAnswer(QStringLiteral("I'm very tired today."), InputMode::check))}, {}});
        // The input survives the failure, so the same text can be started again straight from the
        // failed phase.
        f.session->startFix();
        QVERIFY(AsyncTest::waitUntil([&] { return f.session->phase() == CorrectionPhase::done(); }));
        // The scripted answer calls itself a check, but the result takes the mode that the session
        // worked out from the input.
        QCOMPARE(f.session->result()->mode, InputMode(InputMode::say));
        QVERIFY(f.session->diffTokens().isEmpty()); // nothing to compare in say mode
    }

    void aTransferCancelledElsewhereIsAnInterruption()
    {
        SessionFixture f;
        f.goLive();
        // The stream fails with OperationCancelled although the test never calls cancel(). Such a
        // run must not be left in streaming, where startFix() would be refused; it ends as failed,
        // so the user can try again.
        f.liveAPI->scripts.push_back({{StreamEvent::delta(QStringLiteral("I"))},
                                      std::make_exception_ptr(OperationCancelled())});
        LogCapture log;
        f.session->setInput(QStringLiteral("I goed"));
        f.session->startFix();
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.session->phase(), CorrectionPhase::failed(interrupted));
        QVERIFY(!f.session->lastError);
        QVERIFY(logged(log, QStringLiteral("fix interrupted (cancelled, not by the user)")));
    }

    // Two runs overlap: reset() stops the first, whose events still arrive while the second is
    // streaming. The text, the phase, the router and the recorded answers must take nothing from
    // the first.
    void aStaleRunChangesNothing()
    {
        SessionFixture f;
        f.goLive();
        CorrectionSession &s = *f.session;
        s.setInput(QStringLiteral("first text"));
        s.startFix();
        // The producer is a copy, so it stays usable after the session has dropped the run and a
        // second call has joined the list.
        auto first = f.liveAPI->calls[0].producer;
        const qint64 token = s.runToken();

        s.reset(std::nullopt);
        QCOMPARE(s.runToken(), token); // reset keeps the counter but stops the task
        QCOMPARE(s.phase(), CorrectionPhase::input());
        // The stream is already closed when reset() returns, with no wait for the event loop.
        QVERIFY(first.isTerminated());
        s.setInput(QStringLiteral("second text"));
        s.startFix();
        auto second = f.liveAPI->calls[1].producer;

        LogCapture log;
        first.yield(StreamEvent::delta(QStringLiteral("old")));
        first.yield(StreamEvent::result(makeAnswer(QStringLiteral("old answer"))));
        // The late error is an unreachable one on purpose: if the session heeded it, the router
        // would go offline and the check for a live connection below would fail.
        first.fail(std::make_exception_ptr(APIError::unreachable(QStringLiteral("late"))));
        SessionFixture::settle();
        QCOMPARE(s.streamed(), QString());
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
        QCOMPARE(f.router->connection().kind(), APIRouter::Connection::Kind::live);

        second.yield(StreamEvent::result(makeAnswer(QStringLiteral("second answer"))));
        second.finish();
        QVERIFY(f.waitForEnd());
        QCOMPARE(s.result()->corrected, QStringLiteral("second answer"));
        // One entry proves that the first run's late result was not recorded beside the second's.
        QCOMPARE(f.recorded.size(), 1);
        QVERIFY(!logged(log, QStringLiteral("fix failed")));
    }

    // cancel() stops the run but leaves the phase and the partial text as they are; only the
    // reset() at the end takes the session back to an empty input. Unlike reset(), cancel() also
    // raises the run token.
    void cancelKeepsWhatIsShown()
    {
        SessionFixture f;
        f.goLive();
        CorrectionSession &s = *f.session;
        s.setInput(QStringLiteral("some text"));
        s.startFix();
        auto producer = f.liveAPI->calls[0].producer;
        producer.yield(StreamEvent::delta(QStringLiteral("Some")));
        SessionFixture::settle();
        const qint64 token = s.runToken();
        // Captured from before cancel(), because a stop by the user must log neither a failure nor
        // an interruption.
        LogCapture log;
        s.cancel();
        QCOMPARE(s.runToken(), token + 1);
        QVERIFY(producer.isTerminated());
        producer.yield(StreamEvent::result(makeAnswer(QStringLiteral("Some text."))));
        producer.finish();
        SessionFixture::settle();
        // The phase still says streaming although no run is active, so this phase alone does not
        // prove that events are on their way.
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
        QCOMPARE(s.streamed(), QStringLiteral("Some"));
        QVERIFY(f.recorded.isEmpty());
        QVERIFY(!logged(log, QStringLiteral("fix")));
        s.reset(std::nullopt);
        QCOMPARE(s.phase(), CorrectionPhase::input());
        QCOMPARE(s.streamed(), QString());
    }

    void startingIsGuarded()
    {
        SessionFixture f;
        f.goLive();
        CorrectionSession &s = *f.session;
        // Only white space, so nothing is left after trimming: there is no text to send and the
        // phase must stay at input.
        s.setInput(QStringLiteral(" \n\t"));
        QVERIFY(!s.canStart());
        // Called although canStart() is false, to show that startFix() keeps the rule itself and
        // does not rely on its caller.
        s.startFix();
        QCOMPARE(f.liveAPI->calls.size(), 0);
        QCOMPARE(s.phase(), CorrectionPhase::input());

        s.setInput(QStringLiteral("text"));
        s.startFix();
        QVERIFY(!s.canStart());
        s.startFix(); // refused while streaming
        QCOMPARE(f.liveAPI->calls.size(), 1);
        auto first = f.liveAPI->calls[0].producer;

        // Unlike startFix(), rerun() is allowed while streaming: it closes the open call and sends
        // a second one with the new intent.
        s.rerun(QStringLiteral("mean it"));
        QCOMPARE(f.liveAPI->calls.size(), 2);
        QVERIFY(first.isTerminated());
        QCOMPARE(f.liveAPI->calls[1].request.intent, std::optional<QString>(QStringLiteral("mean it")));
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
    }

    void offlineRunsKeepNoServerIds()
    {
        SessionFixture f(0); // no AI consent: the offline client answers
        f.goLive();
        // Without consent even goLive() does not make the router live.
        QVERIFY(!f.router->isLive());
        // The script brings a mistake id and a run id so that the test can see both being dropped;
        // the answer itself is still recorded.
        f.offlineAPI->scripts.push_back({{StreamEvent::result(makeAnswer(QStringLiteral("I went."))),
                                          StreamEvent::saved(5), StreamEvent::done(1, 1, QStringLiteral("r"))},
                                         {}});
        f.session->setInput(QStringLiteral("I goed."));
        f.session->startFix();
        QVERIFY(f.session->usedOffline());
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.liveAPI->calls.size(), 0);
        QCOMPARE(f.offlineAPI->calls.size(), 1);
        QVERIFY(!f.session->runID());
        QCOMPARE(f.recorded.size(), 1);
        QVERIFY(!f.recorded[0].mistakeID);
        QVERIFY(!f.session->latencyMs()); // no delta
    }

    // Right after start (or a wake) the router has not yet heard from the service, but
    // the service answers: that answer is the service's, with its run and mistake ids.
    void serviceAnswerBeforeTheFirstHealthCheckIsLive()
    {
        // There is no goLive() here, so the router is not live, but that is not the same as
        // offline. The request goes to the live client, usedOffline() stays false, and both ids
        // are kept, in contrast to the test above.
        SessionFixture f;
        QVERIFY(!f.router->isLive());
        f.liveAPI->scripts.push_back({{StreamEvent::result(makeAnswer(QStringLiteral("I went."))),
                                       StreamEvent::saved(5), StreamEvent::done(1, 1, QStringLiteral("r"))},
                                      {}});
        f.session->setInput(QStringLiteral("I goed."));
        f.session->startFix();
        QVERIFY(!f.session->usedOffline());
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.liveAPI->calls.size(), 1);
        QCOMPARE(f.session->runID(), std::optional<QString>(QStringLiteral("r")));
        QCOMPARE(f.recorded.size(), 1);
        QCOMPARE(f.recorded[0].mistakeID, std::optional<qint64>(5));
    }

    void unreachableThenOffline()
    {
        SessionFixture f;
        f.goLive();
        // No events at all, only the error: the connection fails before any text has come. The
        // failed run itself tells the router that the service is out of reach.
        f.liveAPI->scripts.push_back({{}, std::make_exception_ptr(APIError::unreachable(QStringLiteral("down")))});
        f.session->setInput(QStringLiteral("text"));
        f.session->startFix();
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.router->connection(), APIRouter::Connection::offline());
        // The next run counts as offline; with work-offline on, the offline client answers it.
        f.prefs->setForceOffline(true);
        f.offlineAPI->scripts.push_back({{StreamEvent::result(makeAnswer(QStringLiteral("Text.")))}, {}});
        f.session->startFix();
        QVERIFY(f.session->usedOffline());
        QVERIFY(AsyncTest::waitUntil([&] { return f.session->phase() == CorrectionPhase::done(); }));
        QCOMPARE(f.offlineAPI->calls.size(), 1);
    }

    void mixedInputComparesItsEnglishPart()
    {
        SessionFixture f;
        f.goLive();
        f.liveAPI->scripts.push_back({{StreamEvent::result(makeAnswer(QStringLiteral("I am so tired.")))}, {}});
        f.session->setInput(QStringLiteral("I am tired. Şimdi çok yorgunum."));
        f.session->startFix();
        QCOMPARE(f.session->mode(), InputMode(InputMode::mixed));
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.session->result()->mode, InputMode(InputMode::mixed));
        QCOMPARE(f.session->diffTokens(),
                 WordDiff::diff(QStringLiteral("I am tired"), QStringLiteral("I am so tired.")));
    }

    // A long input's language is worked out off the main thread: the run shows as started
    // at once and its request goes out with the mode once it is known. A short input's
    // mode is known at once.
    void longInputIsReadOffTheMainThread_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<qsizetype>("chars");
        QTest::addColumn<InputMode>("mode");
        QTest::addColumn<bool>("atOnce");
        const QString english = QStringLiteral("Yesterday I go to office and say me the meeting is cancel. ");
        const QString mixed = QStringLiteral("I want to say that. Yani demek istediğim şey bu. ");
        // Hides the file's constant of the same name. This one ends in a space so that it can be
        // repeated.
        const QString turkish = QStringLiteral("yarın konuşuruz, seni çok özledim ve bugün işe gidiyorum. ");
        // Well above the length up to which an input's language is worked out at once.
        const qsizetype longChars = InputSplit::inlineChars + 1000;
        QTest::newRow("short English") << english << qsizetype(200) << InputMode(InputMode::check) << true;
        QTest::newRow("long English") << english << longChars << InputMode(InputMode::check) << false;
        QTest::newRow("long mixed") << mixed << longChars << InputMode(InputMode::mixed) << false;
        QTest::newRow("long Turkish") << turkish << longChars << InputMode(InputMode::say) << false;
    }
    void longInputIsReadOffTheMainThread()
    {
        QFETCH(QString, sentence);
        QFETCH(qsizetype, chars);
        QFETCH(InputMode, mode);
        QFETCH(bool, atOnce);
        SessionFixture f;
        f.goLive();
        CorrectionSession &s = *f.session;
        QString text;
        // Whole sentences are added, so the text may run past the target: the English one has 59
        // characters, so the short row stops after four, at 236.
        while (text.size() < chars)
            text += sentence;
        s.setInput(text);
        // The mode is empty while the worker is still reading the text. For a short input it is
        // already set when setInput() returns.
        QCOMPARE(s.inputMode().has_value(), atOnce);
        s.startFix();
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
        // A short input's request is out when startFix() returns. A long one already shows as
        // streaming, but its request has to wait, since it must carry the mode.
        QCOMPARE(f.liveAPI->calls.size(), atOnce ? 1 : 0);
        QVERIFY(AsyncTest::waitUntil([&] { return f.liveAPI->calls.size() == 1; }));
        QCOMPARE(s.inputMode(), std::optional<InputMode>(mode));
        QCOMPARE(s.mode(), mode);
        QCOMPARE(f.liveAPI->calls[0].request.mode, mode);
        QCOMPARE(f.liveAPI->calls[0].request.text, text.trimmed());
        // No script was queued, so the call is still open and the run goes on streaming.
        QCOMPARE(s.phase(), CorrectionPhase::streaming());
    }

    // Stopped while a long input's language is still being worked out: nothing is sent.
    void stoppedBeforeALongInputIsReadSendsNothing_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<InputMode>("inputMode");
        // cancel() leaves the input in place, so the worker's late answer still fits it and sets
        // the mode to mixed, but no request may follow.
        QTest::newRow("cancel") << "cancel" << InputMode(InputMode::mixed);
        // The emptied input's mode stays: the long text's late answer is dropped.
        QTest::newRow("reset") << "reset" << InputMode(InputMode::check);
    }
    void stoppedBeforeALongInputIsReadSendsNothing()
    {
        QFETCH(QString, stop);
        QFETCH(InputMode, inputMode);
        SessionFixture f;
        f.goLive();
        CorrectionSession &s = *f.session;
        QString text;
        // The loop leaves a text longer than inlineChars, so its language goes to a worker and is
        // not yet known to the session when the stop comes.
        while (text.size() <= InputSplit::inlineChars)
            text += QStringLiteral("I want to say that. Yani demek istediğim şey bu. ");
        s.setInput(text);
        s.startFix();
        if (stop == QLatin1String("cancel"))
            s.cancel();
        else
            s.reset(std::nullopt);
        // The split's answer comes back all the same.
        QThreadPool::globalInstance()->waitForDone();
        // Waiting for the pool only makes sure that the worker has finished; settle() then lets
        // its answer reach the session. Without both steps the checks below could pass simply
        // because the answer had not arrived yet.
        SessionFixture::settle();
        QCOMPARE(s.inputMode(), std::optional<InputMode>(inputMode));
        QCOMPARE(f.liveAPI->calls.size(), 0);
        QVERIFY(f.recorded.isEmpty());
    }

    // Setting a value equal to the current one must send no signal, so that whoever listens does
    // no needless work.
    void observedFieldsNotifyOnlyOnChange()
    {
        SessionFixture f;
        CorrectionSession &s = *f.session;
        QSignalSpy input(&s, &CorrectionSession::inputChanged);
        QSignalSpy phase(&s, &CorrectionSession::phaseChanged);
        s.setInput(QStringLiteral("a"));
        s.setInput(QStringLiteral("a"));
        QCOMPARE(input.size(), 1);
        // Phases are compared together with their message: failed "a" set twice is one change, and
        // failed "b" after it is a second.
        s.setPhase(CorrectionPhase::failed(QStringLiteral("a")));
        s.setPhase(CorrectionPhase::failed(QStringLiteral("a")));
        QCOMPARE(phase.size(), 1);
        s.setPhase(CorrectionPhase::failed(QStringLiteral("b")));
        QCOMPARE(phase.size(), 2);
    }

    void resetClearsTheAnswerButKeepsTheRest()
    {
        SessionFixture f;
        CorrectionSession &s = *f.session;
        // These values are set first so that the reset has something to act on: the shown actions
        // and the retrying state are cleared, while the retry score, the drill revision and the
        // explanation language stay.
        s.setRetryScore(RetryScore{2, 1, {QStringLiteral("went")}});
        s.setDrillRevision(4);
        s.setShowActions(true);
        s.setRetrying(true);
        f.prefs->chooseExplainIn(ExplainLanguage::native);
        // With a source the session goes to the reading phase instead of input. The reset without
        // one, further down, returns to input and forgets the source.
        s.reset(SourceContext{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), 7, true});
        QCOMPARE(s.phase(), CorrectionPhase::reading());
        QCOMPARE(s.source()->appName, QStringLiteral("Mail"));
        QVERIFY(s.retryScore());
        QCOMPARE(s.drillRevision(), qint64(4));
        QVERIFY(!s.showActions());
        QVERIFY(!s.retrying());
        // The language was chosen through the preferences, not on the session, and the session
        // reports that choice after the reset too.
        QCOMPARE(s.explainIn(), ExplainLanguage(ExplainLanguage::native));
        s.reset(std::nullopt);
        QCOMPARE(s.phase(), CorrectionPhase::input());
        QVERIFY(!s.source());
    }
};

FEXLO_TEST(CorrectionSessionTest)
#include "CorrectionSessionTest.moc"
