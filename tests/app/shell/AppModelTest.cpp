/*
 * Drives the application model through a fixture that stands in for the desktop, clipboard, key
 * sender, clock, shortcuts and the live and offline APIs. A typical test puts a selection in the
 * fake editor, calls a model entry point such as checkSelection, lets the queued work finish, then
 * looks at the panel, the session, the recorded requests and the stored events. Time moves when a
 * test advances the fixture's clock, so pauses and expiry limits are reached without real waiting.
 * Tests about saved state write to the fixture's stores first and then call build() for a new
 * model that reads them.
 */
#include "tests/app/shell/AppModelFixture.h"

#include "app/session/TranslateSession.h"
#include "app/shell/StatusItemController.h"
#include "app/store/CheckEvent.h"
#include "app/store/StoreQueries.h"
#include "tests/support/TestRegistry.h"

#include <QKeyEvent>
#include <QSignalSpy>

using Kind = CorrectionPhase::Kind;

// Qt Test runs the private slots as test functions. A slot whose name ends in _data runs before
// its namesake and supplies rows, and the namesake then runs once per row with a fixture of its
// own. Because Q_OBJECT stands in a .cpp file, the .moc include at the end is required and has to
// follow the class.
class AppModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row. The language
    // is process-wide state, so setting it here keeps one test from depending on what an earlier
    // one left.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    // ---- construction ----

    void outboxIsReadFromTheStandardDomain_data()
    {
        // A null string stands for a key that was never written, which is a different case from a
        // stored text that cannot be parsed.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("pending");
        QTest::newRow("two reports") << R"([{"run_id":"a","verdict":"good"},{"run_id":"b","verdict":"bad_fix","note":"x"}])" << 2;
        QTest::newRow("absent") << QString() << 0;
        QTest::newRow("not JSON") << "{{{" << 0;
        QTest::newRow("an object") << R"({"run_id":"a","verdict":"good"})" << 0;
        // The list is taken whole or not at all: the first report is valid, but the unknown
        // verdict "meh" in the second leaves 0 pending, not 1.
        QTest::newRow("one report unreadable") << R"([{"run_id":"a","verdict":"good"},{"run_id":"b","verdict":"meh"}])" << 0;
    }
    void outboxIsReadFromTheStandardDomain()
    {
        QFETCH(QString, stored);
        QFETCH(int, pending);
        AppModelFixture f;
        if (!stored.isNull())
            f.standard->setValue(AppModel::feedbackOutboxKey, stored);
        // The fixture already holds a model at this point. Building again after the value is
        // stored makes a model that finds it at construction.
        f.build();
        QCOMPARE(f.model->feedbackOutbox().pending().size(), pending);
    }

    void outboxChangesAreKeptInTheStandardDomain()
    {
        AppModelFixture f;
        // The report is enqueued through the model's outbox, with no explicit save, so the check
        // that follows shows that the change itself triggers the write.
        f.model->feedbackOutbox().enqueue(FeedbackRequest(QStringLiteral("run-9"), FeedbackVerdict::good));
        const QString saved = f.standard->value(AppModel::feedbackOutboxKey).toString();
        // The exact text matters: a report without a note is written with no "note" key at all,
        // not with an empty one.
        QCOMPARE(saved, QStringLiteral(R"([{"run_id":"run-9","verdict":"good"}])"));
        // The scratch suite the settings use holds none of it.
        QVERIFY(!f.model->prefs().defaults().contains(AppModel::feedbackOutboxKey));
        // A second model over the same standard store must find the report, which covers the round
        // trip from enqueue through JSON and back.
        f.build();
        QCOMPARE(f.model->feedbackOutbox().pending().size(), 1);
    }

    // ---- start ----

    void startOpensTheFirstRunWindow_data()
    {
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<bool>("consentAsked");
        QTest::addColumn<QList<WindowKind>>("open");
        // Onboarding takes precedence. While it is not done, the consent window stays shut whether
        // or not consent was asked, so a new user sees one window, not two.
        QTest::newRow("new user") << false << false << QList<WindowKind>{WindowKind::onboarding};
        QTest::newRow("onboarding not done, consent asked") << false << true << QList<WindowKind>{WindowKind::onboarding};
        QTest::newRow("consent never asked") << true << false << QList<WindowKind>{WindowKind::consent};
        QTest::newRow("both done") << true << true << QList<WindowKind>{};
    }
    void startOpensTheFirstRunWindow()
    {
        QFETCH(bool, onboardingDone);
        QFETCH(bool, consentAsked);
        QFETCH(QList<WindowKind>, open);
        AppModelFixture f;
        f.model->prefs().setOnboardingDone(onboardingDone);
        f.model->prefs().setAiConsentAsked(consentAsked);
        f.model->start();
        // The whole list is compared, so an additional window opened by start() would fail the row
        // as well.
        QCOMPARE(f.model->windows().openKinds(), open);
        // The panel is built and the status item installed.
        QVERIFY(f.model->hasPanel());
        QVERIFY(f.model->statusBar().item());
        // start() prepares the panel without showing it; showing is left to the entry points that
        // open it.
        QVERIFY(!f.panelVisible());
    }

    // ---- the check road ----

    void checkReadsTheSelectionAndRecordsTheCheck()
    {
        AppModelFixture f;
        f.liveAPI->scripts.push_back(answerScript(QStringLiteral("I went home.")));
        // The router is refreshed before the check, and the test then expects the request on the
        // live API. Tests that skip the refresh and count requests add up both APIs instead, so
        // they do not depend on which one was chosen.
        QVERIFY(AsyncTest::run(f.model->router().refresh()));
        f.selectInEditor(QStringLiteral("I goed home."));
        f.model->checkSelection();
        QVERIFY(f.panelVisible());
        QVERIFY(f.waitForPhase(Kind::done));
        QCOMPARE(f.session().input(), QStringLiteral("I goed home."));
        QCOMPARE(f.session().source()->pid, AppModelFixture::editor.pid);
        QVERIFY(f.session().source()->hadSelection);
        QCOMPARE(f.liveAPI->calls.size(), 1);
        QCOMPARE(f.model->container().mainContext().fetchAll<CheckEvent>().size(), 1);
        // One finished run leaves one check event and, for the single change from "goed" to
        // "went", one mistake.
        QCOMPARE(allMistakes(f.model->container().mainContext()).size(), 1);
    }

    void copiedSelectionReachesThePanelThatLentItsFocus()
    {
        // The editor offers its selection only to a copy, and our panel has the focus.
        AppModelFixture f;
        // With no selection to read directly, the model has to fall back on a synthetic copy.
        f.selectInEditor(std::nullopt);
        f.desktop.ownWindowFocused = true;
        f.keys.onSend = [&](EditKey) {
            // This runs at the moment the copy key is sent. The editor must already have been
            // activated by then, otherwise the keystroke would go to the panel, which holds the
            // focus.
            QCOMPARE(f.desktop.activated, QList<qint32>{AppModelFixture::editor.pid});
            f.clipboard.writeFromElsewhere({{{QStringLiteral("text/plain"), QByteArray("I goed home.")}}});
        };
        f.model->checkSelection();
        QVERIFY(f.panelVisible());
        // The first activation comes from showing the panel. The later count of 2 is therefore
        // exactly one more, made after the copy.
        QCOMPARE(f.surface->activations, 1);
        QVERIFY(f.finishSelectionRead());
        QCOMPARE(f.session().input(), QStringLiteral("I goed home."));
        QCOMPARE(f.keys.sent, QList<EditKey>{EditKey::Copy});
        QVERIFY(f.panelVisible());
        QCOMPARE(f.surface->activations, 2); // it took the focus back
    }

    // While the panel takes the keyboard focus the window manager may name no front
    // window; the source was frontmost when the shortcut came, and its selection is read.
    void selectionIsReadWhileThePanelTakesTheFocus_data()
    {
        QTest::addColumn<bool>("translate");
        QTest::newRow("check") << false;
        QTest::newRow("translate") << true;
    }
    void selectionIsReadWhileThePanelTakesTheFocus()
    {
        QFETCH(bool, translate);
        AppModelFixture f;
        const QString selected = QStringLiteral("Haftaya görüşürüz.");
        f.selectInEditor(selected);
        // The front window disappears as soon as the panel is shown, so the test passes only if
        // the source was noted before showing.
        f.onPanelShown = [&] { f.desktop.front = std::nullopt; };
        if (translate)
            f.model->translateSelection();
        else
            f.model->checkSelection();
        QVERIFY(f.finishSelectionRead());
        QVERIFY(f.keys.sent.isEmpty()); // read directly, no synthetic copy
        if (translate) {
            QCOMPARE(f.model->translate().input(), selected);
            // One request in total proves that the text was sent, and sent once. The router was
            // not refreshed, so either API may have received it.
            QCOMPARE(f.liveAPI->translateCalls.size() + f.offlineAPI->translateCalls.size(), 1);
        } else {
            QCOMPARE(f.session().input(), selected);
            QCOMPARE(f.liveAPI->calls.size() + f.offlineAPI->calls.size(), 1);
        }
    }

    // Closing the panel while the selection is still being read ends that check: no
    // request, nothing recorded, nothing shown when the panel opens again.
    void closingDuringTheReadEndsTheCheck_data()
    {
        QTest::addColumn<QString>("closer");
        QTest::newRow("the panel closes") << "close";
        QTest::newRow("the shortcut again") << "shortcut";
    }
    void closingDuringTheReadEndsTheCheck()
    {
        QFETCH(QString, closer);
        AppModelFixture f;
        f.liveAPI->scripts.push_back(answerScript(QStringLiteral("I went home.")));
        QVERIFY(AsyncTest::run(f.model->router().refresh()));
        f.selectInEditor(std::nullopt);
        f.desktop.ownWindowFocused = true;
        // The close happens inside the key press, after the read began and before the clipboard
        // changes. The copy then still delivers its text, which makes this the late result that
        // has to be dropped.
        f.keys.onSend = [&](EditKey) {
            if (closer == QLatin1String("close"))
                f.model->panel().close();
            else
                f.model->checkSelection();
            f.clipboard.writeFromElsewhere({{{QStringLiteral("text/plain"), QByteArray("I goed home.")}}});
        };
        f.model->checkSelection();
        QVERIFY(f.finishSelectionRead());
        QVERIFY(!f.panelVisible());
        // A live script is ready and the router is refreshed, so a request could have succeeded. A
        // count of 0 means that none was made.
        QCOMPARE(f.liveAPI->calls.size() + f.offlineAPI->calls.size(), 0);
        QVERIFY(f.model->container().mainContext().fetchAll<CheckEvent>().isEmpty());
        QVERIFY(!f.session().phase().is(Kind::streaming));
        QVERIFY(f.session().input().isEmpty());
    }

    // Lending the focus to the source for the copy does not close the panel, however
    // long the copy takes; once the read is over, losing the focus closes it again.
    void theCopysFocusHandOffKeepsThePanel()
    {
        AppModelFixture f;
        f.selectInEditor(std::nullopt);
        f.desktop.ownWindowFocused = true;
        f.keys.onSend = [&](EditKey) {
            // Two seconds pass on the fake clock before the focus loss is reported, so a hand-off
            // that merely ignored focus loss for a brief moment would fail here.
            f.clock.advance(std::chrono::seconds(2));
            f.model->panel().handleFocusLost();
            QVERIFY(f.panelVisible());
            f.clipboard.writeFromElsewhere({{{QStringLiteral("text/plain"), QByteArray("I goed home.")}}});
        };
        f.model->checkSelection();
        QVERIFY(f.finishSelectionRead());
        QVERIFY(f.panelVisible());
        QCOMPARE(f.session().input(), QStringLiteral("I goed home."));
        // The lent state must end together with the read. If it stayed set, the focus loss that
        // follows would be ignored and the panel would remain open.
        QVERIFY(!f.model->panel().focusLent());
        f.model->panel().handleFocusLost();
        QVERIFY(!f.panelVisible());
    }

    void checkWithoutUsableTextLeavesTheInput_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<std::optional<QString>>("selected");
        // Text is selected in this row, yet without the permission it must not be read. The other
        // two rows have the permission and lack usable text.
        QTest::newRow("not trusted") << false << std::optional<QString>(QStringLiteral("I goed."));
        QTest::newRow("nothing selected") << true << std::optional<QString>();
        QTest::newRow("only blanks") << true << std::optional<QString>(QStringLiteral(" \n\t "));
    }
    void checkWithoutUsableTextLeavesTheInput()
    {
        QFETCH(bool, trusted);
        QFETCH(std::optional<QString>, selected);
        AppModelFixture f;
        f.trust.trusted = trusted;
        f.selectInEditor(selected);
        f.model->checkSelection();
        QVERIFY(f.panelVisible());
        // Without the permission no read is started, so the input phase is expected at once,
        // before any queued work has run.
        if (!trusted)
            QVERIFY(f.session().phase().is(Kind::input));
        // The synthetic copy polls the clipboard on the clock; let it run out.
        QVERIFY(f.finishSelectionRead());
        QVERIFY(f.session().phase().is(Kind::input));
        QCOMPARE(f.liveAPI->calls.size() + f.offlineAPI->calls.size(), 0);
    }

    void checkWithThePanelOpenClosesIt()
    {
        AppModelFixture f;
        // checkText opens the panel without reading a selection, which gives checkSelection an
        // open panel to close.
        f.model->checkText();
        QVERIFY(f.panelVisible());
        f.model->checkSelection();
        QVERIFY(!f.panelVisible());
    }

    void pauseSilencesTheShortcutRoadsOnly()
    {
        AppModelFixture f;
        f.model->pauseForMenu();
        f.selectInEditor(QStringLiteral("I goed."));
        f.model->checkSelection();
        // openPanel counts as a shortcut road too, so after both calls the panel must still be
        // hidden.
        f.model->openPanel();
        QVERIFY(!f.panelVisible());
        f.model->checkText();
        QVERIFY(f.panelVisible());
        QVERIFY(f.session().phase().is(Kind::input));
        // Text is selected in the editor, but checkText reads no selection and so records no
        // source.
        QVERIFY(!f.session().source());
    }

    void reopenKeepsAFinishedResultForSixtySeconds_data()
    {
        // A finished result is kept when the text, window and application are the same and less
        // than 60 seconds have passed. The requests column is the total over both checks: 1 means
        // the result was reused, 2 means a new request. The limit is exclusive, so 59 s reuses and
        // 60 s asks again.
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<QString>("selectedAgain");
        QTest::addColumn<int>("where"); // 0 the same window, 1 another window, 2 another application
        QTest::addColumn<int>("requests");
        QTest::newRow("59 s, same text") << 59 << "I goed home." << 0 << 1;
        QTest::newRow("59 s, another text") << 59 << "She go." << 0 << 2;
        QTest::newRow("60 s, same text") << 60 << "I goed home." << 0 << 2;
        QTest::newRow("59 s, same text, another window") << 59 << "I goed home." << 1 << 2;
        QTest::newRow("59 s, same text, another application") << 59 << "I goed home." << 2 << 2;
    }
    void reopenKeepsAFinishedResultForSixtySeconds()
    {
        QFETCH(int, secondsLater);
        QFETCH(QString, selectedAgain);
        QFETCH(int, where);
        QFETCH(int, requests);
        AppModelFixture f;
        f.liveAPI->scripts.push_back(answerScript(QStringLiteral("I went home.")));
        // The second script serves the rows that send a second request; in the reuse row it stays
        // unused.
        f.liveAPI->scripts.push_back(answerScript(QStringLiteral("She goes.")));
        QVERIFY(AsyncTest::run(f.model->router().refresh()));
        f.selectInEditor(QStringLiteral("I goed home."));
        f.model->checkSelection();
        QVERIFY(f.waitForPhase(Kind::done));
        // The panel must be closed first, since a second checkSelection on an open panel would
        // just close it.
        f.model->panel().close();
        f.clock.advance(std::chrono::seconds(secondsLater));
        f.selectInEditor(selectedAgain);
        DesktopApp again = AppModelFixture::editor;
        // Value 2 passes this test as well, so the other application differs in window, name and
        // pid.
        if (where >= 1)
            again.window += 1;
        if (where == 2) {
            again.name = QStringLiteral("Mail");
            again.pid += 1;
        }
        f.desktop.front = again;
        f.desktop.apps = {again};
        f.model->checkSelection();
        QVERIFY(f.panelVisible());
        QVERIFY(AsyncTest::waitUntil([&] { return f.liveAPI->calls.size() == requests && f.session().phase().is(Kind::done); }));
        // In the reuse row the condition above holds immediately, before a mistaken second request
        // could go out. Settling and counting again catches such a late request.
        AppModelFixture::settle();
        QCOMPARE(f.liveAPI->calls.size(), requests);
        QCOMPARE(f.session().input(), selectedAgain);
        // A reused result still takes its source from the second check, selection flag included.
        QCOMPARE(f.session().source()->pid, again.pid);
        QVERIFY(f.session().source()->hadSelection);
    }

    void checkTextAndSayItOpenAnEmptyPanel()
    {
        AppModelFixture f;
        // Text left in the session shows that openSayIt clears the input and does not merely find
        // it empty.
        f.session().setInput(QStringLiteral("left over"));
        f.model->openSayIt();
        QVERIFY(f.panelVisible());
        QVERIFY(f.session().sayItHint());
        QVERIFY(f.session().input().isEmpty());
        f.model->panel().close();
        f.model->checkText();
        QVERIFY(f.panelVisible());
        // The hint belongs to the opening through openSayIt and must not carry over to the next
        // one.
        QVERIFY(!f.session().sayItHint());
        QCOMPARE(f.model->panelMode(), TextMode::fix);
    }

    // ---- pause ----

    void pauseEndsByItselfAfterAnHour()
    {
        AppModelFixture f;
        f.shortcuts->setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        // The handler can be empty because the test looks at registration and never presses the
        // key.
        f.shortcuts->onKeyDown(ShortcutName::checkText, [] { });
        QVERIFY(f.shortcuts->isRegistered(ShortcutName::checkText));
        f.model->pauseForMenu();
        QVERIFY(f.model->isPaused());
        QVERIFY(!f.shortcuts->isRegistered(ShortcutName::checkText));
        // At 59 minutes the pause must still hold; one more minute makes the full 60 and ends it.
        f.clock.advance(std::chrono::minutes(59));
        AppModelFixture::settle();
        QVERIFY(f.model->isPaused());
        f.clock.advance(std::chrono::minutes(1));
        // Advancing the clock wakes the waiting task, but its work runs later in the event loop,
        // so the test waits for the stored end time to vanish before it looks at the shortcut.
        QVERIFY(AsyncTest::waitUntil([&] { return !f.model->prefs().pause().until.has_value(); }));
        QVERIFY(f.shortcuts->isRegistered(ShortcutName::checkText));
        // The key is removed altogether, so a later start finds no old end time to interpret.
        QVERIFY(!f.model->prefs().defaults().contains(QStringLiteral("pausedUntil")));
    }

    void resumeCancelsThePendingEnd()
    {
        AppModelFixture f;
        f.model->pauseForMenu();
        // A pause waits for its end in one sleep on the clock. resume() has to cancel that sleep,
        // or it would linger and could cut short a pause begun later.
        QCOMPARE(f.clock.pendingSleeps(), 1);
        f.model->resume();
        AppModelFixture::settle();
        QVERIFY(!f.model->isPaused());
        QCOMPARE(f.clock.pendingSleeps(), 0);
    }

    void storedPauseIsAppliedAtStart_data()
    {
        QTest::addColumn<int>("minutesLeft");
        QTest::addColumn<bool>("paused");
        QTest::newRow("40 minutes left") << 40 << true;
        QTest::newRow("ended in the past") << -5 << false;
    }
    void storedPauseIsAppliedAtStart()
    {
        QFETCH(int, minutesLeft);
        QFETCH(bool, paused);
        AppModelFixture f;
        f.shortcuts->setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        f.shortcuts->onKeyDown(ShortcutName::checkText, [] { });
        // The end time is stored relative to the fake clock: 40 minutes become 2400 seconds ahead,
        // and -5 becomes 300 seconds ago, a pause that ran out while the application was not
        // running.
        f.model->prefs().setPause(PauseState(f.clock.now().addSecs(minutesLeft * 60)));
        f.build();
        f.model->start();
        QCOMPARE(f.model->isPaused(), paused);
        QCOMPARE(f.shortcuts->isRegistered(ShortcutName::checkText), !paused);
        QCOMPARE(f.model->statusBar().item()->toolTip(), paused ? QStringLiteral("Quendix is paused") : QStringLiteral("Quendix"));
    }

    // ---- keys inside the application ----

    void keyCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("settingsOpen");
        QTest::addColumn<int>("quits");
        QTest::newRow("Ctrl+comma") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << true << true << 0;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true << false << 1;
        // The command counts as used although it opens no settings and does not quit, so it shows
        // in the return value alone.
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << true << false << 0;
        // Ctrl must be the sole modifier. With Shift, Alt or Super added the key is reported as
        // unused, which leaves it free for whoever handles it next.
        QTest::newRow("Ctrl+Shift+W") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << false << 0;
        QTest::newRow("Ctrl+Alt+W") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::AltModifier) << false << false << 0;
        QTest::newRow("Ctrl+Super+W") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::MetaModifier) << false << false << 0;
        QTest::newRow("W alone") << int(Qt::Key_W) << int(Qt::NoModifier) << false << false << 0;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << false << false << 0;
    }
    void keyCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, used);
        QFETCH(bool, settingsOpen);
        QFETCH(int, quits);
        AppModelFixture f;
        // The panel is opened first so that the settings row can show it being replaced.
        f.model->checkText();
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.model->handleKeyCommand(event), used);
        QCOMPARE(f.model->windows().window(WindowKind::settings) != nullptr, settingsOpen);
        QCOMPARE(f.quits, quits);
        // Settings takes the place of the panel.
        if (settingsOpen)
            QVERIFY(!f.panelVisible());
    }

    // ---- wake ----

    void wakeClosesThePanelAndChecksTheServer()
    {
        AppModelFixture f;
        f.model->start();
        f.model->checkText();
        AppModelFixture::settle();
        QVERIFY(f.panelVisible());
        QVERIFY(f.model->panel().topLeft());
        // The spy has to be connected before the wake signal is emitted, or an early wakeHandled
        // would be missed.
        QSignalSpy handled(f.model.get(), &AppModel::wakeHandled);
        Q_EMIT f.events.didWake();
        // No event loop turn lies between the signal and this line, so the panel must close within
        // the signal handler itself. The server check may take longer, which is why its result is
        // awaited further down.
        QVERIFY(!f.panelVisible());
        QVERIFY(!f.model->panel().topLeft()); // the corner may be off the screens now
        QTRY_COMPARE(handled.size(), 1);
        QCOMPARE(handled.first().first().toBool(), true);
    }

    // The panel is closed in the same turn it was shown in; its queued visibility check
    // must not bring it back.
    void panelClosedRightAfterShowingStaysClosed_data()
    {
        QTest::addColumn<QString>("closer");
        QTest::newRow("shortcut pressed twice") << "shortcut";
        QTest::newRow("wake right after showing") << "wake";
    }
    void panelClosedRightAfterShowingStaysClosed()
    {
        QFETCH(QString, closer);
        AppModelFixture f;
        f.model->start();
        f.selectInEditor(QStringLiteral("I goed home."));
        f.model->checkSelection();
        QVERIFY(f.panelVisible());
        if (closer == QLatin1String("shortcut"))
            f.model->checkSelection();
        else
            Q_EMIT f.events.didWake();
        QVERIFY(!f.panelVisible());
        // Closing is already confirmed; settling now gives the visibility check queued by the
        // first showing its chance to run.
        AppModelFixture::settle();
        QVERIFY(!f.panelVisible());
        // Visibility alone would miss a panel that reappeared and vanished again. A count of 1
        // rules that out.
        QCOMPARE(f.surface->shows, 1);
    }

    void finishedRunIsRecordedThroughTheModel()
    {
        // The session hands its result to the model, which stores it and reports how often it was seen.
        AppModelFixture f;
        f.liveAPI->scripts.push_back(answerScript(QStringLiteral("I went home.")));
        QVERIFY(AsyncTest::run(f.model->router().refresh()));
        f.model->checkText();
        f.session().setInput(QStringLiteral("I goed home."));
        // The run is started straight on the session, without a selection or shortcut, so what
        // gets recorded comes from the session's own result.
        f.session().startFix();
        QVERIFY(f.waitForPhase(Kind::done));
        // The store starts empty in this test, so the mistake just recorded is its first sighting.
        // The count gets back to the session through the model.
        QCOMPARE(f.session().seenCount(), 1);
        // The model is destroyed while the fixture still exists, and the event loop then runs once
        // more, so work still queued after the finished run is carried out inside this test.
        f.model.reset();
        AppModelFixture::settle();
    }
};

FEXLO_TEST(AppModelTest)
#include "AppModelTest.moc"
