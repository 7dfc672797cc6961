/*
 * Drives the speech player through a scripted service, fake audio and a clock that moves only when
 * a test moves it, so replies, failures and highlights come at exact moments. A test asks for
 * speech, answers that request by its number, lets queued work run, then reads the player's public
 * state. Speech and phrase alignment are answered separately, which lets a test bring either one
 * late or not at all. Word offsets and times in the sample text are fixed, and the expected
 * highlights are worked out from them.
 */
#include "app/speech/AlignedSpeechPlayer.h"
#include "tests/app/speech/SpeechFakes.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// Expected ranges below count characters in this text: "I" at 0, "went" at 2, the second sentence
// at 13, "slept" at 20. Changing the text moves them all.
const QString textA = QStringLiteral("I went home. Then I slept.");
const QString textB = QStringLiteral("She goes to school.");

// Builds a timed word whose character range is found by searching the text, with the end offset
// exclusive. Times are in milliseconds.
SpokenWord word(const QString &text, const QString &w, qint64 start, qint64 end, qsizetype from = 0)
{
    // The search is case-sensitive and takes the first match from `from` on. A repeated word needs
    // that argument: "I" in textA is found at 0, but from 13 it is found at 18. A word not in the
    // text would give -1 and a meaningless range.
    const qsizetype at = text.indexOf(w, from);
    return SpokenWord{w, start, end, at, at + w.size()};
}

// The words of textA, 200 ms apart from 100 ms on.
QList<SpokenWord> wordsOfA()
{
    // In gaps such as 250 to 300 ms no word is being spoken; the highlight test relies on them.
    return {word(textA, "I", 100, 250),    word(textA, "went", 300, 450), word(textA, "home", 500, 650),
            word(textA, "Then", 700, 850), word(textA, "I", 900, 1000, 13), word(textA, "slept", 1100, 1300)};
}

// Sets the two texts alone, with no times or offsets, so a test that needs a phrase's place in the
// audio depends on the word timings sent with it.
ServerPhrase phrase(const QString &en, std::optional<QString> tr)
{
    ServerPhrase p;
    p.en = en;
    p.tr = std::move(tr);
    return p;
}

// 20 bytes: the clock audio lasts 2000 ms.
SpeakResult audioOf(QList<SpokenWord> words, QList<ServerPhrase> phrases = {})
{
    return SpeakResult(QByteArray(20, 'a'), std::move(words), 2000, false, std::move(phrases));
}

// One player with its fakes, made afresh for each test or data row so that no request, phrase or
// failure carries over.
struct Rig
{
    // Members are initialised in this order: the audio is built from the clock, and the player
    // from both. Moving the player up would hand it members not yet made.
    FakeClock clock;
    std::shared_ptr<ClockAudio> audio = std::make_shared<ClockAudio>(clock);
    std::shared_ptr<ScriptedSpeechClient> client = std::make_shared<ScriptedSpeechClient>();
    // Read each time the player asks for its client, so a test can take the service away and bring
    // it back between two requests.
    bool withClient = true;
    std::unique_ptr<AlignedSpeechPlayer> player = std::make_unique<AlignedSpeechPlayer>(audio, clock);

