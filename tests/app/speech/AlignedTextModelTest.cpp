/*
 * Checks how AlignedTextModel renders text and mirrors an AlignedSpeechPlayer. The static
 * highlighter is tested alone from a table; the other tests run a real player against a scripted
 * client and audio that follows a fake clock. A test asks the player to speak, resolves the
 * pending replies by hand, lets the event loop run, and may then advance the clock tick by tick.
 * The model's answers depend both on the player's state and on whether the model's own text is the
 * one being spoken.
 */
#include "app/speech/AlignedSpeechPlayer.h"
#include "app/speech/AlignedTextModel.h"
#include "tests/app/speech/SpeechFakes.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString text = QStringLiteral("I went home. Then I slept.");
const QColor brand(QStringLiteral("#3366ff"));

ServerPhrase phrase(const QString &en, std::optional<QString> tr)
{
    ServerPhrase p;
    p.en = en;
    p.tr = std::move(tr);
    return p;
}

QString plain(const QString &body)
{
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + body + QStringLiteral("</span>");
}

struct Rig
{
    // Member order matters: destruction runs bottom up, so the model goes before the player it
    // points to, then settleLast drains the loop while client, audio and clock still exist.
    FakeClock clock;
    std::shared_ptr<ClockAudio> audio = std::make_shared<ClockAudio>(clock);
    std::shared_ptr<ScriptedSpeechClient> client = std::make_shared<ScriptedSpeechClient>();
    // Destroyed after the player: the requests it cancels end on the event loop, and
    // each holds the client until then.
    struct SettleLast
    {
        ~SettleLast() { Rig::settle(); }
    } settleLast;
    AlignedSpeechPlayer player{audio, clock};
    AlignedTextModel model;

    Rig()
    {
        player.setClient([this]() -> std::shared_ptr<SpeechClient> { return client; });
        model.setPlayer(&player);
        model.setText(text);
    }
    ~Rig() { player.stop(); settle(); }
    static void settle()
    {
        // Resuming one waiting coroutine can queue further events, so the loop is run a few times.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Speaks the text and lets the service answer with these phrases.
    void speakWith(QList<ServerPhrase> phrases)
    {
        player.speak(text);
        // speak() must have called align() by the time it returns, or back() would read an empty
        // queue. The speech reply stays pending, so phrases are tested with no audio playing.
        client->aligns.back().reply.resolve(std::move(phrases));
        settle();
    }
};

} // namespace

class AlignedTextModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void highlighted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<TextRange>>("range");
        QTest::addColumn<QString>("html");
        // Qt puts alpha first in this notation: the brand colour at 0x99, or 153 of 255, which is
        // 60% opacity.
        const QString tint = QStringLiteral("<span style=\"background-color: #993366ff\">");
        QTest::newRow("no range") << "a <b> c" << std::optional<TextRange>() << plain("a &lt;b&gt; c");
        QTest::newRow("a word") << "I went home" << std::optional<TextRange>(TextRange{2, 4})
                                << plain("I " + tint + "went</span> home");
        // The range counts raw characters, so length 3 covers the whole bracketed tag although
        // escaping turns it into nine characters.
        QTest::newRow("escaped inside the span") << "x <i>" << std::optional<TextRange>(TextRange{2, 3})
                                                 << plain("x " + tint + "&lt;i&gt;</span>");
        // Start 2 plus length 5 ends at 7, beyond the 3 characters, and the result is no tint at
        // all, not one cut short.
        QTest::newRow("range past the end") << "abc" << std::optional<TextRange>(TextRange{2, 5}) << plain("abc");
        QTest::newRow("line breaks kept") << "a\nb" << std::optional<TextRange>() << plain("a<br/>b");
    }
    void highlighted()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<TextRange>, range);
        QFETCH(QString, html);
        QCOMPARE(AlignedTextModel::highlighted(text, range, brand), html);
    }

    void phrasesShowOnlyWithMeaningsForThisText_data()
    {
        QTest::addColumn<bool>("meanings");
        QTest::addColumn<bool>("showTurkish");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<bool>("phrases");
        QTest::addColumn<QVariantList>("rows");
        // The accessible name joins the two with a full stop and a space, hence the doubled stop
        // after a phrase that ends in one. Without a meaning nothing is joined on.
        const QVariantMap first{{"english", "I went home."}, {"meaning", "eve gittim"}, {"accessibleName", "I went home.. eve gittim"}};
        const QVariantMap bare{{"english", "Then I slept."}, {"meaning", ""}, {"accessibleName", "Then I slept."}};
        const QVariantMap firstHidden{{"english", "I went home."}, {"meaning", ""}, {"accessibleName", "I went home."}};
        QTest::newRow("meanings shown") << true << true << text << true << QVariantList{first, bare};
        // Hiding the meanings blanks them but keeps the phrase rows; it takes a reply without any
        // meaning, as in the next row, to fall back to the plain text.
        QTest::newRow("meanings not read out") << true << false << text << true << QVariantList{firstHidden, bare};
        QTest::newRow("no meanings: the text") << false << true << text << false << QVariantList{};
        QTest::newRow("another text") << true << true << "Something else." << false << QVariantList{};
    }
    void phrasesShowOnlyWithMeaningsForThisText()
    {
        QFETCH(bool, meanings);
        QFETCH(bool, showTurkish);
        QFETCH(QString, shownText);
        QFETCH(bool, phrases);
        QFETCH(QVariantList, rows);
        Rig rig;
        rig.speakWith({phrase("I went home.", meanings ? std::optional<QString>("eve gittim") : std::nullopt),
                       phrase("Then I slept.", std::nullopt)});
        rig.model.setShowTurkish(showTurkish);
        rig.model.setText(shownText);
        QCOMPARE(rig.model.showsPhrases(), phrases);
        QCOMPARE(rig.model.phraseRows(), rows);
    }

    // Only the phrase the player speaks in this text is current; none once it stops.
    void currentPhraseFollowsThePlayer()
    {
        Rig rig;
        rig.player.speak(text);
        rig.client->aligns.back().reply.resolve(
            QList<ServerPhrase>{phrase("I went home.", "eve gittim"), phrase("Then I slept.", "sonra uyudum")});
        // ClockAudio makes 100 ms of track from each byte, so twenty bytes last 2000 ms and "Then"
        // at 300 ms lies well inside. Its first character, 13, belongs to the second phrase.
        SpeakResult spoken(QByteArray(20, 'a'),
                           {SpokenWord{"I", 0, 100, 0, 1}, SpokenWord{"Then", 300, 400, 13, 17}}, 2000, false);
        rig.client->speaks.back().reply.resolve(spoken);
        Rig::settle();
        QCOMPARE(rig.model.currentPhrase(), -1);
        for (int tick = 0; tick < 10; ++tick) {
            rig.clock.advance(AlignedSpeechPlayer::tickInterval);
            Rig::settle();
        }
        QCOMPARE(rig.model.currentPhrase(), 1);
        rig.model.setText(QStringLiteral("Other."));
        QCOMPARE(rig.model.currentPhrase(), -1);
        // The clock does not move between these calls, so the index has to come back from the
        // player's present state, without waiting for another tick.
        rig.model.setText(text);
        QCOMPARE(rig.model.currentPhrase(), 1);
        rig.player.stop();
        QCOMPARE(rig.model.currentPhrase(), -1);
    }

    // The spoken word is given only while the player reads this text.
    void spokenWordOnlyWhileThePlayerReadsThisText()
    {
        Rig rig;
        rig.player.speak(text);
        QCOMPARE(rig.model.spokenStart(), -1);
        SpeakResult spoken(QByteArray(20, 'a'), {SpokenWord{"I", 0, 100, 0, 1}, SpokenWord{"went", 100, 200, 2, 6}},
                           2000, false);
        rig.client->speaks.back().reply.resolve(spoken);
        Rig::settle();
        // Watching starts after the reply has settled, so the signals counted come from the ticks.
        QSignalSpy changed(&rig.model, &AlignedTextModel::contentChanged);
        for (int tick = 0; tick < 4; ++tick) {
            rig.clock.advance(AlignedSpeechPlayer::tickInterval);
            Rig::settle();
        }
        QVERIFY(!changed.isEmpty());
        // "went" spans characters 2 to 6, end excluded: start 2, length 4.
        QCOMPARE(rig.model.spokenStart(), 2);
        QCOMPARE(rig.model.spokenLength(), 4);
        rig.model.setText(QStringLiteral("Other."));
        QCOMPARE(rig.model.spokenStart(), -1);
        QCOMPARE(rig.model.spokenLength(), 0);
        rig.model.setText(text);
        QCOMPARE(rig.model.spokenStart(), 2);
        rig.player.stop();
        QCOMPARE(rig.model.spokenStart(), -1);
    }
};

FEXLO_TEST(AlignedTextModelTest)
#include "AlignedTextModelTest.moc"
