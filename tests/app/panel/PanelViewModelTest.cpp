/*
 * Checks how PanelViewModel turns a PanelRunState into what the panel shows: its height, overlays,
 * active shortcuts, action list and field focus. Most tests fill a state, hand it over whole with
 * setState and read the derived values back. The action list and the choice of a deferred finish
 * are also tested without a model, through the static actionsFor and deferredFinish. Signal spies
 * and connected lambdas cover what is emitted, how often and in which order, since setState
 * compares the new state with the one before.
 */
#include "app/panel/PanelViewModel.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

// These types travel inside QVariant, as columns of the data tables and, for DeferredFinish, as
// the signal argument read back from a spy.
Q_DECLARE_METATYPE(PanelPhase)
Q_DECLARE_METATYPE(PanelRunState)
Q_DECLARE_METATYPE(DeferredFinish)
Q_DECLARE_METATYPE(std::optional<SourceContext>)

namespace {
// The mistake and the chunk are switched on independently, because each one alone is enough to
// bring up "Explain more". With both false the result stands for a sentence with nothing to
// correct.
CorrectionResult result(bool mistake, bool chunk, std::optional<QString> meaning = std::nullopt)
{
    CorrectionResult r(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                       mistake ? std::optional(Mistake("goed", "went", "verb-tense", "", "Past of go.")) : std::nullopt,
                       chunk ? std::optional(Chunk("go home", "eve gitmek", "", "")) : std::nullopt, {}, std::nullopt);
    r.meaningTR = meaning;
    return r;
}

// Passing nullopt gives a finished phase without a result, a state the action list must cope with
// too. The remaining fields keep their defaults, so a test sets only what it is about.
PanelRunState done(std::optional<CorrectionResult> r)
{
    PanelRunState state;
    state.phase = PanelPhase::done;
    state.result = std::move(r);
    return state;
}
} // namespace

class PanelViewModelTest : public QObject
{
    Q_OBJECT

    static QStringList ids(const QList<PanelAction> &actions)
    {
        // The order of the actions is kept, so comparing the lists also checks the position of
        // each action.
        QStringList list;
        for (const auto &action : actions)
            list.append(action.id);
        return list;
    }

private Q_SLOTS:
    void layoutByPhase_data()
    {
        QTest::addColumn<PanelPhase>("phase");
        // Zero means that no height is fixed and the panel follows its content.
        QTest::addColumn<int>("fixedHeight");
        QTest::addColumn<bool>("finishButton");
        QTest::newRow("input follows the content") << PanelPhase::input << 0 << false;
        QTest::newRow("reading is tall") << PanelPhase::reading << 560 << true;
        QTest::newRow("streaming is tall") << PanelPhase::streaming << 560 << true;
        QTest::newRow("done is tall") << PanelPhase::done << 560 << false;
        QTest::newRow("failed follows the content") << PanelPhase::failed << 0 << false;
    }
    void layoutByPhase()
    {
        QFETCH(PanelPhase, phase);
        QFETCH(int, fixedHeight);
        QFETCH(bool, finishButton);
        PanelViewModel model;
        PanelRunState state;
        state.phase = phase;
        model.setState(state);
        QCOMPARE(model.fixedHeight(), fixedHeight);
        // Scrolling has no column of its own because it goes with the fixed height: 560 expects
        // true, 0 expects false.
        QCOMPARE(model.scrollable(), fixedHeight > 0);
        QCOMPARE(model.finishWhenReadyActive(), finishButton);
    }

