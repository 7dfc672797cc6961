/*
 * Checks two halves of the panel's key handling: which command a key press gives in a hand-built
 * context, and how such a context is derived from the state of a run. The slots work in pairs, as
 * Qt Test runs the slot ending in _data first to fill a table and then calls its partner once per
 * row. The routing table writes its contexts as letter flags and calls PanelKeyRouter::route
 * directly, so it does not depend on PanelKeyContext::of. The two later pairs test that function
 * by itself, for the recent list and for the overlay flags.
 */
#include "app/panel/PanelKeyRouter.h"
#include "tests/app/panel/PanelPhaseNames.h"
#include "tests/support/TestRegistry.h"

// Qt Test keeps table cells by meta type, and addColumn and QFETCH find that type from the C++
// one. These declarations let the command and the modifiers be columns; they have to stand at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(PanelKeyCommand)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class PanelKeyRouterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Context flags are given as a string of letters: r retrying, a actions open,
    // f feedback open, e editor focused, t text typed, s source had a selection,
    // i the run has the service's id, l the recent list shows.
    void routes_data()
    {
        // Cells are streamed in the order of these columns and their types must match exactly, as
        // Qt Test stops on a mismatch. That is why the rows below write int(Qt::Key_A) and not the
        // bare enumerator. The names are also what routes() fetches by, so a rename has to be made
        // in both places.
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<PanelKeyCommand>("command");
        // Wrapped in the flags type because the bare enumerator has the type Qt::KeyboardModifier,
        // which is not the column's type.
        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
        const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
        const auto ctrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        const auto keypad = Qt::KeyboardModifiers(Qt::KeypadModifier);
        using C = PanelKeyCommand;
        int ret = Qt::Key_Return;

        // Typing.
        QTest::newRow("input: Return in the editor submits") << "input" << "e" << ret << none << C::submit;
        QTest::newRow("input: Return elsewhere presses Go") << "input" << "" << ret << none << C::go;
        // The keypad key differs from Return twice: it has its own key code and carries
        // KeypadModifier. Both have to be evened out to get submit, so the keypad bit must not
        // count as a modifier.
        QTest::newRow("input: keypad Enter is Return") << "input" << "e" << int(Qt::Key_Enter) << keypad << C::submit;
        QTest::newRow("input: Shift+Return is the editor's") << "input" << "e" << ret << shift << C::none;
        // The same keys give finishWhenReady while reading or streaming. With no run under way,
        // Ctrl+Return must not fall back to the submit of a plain Return.
        QTest::newRow("input: Ctrl+Return does nothing") << "input" << "et" << ret << ctrl << C::none;
        QTest::newRow("input: letters are the editor's") << "input" << "e" << int(Qt::Key_A) << none << C::none;
        QTest::newRow("input: Escape closes") << "input" << "e" << int(Qt::Key_Escape) << none << C::escape;
        QTest::newRow("failed: Return submits") << "failed" << "e" << ret << none << C::submit;
        QTest::newRow("failed: Escape closes") << "failed" << "" << int(Qt::Key_Escape) << none << C::escape;

        // Reading the selection.
        QTest::newRow("reading, typed: Return presses Go") << "reading" << "t" << ret << none << C::go;
        // Differs from the row before by the missing t alone: outside the editor, Return presses
        // Go while reading if there is text to send.
        QTest::newRow("reading, empty: Return does nothing") << "reading" << "" << ret << none << C::none;
        // No t here, so the input is empty, and yet Return submits: the focus in the editor
        // outweighs the empty input.
        QTest::newRow("reading, editor: Return submits") << "reading" << "e" << ret << none << C::submit;
        QTest::newRow("reading, empty: Escape is Cancel") << "reading" << "" << int(Qt::Key_Escape) << none << C::cancel;
        // Typed text changes Escape from cancel to escape while reading. While streaming it makes
        // no difference, as the Escape row there has t and still expects cancel.
        QTest::newRow("reading, typed: Escape closes") << "reading" << "t" << int(Qt::Key_Escape) << none << C::escape;
        QTest::newRow("reading: Ctrl+Return finishes when ready") << "reading" << "" << ret << ctrl << C::finishWhenReady;

        // Streaming.
        QTest::newRow("streaming: Return does nothing") << "streaming" << "t" << ret << none << C::none;
        QTest::newRow("streaming: Escape is Cancel") << "streaming" << "t" << int(Qt::Key_Escape) << none << C::cancel;
        QTest::newRow("streaming: Ctrl+Return finishes when ready") << "streaming" << "t" << ret << ctrl
                                                                    << C::finishWhenReady;
        // Two modifier bits at once: the keypad bit has to be dropped before Control is compared,
        // or Ctrl with the keypad key would match nothing.
        QTest::newRow("streaming: Ctrl+Enter too") << "streaming" << "t" << int(Qt::Key_Enter)
                                                   << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
                                                   << C::finishWhenReady;

        // A result.
        QTest::newRow("done: Return copies") << "done" << "t" << ret << none << C::copy;
        QTest::newRow("done: Ctrl+C copies") << "done" << "t" << int(Qt::Key_C) << ctrl << C::copy;
        // The s flag decides Ctrl+Return on a result: replace with a selection in the source,
        // copyAndClose without. Alt+Return has no such second choice and gives none.
        QTest::newRow("done, selection: Ctrl+Return replaces") << "done" << "ts" << ret << ctrl << C::replace;
        QTest::newRow("done, typed: Ctrl+Return copies and closes") << "done" << "t" << ret << ctrl << C::copyAndClose;
        QTest::newRow("done, selection: Alt+Return replaces") << "done" << "ts" << ret << alt << C::replace;
        QTest::newRow("done, typed: Alt+Return does nothing") << "done" << "t" << ret << alt << C::none;
        QTest::newRow("done: Escape closes") << "done" << "t" << int(Qt::Key_Escape) << none << C::escape;
        QTest::newRow("done: Ctrl+R") << "done" << "t" << int(Qt::Key_R) << ctrl << C::retry;
        QTest::newRow("done: Ctrl+P") << "done" << "t" << int(Qt::Key_P) << ctrl << C::listen;
        QTest::newRow("done: Ctrl+T") << "done" << "t" << int(Qt::Key_T) << ctrl << C::switchExplainIn;
        QTest::newRow("done: Ctrl+K") << "done" << "t" << int(Qt::Key_K) << ctrl << C::toggleActions;
        QTest::newRow("done: Ctrl+S") << "done" << "t" << int(Qt::Key_S) << ctrl << C::saveToDrill;
        QTest::newRow("done: Ctrl+E") << "done" << "t" << int(Qt::Key_E) << ctrl << C::toggleExplainMore;
        // Shift must be part of the match, since Ctrl+K without it is toggleActions.
        QTest::newRow("done: Ctrl+Shift+K") << "done" << "t" << int(Qt::Key_K) << ctrlShift << C::markKnown;
        QTest::newRow("done: Ctrl+1") << "done" << "t" << int(Qt::Key_1) << ctrl << C::pickFirst;
        QTest::newRow("done: Ctrl+2") << "done" << "t" << int(Qt::Key_2) << ctrl << C::pickSecond;
        // One shortcut can arrive in three forms, depending on the keyboard layout: the
        // exclamation key with Ctrl, the same with Ctrl+Shift, or the digit 1 with Ctrl+Shift. All
        // three must give feedback.
        QTest::newRow("done, run id: Ctrl+!") << "done" << "ti" << int(Qt::Key_Exclam) << ctrl << C::feedback;
        QTest::newRow("done, run id: Ctrl+Shift+!") << "done" << "ti" << int(Qt::Key_Exclam) << ctrlShift
                                                    << C::feedback;
        QTest::newRow("done, run id: Ctrl+Shift+1") << "done" << "ti" << int(Qt::Key_1) << ctrlShift << C::feedback;
        QTest::newRow("done, no run id: Ctrl+! does nothing") << "done" << "t" << int(Qt::Key_Exclam) << ctrl
                                                              << C::none;
        // Without a run id the shifted digit must end in none. Falling through to the Ctrl+1 case
        // would give pickFirst.
        QTest::newRow("done, no run id: Ctrl+Shift+1 does nothing") << "done" << "t" << int(Qt::Key_1) << ctrlShift
                                                                    << C::none;
        QTest::newRow("done: a plain letter is not a shortcut") << "done" << "t" << int(Qt::Key_C) << none << C::none;

        // Overlays and the rewrite.
        QTest::newRow("done, actions open: Return is the list's") << "done" << "ta" << ret << none << C::none;
        // The s flag is set on purpose: without the open list this press would be replace, so the
        // row shows that the list comes first.
        QTest::newRow("done, actions open: Ctrl+Return is the list's") << "done" << "tas" << ret << ctrl << C::none;
        // The command is the same escape as with no list open, so the result alone does not tell
        // which of the two is to close.
        QTest::newRow("done, actions open: Escape closes the list") << "done" << "ta" << int(Qt::Key_Escape) << none
                                                                   << C::escape;
        QTest::newRow("done, actions open: Ctrl+K is the list's") << "done" << "ta" << int(Qt::Key_K) << ctrl << C::none;
        // An open list does not block everything: Ctrl with P, R or E, Ctrl+Shift+K and, given a
        // run id, the feedback keys still give their commands. Ctrl with K, C or 1 gives none.
        QTest::newRow("done, actions open: Ctrl+P runs a listed row") << "done" << "ta" << int(Qt::Key_P) << ctrl
                                                                     << C::listen;
        QTest::newRow("done, actions open: Ctrl+R") << "done" << "ta" << int(Qt::Key_R) << ctrl << C::retry;
        QTest::newRow("done, actions open: Ctrl+E") << "done" << "ta" << int(Qt::Key_E) << ctrl << C::toggleExplainMore;
        QTest::newRow("done, actions open: Ctrl+Shift+K") << "done" << "ta" << int(Qt::Key_K) << ctrlShift
                                                          << C::markKnown;
        QTest::newRow("done, actions open, run id: Ctrl+!") << "done" << "tai" << int(Qt::Key_Exclam) << ctrl
                                                            << C::feedback;
        QTest::newRow("done, actions open, no run id: Ctrl+! is the list's") << "done" << "ta" << int(Qt::Key_Exclam)
                                                                             << ctrl << C::none;
        QTest::newRow("done, actions open: Ctrl+C is not a row's") << "done" << "ta" << int(Qt::Key_C) << ctrl << C::none;
        QTest::newRow("done, actions open: Ctrl+1 is not a row's") << "done" << "ta" << int(Qt::Key_1) << ctrl << C::none;
        QTest::newRow("done, feedback open: Return is the card's") << "done" << "tf" << ret << none << C::none;
        // The feedback card is stricter than the actions list, under which the same Ctrl+P gives
        // listen.
        QTest::newRow("done, feedback open: Ctrl+P is the card's") << "done" << "tfi" << int(Qt::Key_P) << ctrl
                                                                   << C::none;
        QTest::newRow("retrying: Return grades") << "done" << "tre" << ret << none << C::checkRetry;
        // The phase is still done and s is set, which would otherwise mean replace. Retrying
        // therefore has to be looked at before the shortcuts of a result.
        QTest::newRow("retrying: Ctrl+Return grades") << "done" << "trs" << ret << ctrl << C::checkRetry;
        QTest::newRow("retrying: Escape goes back") << "done" << "tr" << int(Qt::Key_Escape) << none << C::leaveRetry;
        QTest::newRow("retrying: Ctrl+C is the editor's") << "done" << "tr" << int(Qt::Key_C) << ctrl << C::none;
        // The run id is present, so the none can come from retrying alone and not from a missing
        // id.
        QTest::newRow("retrying, feedback keys are the editor's") << "done" << "tri" << int(Qt::Key_Exclam) << ctrl
                                                                  << C::none;

        // The recent list of the empty input.
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        QTest::newRow("recent: Down moves the selection") << "input" << "el" << down << none << C::recentDown;
        QTest::newRow("recent: Up moves the selection") << "input" << "el" << up << none << C::recentUp;
        // With e and no l the same Return is submit, so the list has to be asked before the
        // editor.
        QTest::newRow("recent: Return copies the selected check") << "input" << "el" << ret << none << C::copyRecent;
        QTest::newRow("recent: Return outside the editor is Go") << "input" << "l" << ret << none << C::go;
        // The same keys are retry on a result; here the phase and the list together choose another
        // command.
        QTest::newRow("recent: Ctrl+R shows the check again") << "input" << "el" << int(Qt::Key_R) << ctrl
                                                             << C::previewRecent;
        QTest::newRow("recent: Ctrl+L sees all") << "input" << "el" << int(Qt::Key_L) << ctrl << C::seeAll;
        // Unlike Return, which needs the editor's focus to act on the list, Ctrl+L works with the
        // focus elsewhere.
        QTest::newRow("recent: Ctrl+L outside the editor too") << "input" << "l" << int(Qt::Key_L) << ctrl
                                                              << C::seeAll;
        QTest::newRow("recent: Shift+Down is the editor's") << "input" << "el" << down << shift << C::none;
        QTest::newRow("no recent list: Down is the editor's") << "input" << "e" << down << none << C::none;
        QTest::newRow("typed text: Up moves the caret") << "input" << "et" << up << none << C::none;
        QTest::newRow("no recent list: Ctrl+R does nothing") << "input" << "e" << int(Qt::Key_R) << ctrl << C::none;
        QTest::newRow("no recent list: Ctrl+L does nothing") << "input" << "e" << int(Qt::Key_L) << ctrl << C::none;
        QTest::newRow("recent: Escape closes") << "input" << "el" << int(Qt::Key_Escape) << none << C::escape;

        // Tab in the editor turns to translate.
        QTest::newRow("input: Tab translates") << "input" << "et" << int(Qt::Key_Tab) << none << C::translate;
        // There is no t in the flags, so Tab does not depend on typed text.
        QTest::newRow("reading: Tab translates") << "reading" << "e" << int(Qt::Key_Tab) << none << C::translate;
        QTest::newRow("done: Tab translates") << "done" << "et" << int(Qt::Key_Tab) << none << C::translate;
        QTest::newRow("failed: Tab translates") << "failed" << "et" << int(Qt::Key_Tab) << none << C::translate;
        // The e flag is set and Tab still gives none: the streaming phase outweighs the focus.
        QTest::newRow("streaming: the editor is off, Tab is not") << "streaming" << "et" << int(Qt::Key_Tab) << none
                                                                 << C::none;
        QTest::newRow("Tab outside the editor moves the focus") << "input" << "t" << int(Qt::Key_Tab) << none
                                                               << C::none;
        // A result leaves the focus off the editor: Tab still turns to translate, but
        // not over an open overlay or while rewriting outside the editor.
        QTest::newRow("done: Tab outside the editor translates") << "done" << "t" << int(Qt::Key_Tab) << none
                                                                << C::translate;
        QTest::newRow("done: Ctrl+Tab does nothing") << "done" << "t" << int(Qt::Key_Tab) << ctrl << C::none;
        QTest::newRow("done, actions open: Tab is the list's") << "done" << "ta" << int(Qt::Key_Tab) << none
                                                              << C::none;
        QTest::newRow("done, feedback open: Tab is the card's") << "done" << "tfi" << int(Qt::Key_Tab) << none
                                                               << C::none;
        QTest::newRow("rewriting: Tab outside the editor is not the panel's") << "done" << "rt" << int(Qt::Key_Tab)
                                                                             << none << C::none;
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, so the row uses that code and not
        // Key_Tab with Shift.
        QTest::newRow("Shift+Tab is the focus chain's") << "input" << "et" << int(Qt::Key_Backtab) << shift
                                                       << C::none;
        QTest::newRow("Shift+Escape is not Escape") << "done" << "t" << int(Qt::Key_Escape) << shift << C::none;
    }
    // Runs once per row. The flags are looked up one by one, so their order in the string is free,
    // and a letter not looked for below is silently ignored: a mistyped flag shows up as a wrong
    // command at best.
    void routes()
    {
        QFETCH(QString, phase);
        QFETCH(QString, flags);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(PanelKeyCommand, command);
        // For "tre" the context comes out with retrying and editorFocused true, inputEmpty false,
        // and the remaining flags false.
        PanelKeyContext context;
        context.phase = phaseNamed(phase);
        context.retrying = flags.contains(u'r');
        context.actionsOpen = flags.contains(u'a');
        context.feedbackOpen = flags.contains(u'f');
        context.editorFocused = flags.contains(u'e');
        // The one inverted flag: t stands for text being there, so an empty flag string describes
        // an empty input.
        context.inputEmpty = !flags.contains(u't');
        context.hadSelection = flags.contains(u's');
        context.hasRunID = flags.contains(u'i');
        context.showsRecent = flags.contains(u'l');
        QCOMPARE(PanelKeyRouter::route(context, key, mods), command);
    }

    // The recent list shows in the empty input only, and only with checks to offer.
    void recentListShows_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("recentCount");
        QTest::addColumn<bool>("shows");
        // The base case. The rows after it each change one condition, the count, the text or the
        // phase, and each change alone must hide the list.
        QTest::newRow("empty input with checks") << "input" << "" << 2 << true;
        QTest::newRow("no checks") << "input" << "" << 0 << false;
        // The input is not trimmed before it is tested for being empty.
        QTest::newRow("a single space is text") << "input" << " " << 2 << false;
        QTest::newRow("reading") << "reading" << "" << 2 << false;
        QTest::newRow("failed") << "failed" << "" << 2 << false;
    }
    void recentListShows()
    {
        QFETCH(QString, phase);
        QFETCH(QString, input);
        QFETCH(int, recentCount);
        QFETCH(bool, shows);
        PanelRunState state;
        state.phase = phaseNamed(phase);
        state.input = input;
        state.recentCount = recentCount;
        // The second argument is the editor's focus, which contextOfARun reads back as
        // editorFocused; it is held at true here so that the rows differ by state alone.
        QCOMPARE(PanelKeyContext::of(state, true).showsRecent, shows);
    }

    // Overlay flags set before a result is shown do not count.
    void contextOfARun_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("actionsOpen");
        QTest::newRow("done") << "done" << true;
        QTest::newRow("streaming") << "streaming" << false;
    }
    // Both rows share one state apart from the phase, so a difference in the overlay flags can
    // come from nothing else.
    void contextOfARun()
    {
        QFETCH(QString, phase);
        QFETCH(bool, actionsOpen);
        PanelRunState state;
        state.phase = phaseNamed(phase);
        // Both overlays are asked for even while streaming, where the context must still report
        // them closed.
        state.showActions = true;
        state.showFeedback = true;
        state.input = QStringLiteral(" ");
        state.source = SourceContext{QStringLiteral("Editor"), std::nullopt, 7, true};
        state.runID = QStringLiteral("run-1");
        const PanelKeyContext context = PanelKeyContext::of(state, true);
        // The run id, like the selection and the text below, must carry over in both phases; the
        // phase holds back just the overlay flags.
        QVERIFY(context.hasRunID);
        QCOMPARE(context.actionsOpen, actionsOpen);
        // One column serves both overlays, as they are expected to follow the same rule.
        QCOMPARE(context.feedbackOpen, actionsOpen);
        QVERIFY(!context.inputEmpty); // a single space is text
        QVERIFY(context.hadSelection);
        QVERIFY(context.editorFocused);
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a source file needs
// its generated code in the same file, below the class definition.
FEXLO_TEST(PanelKeyRouterTest)
#include "PanelKeyRouterTest.moc"