    Rig()
    {
        player->setClient([this]() -> std::shared_ptr<SpeechClient> { return withClient ? client : nullptr; });
    }
    ~Rig()
    {
        // The player goes first, then the events it left behind run while the clock, audio and
        // client still exist.
        player.reset();
        settle();
    }
    // One handled event may post another, so several passes are made. The count is fixed: this
    // runs work that is already due and never waits for real time.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // One big jump would skip the ticks between, and with them the moments at which the player
    // looks at the audio's position.
    void advance(std::chrono::milliseconds by)
    {
        // In tick steps, as the audio would play.
        for (auto done = 0ms; done < by; done += AlignedSpeechPlayer::tickInterval) {
            // The last step is cut to what remains: with a tick of 30 ms, 100 ms would go as 30,
            // 30, 30 and 10. The clock therefore lands exactly on the time asked for.
            clock.advance(std::min<std::chrono::milliseconds>(AlignedSpeechPlayer::tickInterval, by - done));
            settle();
        }
    }
    // Requests are numbered from 0 in the order the client got them, so a test can answer a newer
    // one before an older one. The request must already have been made. On return the player has
    // handled the answer.
    void replySpeech(qsizetype index, SpeakResult result)
    {
        client->speaks.at(index).reply.resolve(std::move(result));
        settle();
    }
    void failSpeech(qsizetype index, const APIError &error)
    {
        client->speaks.at(index).reply.reject(std::make_exception_ptr(error));
        settle();
    }
    // Alignment requests have their own numbering, apart from the speech requests.
    void replyAlign(qsizetype index, QList<ServerPhrase> phrases)
    {
        client->aligns.at(index).reply.resolve(std::move(phrases));
        settle();
    }
    // Both are needed: the source label stays after audio ends by itself, while the text is
    // cleared.
    bool playing() const { return player->lastSource().has_value() && player->text().has_value(); }
};

} // namespace