    void overlaysAndShortcutLayers_data()
    {
        QTest::addColumn<PanelPhase>("phase");
        QTest::addColumn<bool>("showActions");
        QTest::addColumn<bool>("showFeedback");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("feedback");
        // The result shortcuts need the done phase with no overlay open and no rewrite going on,
        // so each of the three flags alone must switch them off.
        QTest::addColumn<bool>("resultShortcuts");
        QTest::newRow("done, nothing open") << PanelPhase::done << false << false << false << false << false << true;
        QTest::newRow("done, actions open") << PanelPhase::done << true << false << false << true << false << false;
        QTest::newRow("done, feedback open") << PanelPhase::done << false << true << false << false << true << false;
        QTest::newRow("done, retrying") << PanelPhase::done << false << false << true << false << false << false;
        // Both flags are set here and yet neither overlay may show, which proves that visibility
        // depends on the phase as well as on the flag.
        QTest::newRow("flags set early never show") << PanelPhase::streaming << true << true << false << false << false << false;
    }
    void overlaysAndShortcutLayers()
    {
        QFETCH(PanelPhase, phase);
        QFETCH(bool, showActions);
        QFETCH(bool, showFeedback);
        QFETCH(bool, retrying);
        PanelViewModel model;
        PanelRunState state;
        state.phase = phase;
        state.showActions = showActions;
        state.showFeedback = showFeedback;
        state.retrying = retrying;
        model.setState(state);
        QTEST(model.actionsVisible(), "actions");
        QTEST(model.feedbackVisible(), "feedback");
        QTEST(model.resultShortcutsActive(), "resultShortcuts");
    }

    void recentShortcutsOnlyInTheEmptyInput()
    {
        PanelViewModel model;
        PanelRunState state;
        state.recentCount = 2;
        model.setState(state);
        QVERIFY(model.recentShortcutsActive());
        state.input = QStringLiteral("x");
        model.setState(state);
        QVERIFY(!model.recentShortcutsActive());
        // The input is emptied again so that the count of zero is the only thing left that can
        // turn the shortcuts off.
        state.input.clear();
        state.recentCount = 0;
        model.setState(state);
        QVERIFY(!model.recentShortcutsActive());
    }

    void actionsList_data()
    {
        QTest::addColumn<PanelRunState>("state");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("titles");
        // Only the row that sets a runID expects "wrong" to be enabled. In the others the action
        // is still listed, but disabled.
        QTest::addColumn<bool>("wrongEnabled");
        // "Explain more" is offered only with something to explain.
        QTest::newRow("no result") << done(std::nullopt) << QStringList{"listen", "retry", "wrong"}
                                   << QStringList{"Listen", "Try again", "Wrong?"} << false;
        // There is neither a mistake nor a chunk, so "more" is missing although a result exists.
        // The meaning alone adds "copy-native".
        PanelRunState meaning = done(result(false, false, QStringLiteral("Eve gittim.")));
        meaning.runID = QStringLiteral("r1");
        QTest::newRow("a meaning puts copy-native second; looks good: nothing to explain")
            << meaning << QStringList{"listen", "copy-native", "retry", "wrong"}
            << QStringList{"Listen", "Copy Türkçe", "Try again", "Wrong?"} << true;
        CorrectionResult otherFixes = result(false, false);
        // One other fix is enough for "more", even without a mistake or a chunk.
        otherFixes.otherFixes = {{QStringLiteral("i"), QStringLiteral("I"), QStringLiteral("capitalization")}};
        QTest::newRow("only other changes") << done(otherFixes) << QStringList{"listen", "retry", "more", "wrong"}
                                            << QStringList{"Listen", "Try again", "Explain more", "Wrong?"} << false;
        CorrectionResult plainChunk = result(false, false);
        plainChunk.chunk = Chunk(QStringLiteral("go home"), QString(), QString(), QString());
        QTest::newRow("a chunk without its own phrase: nothing to explain")
            << done(plainChunk) << QStringList{"listen", "retry", "wrong"}
            << QStringList{"Listen", "Try again", "Wrong?"} << false;
        PanelRunState drilled = done(result(true, false));
        // Two flags are tested in one row: inDrill adds "known" just before "wrong", while
        // explainMore changes only the title of "more" to "Explain less" and leaves its id alone.
        drilled.inDrill = true;
        drilled.explainMore = true;
        QTest::newRow("a mistake still drilled can be marked known")
            << drilled << QStringList{"listen", "retry", "more", "known", "wrong"}
            << QStringList{"Listen", "Try again", "Explain less", "Mark as known", "Wrong?"} << false;
        // The chunk still gives "more", but with inDrill left unset there is no "known".
        PanelRunState mastered = done(result(false, true));
        QTest::newRow("a chunk no longer drilled") << mastered << QStringList{"listen", "retry", "more", "wrong"}
                                                   << QStringList{"Listen", "Try again", "Explain more", "Wrong?"} << false;
    }
    void actionsList()
    {
        QFETCH(PanelRunState, state);
        QFETCH(QStringList, titles);
        QFETCH(bool, wrongEnabled);
        // The language is fixed before the list is built, and its own name is passed in as well;
        // that name ends up in the "Copy Türkçe" title.
        NativeLanguage::setCurrent(NativeLanguage::tr);
        const auto actions = PanelViewModel::actionsFor(state, NativeLanguage(NativeLanguage::tr).nativeName());
        QTEST(ids(actions), "ids");
        QStringList shown;
        for (const auto &action : actions)
            shown.append(action.title);
        QCOMPARE(shown, titles);
        // Every row ends with "wrong" and starts with "listen", so the last and first entries can
        // be checked by position. A new action placed at either end would break these two lines.
        QCOMPARE(actions.last().enabled, wrongEnabled);
        QCOMPARE(actions.first().keys, (QStringList{"Ctrl", "P"}));
    }

