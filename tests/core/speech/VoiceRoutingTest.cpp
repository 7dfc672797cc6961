/*
 * Checks the rules that pick a spoken language, a voice engine and a route, together with the
 * helpers that join transcripts, compare them with a prompt and put a time limit on a task. The
 * choices are tested as tables of inputs and expected results. The two deadline tests run
 * coroutines against a FakeClock, where time moves only when the test advances it, so a sleeper
 * has to be registered before the clock is moved. In the language tests, tr stands for the user's
 * native side and not only for Turkish.
 */
#include "core/speech/Deadline.h"
#include "core/speech/SayCheck.h"
#include "core/speech/SpokenLanguage.h"
#include "core/speech/TranscriptBuffer.h"
#include "core/speech/VoiceEngine.h"
#include "core/speech/VoicePlan.h"
#include "core/text/LanguageDetector.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <limits>
#include <stdexcept>

using namespace std::chrono_literals;

// These types appear as table columns, and Qt Test handles columns through their metatypes.
Q_DECLARE_METATYPE(std::optional<VoiceEngine>)
Q_DECLARE_METATYPE(VoiceEngine)
Q_DECLARE_METATYPE(OnDeviceModel)
Q_DECLARE_METATYPE(VoiceRoute)
Q_DECLARE_METATYPE(SpokenLanguage)
Q_DECLARE_METATYPE(NativeLanguage)

class VoiceRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spokenLanguageMembers()
    {
        // The typed constants turn the bare enumerators into SpokenLanguage objects, so that
        // member functions can be called on them.
        const SpokenLanguage en = SpokenLanguage::en;
        const SpokenLanguage tr = SpokenLanguage::tr;
        QCOMPARE(SpokenLanguage::allCases(), (QList<SpokenLanguage>{en, tr}));
        QCOMPARE(en.rawValue(), QString("en-US"));
        QCOMPARE(tr.id(), QString("tr-TR"));
        QCOMPARE(en.apiCode(), QString("en"));
        QCOMPARE(tr.apiCode(), QString("tr"));
        // bcp47Name() leaves out a territory that the language implies, so en_US reads "en" here.
        // name() keeps it, as the Turkish line shows.
        QCOMPARE(en.locale().bcp47Name(), QString("en"));
        QCOMPARE(tr.locale().name(), QString("tr_TR"));
        QCOMPARE(en.label(), QString("English"));
        QCOMPARE(tr.label(), QString::fromUtf8("Türkçe"));
        QCOMPARE(en.holdHint(), QString("Hold to speak English"));
        QCOMPARE(tr.holdHint(), QString::fromUtf8("Basılı tut, Türkçe konuş"));
        QCOMPARE(SpokenLanguage::fromRawValue("tr-TR"), std::optional<SpokenLanguage>(tr));
        // Raw values match exactly: neither another letter case nor the short API code is
        // accepted.
        QCOMPARE(SpokenLanguage::fromRawValue("en-us"), std::nullopt);
        QCOMPARE(SpokenLanguage::fromRawValue("en"), std::nullopt);
        // The tr case takes its speech locale from the native language, here Brazilian Portuguese.
        // The en case ignores that argument and stays en_US.
        QCOMPARE(tr.speechLocale(NativeLanguage::ptBR).name(), NativeLanguage(NativeLanguage::ptBR).speechLocale().name());
        QCOMPARE(en.speechLocale(NativeLanguage::ptBR).name(), QString("en_US"));
    }

    void guess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<NativeLanguage>("native");
        QTest::addColumn<SpokenLanguage>("guess");
        // The guess tr means "the native language", so Russian text gives tr for a Russian
        // speaker. The explicit SpokenLanguage and NativeLanguage wrappers are needed because a
        // bare enumerator would not have the type of the column.
        QTest::newRow("russian, cyrillic") << QString::fromUtf8("Привет, как дела?") << NativeLanguage(NativeLanguage::ru) << SpokenLanguage(SpokenLanguage::tr);
        QTest::newRow("russian, english") << "Hello, how are you?" << NativeLanguage(NativeLanguage::ru) << SpokenLanguage(SpokenLanguage::en);
        // Digits say nothing about the language, and without evidence for the native side the
        // guess falls back to en. The empty text and the one with dots alone end the same way.
        QTest::newRow("russian, digits only") << "12345" << NativeLanguage(NativeLanguage::ru) << SpokenLanguage(SpokenLanguage::en);
        QTest::newRow("empty") << "" << NativeLanguage(NativeLanguage::es) << SpokenLanguage(SpokenLanguage::en);
        // 3 of 20 letters outside ASCII is exactly 0.15: not more.
        QTest::newRow("spanish at 15%") << QString::fromUtf8("ñññabcdefghijklmnopq") << NativeLanguage(NativeLanguage::es) << SpokenLanguage(SpokenLanguage::en);
        // One more ñ in place of the a makes 4 of 20 letters, or 0.2, which is over the limit.
        QTest::newRow("spanish above 15%") << QString::fromUtf8("ññññbcdefghijklmnopq") << NativeLanguage(NativeLanguage::es) << SpokenLanguage(SpokenLanguage::tr);
        // Decomposed accents count as scalars (the mark is a letter scalar outside ASCII).
        QTest::newRow("decomposed marks count") << QString::fromUtf8("n\u0303n\u0303abcdefgh") << NativeLanguage(NativeLanguage::es) << SpokenLanguage(SpokenLanguage::tr);
        // For a Turkish speaker the guess depends on how Turkish the words are, so Turkish text
        // can be recognised even where its letters are plain ASCII.
        QTest::newRow("turkish, english text") << "I went to the shop" << NativeLanguage(NativeLanguage::tr) << SpokenLanguage(SpokenLanguage::en);
        QTest::newRow("turkish, turkish text") << QString::fromUtf8("bugün okula gittim ve çok yoruldum") << NativeLanguage(NativeLanguage::tr) << SpokenLanguage(SpokenLanguage::tr);
        QTest::newRow("turkish, no words") << "..." << NativeLanguage(NativeLanguage::tr) << SpokenLanguage(SpokenLanguage::en);
    }

    void guess()
    {
        QFETCH(QString, text);
        QFETCH(NativeLanguage, native);
        QFETCH(SpokenLanguage, guess);
        QCOMPARE(SpokenLanguage::guess(text, native), guess);
    }

    // Pins the edge of the Turkish rule: a score of exactly one half already gives tr. The limit
    // for Spanish works the other way, since a share of exactly 0.15 still gives en. The score is
    // checked first, so a change in the detector shows up as such and not as a wrong guess.
    void guessForTurkishAtExactlyHalf()
    {
        // Find a two-word text whose score is exactly one half.
        const QString text = QString::fromUtf8("gittim home");
        QCOMPARE(LanguageDetector::turkishScore(text), 0.5);
        QCOMPARE(SpokenLanguage::guess(text, NativeLanguage::tr), SpokenLanguage::tr);
    }

    void voiceEngine_data()
    {
        QTest::addColumn<std::optional<VoiceEngine>>("chosen");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<VoiceEngine>("engine");
        using C = std::optional<VoiceEngine>;
        // A chosen device engine stays. A chosen server holds only while it is reachable, and with
        // no choice reachability alone decides.
        QTest::newRow("device, reachable") << C(VoiceEngine::device) << true << VoiceEngine(VoiceEngine::device);
        QTest::newRow("server, reachable") << C(VoiceEngine::server) << true << VoiceEngine(VoiceEngine::server);
        QTest::newRow("server, unreachable") << C(VoiceEngine::server) << false << VoiceEngine(VoiceEngine::device);
        QTest::newRow("none, reachable") << C() << true << VoiceEngine(VoiceEngine::server);
        QTest::newRow("none, unreachable") << C() << false << VoiceEngine(VoiceEngine::device);
    }

    void voiceEngine()
    {
        QFETCH(std::optional<VoiceEngine>, chosen);
        QFETCH(bool, reachable);
        QFETCH(VoiceEngine, engine);
        QCOMPARE(VoiceEngine::resolve(chosen, reachable), engine);
    }

    void voiceEngineValues()
    {
        QCOMPARE(VoiceEngine::allCases(), (QList<VoiceEngine>{VoiceEngine::device, VoiceEngine::server}));
        QCOMPARE(VoiceEngine(VoiceEngine::device).label(), QString("On this phone"));
        QCOMPARE(VoiceEngine(VoiceEngine::server).label(), QString("Server (better for your language)"));
        QCOMPARE(VoiceEngine::fromRawValue("server"), std::optional<VoiceEngine>(VoiceEngine::server));
        // Raw values are case-sensitive, so "Server" gives no engine and the caller has to handle
        // an empty result.
        QCOMPARE(VoiceEngine::fromRawValue("Server"), std::nullopt);
        QCOMPARE(OnDeviceModels::fromRawValue("downloadable"), std::optional<OnDeviceModel>(OnDeviceModel::downloadable));
        QCOMPARE(OnDeviceModels::fromRawValue("missing"), std::nullopt);
        QCOMPARE(OnDeviceModels::rawValue(OnDeviceModel::unsupported), QString("unsupported"));
        QCOMPARE(VoicePlan::unavailableLine(), QString("Voice needs the internet right now. You can still type."));
        QCOMPARE(VoicePlan::downloadWatch, 20s);
    }

    void route_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<OnDeviceModel>("model");
        QTest::addColumn<VoiceRoute>("route");
        QTest::addColumn<bool>("download");
        // While the service is reachable the route goes to the server whatever the model's state,
        // and the argument of server() is true only in the row where the model is installed.
        QTest::newRow("reachable, installed") << true << OnDeviceModel::installed << VoiceRoute::server(true) << false;
        QTest::newRow("reachable, downloading") << true << OnDeviceModel::downloading << VoiceRoute::server(false) << true;
        QTest::newRow("reachable, downloadable") << true << OnDeviceModel::downloadable << VoiceRoute::server(false) << true;
        QTest::newRow("unreachable, installed") << false << OnDeviceModel::installed << VoiceRoute::onDevice() << false;
        QTest::newRow("unreachable, unsupported") << false << OnDeviceModel::unsupported << VoiceRoute::unavailable() << false;
        // A model that is still downloading cannot serve yet, so the route is unavailable, but
        // shouldDownload() still says true. It looks at the model alone and not at reachability.
        QTest::newRow("unreachable, downloading") << false << OnDeviceModel::downloading << VoiceRoute::unavailable() << true;
    }

    void route()
    {
        QFETCH(bool, reachable);
        QFETCH(OnDeviceModel, model);
        QFETCH(VoiceRoute, route);
        QFETCH(bool, download);
        // No choice and a chosen device engine must give the same route. This differs from
        // VoiceEngine::resolve(), where a chosen device engine wins even when the server is
        // reachable.
        for (const std::optional<VoiceEngine> chosen : {std::optional<VoiceEngine>(), std::optional<VoiceEngine>(VoiceEngine::device)})
            QCOMPARE(VoicePlan::route(chosen, reachable, model), route);
        QCOMPARE(VoicePlan::shouldDownload(model), download);
    }

    void progressLine_data()
    {
        QTest::addColumn<std::optional<double>>("fraction");
        QTest::addColumn<QString>("line");
        using F = std::optional<double>;
        QTest::newRow("no progress") << F() << QString::fromUtf8("Getting offline speech…");
        // The percentage is rounded to the nearest whole number with halves going up: 0.4 becomes
        // 0, 0.5 becomes 1 and 99.5 becomes 100.
        QTest::newRow("0.004") << F(0.004) << QString::fromUtf8("Getting offline speech · 0%");
        QTest::newRow("0.005") << F(0.005) << QString::fromUtf8("Getting offline speech · 1%");
        QTest::newRow("0.5") << F(0.5) << QString::fromUtf8("Getting offline speech · 50%");
        QTest::newRow("0.995") << F(0.995) << QString::fromUtf8("Getting offline speech · 100%");
        // Fractions outside 0 to 1 are held at the ends, so the line does not show 170% or -20%.
        QTest::newRow("1.7") << F(1.7) << QString::fromUtf8("Getting offline speech · 100%");
        QTest::newRow("-0.2") << F(-0.2) << QString::fromUtf8("Getting offline speech · 0%");
        // NaN fails every ordered comparison, so a plain clamp would let it through, and
        // converting it to an integer is undefined. It has to end as 0%.
        QTest::newRow("not a number") << F(std::numeric_limits<double>::quiet_NaN()) << QString::fromUtf8("Getting offline speech · 0%");
    }

    void progressLine()
    {
        QFETCH(std::optional<double>, fraction);
        QFETCH(QString, line);
        QCOMPARE(VoicePlan::progressLine(fraction), line);
    }

    void transcriptBuffer()
    {
        TranscriptBuffer buffer;
        QCOMPARE(buffer.text(), QString());
        QCOMPARE(buffer.submission(), std::nullopt);
        // The second argument tells whether the piece is final. A partial piece replaces the
        // partial before it.
        buffer.apply("A", false);
        QCOMPARE(buffer.text(), QString("A"));
        // The final "A B" takes the place of the partial "A" and is not added to it, or the text
        // would read "A A B".
        buffer.apply("A B", true);
        // Pieces are trimmed when they are stored, and text() puts a single space between the
        // final and the partial part.
        buffer.apply(" C", false);
        QCOMPARE(buffer.finalized, QString("A B"));
        QCOMPARE(buffer.volatileText, QString("C"));
        QCOMPARE(buffer.text(), QString("A B C"));
        // A blank final piece adds nothing to the finalized text, not even a space, but it still
        // clears the pending "C". The submission is then "A B".
        buffer.apply("   ", true);
        QCOMPARE(buffer.finalized, QString("A B"));
        QCOMPARE(buffer.volatileText, QString());
        QCOMPARE(buffer.submission(), std::optional<QString>("A B"));

        TranscriptBuffer two;
        two.apply("A", true);
        two.apply("B\n", true);
        QCOMPARE(two.finalized, QString("A B"));
        TranscriptBuffer partialOnly;
        // A partial of nothing but white space leaves the buffer equal to a fresh one, so there is
        // nothing to submit.
        partialOnly.apply(" \t", false);
        QCOMPARE(partialOnly.submission(), std::nullopt);
        QCOMPARE(partialOnly, TranscriptBuffer());
    }

    void isEcho_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("echo");
        // Case, punctuation and accents are dropped before the texts are compared.
        QTest::newRow("case, spaces, punctuation") << "i went HOME" << "I went home." << true;
        QTest::newRow("accents") << QString::fromUtf8("cafe") << QString::fromUtf8("café") << true;
        // The same accent can be one code point or a letter with a combining mark. Both spellings
        // have to compare equal.
        QTest::newRow("decomposed against composed") << QString::fromUtf8("cafe\u0301") << QString::fromUtf8("café!") << true;
        // Equal texts without a single letter are not an echo. Otherwise silence would match an
        // empty prompt.
        QTest::newRow("two empty texts") << "" << "" << false;
        QTest::newRow("digits only") << "123" << "123" << false;
        // The whole prompt has to be repeated; a correct beginning is not enough.
        QTest::newRow("prompt goes on") << "I went" << "I went home" << false;
        QTest::newRow("different words") << "I go home" << "I went home" << false;
    }

    void isEcho()
    {
        QFETCH(QString, transcript);
        QFETCH(QString, prompt);
        QFETCH(bool, echo);
        QCOMPARE(SayCheck::isEcho(transcript, prompt), echo);
    }

    void deadlineForAFailingTaskIsTrue()
    {
        FakeClock clock;
        // The co_return is not reached, but it makes the lambda a coroutine. Without it the
        // exception would leave the call itself, before Deadline::wait() had a task to watch.
        auto failing = []() -> QCoro::Task<int> {
            throw std::runtime_error("boom");
            co_return 0;
        };
        // True means that the task ended within the limit, whether by a value or by an exception.
        // The clock is not advanced, so the limit cannot be what ended the wait.
        QCOMPARE(AsyncTest::run(Deadline::wait(failing(), 5s, clock)), std::optional<bool>(true));
        // The sleeper was called off, not left to run for the whole limit.
        QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 0; }));
    }

    void deadlineRunsOutButTheTaskGoesOn()
    {
        FakeClock clock;
        Completion<int> slow;
        bool finished = false;
        // The lambda captures nothing and takes what it needs as parameters. Parameters are kept
        // in the coroutine frame, while captures would be gone once the lambda object is.
        auto watched = [](Completion<int> c, bool &done) -> QCoro::Task<int> {
            const int v = co_await c.wait();
            done = true;
            co_return v;
        };
        auto wait = Deadline::wait(watched(slow, finished), 2s, clock);
        // The sleeper must be registered before the clock moves. If the clock were advanced first,
        // the 2 s would be counted from the later time and the wait would not end.
        QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 1; }));
        clock.advance(2s);
        QCOMPARE(AsyncTest::run(std::move(wait)), std::optional<bool>(false));
        QVERIFY(!finished);
        // Running out of time does not cancel the task: it still finishes once its value arrives.
        // Waiting for that also keeps the local flag alive until the coroutine has written to it.
        slow.resolve(7);
        QVERIFY(AsyncTest::waitUntil([&] { return finished; }));
    }
};

FEXLO_TEST(VoiceRoutingTest)
#include "VoiceRoutingTest.moc"
