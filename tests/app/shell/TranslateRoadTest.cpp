#include "app/session/TranslateSession.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/TestRegistry.h"

namespace {

TranslateResult hello()
{
    return TranslateResult(QStringLiteral("Hello, see you next week."), std::nullopt, QStringLiteral("casual"),
                           std::nullopt, {}, TranslateResult::Direction::toEnglish);
}

using Kind = CorrectionPhase::Kind;

} // namespace

// The translate shortcut's road and the switch between the panel's two modes.
class TranslateRoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The shortcut opens the panel in translate mode and sends the selected text.
    void theShortcutTranslatesTheSelection()
    {
        AppModelFixture f;
        f.selectInEditor(QStringLiteral(" Haftaya görüşürüz. "));
        f.model->translateSelection();
        QVERIFY(f.panelVisible());
        QCOMPARE(f.model->panelMode(), TextMode::translate);
        QCOMPARE(f.session().phase(), CorrectionPhase::input());
        QVERIFY(AsyncTest::waitUntil([&] { return !f.liveAPI->translateCalls.isEmpty(); }));
        TranslateSession &t = f.model->translate();
        QCOMPARE(t.input(), QStringLiteral(" Haftaya görüşürüz. ")); // untrimmed in the field
        QCOMPARE(f.liveAPI->translateCalls[0].request.text, QStringLiteral("Haftaya görüşürüz."));
        f.liveAPI->translateCalls[0].answer.resolve(hello());
        QVERIFY(AsyncTest::waitUntil([&] { return t.phase() == TranslatePhase::done(); }));
        QCOMPARE(f.liveAPI->calls.size(), 0); // no correction ran

        // Pressed again on the translate panel: it closes; the answer stays in the session.
        f.model->translateSelection();
        QVERIFY(!f.panelVisible());
        QVERIFY(t.result());
        // Opened again: the session starts over.
        f.selectInEditor(std::nullopt);
        f.model->translateSelection();
        QVERIFY(f.finishSelectionRead());
        QVERIFY(!t.result());
        QVERIFY(t.input().isEmpty());
        QCOMPARE(f.liveAPI->translateCalls.size(), 1);
    }

    // Typing in the translate field while the selection is read: the typing wins.
    void typingDuringTheReadWins()
    {
        AppModelFixture f;
        f.selectInEditor(std::nullopt);
        f.keys.onSend = [&](EditKey) {
            f.model->translate().setInput(QStringLiteral("typed"));
            f.clipboard.writeFromElsewhere({{{QStringLiteral("text/plain"), QByteArray("selected")}}});
        };
        f.model->translateSelection();
        QVERIFY(f.finishSelectionRead());
        QCOMPARE(f.model->translate().input(), QStringLiteral("typed"));
        QVERIFY(f.liveAPI->translateCalls.isEmpty());
    }

    // Switching modes carries the typed text across; a fix is not started by itself.
    void switchingCarriesTheText()
    {
        AppModelFixture f;
        f.model->checkText();
        f.session().setInput(QStringLiteral("Merhaba"));
        f.model->route(TextMode::translate);
        QCOMPARE(f.model->panelMode(), TextMode::translate);
        TranslateSession &t = f.model->translate();
        QCOMPARE(t.input(), QStringLiteral("Merhaba"));
        QCOMPARE(f.liveAPI->translateCalls.size(), 1);
        f.liveAPI->translateCalls[0].answer.resolve(hello());
        QVERIFY(AsyncTest::waitUntil([&] { return t.phase() == TranslatePhase::done(); }));

        // The same mode again does nothing.
        f.model->route(TextMode::translate);
        QCOMPARE(f.liveAPI->translateCalls.size(), 1);

        t.setInput(QStringLiteral("Merhaba dünya"));
        f.model->route(TextMode::fix);
        QCOMPARE(f.model->panelMode(), TextMode::fix);
        QCOMPARE(f.session().input(), QStringLiteral("Merhaba dünya"));
        QCOMPARE(f.session().phase(), CorrectionPhase::input());
        QCOMPARE(f.liveAPI->calls.size(), 0);

        // Back with the same text: nothing is sent again.
        f.model->route(TextMode::translate);
        QCOMPARE(f.liveAPI->translateCalls.size(), 1);
    }

    // The check shortcut on the translate panel turns it to fix mode without closing;
    // the translate shortcut on the fix panel turns it to translate mode.
    void theShortcutsSwitchAVisiblePanel()
    {
        AppModelFixture f;
        f.selectInEditor(std::nullopt);
        f.model->translateSelection();
        QVERIFY(f.finishSelectionRead());
        f.model->translate().setInput(QStringLiteral("Hallo"));
        f.model->checkSelection();
        QVERIFY(f.panelVisible());
        QCOMPARE(f.model->panelMode(), TextMode::fix);
        QCOMPARE(f.session().input(), QStringLiteral("Hallo"));
        f.session().setInput(QStringLiteral("Guten Tag"));
        f.model->translateSelection();
        QVERIFY(f.panelVisible());
        QCOMPARE(f.model->panelMode(), TextMode::translate);
        QCOMPARE(f.model->translate().input(), QStringLiteral("Guten Tag"));
        QCOMPARE(f.liveAPI->translateCalls.size(), 1);
        f.model->panel().close();
        AppModelFixture::settle();
    }

    // While paused the translate shortcut does nothing.
    void pausedDoesNothing()
    {
        AppModelFixture f;
        f.model->pauseForMenu();
        f.selectInEditor(QStringLiteral("Merhaba"));
        f.model->translateSelection();
        QVERIFY(!f.panelVisible());
        QCOMPARE(f.model->panelMode(), TextMode::fix);
        QVERIFY(f.liveAPI->translateCalls.isEmpty());
    }
};

FEXLO_TEST(TranslateRoadTest)
#include "TranslateRoadTest.moc"
