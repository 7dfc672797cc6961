/*
 * Checks a translate session from typed text to answer, failure and log line. Each test builds its
 * own TranslateFixture without AI consent, so requests reach the scripted offline client and stay
 * open there. A test calls translate(), finds the request in calls(), then resolves or rejects its
 * answer by hand and waits for the phase to change. This lets the tests hold a request open,
 * overtake it with a newer one or settle it late.
 */
#include "app/session/TranslateSession.h"
#include "core/models/TranslateErrors.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

// Builds an answer with `idioms` numbered entries. The log test reads their count and the
// direction back from the log line; the other tests need only the translation.
TranslateResult answer(const QString &translation, qsizetype idioms = 0)
{
    QList<TranslateResult::Idiom> list;
    for (qsizetype i = 0; i < idioms; ++i)
        list.append({QStringLiteral("idiom %1").arg(i), QStringLiteral("meaning %1").arg(i)});
    return TranslateResult(translation, std::nullopt, QStringLiteral("casual"), std::nullopt, list,
                           TranslateResult::Direction::toEnglish);
}

// A translate session over the fixture's router: the live client is the scripted one
// once `goLive()` ran, else (without consent) the offline one.
struct TranslateFixture
{
    // Declared before the session because the session is built on this fixture's router and
    // preferences, which have to outlive it.
    SessionFixture f;
    std::unique_ptr<TranslateSession> session;

    // A test that reads calls() has to pass 0, since that list belongs to the offline client and
    // the default consent is meant for the live one.
    explicit TranslateFixture(qint64 consent = 1)
        : f(consent)
    {
        session = std::make_unique<TranslateSession>(*f.router, *f.prefs);
    }
    ~TranslateFixture()
    {
        // A held request is cancelled with its session and ends before the clients go.
        session.reset();
        SessionFixture::settle();
    }
    // Hands out the client's own list, so index it again after each translate(). A new request
    // appends to the list, and a reference to an older entry may then no longer hold.
    QList<TestAPI::TranslateCall> &calls() { return f.offlineAPI->translateCalls; }
};

} // namespace

