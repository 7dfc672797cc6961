/*
 * Drives the AlignedText QML item in a shown window with a real AlignedSpeechPlayer, scripted
 * replies and two separate kinds of time. The fake clock moves the player from word to word, while
 * SteppedAnimations moves the visual transitions, so a test can look at the moment after a word
 * changes but before anything has slid or faded. Each test runs with motion allowed and with
 * motion reduced, then stops the player and answers the open requests before its objects go.
 */
#include "app/speech/AlignedSpeechPlayer.h"
#include "app/ui/ButtonLooks.h"
#include "tests/app/speech/SpeechFakes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShownQmlWindow.h"
#include "tests/support/SteppedAnimations.h"
#include "tests/support/TestRegistry.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// Must stay the same as the text written in the QML sources below, since the item follows the
// player only for the text it shows.
const QString text = QStringLiteral("I went home. Then I slept.");

// "I" from 0 ms, "went" from 100 ms, "home" from 200 ms.
QList<SpokenWord> words()
{
    // Each word carries its start and end in milliseconds, then its first character and the one
    // after its last. The 10 ms gaps between words belong to no word.
    return {SpokenWord{"I", 0, 90, 0, 1}, SpokenWord{"went", 100, 190, 2, 6}, SpokenWord{"home", 200, 290, 7, 11}};
}

} // namespace

// The mark behind the word being spoken in the aligned text: it appears on the first
// word where that word is, and from then on slides to the next word with a short
// ease-out, or moves there at once when motion is reduced; the tint of the phrase being
// spoken likewise (animations are stepped by hand here, so no wall time is measured).
class SpokenWordHighlightTest : public QObject
{
    Q_OBJECT

private:
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Measures from the caret before the first character to the caret after the last one, which
    // gives the word's box only if the word sits on a single line.
    static QRectF wordRect(QObject *edit, int start, int length)
    {
        QRectF from;
        QRectF to;
        // The text item is reached through its QML method by name, so a plain QObject pointer is
        // enough.
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, from), Q_ARG(int, start));
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, to), Q_ARG(int, start + length));
        return QRectF(from.x(), from.y(), to.x() - from.x(), from.height());
    }
    static QRectF markRect(const QQuickItem *mark)
    {
        return QRectF(mark->x(), mark->y(), mark->width(), mark->height());
    }

    // The phrase buttons of the aligned text, in order.
    static QList<QQuickItem *> phraseButtons(QQuickItem *root)
    {
        // Buttons are recognised by having both a "current" and a "color" property. A match is not
        // searched further, so something similar inside a button is not counted twice.
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            if (child->property("current").isValid() && child->property("color").isValid())
                found.append(child);
            else
                found.append(phraseButtons(child));
        }
        return found;
    }