// Qt Test runs each private slot, and a slot ending in `_data` supplies the rows for the slot it
// is named after, so the two must be renamed together.
class AlignedSpeechPlayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankTextLeavesThePlayerIdle()
    {
        Rig rig;
        // Real speech plays first, so that the idle state seen later is the work of the blank text
        // and not just how a new player starts.
        rig.player->speak(textA);
        rig.replySpeech(0, audioOf(wordsOfA()));
        QVERIFY(rig.playing());
        rig.player->speak(QStringLiteral("  \n\t "));
        QCOMPARE(rig.player->text(), std::nullopt);
        QVERIFY(!rig.player->isLoading());
        QCOMPARE(rig.client->spoken.size(), 1);
    }

    void withoutAClientSpeechFailsAtOnce()
    {
        Rig rig;
        rig.withClient = false;
        // Nothing settles events after this call, so the failure has to be in place when `speak`
        // returns. The failed text is the trimmed one.
        rig.player->speak(QStringLiteral("  ") + textB + QStringLiteral("\n"));
        QCOMPARE(rig.player->failedText(), std::optional<QString>(textB));
        QCOMPARE(rig.player->text(), std::nullopt);
        QVERIFY(!rig.player->isLoading());
        QVERIFY(rig.client->spoken.isEmpty());
        QVERIFY(rig.client->aligned.isEmpty());
        // The text is still cut into phrases for the view.
        QCOMPARE(rig.player->phrasesText(), std::optional<QString>(textB));
        QVERIFY(!rig.player->phrases().isEmpty());
    }

    // A reply that comes after a stop or a newer request changes nothing.
    void lateRepliesAreDropped_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("stop, then audio") << "stop" << true;
        QTest::newRow("stop, then failure") << "stop" << false;
        QTest::newRow("newer text, then audio") << "speakB" << true;
        QTest::newRow("newer text, then failure") << "speakB" << false;
        QTest::newRow("phrase replay, then audio") << "phrase" << true;
    }
    // Request 0 is always the one made overtaken. In the phrase row the late reply is even for the
    // same text, and it still must not play.
    void lateRepliesAreDropped()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, succeeds);
        Rig rig;
        rig.player->speak(textA);
        QVERIFY(rig.player->isLoading());
        if (meanwhile == QLatin1String("stop"))
            rig.player->stop();
        else if (meanwhile == QLatin1String("speakB"))
            rig.player->speak(textB);
        else
            rig.player->playPhrase(1);
        // Taken after the interruption and before the late reply, so the comparison below shows
        // what the reply alone changed.
        const std::optional<QString> textBefore = rig.player->text();
        const bool loadingBefore = rig.player->isLoading();
        if (succeeds)
            rig.replySpeech(0, audioOf(wordsOfA()));
        else
            rig.failSpeech(0, APIError::unreachable(QStringLiteral("down")));
        QCOMPARE(rig.audio->plays, 0);
        QCOMPARE(rig.player->failedText(), std::nullopt);
        QCOMPARE(rig.player->lastSource(), std::nullopt);
        QCOMPARE(rig.player->text(), textBefore);
        QCOMPARE(rig.player->isLoading(), loadingBefore);
    }

    void onlyTheLatestTextPlays()
    {
        Rig rig;
        rig.player->speak(textA);
        rig.player->speak(textB);
        // Answered in reverse order: B starts, then A's older reply arrives and must neither start
        // a second track nor replace B's text.
        rig.replySpeech(1, audioOf({word(textB, "She", 0, 100)}));
        rig.replySpeech(0, audioOf(wordsOfA()));
        QCOMPARE(rig.audio->plays, 1);
        QCOMPARE(rig.player->text(), std::optional<QString>(textB));
        QCOMPARE(rig.player->lastSource(), std::optional<QString>(AlignedSpeechPlayer::serverVoiceLabel));
    }

    // Each way speech can fail leaves the text failed, with its cause, until the next speech.
    void failuresLeaveTheTextFailed_data()
    {
        using Failure = AlignedSpeechPlayer::Failure;
        // The key steers the test: digits are an HTTP status, a leading "noOutput" removes the
        // sound output, and an ending "everStarts" keeps the audio silent.
        QTest::addColumn<QString>("how");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("no service") << "noClient" << Failure::noService;
        QTest::newRow("service out of reach") << "unreachable" << Failure::unreachable;
        QTest::newRow("service busy") << "503" << Failure::serviceBusy;
        QTest::newRow("too many requests") << "429" << Failure::serviceBusy;
        QTest::newRow("service error") << "500" << Failure::serviceError;
        QTest::newRow("request refused") << "400" << Failure::serviceError;
        QTest::newRow("answer without a voice") << "decoding" << Failure::serviceError;
        QTest::newRow("audio that makes no player") << "garbage" << Failure::notPlayable;
        QTest::newRow("audio that fails while playing") << "breaks" << Failure::notPlayable;
        QTest::newRow("audio that never starts") << "neverStarts" << Failure::notPlayable;
        // Takes the same path as "breaks", with audio that starts and then fails; only the missing
        // output changes the cause reported.
        QTest::newRow("no sound output") << "noOutput" << Failure::noSoundOutput;
        QTest::newRow("no sound output, audio never starts") << "noOutputNeverStarts" << Failure::noSoundOutput;
    }
    void failuresLeaveTheTextFailed()
    {
        QFETCH(QString, how);
        QFETCH(AlignedSpeechPlayer::Failure, failure);
        Rig rig;
        rig.withClient = how != QLatin1String("noClient");
        rig.audio->output = !how.startsWith(QLatin1String("noOutput"));
        // The first letter is left off so that one ending matches both "neverStarts" and
        // "noOutputNeverStarts".
        rig.audio->starts = !how.endsWith(QLatin1String("everStarts"));
        rig.player->speak(textA);
        // A key such as "503" parses and sets this; a word leaves it false and falls through to
        // the named branches. "noClient" matches none of them, since no request exists to be
        // answered.
        bool ok = false;
        if (const int status = how.toInt(&ok); ok)
            rig.failSpeech(0, APIError::http(status, QStringLiteral("x"), QString()));
        else if (how == QLatin1String("unreachable"))
            rig.failSpeech(0, APIError::unreachable(QStringLiteral("down")));
        else if (how == QLatin1String("decoding"))
            rig.failSpeech(0, APIError::decoding(QStringLiteral("speak: no audio")));
        else if (how == QLatin1String("garbage"))
            rig.replySpeech(0, SpeakResult("garbage", wordsOfA(), 0, false));
        else if (!rig.audio->starts) {
            // Silent until the limit, then failed.
            rig.replySpeech(0, audioOf(wordsOfA()));
            // One tick short of the limit the player must still be waiting; two more ticks take it
            // past the limit whichever side the boundary itself falls on.
            rig.advance(AlignedSpeechPlayer::startLimit - AlignedSpeechPlayer::tickInterval);
            QVERIFY(rig.playing());
            rig.advance(2 * AlignedSpeechPlayer::tickInterval);
        } else if (how != QLatin1String("noClient")) {
            rig.replySpeech(0, audioOf(wordsOfA()));
            QVERIFY(rig.playing());
            // This acts on the audio directly and not through a reply helper, so the events have
            // to be settled by hand.
            rig.audio->last->breakDown();
            Rig::settle();
        }
        QCOMPARE(rig.player->failedText(), std::optional<QString>(textA));
        QCOMPARE(rig.player->failure(), std::optional(failure));
        // A failure clears the source label even if audio had begun; an ordinary end keeps it.
        QCOMPARE(rig.player->lastSource(), std::nullopt);
        QCOMPARE(rig.player->text(), std::nullopt);
        QVERIFY(!rig.player->isLoading());
        // The next speech clears the failure.
        rig.withClient = true;
        // Left unanswered on purpose: asking for new speech is enough to clear the failure, before
        // any audio arrives.
        rig.player->speak(textB);
        QCOMPARE(rig.player->failedText(), std::nullopt);
        QCOMPARE(rig.player->failure(), std::nullopt);
    }

    // The start limit only ends audio that never started: a long voice plays on past it.
    void aStartedTrackPlaysPastTheStartLimit()
    {
        Rig rig;
        rig.player->speak(textA);
        // 100 bytes: the clock audio lasts 10 s.
        rig.replySpeech(0, SpeakResult(QByteArray(100, 'a'), wordsOfA(), 10000, false));
        // This stays within the 10 s track while the start limit is below 9 s; a longer limit
        // would need longer audio here.
        rig.advance(AlignedSpeechPlayer::startLimit + 1000ms);
        QVERIFY(rig.playing());
        QCOMPARE(rig.player->failure(), std::nullopt);
    }

    // What a view shows of one text: loading only while that text's voice is on its way,
    // the failure only for the text that failed (compared as speech trims it).
    void statusFollowsItsOwnText()
    {
        using Status = AlignedSpeechPlayer::Status;
        Rig rig;
        const QString spacedA = QStringLiteral("\n ") + textA + QStringLiteral(" ");
        QCOMPARE(rig.player->statusOf(textA), Status{});
        rig.player->speak(textA);
        QCOMPARE(rig.player->statusOf(spacedA), (Status{true, std::nullopt}));
        QCOMPARE(rig.player->statusOf(textB), Status{});
        rig.failSpeech(0, APIError::unreachable(QStringLiteral("down")));
        QCOMPARE(rig.player->statusOf(spacedA), (Status{false, AlignedSpeechPlayer::Failure::unreachable}));
        QCOMPARE(rig.player->statusOf(textB), Status{});
        // An empty text has no status of its own, even while another text's failure is held.
        QCOMPARE(rig.player->statusOf(QString()), Status{});
        rig.player->speak(textB);
        QCOMPARE(rig.player->statusOf(textA), Status{});
        QCOMPARE(rig.player->statusOf(textB), (Status{true, std::nullopt}));
        // Index 1, because A's failed request was number 0. Once B plays it is neither loading nor
        // failed, so its status is the default one.
        rig.replySpeech(1, audioOf({word(textB, "She", 0, 100)}));
        QCOMPARE(rig.player->statusOf(textB), Status{});
    }

    // The highlighted word and phrase at points of the audio of textA.
    void highlightFollowsTheClock_data()
    {
        QTest::addColumn<int>("atMs");
        // A start and a length, not a start and an end: "went" covers characters 2 to 6 and is
        // written {2, 4}.
        QTest::addColumn<std::optional<TextRange>>("range");
        QTest::newRow("before the first word") << 66 << std::optional<TextRange>();
        QTest::newRow("first word") << 132 << std::optional<TextRange>(TextRange{0, 1});
        // At 297 ms "I" has ended at 250 and "went" starts only at 300.
        QTest::newRow("between words the last one stays") << 297 << std::optional<TextRange>(TextRange{0, 1});
        QTest::newRow("went") << 330 << std::optional<TextRange>(TextRange{2, 4});
        QTest::newRow("slept") << 1188 << std::optional<TextRange>(TextRange{20, 5});
    }
    void highlightFollowsTheClock()
    {
        QFETCH(int, atMs);
        QFETCH(std::optional<TextRange>, range);
        Rig rig;
        rig.player->speak(textA);
        rig.replySpeech(0, audioOf(wordsOfA()));
        rig.advance(std::chrono::milliseconds(atMs));
        QCOMPARE(rig.player->range(), range);
        // The phrase highlight comes and goes with the word highlight, so before the first word
        // there is neither.
        QCOMPARE(rig.player->phraseIndex().has_value(), range.has_value());
    }

    void aWordEndingAtItsStartIsAnEmptyHighlight()
    {
        Rig rig;
        rig.player->speak(textB);
        // The end offset 2 lies before the start 4. Plain subtraction would give a length of -2;
        // the player must give 0 and keep the start.
        SpokenWord odd{QStringLiteral("She"), 0, 100, 4, 2};
        rig.replySpeech(0, audioOf({odd}));
        rig.advance(33ms);
        QCOMPARE(rig.player->range(), std::optional<TextRange>(TextRange{4, 0}));
    }

    void theEndOfTheAudioStopsButKeepsThePhrases()
    {
        Rig rig;
        rig.player->speak(textA);
        rig.replySpeech(0, audioOf(wordsOfA(), {phrase("I went home.", "eve gittim"), phrase("Then I slept.", "sonra uyudum")}));
        rig.advance(500ms);
        // Ends the track by hand at 500 ms, well before its 2000 ms, so the stop comes from the
        // audio's own end signal and not from the clock.
        rig.audio->last->finish();
        Rig::settle();
        QCOMPARE(rig.player->text(), std::nullopt);
        QCOMPARE(rig.player->range(), std::nullopt);
        QCOMPARE(rig.player->phraseIndex(), std::nullopt);
        QCOMPARE(rig.player->lastSource(), std::optional<QString>(AlignedSpeechPlayer::serverVoiceLabel));
        QCOMPARE(rig.player->phrases().size(), 2);
        QVERIFY(rig.player->hasMeanings(textA));
    }

    void aPhraseReplaysFromItsStartAndStopsAfterItsEnd()
    {
        Rig rig;
        rig.player->speak(textA);
        rig.replySpeech(0, audioOf(wordsOfA(), {phrase("I went home.", "eve gittim"), phrase("Then I slept.", "sonra uyudum")}));
        rig.player->stop();
        const AlignedPhrase second = rig.player->phrases().at(1);
        // The server phrases carry no times, so this makes sure the player gave the phrase a real
        // stretch of audio before the length is worked out.
        QVERIFY(second.endMs > second.startMs);
        rig.player->playPhrase(1);
        QCOMPARE(rig.client->spoken.size(), 1); // from the audio it has
        QCOMPARE(rig.audio->last->positionMs(), second.startMs);
        QCOMPARE(rig.player->text(), std::optional<QString>(textA));
        QCOMPARE(rig.player->phraseIndex(), std::optional<qsizetype>(1));
        // The replay runs a little past the phrase's end: a phrase from 700 to 1300 ms plays for
        // 600 ms plus the tail. The checks look 66 ms before that moment and at it.
        const auto length = std::chrono::milliseconds(second.endMs + AlignedSpeechPlayer::phraseTailMs - second.startMs);
        rig.advance(length - 66ms);
        QVERIFY(rig.player->text().has_value());
        rig.advance(66ms);
        QCOMPARE(rig.player->text(), std::nullopt);
    }

    void aPhraseWithoutAudioRequestsTheWholeText()
    {
        Rig rig;
        rig.withClient = false;
        rig.player->speak(textA); // fails, but the text is cut into phrases
        rig.withClient = true;
        QVERIFY(rig.player->phrases().size() >= 2);
        rig.player->playPhrase(1);
        // The request is for the full text, not the phrase, and it is the only one, as the first
        // attempt had no client to reach.
        QCOMPARE(rig.client->spoken, QStringList{textA});
        QVERIFY(rig.player->isLoading());
    }

    void playPhraseOutsideThePhrasesDoesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 99;
    }
    void playPhraseOutsideThePhrasesDoesNothing()
    {
        QFETCH(int, index);
        Rig rig;
        // The client is still available here, so the empty request list below also shows that this
        // call asked for nothing.
        rig.player->playPhrase(0); // no phrases yet
        rig.withClient = false;
        rig.player->speak(textA);
        rig.player->playPhrase(index);
        QCOMPARE(rig.player->text(), std::nullopt);
        QVERIFY(rig.client->spoken.isEmpty());
    }

    void alignmentRepliesAreKeptPerText()
    {
        Rig rig;
        rig.player->speak(textA);
        QCOMPARE(rig.client->aligned, QStringList{textA});
        rig.player->speak(textB);
        // A's phrases arrive while B is current: they are stored for A and must not replace what
        // is shown for B.
        rig.replyAlign(0, {phrase("I went home.", "eve gittim")});
        QCOMPARE(rig.player->phrasesText(), std::optional<QString>(textB)); // B stays on screen
        QVERIFY(!rig.player->hasMeanings(textB));
        rig.player->speak(textA);
        // Speaking A again adds no third alignment request; the reply that came late is used.
        QCOMPARE(rig.client->aligned, (QStringList{textA, textB}));
        QVERIFY(rig.player->hasMeanings(textA));
        QCOMPARE(rig.player->phrases().first().tr, std::optional<QString>(QStringLiteral("eve gittim")));
    }

    // Only a 404 switches alignment off for good; other failures keep asking.
    void alignmentFailures_data()
    {
        QTest::addColumn<int>("status");
        // Requests in total after a second text: 1 means only A was asked about, 2 means B was as
        // well.
        QTest::addColumn<int>("aligns");
        QTest::newRow("404") << 404 << 1;
        QTest::newRow("500") << 500 << 2;
    }
    void alignmentFailures()
    {
        QFETCH(int, status);
        QFETCH(int, aligns);
        Rig rig;
        rig.player->speak(textA);
        rig.client->aligns.at(0).reply.reject(std::make_exception_ptr(APIError::http(status, QString(), QString())));
        Rig::settle();
        QVERIFY(!rig.player->phrases().isEmpty()); // the local phrases stay
        rig.player->speak(textB);
        QCOMPARE(rig.client->aligned.size(), aligns);
    }

    void hasMeaningsOnlyForThePhrasesText_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("withMeaning");
        QTest::addColumn<bool>("has");
        QTest::newRow("same text, a meaning") << textA << true << true;
        QTest::newRow("same text, no meaning") << textA << false << false;
        QTest::newRow("other text") << textB << true << false;
    }
    void hasMeaningsOnlyForThePhrasesText()
    {
        QFETCH(QString, asked);
        QFETCH(bool, withMeaning);
        QFETCH(bool, has);
        Rig rig;
        rig.player->speak(textA);
        // Without a meaning the phrase still arrives, so having phrases for the text is not
        // enough; one must carry a translation.
        rig.replyAlign(0, {phrase("I went home.", withMeaning ? std::optional<QString>("eve gittim") : std::nullopt)});
        QCOMPARE(rig.player->hasMeanings(asked), has);
    }
};

FEXLO_TEST(AlignedSpeechPlayerTest)
#include "AlignedSpeechPlayerTest.moc"
