/*
 * Checks what the panel's header and input area show for a given run state, and which requests the
 * user's typing and submitting lead to. A test builds a state, hands it to the model and reads the
 * texts and flags derived from it; some texts come from static functions that need no model. The
 * model doesn't carry out edits or runs itself: it emits signals, and the owner answers with a new
 * state. Tests for long, streamed and ended answers therefore pass several states in turn, since
 * the result depends on what the model held before.
 */
#include "app/panel/PanelInputModel.h"
#include "core/text/LanguageDetector.h"
#include "core/text/NativeLanguage.h"
#include "tests/app/panel/PanelPhaseNames.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {
// Sets the phase and the input alone; everything else keeps its default, so a test names just the
// fields it is about.
PanelRunState stateIn(const QString &phase, const QString &input = {})
{
    PanelRunState state;
    state.phase = phaseNamed(phase);
    state.input = input;
    return state;
}
} // namespace

class PanelInputModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hint texts name the user's language, and this setting is shared by the whole process, so
    // it is fixed before the first test.
    void initTestCase() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void placeholder_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<bool>("hintVisible");
        QTest::addColumn<bool>("sayItHint");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("typing") << "input" << false << false << false << "Write in English or Turkish…";
        QTest::newRow("say-it hint") << "input" << false << false << true
                                     << "Write it in Turkish — you'll get casual English";
        // Reading wins over the say-it hint, which is on in this row too.
        QTest::newRow("reading") << "reading" << false << false << true << "Reading your selection…";
        QTest::newRow("rewriting") << "done" << true << false << false << "Write it again from memory";
        QTest::newRow("rewriting, hint shows the first sentence") << "done" << true << true << false << "I goed home";
        // Retrying counts in the done phase alone; after a failure the flags are set but the
        // ordinary placeholder comes back.
        QTest::newRow("retrying outside done is not rewriting") << "failed" << true << true << false
                                                                << "Write in English or Turkish…";
    }
    void placeholder()
    {
        QFETCH(QString, phase);
        QFETCH(bool, retrying);
        QFETCH(bool, hintVisible);
        QFETCH(bool, sayItHint);
        QFETCH(QString, placeholder);
        PanelRunState state = stateIn(phase, QStringLiteral("I goed home"));
        state.retrying = retrying;
        state.retryHintVisible = hintVisible;
        state.sayItHint = sayItHint;
        QCOMPARE(PanelInputModel::placeholderFor(state, QStringLiteral("Turkish")), placeholder);
    }

    void modeBadge_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("input");
        // False leaves the state's inputMode unset, and the badge must then stay away even for
        // plainly Turkish text.
        QTest::addColumn<bool>("modeKnown");
        QTest::addColumn<QString>("badge");
        QTest::newRow("English shows none") << "input" << "I want to go home today." << true << "";
        QTest::newRow("Turkish says it") << "input" << "Bugün çok yorgunum ve eve gitmek istiyorum" << true
                                         << "Turkish → Say it";
        // One Turkish word, "yani", in an English sentence is enough for mixed. The rows go
        // through the real detector, so a change in its judgement shows here as well.
        QTest::newRow("mixed") << "input" << "I want to go home yani" << true << "Mixed → fix toward meaning";
        QTest::newRow("empty") << "input" << "" << true << "";
        QTest::newRow("gone once a run starts") << "streaming" << "Bugün çok yorgunum ve eve gitmek istiyorum" << true
                                                << "";
        // A long input is read off the main thread; until then no badge shows.
        QTest::newRow("not known yet") << "input" << "Bugün çok yorgunum ve eve gitmek istiyorum" << false << "";
    }
    void modeBadge()
    {
        QFETCH(QString, phase);
        QFETCH(QString, input);
        QFETCH(bool, modeKnown);
        QFETCH(QString, badge);
        // The language name is passed to the badge function as an argument, so these texts don't
        // depend on the current native language.
        PanelRunState state = stateIn(phase, input);
        // What the session reports for its input.
        if (modeKnown)
            state.inputMode = LanguageDetector::detect(input).mode;
        QCOMPARE(PanelInputModel::modeBadgeFor(state, QStringLiteral("Turkish")), badge);
    }

    void loaderLabel_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        QTest::newRow("reading from an app") << "reading" << "Text Editor" << "check" << "Reading from Text Editor…";
        // No app name leaves the source unset, and the label falls back to "the app". Once
        // streaming, the source no longer matters and the mode picks the label.
        QTest::newRow("reading without a source") << "reading" << "" << "check" << "Reading from the app…";
        QTest::newRow("fixing") << "streaming" << "Text Editor" << "check" << "Fixing…";
        QTest::newRow("fixing mixed") << "streaming" << "" << "mixed" << "Fixing…";
        QTest::newRow("saying it") << "streaming" << "" << "say" << "Saying it in English…";
        QTest::newRow("no loader when done") << "done" << "" << "check" << "";
    }
    void loaderLabel()
    {
        QFETCH(QString, phase);
        QFETCH(QString, app);
        QFETCH(QString, mode);
        QFETCH(QString, label);
        PanelRunState state = stateIn(phase);
        if (!app.isEmpty())
            state.source = SourceContext{app, std::nullopt, 1, true};
        // The optional is read without a check, so each row must name a mode that fromRawValue()
        // knows.
        state.mode = *InputMode::fromRawValue(mode);
        QCOMPARE(PanelInputModel::loaderLabelFor(state), label);
    }

    void phaseContent_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("streamed");
        QTest::addColumn<bool>("aiOff");
        QTest::addColumn<bool>("editorEnabled");
        QTest::addColumn<bool>("skeleton");
        QTest::addColumn<bool>("banner");
        // Three separate rules: the editor is closed only while streaming, the skeleton shows as
        // long as no text has streamed, and the banner needs both the input phase and AI services
        // off.
        QTest::newRow("input, AI off: banner") << "input" << "" << true << true << true << true;
        QTest::newRow("input, AI on: no banner") << "input" << "" << false << true << true << false;
        QTest::newRow("reading: skeleton, no banner") << "reading" << "" << true << true << true << false;
        QTest::newRow("streaming, nothing yet: skeleton") << "streaming" << "" << true << false << true << false;
        // A single space already counts as streamed text. Testing for blank instead of empty would
        // keep the skeleton over an answer that has begun.
        QTest::newRow("streaming a space: text, not skeleton") << "streaming" << " " << false << false << false << false;
        QTest::newRow("streaming text") << "streaming" << "I went" << false << false << false << false;
        QTest::newRow("failed: no banner") << "failed" << "" << true << true << true << false;
    }
    void phaseContent()
    {
        QFETCH(QString, phase);
        QFETCH(QString, streamed);
        QFETCH(bool, aiOff);
        QFETCH(bool, editorEnabled);
        QFETCH(bool, skeleton);
        QFETCH(bool, banner);
        PanelInputModel model;
        // Set apart from the run state, as a setting of the model; the state handed over next must
        // not undo it.
        model.setAiServicesOff(aiOff);
        PanelRunState state = stateIn(phase);
        state.streamed = streamed;
        model.setState(state);
        QCOMPARE(model.editorEnabled(), editorEnabled);
        QCOMPARE(model.showSkeleton(), skeleton);
        // With the skeleton there is no streamed text, so the two never show together.
        QCOMPARE(model.streamedText(), skeleton ? QString() : streamed);
        QCOMPARE(model.aiBanner().isEmpty(), !banner);
        if (banner)
            QCOMPARE(model.aiBanner(), QStringLiteral("AI services are off, so the offline helper answers. Turn them "
                                                      "on in Settings → Advanced."));
    }

    // The answer handed over a frame at a time is followed, never kept: a copy held by the
    // model would make the session's next piece copy the whole answer so far.
    void theStreamedAnswerIsFollowedNotKept()
    {
        PanelInputModel model;
        model.setState(stateIn(QStringLiteral("streaming")));
        // Long enough that only its tail is shown.
        QString answer = QStringLiteral("I went home ").repeated(StreamTail::defaultKeep);
        // Each call hands over the whole answer so far, not the new piece.
        model.setStreamed(answer);
        QVERIFY(model.streamedText().endsWith(QStringLiteral("I went home ")));
        // QString shares its data between copies. Detached means that this string is the sole
        // owner, so the append below can grow it without first copying it.
        QVERIFY(answer.isDetached());
        answer += QStringLiteral("and slept.");
        model.setStreamed(answer);
        // The expected ending spans the join of old and new text, so the tail must have followed
        // the append without losing or repeating anything.
        QVERIFY(model.streamedText().endsWith(QStringLiteral("home and slept.")));
        QVERIFY(answer.isDetached());
    }

    // The stream's text items go a turn after the stream ends; whatever streams by then
    // keeps its own.
    void streamPiecesAfterTheStreamEnds_data()
    {
        QTest::addColumn<QStringList>("phases");
        QTest::addColumn<QString>("left");
        QTest::newRow("done") << QStringList{"done"} << "";
        QTest::newRow("failed") << QStringList{"failed"} << "";
        // The first stream's removal is still waiting when the second begins. It must not take the
        // new stream's text with it.
        QTest::newRow("a new stream begins before the turn") << QStringList{"done", "streaming"} << "The second answer";
        QTest::newRow("and ends again") << QStringList{"done", "streaming", "done"} << "";
    }
    void streamPiecesAfterTheStreamEnds()
    {
        QFETCH(QStringList, phases);
        QFETCH(QString, left);
        PanelInputModel model;
        PanelRunState state = stateIn(QStringLiteral("streaming"));
        state.streamed = QStringLiteral("The first answer, long enough to show");
        model.setState(state);
        // Fetched once and used to the end, so the same list has to serve both streams.
        QAbstractListModel *pieces = model.streamPieces();
        QCOMPARE(pieces->rowCount(), 1);
        // The states follow each other without an event-loop turn in between, so a removal queued
        // by "done" is still pending when the next phase arrives.
        for (const QString &phase : std::as_const(phases)) {
            state = stateIn(phase);
            state.streamed = phase == QStringLiteral("streaming") ? QStringLiteral("The second answer") : QString();
            model.setState(state);
        }
        // Where nothing should be left, this waits for the queued removal. In the row that keeps
        // its text the count is right from the start.
        QTRY_COMPARE(pieces->rowCount(), left.isEmpty() ? 0 : 1);
        // Another turn changes nothing.
        QCoreApplication::processEvents();
        // The second look matters most for the row that keeps its text: a removal that came late
        // would empty the list only now.
        QCOMPARE(pieces->rowCount(), left.isEmpty() ? 0 : 1);
        if (!left.isEmpty())
            QCOMPARE(pieces->data(pieces->index(0), pieces->roleNames().key("piece")).toString(), left);
        QCOMPARE(model.streamedText(), left);
    }

    void hints_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("first");
        QTest::newRow("empty") << "" << "Write the message you want to send.";
        // The hint asks whether the input is empty, not whether it is blank. Submitting is
        // stricter and treats a lone space as nothing typed.
        QTest::newRow("a space is text") << " " << "Press ↩ to fix it at your level.";
    }
    void hints()
    {
        QFETCH(QString, input);
        QFETCH(QString, first);
        PanelInputModel model;
        model.setState(stateIn(QStringLiteral("input"), input));
        QCOMPARE(model.hintPrimary(), first);
        QCOMPARE(model.hintSecondary(),
                 QStringLiteral("Try English first. If you get stuck, write it in Turkish and Quendix will say it for you."));
    }

    // Return or "Go": a blank input asks for text; text starts a fix and clears the note.
    void submitting_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("retrying");
        // Exactly one of the three may happen in each row; the checks below also count the other
        // two.
        QTest::addColumn<QString>("request"); // fix, note or grade
        QTest::newRow("text") << "input" << "I goed home" << false << "fix";
        QTest::newRow("empty") << "input" << "" << false << "note";
        // Spaces and a line break alone are no message: no run is requested, and the user gets the
        // note instead.
        QTest::newRow("blank") << "input" << " \n " << false << "note";
        QTest::newRow("typed while reading") << "reading" << "I goed" << false << "fix";
        QTest::newRow("after a failure") << "failed" << "I goed" << false << "fix";
        // In a rewrite, submitting asks for the new attempt to be graded and must not start
        // another fix of the message.
        QTest::newRow("rewriting grades") << "done" << "I goed" << true << "grade";
    }
    void submitting()
    {
        QFETCH(QString, phase);
        QFETCH(QString, input);
        QFETCH(bool, retrying);
        QFETCH(QString, request);
        PanelInputModel model;
        PanelRunState state = stateIn(phase, input);
        state.retrying = retrying;
        model.setState(state);
        // Both signals are watched in every row, so a submit that sent two requests, or the wrong
        // one, would be noticed.
        QSignalSpy fix(&model, &PanelInputModel::fixRequested);
        QSignalSpy grade(&model, &PanelInputModel::retryCheckRequested);
        model.submit();
        QCOMPARE(fix.size(), request == QLatin1String("fix") ? 1 : 0);
        QCOMPARE(grade.size(), request == QLatin1String("grade") ? 1 : 0);
        QCOMPARE(model.inlineNote(), request == QLatin1String("note") ? PanelInputModel::emptySubmitNote() : QString());
        QCOMPARE(PanelInputModel::emptySubmitNote(), QStringLiteral("Type a message first, then press ↩."));
    }

    void theNoteGoesWithTextOrASubmit()
    {
        PanelInputModel model;
        model.setState(stateIn(QStringLiteral("input")));
        // With an empty input this leaves the note behind, the starting point for both edits
        // below.
        model.submitText();
        QVERIFY(!model.inlineNote().isEmpty());
        // Deleting to empty keeps it; typing removes it.
        model.editText(QString());
        QVERIFY(!model.inlineNote().isEmpty());
        // Created after the edit to empty, so the count covers just the typed "H".
        QSignalSpy edited(&model, &PanelInputModel::inputEdited);
        model.editText(QStringLiteral("H"));
        QVERIFY(model.inlineNote().isEmpty());
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited[0][0].toString(), QStringLiteral("H"));
    }

    void editsGoToTheRightField_data()
    {
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("inputEdits");
        QTest::addColumn<int>("retryEdits");
        QTest::newRow("the message") << false << "I goed home!" << 1 << 0;
        // Setting a text the field already holds is no edit. An editor that reports back what it
        // was just given therefore causes no signal.
        QTest::newRow("the same text does nothing") << false << "I goed home" << 0 << 0;
        QTest::newRow("the rewrite never changes the message") << true << "I went" << 0 << 1;
        QTest::newRow("the same rewrite does nothing") << true << "draft" << 0 << 0;
    }
    void editsGoToTheRightField()
    {
        QFETCH(bool, retrying);
        QFETCH(QString, typed);
        QFETCH(int, inputEdits);
        QFETCH(int, retryEdits);
        PanelInputModel model;
        PanelRunState state = stateIn(QStringLiteral("done"), QStringLiteral("I goed home"));
        state.retrying = retrying;
        // Set in every row, also when not retrying, so that a model looking at the wrong field
        // would show or compare the wrong text.
        state.retryText = QStringLiteral("draft");
        model.setState(state);
        QCOMPARE(model.editorText(), retrying ? QStringLiteral("draft") : QStringLiteral("I goed home"));
        QSignalSpy input(&model, &PanelInputModel::inputEdited);
        QSignalSpy retry(&model, &PanelInputModel::retryTextEdited);
        model.editText(typed);
        // Both counts are checked, because the rule has two halves: the right field gets the edit,
        // and the other one gets none.
        QCOMPARE(input.size(), inputEdits);
        QCOMPARE(retry.size(), retryEdits);
    }

    // A long text reaches the header cut at a cluster boundary; what the user does to the
    // cut text applies to the whole, and select-all asks for the whole first.
    void aLongTextReachesTheHeaderCut_data()
    {
        QTest::addColumn<bool>("retrying");
        QTest::newRow("the message") << false;
        QTest::newRow("the rewrite") << true;
    }
    void aLongTextReachesTheHeaderCut()
    {
        QFETCH(bool, retrying);
        // A family emoji (several code points, one cluster) across the limit: the cut
        // comes before it.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // Three characters short of the limit, while the emoji takes eight UTF-16 units, so the
        // limit falls inside it. The cut moves back to the cluster's start and leaves exactly this
        // head.
        const QString head(PanelInputModel::headerChars - 3, u'a');
        const QString whole = head + family + QStringLiteral(" and the rest of a long selection");
        PanelInputModel model;
        // The long text goes into the field being edited. In a rewrite the message is short, so a
        // cut can only come from the rewrite.
        PanelRunState state = stateIn(QStringLiteral("done"), retrying ? QStringLiteral("short") : whole);
        state.retrying = retrying;
        state.retryText = retrying ? whole : QString();
        model.setState(state);
        QVERIFY(model.editorCut());
        QCOMPARE(model.editorText(), head);

        QSignalSpy input(&model, &PanelInputModel::inputEdited);
        QSignalSpy retry(&model, &PanelInputModel::retryTextEdited);
        QSignalSpy &edits = retrying ? retry : input;
        // Typing at the cut: the unseen rest follows the typed text.
        const QString typed = head + QStringLiteral("!");
        model.editText(typed);
        QCOMPARE(edits.size(), 1);
        // The part after the cut is taken from the whole text and put behind what was typed: the
        // "!" lands between the head and the emoji, and nothing unseen is lost.
        const QString edited = typed + whole.mid(head.size());
        QCOMPARE(edits.last().first().toString(), edited);
        // The owner stores the edit; the header keeps the text it holds, so the editor's
        // cursor stays where it was.
        (retrying ? state.retryText : state.input) = edited;
        model.setState(state);
        // The stored text is the long one again, yet the header isn't cut anew from it; it still
        // shows the head with the "!".
        QCOMPARE(model.editorText(), typed);

        model.showWholeText();
        QVERIFY(!model.editorCut());
        QCOMPARE(model.editorText(), edited);
        // With the whole text in the editor there is no hidden rest to append, so "x" replaces
        // everything.
        model.editText(QStringLiteral("x"));
        QCOMPARE(edits.last().first().toString(), QStringLiteral("x"));

        // A new run shows its text cut again.
        state.phase = phaseNamed(QStringLiteral("streaming"));
        // Leaving the rewrite puts the message back into the header in both rows, so from here the
        // long text is the input.
        state.retrying = false;
        state.input = whole;
        model.setState(state);
        // The request to see the whole text ends with the run it was made in.
        QCOMPARE(model.editorText(), head);
    }

    void tryAgainOnlyAfterAFailure()
    {
        PanelInputModel model;
        QSignalSpy retry(&model, &PanelInputModel::retryRequested);
        model.setState(stateIn(QStringLiteral("input"), QStringLiteral("x")));
        // Ignored outside the failed phase, even though there is an input that could be sent
        // again.
        model.retry();
        QCOMPARE(retry.size(), 0);
        PanelRunState failed = stateIn(QStringLiteral("failed"), QStringLiteral("x"));
        failed.failure = QStringLiteral("Can't reach Quendix. Check your connection.");
        model.setState(failed);
        QCOMPARE(model.failure(), failed.failure);
        QCOMPARE(model.retryTitle(), QStringLiteral("Try Again"));
        // The same call after a failure sends one request; running the check again is up to
        // whoever receives it.
        model.retry();
        QCOMPARE(retry.size(), 1);
    }
};

FEXLO_TEST(PanelInputModelTest)
#include "PanelInputModelTest.moc"