private Q_SLOTS:
    void theMarkAppearsInPlaceThenMovesOn_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("slides with an ease-out") << false;
        QTest::newRow("motion reduced: moves at once") << true;
    }
    void theMarkAppearsInPlaceThenMovesOn()
    {
        QFETCH(bool, reduceMotion);
        ButtonLooks::instance()->setReduceMotion(reduceMotion);
        // The setting lives in a shared instance, so it is put back even when a failed check
        // returns early; otherwise later tests would run with motion reduced.
        const auto motionAgain = qScopeGuard([] { ButtonLooks::instance()->setReduceMotion(false); });
        SteppedAnimations animations;
        FakeClock clock;
        auto audio = std::make_shared<ClockAudio>(clock);
        auto client = std::make_shared<ScriptedSpeechClient>();
        // Declared before the engine and window, so it outlives the QML bindings that refer to it.
        AlignedSpeechPlayer player(audio, clock);
        player.setClient([client]() -> std::shared_ptr<SpeechClient> { return client; });

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("speechPlayer"), &player);
        // Capturing starts before the window is built, so warnings from loading the QML count in
        // the check near the end.
        LogCapture log;
        ShownQmlWindow shown(engine, "import QtQuick\nimport Fexlo\nWindow { width: 400; height: 120;"
                                     " AlignedText { x: 10; y: 10; width: 380; player: speechPlayer;"
                                     " text: \"I went home. Then I slept.\" } }");
        QVERIFY2(shown.error.isEmpty(), qPrintable(shown.error));
        auto *mark = shown.window->findChild<QQuickItem *>(QStringLiteral("aligned.spokenWord"));
        QVERIFY(mark);
        QObject *edit = mark->property("edit").value<QObject *>();
        QVERIFY(edit);
        QVERIFY(!mark->isVisible());

        player.speak(text);
        // Only the speech is answered here; the align request stays open until the end of the
        // test.
        client->speaks.back().reply.resolve(SpeakResult(QByteArray(20, 'a'), words(), 2000, false));
        settle();
        // The first word: marked where it is at once, without sliding in.
        clock.advance(AlignedSpeechPlayer::tickInterval);
        settle();
        QVERIFY(mark->isVisible());
        const QRectF first = wordRect(edit, 0, 1);
        QVERIFY(first.width() > 0);
        // The mark's position is compared directly with the text item's own coordinates, so both
        // must share an origin.
        QCOMPARE(markRect(mark), first);

        // The next word: the mark slides there over a short ease-out.
        while (player.range() == std::optional<TextRange>(TextRange{0, 1})) {
            // Ticks until the player itself leaves the first word, so the test does not depend on
            // how long a tick is. The check after the loop then fails if a tick jumped over
            // "went".
            clock.advance(AlignedSpeechPlayer::tickInterval);
            settle();
        }
        QCOMPARE(player.range(), std::optional<TextRange>(TextRange{2, 4}));
        const QRectF next = wordRect(edit, 2, 4);
        // Both words lie on one line with the second to the right, which also keeps the divisor in
        // wayDone above zero.
        QVERIFY(next.x() > first.right());
        if (reduceMotion) {
            QCOMPARE(markRect(mark), next);
        } else {
            // The player has moved on but no animation time has passed, so the mark still stands
            // on the first word.
            QCOMPARE(markRect(mark), first);
            const auto wayDone = [&] { return (mark->x() - first.x()) / (next.x() - first.x()); };
            // The steps add up to 30, 70 and 130 ms. A quarter of the way at 30 ms means a slide
            // of 120 ms, so it is still under way at 70 and over at 130.
            animations.step(30ms);
            // An ease-out covers most of the way early (a straight move would be at a quarter).
            QVERIFY2(wayDone() > 0.4 && wayDone() < 1, qPrintable(QString::number(wayDone())));
            animations.step(40ms);
            QVERIFY2(wayDone() < 1, qPrintable(QString::number(wayDone())));
            animations.step(60ms);
            QCOMPARE(markRect(mark), next);
        }

        // When the player stops, the mark goes.
        player.stop();
        settle();
        QVERIFY(!mark->isVisible());
        QVERIFY2(log.qmlTexts().isEmpty(), qPrintable(log.qmlTexts().join(u'\n')));

        // Answer what is still asked, so no wait outlives the test.
        for (auto &pending : client->speaks)
            pending.reply.resolve(SpeakResult(QByteArray(), {}, 0, false));
        for (auto &pending : client->aligns)
            pending.reply.resolve({});
        settle();
    }

    void thePhraseTintFollowsThePhrase_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("fades in") << false;
        QTest::newRow("motion reduced: at once") << true;
    }
    void thePhraseTintFollowsThePhrase()
    {
        QFETCH(bool, reduceMotion);
        ButtonLooks::instance()->setReduceMotion(reduceMotion);
        const auto motionAgain = qScopeGuard([] { ButtonLooks::instance()->setReduceMotion(false); });
        SteppedAnimations animations;
        FakeClock clock;
        auto audio = std::make_shared<ClockAudio>(clock);
        auto client = std::make_shared<ScriptedSpeechClient>();
        AlignedSpeechPlayer player(audio, clock);
        player.setClient([client]() -> std::shared_ptr<SpeechClient> { return client; });

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("speechPlayer"), &player);
        ShownQmlWindow shown(engine, "import QtQuick\nimport Fexlo\nWindow { width: 400; height: 120;"
                                     " AlignedText { x: 10; y: 10; width: 380; player: speechPlayer;"
                                     " text: \"I went home. Then I slept.\" } }");
        QVERIFY2(shown.error.isEmpty(), qPrintable(shown.error));
        player.speak(text);
        ServerPhrase home;
        home.en = QStringLiteral("I went home.");
        home.tr = QStringLiteral("eve gittim");
        ServerPhrase slept;
        slept.en = QStringLiteral("Then I slept.");
        slept.tr = QStringLiteral("sonra uyudum");
        // Both replies are resolved before the loop runs. With meanings present the item shows one
        // button per phrase, and these can be looked up only after settle().
        client->aligns.back().reply.resolve(QList<ServerPhrase>{home, slept});
        client->speaks.back().reply.resolve(
            SpeakResult(QByteArray(20, 'a'), {SpokenWord{"I", 0, 100, 0, 1}, SpokenWord{"Then", 300, 400, 13, 17}}, 2000, false));
        settle();
        const QList<QQuickItem *> phrases = phraseButtons(shown.window->contentItem());
        QCOMPARE(phrases.size(), 2);
        const auto tintOf = [&](int i) { return phrases[i]->property("color").value<QColor>().alphaF(); };
        // No time has passed since the audio arrived, so the second phrase is still fully
        // transparent.
        QCOMPARE(tintOf(1), 0.0);

        // "Then" starts at 300 ms and at character 13, which makes the second phrase current.
        while (!phrases[1]->property("current").toBool()) {
            clock.advance(AlignedSpeechPlayer::tickInterval);
            settle();
        }
        if (reduceMotion) {
            // QColor stores alpha as an integer, so 0.45 comes back slightly rounded and needs a
            // tolerance.
            QVERIFY2(qAbs(tintOf(1) - 0.45) < 0.01, qPrintable(QString::number(tintOf(1))));
        } else {
            // Animation time has stood still since the phrase became current, so the tint must be
            // short of its final value; a single 200 ms step has to complete the fade.
            QVERIFY2(tintOf(1) < 0.45, qPrintable(QString::number(tintOf(1))));
            animations.step(200ms);
            QVERIFY2(qAbs(tintOf(1) - 0.45) < 0.01, qPrintable(QString::number(tintOf(1))));
        }

        player.stop();
        settle();
        for (auto &pending : client->speaks)
            pending.reply.resolve(SpeakResult(QByteArray(), {}, 0, false));
        for (auto &pending : client->aligns)
            pending.reply.resolve({});
        // Lets the resumed waits finish while the client, player and window still exist.
        settle();
    }
};

FEXLO_TEST(SpokenWordHighlightTest)
#include "SpokenWordHighlightTest.moc"