    void disabledActionDoesNothing()
    {
        PanelViewModel model;
        // The state has a result but no runID, which leaves "wrong" disabled while "retry" stays
        // enabled.
        model.setState(done(result(true, false)));
        QSignalSpy requested(&model, &PanelViewModel::actionRequested);
        model.runAction(QStringLiteral("wrong"));
        QCOMPARE(requested.count(), 0);
        // The enabled action must get through the same call; otherwise a model that never emits
        // would pass the check above.
        model.runAction(QStringLiteral("retry"));
        QCOMPARE(requested.count(), 1);
    }

    void deferredFinish_data()
    {
        QTest::addColumn<PanelPhase>("phase");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<std::optional<SourceContext>>("source");
        QTest::addColumn<DeferredFinish>("finish");
        // The two sources differ only in the last field, the selection flag, so that flag alone
        // decides between replacing and copying.
        const SourceContext selected{QStringLiteral("Editor"), std::nullopt, 42, true};
        const SourceContext typed{QStringLiteral("Editor"), std::nullopt, 42, false};
        QTest::newRow("done with a selection replaces") << PanelPhase::done << true << std::optional(selected) << DeferredFinish::replace;
        QTest::newRow("done without a selection copies and closes") << PanelPhase::done << true << std::optional(typed) << DeferredFinish::copyAndClose;
        QTest::newRow("done without a source copies and closes") << PanelPhase::done << true << std::optional<SourceContext>() << DeferredFinish::copyAndClose;
        // A selection is present in this row and the next, yet nothing may be replaced: these
        // phases have no finished text, so the request is dropped instead of kept waiting.
        QTest::newRow("failed only disarms") << PanelPhase::failed << true << std::optional(selected) << DeferredFinish::disarm;
        QTest::newRow("back to input only disarms") << PanelPhase::input << true << std::optional(selected) << DeferredFinish::disarm;
        // The answer is none and not disarm, so the request stays armed until the run reaches done
        // or fails.
        QTest::newRow("streaming waits") << PanelPhase::streaming << true << std::optional(selected) << DeferredFinish::none;
        // This matches the first row except for the armed flag, so a finished run by itself must
        // not trigger a replacement.
        QTest::newRow("not armed") << PanelPhase::done << false << std::optional(selected) << DeferredFinish::none;
    }
    void deferredFinish()
    {
        QFETCH(PanelPhase, phase);
        QFETCH(bool, armed);
        QFETCH(std::optional<SourceContext>, source);
        QTEST(PanelViewModel::deferredFinish(phase, armed, source), "finish");
    }