// Every test starts with a new fixture, so index 0 in calls() is the first request of that test or
// row.
class TranslateSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Blank input sends nothing, clears an earlier answer and keeps the field as typed.
    void blankInputSendsNothing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces and newlines") << QStringLiteral("  \n\t \n");
    }
    void blankInputSendsNothing()
    {
        QFETCH(QString, input);
        TranslateFixture t(0);
        TranslateSession &s = *t.session;
        // A first answer has to land here, otherwise there would be nothing for the blank input to
        // clear.
        s.setInput(QStringLiteral("Merhaba"));
        s.translate();
        t.calls()[0].answer.resolve(answer(QStringLiteral("Hello")));
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::done(); }));

        s.setInput(input);
        QVERIFY(!s.canTranslate());
        s.translate();
        // The count is still the one request for "Merhaba", so the blank text never reached the
        // client.
        QCOMPARE(t.calls().size(), 1);
        QCOMPARE(s.phase(), TranslatePhase::idle());
        QVERIFY(!s.result());
        QVERIFY(!s.resultFor());
        // The field keeps its spaces and newlines; trimming applies to the check and the request,
        // not to what the user typed.
        QCOMPARE(s.input(), input);
    }

    // The request carries the trimmed text and the native language; the answer lands
    // with the text it answers, and the same text again sends nothing.
    void anAnswerLandsAndTheSameTextIsNotSentAgain()
    {
        TranslateFixture t(0);
        TranslateSession &s = *t.session;
        // Set through the preferences after the session was built, so the "de" in the request
        // shows that the session reads the language when it sends.
        t.f.prefs->setNativeLanguage(NativeLanguage::de);
        QSignalSpy phases(&s, &TranslateSession::phaseChanged);
        s.setInput(QStringLiteral("  Wie geht's?\n"));
        QVERIFY(s.canTranslate());
        s.translate();
        QCOMPARE(s.phase(), TranslatePhase::loading());
        QCOMPARE(t.calls().size(), 1);
        QCOMPARE(t.calls()[0].request.text, QStringLiteral("Wie geht's?"));
        QCOMPARE(t.calls()[0].request.nativeLang, QStringLiteral("de"));
        t.calls()[0].answer.resolve(answer(QStringLiteral("How are you?")));
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::done(); }));
        QCOMPARE(s.result()->translation, QStringLiteral("How are you?"));
        // Holds the trimmed text that was sent, not the raw input, which is why a change in outer
        // white space doesn't count as new text.
        QCOMPARE(s.resultFor(), std::optional<QString>(QStringLiteral("Wie geht's?")));
        // One change from idle to loading and one from loading to done.
        QCOMPARE(phases.size(), 2);

        // Same text, other white space: nothing is sent and the answer stays.
        s.setInput(QStringLiteral("Wie geht's?"));
        s.translate();
        QCOMPARE(t.calls().size(), 1);
        QCOMPARE(s.phase(), TranslatePhase::done());

        // Edited and restored: the panel set idle, so the same text goes again.
        s.setPhase(TranslatePhase::idle());
        s.translate();
        QCOMPARE(t.calls().size(), 2);
        QCOMPARE(s.phase(), TranslatePhase::loading());
        QVERIFY(s.result()); // the earlier answer stays while the request runs
        t.calls()[1].answer.resolve(answer(QStringLiteral("How are you?")));
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::done(); }));
    }

    // A newer request, or a reset, drops the late answer (or error) of the one before.
    void aLateAnswerIsDropped_data()
    {
        QTest::addColumn<bool>("byReset");
        QTest::addColumn<bool>("lateError");
        QTest::newRow("second request, late answer") << false << false;
        QTest::newRow("second request, late error") << false << true;
        QTest::newRow("reset, late answer") << true << false;
        QTest::newRow("reset, late error") << true << true;
    }
    void aLateAnswerIsDropped()
    {
        QFETCH(bool, byReset);
        QFETCH(bool, lateError);
        TranslateFixture t(0);
        TranslateSession &s = *t.session;
        s.setInput(QStringLiteral("birinci"));
        s.translate();
        // Taken as a copy, because the second request appends to the list and could leave a
        // reference to this entry dangling.
        TestAPI::TranslateCall first = t.calls()[0];
        if (byReset) {
            // A reset does three things at once: it puts the given text in the field, goes back to
            // idle and makes the open request's outcome count for nothing.
            s.reset(QStringLiteral("yeni"));
            QCOMPARE(s.phase(), TranslatePhase::idle());
            QCOMPARE(s.input(), QStringLiteral("yeni"));
            QCOMPARE(t.calls().size(), 1); // a reset sends nothing
        } else {
            s.setInput(QStringLiteral("ikinci"));
            s.translate();
            QCOMPARE(t.calls().size(), 2);
        }
        // The first answer arrives late (the test client ignores the cancellation).
        if (lateError)
            first.answer.reject(std::make_exception_ptr(APIError::http(500, QStringLiteral("x"), QString())));
        else
            first.answer.resolve(answer(QStringLiteral("first")));
        // Nothing is meant to change, so there is no condition to wait for. Running the event loop
        // gives the late outcome its chance to do harm before the checks.
        SessionFixture::settle();
        QVERIFY(!s.result());
        if (byReset) {
            QCOMPARE(s.phase(), TranslatePhase::idle());
            // After a reset no second request exists, so calls()[1] below must not be reached.
            return;
        }
        // Still loading: the late outcome neither finished nor failed the newer request, which
        // then completes as usual.
        QCOMPARE(s.phase(), TranslatePhase::loading());
        t.calls()[1].answer.resolve(answer(QStringLiteral("second")));
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::done(); }));
        QCOMPARE(s.result()->translation, QStringLiteral("second"));
        QCOMPARE(s.resultFor(), std::optional<QString>(QStringLiteral("ikinci")));
    }

    // A failure shows the service's sentence and clears the answer; the same text can be
    // sent again.
    void aFailureShowsItsMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Status 0 is not an HTTP status; it tells the test to build an unreachable error instead
        // of an HTTP one.
        QTest::newRow("unreachable") << 0 << QString()
                                     << "Translate needs the Quendix server. Check your connection, or turn on AI "
                                        "services in Settings.";
        QTest::newRow("no endpoint") << 404 << QString() << "Translate isn't on the server yet. It's coming in the next update.";
        QTest::newRow("daily cap") << 429 << "daily_cap" << "You reached today's limit. It resets tomorrow.";
        QTest::newRow("too long") << 413 << QString() << "That's too long to translate. Try up to 1,000 characters.";
    }
    void aFailureShowsItsMessage()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        TranslateFixture t(0);
        TranslateSession &s = *t.session;
        s.setInput(QStringLiteral("Merhaba"));
        s.translate();
        t.calls()[0].answer.resolve(answer(QStringLiteral("Hello")));
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::done(); }));
        // The text has to differ from the one just answered, since the same text in the done phase
        // would send nothing.
        s.setInput(QStringLiteral("Merhaba dünya"));
        s.translate();
        // The HTTP rows carry "server text", which is in none of the expected sentences, so a row
        // fails if that text is shown instead.
        const std::exception_ptr error =
            status == 0 ? std::make_exception_ptr(APIError::unreachable(QStringLiteral("refused")))
                        : std::make_exception_ptr(APIError::http(status, code, QStringLiteral("server text")));
        // Checks the mapping from error to sentence on its own first, so that a failure further
        // down points at the session and not at the wording.
        QCOMPARE(TranslateErrors::message(error), message);
        t.calls()[1].answer.reject(error);
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::failed(message); }));
        QVERIFY(!s.result());
        // After a failure the same text is sent again.
        s.translate();
        QCOMPARE(t.calls().size(), 3);
        QCOMPARE(t.calls()[2].request.text, QStringLiteral("Merhaba dünya"));
    }

    // The log names the client, the language and the number of characters, never the text.
    void theLogCountsCharactersAndNeverHoldsTheText()
    {
        // Created before the session so that it is already capturing when the first request is
        // logged.
        LogCapture log("ai.tessolt.fexlo.translate");
        TranslateFixture t(0);
        TranslateSession &s = *t.session;
        // The thumb and its skin tone are two code points and four UTF-16 units but one visible
        // character. The count is 5 + 1 + 1 + 1 + 5 = 13, where QString::size() would give 16.
        const QString secret = QStringLiteral("Gizli 👍🏽 mesaj");
        s.setInput(secret);
        s.translate();
        t.calls()[0].answer.resolve(answer(QStringLiteral("Secret message"), 2));
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase() == TranslatePhase::done(); }));
        s.setInput(QStringLiteral("başka"));
        s.translate();
        t.calls()[1].answer.reject(std::make_exception_ptr(APIError::http(429, QStringLiteral("daily_cap"), QString())));
        // Waits for the kind of phase only, since the wording of the failure is not what this test
        // checks.
        QVERIFY(AsyncTest::waitUntil([&] { return s.phase().is(TranslatePhase::Kind::failed); }));

        const QStringList lines = log.texts();
        // Two lines for each request, one when it is sent and one when it ends.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("translate → offline native_lang=tr chars=13"));
        // The elapsed time differs from run to run, so this line is matched by a pattern and the
        // others exactly.
        QVERIFY2(QRegularExpression(QStringLiteral("^translate ← ok to_english idioms=2 \\d+ ms$")).match(lines[1]).hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("translate → offline native_lang=tr chars=5"));
        QCOMPARE(lines[3], QStringLiteral("translate ← failed http 429 daily_cap"));
        // A failed request is logged at the critical level.
        QCOMPARE(log.lines()[3].type, QtCriticalMsg);
        // Looks for the first input, its translation and the second input, so neither direction of
        // the exchange may leak into a line.
        for (const QString &line : lines) {
            QVERIFY(!line.contains(QStringLiteral("Gizli")));
            QVERIFY(!line.contains(QStringLiteral("Secret")));
            QVERIFY(!line.contains(QStringLiteral("başka")));
        }
    }

    // Equal values notify nothing.
    void equalValuesDoNotNotify()
    {
        TranslateFixture t(0);
        TranslateSession &s = *t.session;
        // The spies are attached before the first setter, so their counts cover every change made
        // below.
        QSignalSpy inputs(&s, &TranslateSession::inputChanged);
        QSignalSpy phases(&s, &TranslateSession::phaseChanged);
        QSignalSpy results(&s, &TranslateSession::resultChanged);
        s.setInput(QStringLiteral("a"));
        s.setInput(QStringLiteral("a"));
        // The session starts idle, so this is no change. The first "x" and then "y" are the two
        // that count, which shows that two failures with different messages are different phases.
        s.setPhase(TranslatePhase::idle());
        s.setPhase(TranslatePhase::failed(QStringLiteral("x")));
        s.setPhase(TranslatePhase::failed(QStringLiteral("x")));
        s.setPhase(TranslatePhase::failed(QStringLiteral("y")));
        s.setResult(std::nullopt);
        s.setResult(answer(QStringLiteral("b")));
        // This is a separate object with the same content, so results are compared by value.
        // Together with the empty result set on an empty session, that leaves one notification
        // from three calls.
        s.setResult(answer(QStringLiteral("b")));
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(phases.size(), 2);
        QCOMPARE(results.size(), 1);
    }
};

FEXLO_TEST(TranslateSessionTest)
#include "TranslateSessionTest.moc"