    void phaseChangeFocusesAndFinishes()
    {
        PanelViewModel model;
        QSignalSpy finish(&model, &PanelViewModel::deferredFinishRequested);
        QSignalSpy phase(&model, &PanelViewModel::phaseChanged);
        PanelRunState state;
        state.phase = PanelPhase::streaming;
        // This arms the finish while the run is still streaming; the signal is due only once the
        // phase reaches done.
        state.replaceWhenDone = true;
        model.setState(state);
        QVERIFY(!model.fieldFocused());
        model.setState(state); // nothing changed: no notification
        // The one signal comes from the first setState, which left the initial phase for
        // streaming.
        QCOMPARE(phase.count(), 1);
        state.phase = PanelPhase::done;
        state.result = result(true, false);
        model.setState(state);
        QCOMPARE(finish.count(), 1);
        // No source was put into the state, so the armed finish falls back to copying and closing,
        // as in the table for deferredFinish.
        QCOMPARE(finish.first().first().value<DeferredFinish>(), DeferredFinish::copyAndClose);
        // The phase stays done here, so the focus can only come from the rewrite flag.
        state.retrying = true;
        model.setState(state);
        QVERIFY(model.fieldFocused());
    }

    // A result shown with its actions list open in one change (as a staged scene does):
    // the list's rows are there before the layout is told to open it.
    void actionsArriveBeforeTheListOpens()
    {
        PanelViewModel model;
        // Both lambdas write to one list at the moment of each signal, together with what the
        // model holds then, so the list shows the order in which a view would learn of the
        // changes.
        QStringList order;
        QObject::connect(&model, &PanelViewModel::actionsChanged, [&] {
            order.append(QStringLiteral("actions:%1").arg(model.actions().size()));
        });
        QObject::connect(&model, &PanelViewModel::overlaysChanged, [&] {
            order.append(QStringLiteral("overlays:%1").arg(model.actionsVisible()));
        });
        PanelRunState state = done(result(true, false));
        state.showActions = true;
        model.setState(state);
        // The first entry must come from the actions, which rules out any overlay signal before
        // them. Further signals in between are allowed, as long as one of them reports the list as
        // open, written as 1.
        QVERIFY2(order.size() >= 2 && order.first().startsWith(QLatin1String("actions:"))
                     && order.contains(QStringLiteral("overlays:1")),
                 qPrintable(order.join(u' ')));
        QVERIFY(!model.actions().isEmpty());
    }

    // The field takes the keys for a rewrite from memory also when the result and the
    // rewrite come in one change (a recent check opened for a rewrite from the empty
    // input), and gives them up when the rewrite ends or a run starts.
    void fieldFocusFollowsPhaseAndRewrite_data()
    {
        QTest::addColumn<PanelPhase>("fromPhase");
        QTest::addColumn<bool>("fromRetrying");
        QTest::addColumn<PanelPhase>("toPhase");
        QTest::addColumn<bool>("toRetrying");
        QTest::addColumn<bool>("focused");
        QTest::newRow("input to a rewrite at once") << PanelPhase::input << false << PanelPhase::done << true << true;
        QTest::newRow("result to a rewrite") << PanelPhase::done << false << PanelPhase::done << true << true;
        // The phase is done on both sides, so ending the rewrite is what takes the focus away.
        QTest::newRow("rewrite left") << PanelPhase::done << true << PanelPhase::done << false << false;
        QTest::newRow("input to the result") << PanelPhase::input << false << PanelPhase::done << false << false;
        QTest::newRow("a run started") << PanelPhase::input << false << PanelPhase::streaming << false << false;
        // The rewrite ends here as well, but the input phase keeps the field focused on its own.
        QTest::newRow("back to typing") << PanelPhase::done << true << PanelPhase::input << false << true;
    }
    void fieldFocusFollowsPhaseAndRewrite()
    {
        QFETCH(PanelPhase, fromPhase);
        QFETCH(bool, fromRetrying);
        QFETCH(PanelPhase, toPhase);
        QFETCH(bool, toRetrying);
        PanelViewModel model;
        PanelRunState state;
        state.phase = PanelPhase::reading; // a phase that moves to each starting state
        model.setState(state);
        // The second setState builds the starting point and the third makes the move under test;
        // only the focus after the last one is compared.
        state.phase = fromPhase;
        state.retrying = fromRetrying;
        state.result = result(true, false);
        model.setState(state);
        state.phase = toPhase;
        state.retrying = toRetrying;
        model.setState(state);
        QTEST(model.fieldFocused(), "focused");
    }
};

FEXLO_TEST(PanelViewModelTest)
#include "PanelViewModelTest.moc"
