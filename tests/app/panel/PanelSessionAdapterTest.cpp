/*
 * Drives the panel's session adapter the way a user does, with keys, bar buttons, typed text and
 * rows of the actions list, and checks what arrives at the session, the views, the clipboard, the
 * drill's store and the panel's owner. The tests run over an AdapterFixture, which scripts the
 * service's answers and moves time by hand, so a run ends or a mark expires when the test says so.
 * A script has to be queued before the text is submitted, because the run takes it when it starts.
 * Session changes reach the views at the event loop's next turn, so tests settle before they read
 * a view, unless a key or an input from a view has just brought it up to date. Session phase,
 * adapter state and store contents are read directly.
 */
#include "app/panel/ActionsMenuModel.h"
#include "app/panel/BottomBarModel.h"
#include "app/panel/FeedbackCardModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSessionAdapter.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/panel/StatusLineModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/session/SessionRecording.h"
#include "app/speech/AlignedSpeechPlayer.h"
#include "app/speech/QtSpeechAudio.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "core/text/Unicode.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/app/store/FileSizeLimit.h"
#include "tests/app/speech/SilentWav.h"
#include "tests/app/speech/SpeechFakes.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// What the panel's owner was asked to do, in order: "close", "replace:<fix>:<app or ->".
using Log = QStringList;

// Takes the paste's place and writes down what would have been pasted. The text and target come by
// value, since a coroutine's reference parameters may dangle once the caller goes on. A QCoro task
// starts at the call and nothing is awaited here, so the entry is in the log when the call
// returns; `log` has to outlive it.
QCoro::Task<ReplaceOutcome> recordReplace(Log *log, QString fix, std::optional<SourceContext> target)
{
    log->append(QStringLiteral("replace:%1:%2").arg(fix, target ? target->appName : QStringLiteral("-")));
    co_return ReplaceOutcome::pasted;
}

// The source given to runs that start from a selection. Its app name is what the tests look for in
// the log and in "Reading from Editor…"; runs with typed text pass std::nullopt instead.
const SourceContext editorWithSelection{QStringLiteral("Editor"), QStringLiteral("org.example.editor"), 42, true};

// A session, the panel's view models and the adapter between them, over a fake
// clipboard that already holds the user's own text.
struct AdapterFixture
{
    // Stays the first member: audio and player are built from its clock, and the adapter refers to
    // its session and prefs. Members are destroyed in reverse order, so it outlives them all.
    SessionFixture f;
    FakeClipboard clipboard;
    // Filled by both the close and the replace service, so one list shows their order as well as
    // their number.
    Log log;
    PanelViewModel panel;
    ResultViewModel result{nullptr};
    PanelInputModel input;
    BottomBarModel bar;
    StatusLineModel status;
    // Listen: speech requests wait until the test answers them; the audio plays on the
    // fake clock unless the test hands in another output.
    std::shared_ptr<ScriptedSpeechClient> speech = std::make_shared<ScriptedSpeechClient>();
    // Has to come before `player`, which is constructed from it: members are initialised in the
    // order they are declared, whatever the initialiser list says. It is a ClockAudio unless the
    // constructor was given another output, and a test that casts it relies on that.
    std::shared_ptr<SpeechAudio> audio;
    AlignedSpeechPlayer player;
    // The drill's records, and the feedback reports handed to the outbox with the outcome
    // each one gets.
    std::unique_ptr<ModelContainer> store = makeModelContainer(true);
    QList<FeedbackRequest> reports;
    // Read when a report is sent, so a test that wants another outcome sets it before it submits
    // the card.
    FeedbackOutcome outcome = FeedbackOutcome::sent();
    // Built at the end of the constructor, once its services are filled in, and kept as the last
    // member so that it is destroyed first, while the views, store, player and clipboard it points
    // to still exist.
    std::unique_ptr<PanelSessionAdapter> adapter;

    // `storeFile`: the store is opened there, not in memory.
    explicit AdapterFixture(std::shared_ptr<SpeechAudio> output = nullptr, const QString &storeFile = {})
        : audio(output ? std::move(output) : std::make_shared<ClockAudio>(f.clock))
        , player(audio, f.clock)
    {
        // The store is swapped before its plain pointer goes into the services. Replacing it after
        // that would leave the adapter pointing at a destroyed container.
        if (!storeFile.isEmpty())
            store = makeModelContainer(false, storeFile);
        f.goLive();
        clipboard.setText(QStringLiteral("the user's own text"));
        // Set back after the fixture has put its own text there, so a test that finds 0 knows that
        // nothing was written since.
        clipboard.changes = 0;
        // The player gets a function to ask for the client, not the client itself. A test can
        // therefore set another function later, for instance one that returns null to act as a
        // missing service.
        player.setClient([this]() -> std::shared_ptr<SpeechClient> { return speech; });
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        // The lambda is a plain function that passes on the coroutine's task, with the address of
        // the fixture's log; text and target are moved along.
        services.replace = [this](QString fix, std::optional<SourceContext> target) {
            return recordReplace(&log, std::move(fix), std::move(target));
        };
        // Does what closing the panel means for the session: it notes the request, then cancels
        // the run. When a selection is replaced, "close" has to be in the log before "replace:…",
        // as the panel must be gone before the paste.
        services.closePanel = [this] {
            log.append(QStringLiteral("close"));
            f.session->cancel();
        };
        services.listen = &player;
        // A plain pointer: the fixture keeps ownership, and the container must not be replaced
        // from here on.
        services.store = store.get();
        // A coroutine that awaits nothing, so the report is in `reports` as soon as the service
        // has been called. It reaches the fixture through the captured `this`, which means the
        // fixture may not be moved or destroyed while the adapter can still send.
        services.sendFeedback = [this](QString runID, FeedbackVerdict verdict,
                                       std::optional<QString> note) -> QCoro::Task<FeedbackOutcome> {
            reports.append(FeedbackRequest(std::move(runID), verdict, std::move(note)));
            co_return outcome;
        };
        // The braces fill Views by position, so the order of the addresses has to match the order
        // of its fields.
        adapter = std::make_unique<PanelSessionAdapter>(
            *f.session, *f.prefs, PanelSessionAdapter::Views{&panel, &result, &input, &bar, &status}, std::move(services));
    }

    CorrectionSession &session() { return *f.session; }

    // Types a text and runs a fix to its result.
    void fixToDone(std::optional<SourceContext> source = std::nullopt,
                   QString corrected = QStringLiteral("I went home."),
                   QList<CorrectionResult::Alternative> alternatives = {}, bool withMistake = true)
    {
        CorrectionResult answer = makeAnswer(corrected, InputMode::check, withMistake);
        answer.didYouMean = std::move(alternatives);
        TestAPI::Script script;
        // The last event brings the run id "run-1", which the feedback reports have to carry; a
        // run without that event has no id, and feedback is then refused.
        script.events = {StreamEvent::delta(corrected), StreamEvent::result(answer),
                         StreamEvent::done(10, 5, QStringLiteral("run-1"))};
        // Queued before submitText() below, which starts the run that takes the script.
        f.liveAPI->scripts.push_back(script);
        session().reset(source);
        SessionFixture::settle(); // the user types into the panel as it shows the reset
        input.editText(QStringLiteral("I goed home."));
        input.submitText();
        // A failed QVERIFY returns from this helper, not from the test that called it. The test is
        // marked as failed but runs on, so later failures in it may just follow from this one.
        QVERIFY(waitForEndShown());
        QCOMPARE(session().phase(), CorrectionPhase::done());
    }

    // Waits for the run's end and lets the views show it: they are renewed at the event
    // loop's next turn, which a wait bounded in time (on a busy machine) may return before.
    bool waitForEndShown()
    {
        // On a timeout nothing is settled and the caller gets false, so its QVERIFY stops before
        // it reads views that still show the running phase.
        if (!f.waitForEnd())
            return false;
        SessionFixture::settle();
        return true;
    }

    // Returns whether the adapter took the key. False means that the key is left to whoever has
    // the focus, such as the editor or the open actions list.
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return adapter->handleKey(key, mods); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in `_data` fills the table
// for the slot it is named after, which then runs once for each row. Fixtures are local to the
// test bodies, so session, clipboard and store start afresh for each row.
class PanelSessionAdapterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each row of a table. The language is set for the whole process, so
    // it is put back here in case an earlier test in the same program changed it.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    // Follows one run from reading a selection through streaming to done, and checks at each stage
    // that title, loader, editor and buttons match the session's phase.
    void theViewsFollowTheSession()
    {
        AdapterFixture a;
        a.session().reset(editorWithSelection);
        SessionFixture::settle(); // the views are renewed at the event loop's next turn
        QCOMPARE(a.panel.phaseName(), QStringLiteral("reading"));
        QCOMPARE(a.input.loaderLabel(), QStringLiteral("Reading from Editor…"));
        QCOMPARE(a.input.placeholder(), QStringLiteral("Reading your selection…"));
        a.input.editText(QStringLiteral("I goed home."));
        a.input.submitText(); // Return while reading fixes the typed text instead
        QCOMPARE(a.session().phase(), CorrectionPhase::streaming());
        QCOMPARE(a.f.liveAPI->calls.size(), 1);
        // A copy of the handle that feeds the run: what is yielded through the copy arrives in the
        // session's stream.
        auto producer = a.f.liveAPI->calls[0].producer;
        producer.yield(StreamEvent::delta(QStringLiteral("I went")));
        SessionFixture::settle();
        QCOMPARE(a.input.streamedText(), QStringLiteral("I went"));
        // The editor is locked while the answer streams in; the text that was sent must not change
        // under it.
        QVERIFY(!a.input.editorEnabled());
        QCOMPARE(a.bar.buttons().first().id, QStringLiteral("cancel"));
        producer.yield(StreamEvent::result(makeAnswer(QStringLiteral("I went home."))));
        // The stream ends without a done event. A result followed by the end of the stream is
        // enough for the phase to become done.
        producer.finish();
        QVERIFY(a.waitForEndShown());
        QCOMPARE(a.panel.phaseName(), QStringLiteral("done"));
        QVERIFY(a.result.hasResult());
        QCOMPARE(a.bar.pillTitle(), QStringLiteral("Replace"));
        QVERIFY(!a.adapter->state().diffTokens.isEmpty());
    }

    // The changes of one turn of the event loop (a reset alone sets a dozen fields)
    // renew the views once, at that turn's end; a key, or an input from a view, is taken
    // on what the views show for the changes made so far, and its outcome shows at once.
    void changesOfOneTurnRenewTheViewsOnce()
    {
        AdapterFixture a;
        SessionFixture::settle();
        // Counts renewals through the bar's one signal. It is made after the settle above, so the
        // renewals of the fixture's own setup are not counted.
        QSignalSpy renewed(&a.bar, &BottomBarModel::changed);
        a.session().reset(editorWithSelection);
        a.session().setDrillRevision(a.session().drillRevision() + 1);
        a.session().setShowActions(true);
        a.session().setShowActions(false);
        // Still 0 after four calls on the session, because the event loop hasn't turned since. A
        // view renewed directly by each setter would already be counted here.
        QCOMPARE(renewed.size(), 0);
        SessionFixture::settle();
        QCOMPARE(renewed.size(), 1);
        QCOMPARE(a.panel.phaseName(), QStringLiteral("reading"));

        // Typed and sent in one turn: the text sent is the one typed.
        a.input.editText(QStringLiteral("I goed home."));
        // Read without a settle in between: an edit that comes from a view shows its outcome at
        // once, so the reading phase's Cancel has already given way to Go.
        QCOMPARE(a.bar.buttons().first().title, QStringLiteral("Go"));
        a.input.submitText();
        QCOMPARE(a.f.liveAPI->calls.size(), 1);
        QCOMPARE(a.panel.phaseName(), QStringLiteral("streaming"));
        // No script was queued, so this run would stay open. It is ended here, without a result,
        // before fixToDone() starts the next one.
        a.f.liveAPI->calls[0].producer.finish();
        QVERIFY(a.f.waitForEnd());

        a.fixToDone();
        SessionFixture::settle();
        // Set on the session directly and not settled, so the views don't show the rewrite yet
        // when Escape arrives. If the key acted on the old views, it would close the panel and
        // "close" would be in the log.
        a.session().setRetrying(true);
        QVERIFY(a.key(Qt::Key_Escape)); // leaves the rewrite, not the panel
        QVERIFY(!a.session().retrying());
        QCOMPARE(a.log, Log{});
        QVERIFY(a.key(Qt::Key_Escape)); // now closes
        QCOMPARE(a.log, Log{"close"});
    }

    // Pieces that arrive together reach the view as one change; a piece after a pause
    // shows at the next turn of the event loop, in the view's text pieces.
    void streamedPiecesReachTheViewOncePerFrame()
    {
        AdapterFixture a;
        a.session().reset(std::nullopt);
        a.input.editText(QStringLiteral("I goed home."));
        a.input.submitText();
        auto producer = a.f.liveAPI->calls[0].producer;
        // Both spies start after the submit, so the change into streaming isn't counted, just what
        // the pieces cause.
        QSignalSpy changed(&a.input, &PanelInputModel::changed);
        QSignalSpy shown(&a.input, &PanelInputModel::streamedTextChanged);
        QAbstractListModel *pieces = a.input.streamPieces();
        QString answer;
        // 4,000 characters: shown whole.
        for (int k = 0; k < 500; ++k) {
            // The number is padded to three digits, so k = 7 gives "word007 ", eight characters
            // with its space. 500 such pieces make the 4,000 characters.
            const QString piece = QStringLiteral("word%1 ").arg(k, 3, 10, QLatin1Char('0'));
            answer += piece;
            producer.yield(StreamEvent::delta(piece));
        }
        SessionFixture::settle();
        QCOMPARE(a.input.streamedText(), answer);
        QCOMPARE(a.session().streamed(), answer);
        // The first piece's own change (its latency) and the burst's one hand-over.
        QVERIFY2(changed.size() + shown.size() <= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(changed.size()).arg(shown.size())));
        // The adapter's own state has to hold the full text as well, not just the view and the
        // session.
        QCOMPARE(a.adapter->state().streamed, answer);

        // A later piece is one more hand-over, and the view's text pieces follow it.
        shown.clear();
        // The model may lengthen its last row, add a row or drop one when text arrives. The test
        // asks for some change among the three and leaves open which, so the way the text is cut
        // can change without breaking it.
        QSignalSpy piecesChanged(pieces, &QAbstractItemModel::dataChanged);
        QSignalSpy piecesAdded(pieces, &QAbstractItemModel::rowsInserted);
        QSignalSpy piecesRemoved(pieces, &QAbstractItemModel::rowsRemoved);
        // A wait in real time, 5 ms longer than one frame. Without the pause the next piece could
        // fall in the burst's frame and be held back, and the settle below would not show it.
        QTest::qWait(int(PanelSessionAdapter::streamFrame.count()) + 5);
        producer.yield(StreamEvent::delta(QStringLiteral("end.")));
        SessionFixture::settle();
        QCOMPARE(shown.size(), 1);
        QVERIFY(piecesChanged.size() + piecesAdded.size() + piecesRemoved.size() > 0);
        // The role is found by its name, as the view finds it. key() gives -1 when no role has
        // that name, and the next line turns that into a failure instead of reading empty rows.
        const int pieceRole = pieces->roleNames().key("piece", -1);
        QVERIFY(pieceRole >= 0);
        QString laidOut;
        for (int row = 0; row < pieces->rowCount(); ++row)
            laidOut += pieces->data(pieces->index(row), pieceRole).toString();
        // The rows joined in order must give the text exactly, so nothing is lost or doubled where
        // one piece ends and the next begins.
        QCOMPARE(laidOut, a.input.streamedText());
        // The burst's last piece is "word499 " with its space, so "end." follows it directly.
        QVERIFY(a.input.streamedText().endsWith(QStringLiteral("word499 end.")));
        producer.finish();
    }

    // Two conditions make an input long: at least 23 words, and an answer with a mistake. The rows
    // stand on both sides of the word limit, and the last one has enough words but no mistake.
    void longInput_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("mistake");
        QTest::addColumn<bool>("isLong");
        QTest::newRow("22 words") << 22 << true << false;
        QTest::newRow("23 words") << 23 << true << true;
        QTest::newRow("23 words without a mistake") << 23 << false << false;
    }
    void longInput()
    {
        QFETCH(int, words);
        QFETCH(bool, mistake);
        QFETCH(bool, isLong);
        // Starts with two spaces and puts two after each word, so that only real words may count.
        // With 22 words there are 46 spaces; splitting at each one without dropping the empty
        // parts would give 47 parts and wrongly pass the limit.
        QString input = QStringLiteral("  ");
        for (int i = 0; i < words; ++i)
            input += QStringLiteral("word  ");
        // The answer's text is a single "x", so the outcome can come only from the words of the
        // input.
        QCOMPARE(PanelSessionAdapter::isLongInput(input, makeAnswer(QStringLiteral("x"), InputMode::check, mistake)), isLong);
        // Without a result the input does not count as long, however many words it has.
        QVERIFY(!PanelSessionAdapter::isLongInput(input, std::nullopt));
    }

    // A done phase without a result has nothing to copy: the clipboard keeps the user's
    // text and nothing says "Copied", whichever way the copy is asked for.
    void copyingWithoutAResultLeavesTheClipboardAlone_data()
    {
        // Ctrl+Return is the one way here that also closes the panel, and it does so even though
        // there was nothing to copy.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << "return" << false;
        QTest::newRow("Ctrl+C") << "ctrl-c" << false;
        QTest::newRow("the Copy chip") << "chip" << false;
        QTest::newRow("Ctrl+Return without a selection") << "ctrl-return" << true;
    }
    void copyingWithoutAResultLeavesTheClipboardAlone()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        AdapterFixture a;
        // Sets the phase without a run, which gives a done session that holds no result.
        a.session().setPhase(CorrectionPhase::done());
        SessionFixture::settle(); // the chips pressed are the ones shown
        QVERIFY(!a.session().result());
        if (how == QLatin1String("return"))
            QVERIFY(a.key(Qt::Key_Return));
        else if (how == QLatin1String("ctrl-c"))
            QVERIFY(a.key(Qt::Key_C, Qt::ControlModifier));
        else if (how == QLatin1String("chip"))
            a.bar.press(QStringLiteral("copy"));
        else
            QVERIFY(a.key(Qt::Key_Return, Qt::ControlModifier));
        QCOMPARE(a.clipboard.text(), std::optional<QString>(QStringLiteral("the user's own text")));
        // The text alone would not show a write of the same text; the count does.
        QCOMPARE(a.clipboard.changes, 0);
        QVERIFY(!a.bar.copied());
        QCOMPARE(a.bar.buttons().first().title, QStringLiteral("Copy"));
        QCOMPARE(a.log, closes ? Log{"close"} : Log{});
        // Returns false when there is nothing to copy, so a caller can tell that the clipboard was
        // left as it was.
        QVERIFY(!a.adapter->copyResult());
    }

    // Each button of each state of the bottom bar, clicked as the view clicks it, reaches
    // the session: Go fixes (also after a failure and over a selection being read),
    // Cancel closes, Copy copies, the pill replaces or opens the actions list, and in a
    // rewrite Check grades it and Back leaves it.
    void barButtonsReachTheSession_data()
    {
        // `setup` names the state to build, and may carry more after a colon: "reading:typed"
        // types over the reading, "rewriting:<text>" types that text into the rewrite. The columns
        // after `button` are what must hold once it is pressed.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<Log>("log");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<std::optional<bool>>("retryCorrect");
        QTest::addColumn<bool>("actionsOpen");
        const QString own = QStringLiteral("the user's own text");
        const QString fix = QStringLiteral("I went home.");
        // The grade has three states: no value while nothing has been graded, true for a right
        // rewrite and false for a wrong one.
        const std::optional<bool> ungraded;
        const Log closed{"close"};
        QTest::newRow("input: Go") << "typed" << "go" << "streaming" << Log{} << own << false << ungraded << false;
        QTest::newRow("failed: Go") << "failed" << "go" << "streaming" << Log{} << own << false << ungraded << false;
        QTest::newRow("reading: Cancel") << "reading" << "cancel" << "reading" << closed << own << false << ungraded
                                         << false;
        // While a selection is being read the first button is Cancel; typed text turns it into Go,
        // and pressing that starts a run without waiting for the selection.
        QTest::newRow("reading, typed: Go") << "reading:typed" << "go" << "streaming" << Log{} << own << false
                                            << ungraded << false;
        QTest::newRow("streaming: Cancel") << "streaming" << "cancel" << "streaming" << closed << own << false
                                           << ungraded << false;
        QTest::newRow("done: Copy") << "done" << "copy" << "done" << Log{} << fix << false << ungraded << false;
        // The clipboard still holds the user's own text here, because the replace service of the
        // fixture just writes to the log. The order of the two entries matters: the panel closes
        // first.
        QTest::newRow("done: Replace") << "done" << "replace" << "done" << Log{"close", "replace:I went home.:Editor"}
                                       << own << false << ungraded << false;
        QTest::newRow("done: the actions toggle") << "done" << "actions" << "done" << Log{} << own << false
                                                  << ungraded << true;
        // A grade does not end the rewrite: `retrying` stays true, so the user sees the outcome
        // and can type again.
        QTest::newRow("rewriting: Check, the fix") << "rewriting:I went home." << "check" << "done" << Log{} << own
                                                   << true << std::optional<bool>(true) << false;
        QTest::newRow("rewriting: Check, the old mistake") << "rewriting:I goed home." << "check" << "done" << Log{}
                                                           << own << true << std::optional<bool>(false) << false;
        // Back leaves without grading, even though the text typed was the right fix.
        QTest::newRow("rewriting: Back") << "rewriting:I went home." << "back" << "done" << Log{} << own << false
                                         << ungraded << false;
    }
    void barButtonsReachTheSession()
    {
        QFETCH(QString, setup);
        QFETCH(QString, button);
        QFETCH(QString, phase);
        QFETCH(Log, log);
        QFETCH(QString, clipboard);
        QFETCH(bool, retrying);
        QFETCH(std::optional<bool>, retryCorrect);
        QFETCH(bool, actionsOpen);
        AdapterFixture a;
        // Matches both reading setups; the ending then decides whether something is typed over the
        // selection.
        if (setup.startsWith(QLatin1String("reading"))) {
            a.session().reset(editorWithSelection);
            SessionFixture::settle();
            if (setup.endsWith(QLatin1String("typed")))
                a.input.editText(QStringLiteral("I goed home."));
        } else if (setup == QLatin1String("failed")) {
            // A script with an error and no events: the run fails before any text arrives, and Go
            // must then be able to start it again with the text still in the editor.
            TestAPI::Script failing;
            failing.error = std::make_exception_ptr(APIError::http(500, QStringLiteral("boom"), QString()));
            a.f.liveAPI->scripts.push_back(failing);
            a.session().reset(std::nullopt);
            SessionFixture::settle();
            a.input.editText(QStringLiteral("I goed home."));
            a.input.submitText();
            QVERIFY(a.f.waitForEnd());
            QCOMPARE(a.session().phase().kind(), CorrectionPhase::Kind::failed);
        } else if (setup == QLatin1String("typed") || setup == QLatin1String("streaming")) {
            a.session().reset(std::nullopt);
            SessionFixture::settle();
            a.input.editText(QStringLiteral("I goed home."));
            // No script is queued for this state, so the run stays in streaming until the loop at
            // the end of the test finishes its producer.
            if (setup == QLatin1String("streaming"))
                a.input.submitText();
        } else {
            a.fixToDone(editorWithSelection);
            if (setup.startsWith(QLatin1String("rewriting"))) {
                QVERIFY(a.key(Qt::Key_R, Qt::ControlModifier));
                a.input.editText(setup.section(u':', 1));
            }
        }
        SessionFixture::settle();
        // Counted before the press, since some setups have already made a run: 0 for typed text, 1
        // after a failure or a finished fix. The check below compares the difference, not the
        // total.
        const int runs = int(a.f.liveAPI->calls.size());
        if (button == QLatin1String("replace")) {
            QCOMPARE(a.bar.pillTitle(), QStringLiteral("Replace"));
            a.bar.pressReplace();
        } else if (button == QLatin1String("actions")) {
            QVERIFY(a.bar.showsPill());
            a.bar.toggleActions();
        } else {
            // The button has to be among those shown before it is pressed, so a row can't pass by
            // pressing an id that the bar doesn't offer in this state.
            const QList<BarButton> shown = a.bar.buttons();
            QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [&](const BarButton &b) { return b.id == button; }));
            a.bar.press(button);
        }
        SessionFixture::settle();
        QCOMPARE(a.panel.phaseName(), phase);
        QCOMPARE(a.log, log);
        QCOMPARE(a.clipboard.text(), std::optional<QString>(clipboard));
        QCOMPARE(a.session().retrying(), retrying);
        QCOMPARE(a.session().retryCorrect(), retryCorrect);
        // Score and grade come together: either both are there or neither is.
        QCOMPARE(a.session().retryScore().has_value(), retryCorrect.has_value());
        QCOMPARE(a.session().showActions(), actionsOpen);
        // Go starts a run with the typed text; nothing else does.
        QCOMPARE(a.f.liveAPI->calls.size(), runs + (button == QLatin1String("go") ? 1 : 0));
        // The last call, as after a failure the first one is the run that failed.
        if (button == QLatin1String("go"))
            QCOMPARE(a.f.liveAPI->calls.last().request.text, QStringLiteral("I goed home."));
        // Ends the streams that are still open, the one just started by Go and the cancelled one
        // alike, so no run is left waiting when the fixture is destroyed.
        for (auto &call : a.f.liveAPI->calls)
            call.producer.finish();
    }

    // The mark lasts 1,200 ms from the first copy. The second copy comes at 600 ms; the mark is
    // still there at 1,199 ms and gone at 1,200 ms, where a mark started anew would last until
    // 1,800 ms.
    void copyShowsCopiedForAMoment()
    {
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.key(Qt::Key_Return));
        QCOMPARE(a.clipboard.text(), std::optional<QString>(QStringLiteral("I went home.")));
        QVERIFY(a.bar.copied());
        QCOMPARE(a.bar.buttons().first().title, QStringLiteral("Copied"));
        QCOMPARE(a.log, Log{}); // the panel stays open
        a.f.clock.advance(std::chrono::milliseconds(600));
        QVERIFY(a.key(Qt::Key_C, Qt::ControlModifier)); // a second copy does not extend the mark
        a.f.clock.advance(std::chrono::milliseconds(599));
        SessionFixture::settle();
        QVERIFY(a.bar.copied());
        a.f.clock.advance(std::chrono::milliseconds(1));
        SessionFixture::settle();
        QVERIFY(!a.bar.copied());
        // Moves on to 1,800 ms, the time at which a timer of the second copy would end. With no
        // sleeps pending after that, neither copy has left a timer behind.
        a.f.clock.advance(std::chrono::milliseconds(600));
        SessionFixture::settle();
        QCOMPARE(a.f.clock.pendingSleeps(), 0);
    }

    // The mark belongs to the result that was copied. An edit takes the session back to input, and
    // the mark goes at once instead of waiting for its time to run out.
    void copiedGoesWithThePhase()
    {
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.adapter->copyResult());
        a.input.editText(QStringLiteral("I goed home again.")); // editing returns to input
        QCOMPARE(a.session().phase(), CorrectionPhase::input());
        QCOMPARE(a.session().input(), QStringLiteral("I goed home again."));
        QVERIFY(!a.bar.copied());
        // Lets the time of the copied mark run out, so that its wait has ended before the fixture
        // is destroyed.
        a.f.clock.advance(PanelSessionAdapter::copiedFor);
        SessionFixture::settle();
    }

    // With a selection, Ctrl+Return and Alt+Return do the same: close, then paste. With typed text
    // there is nowhere to paste, so Ctrl+Return copies and closes, and Alt+Return leaves clipboard
    // and panel as they are.
    void finishingKeys_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Log>("log");
        QTest::addColumn<bool>("copied");
        QTest::newRow("Ctrl+Return with a selection: close, then paste")
            << true << int(Qt::ControlModifier) << Log{"close", "replace:I went home.:Editor"} << false;
        QTest::newRow("Ctrl+Return with typed text: copy and close")
            << false << int(Qt::ControlModifier) << Log{"close"} << true;
        QTest::newRow("Alt+Return with a selection: close, then paste")
            << true << int(Qt::AltModifier) << Log{"close", "replace:I went home.:Editor"} << false;
        QTest::newRow("Alt+Return with typed text: nothing") << false << int(Qt::AltModifier) << Log{} << false;
    }
    void finishingKeys()
    {
        QFETCH(bool, selection);
        QFETCH(int, modifiers);
        QFETCH(Log, log);
        QFETCH(bool, copied);
        AdapterFixture a;
        a.fixToDone(selection ? std::optional(editorWithSelection) : std::nullopt);
        a.key(Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        SessionFixture::settle();
        QCOMPARE(a.log, log);
        // The comparison gives a bool that is held against the column. In the rows that paste, the
        // clipboard must not hold the fix, as the paste goes through the replace service.
        QCOMPARE(a.clipboard.text() == std::optional<QString>(QStringLiteral("I went home.")), copied);
        a.f.clock.advance(PanelSessionAdapter::copiedFor);
        SessionFixture::settle();
    }

    // A selected line brings its line break: the check leaves it out (no word differs
    // because of it) and the paste puts it back; with nothing to fix, what goes back is
    // the selection itself.
    void thePasteKeepsTheSelectionsSurroundingWhiteSpace_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("a line break") << "I goed home.\n" << "I went home." << "I went home.\n";
        QTest::newRow("spaces and CRLF") << "  I goed home.\r\n" << "I went home." << "  I went home.\r\n";
        QTest::newRow("nothing to fix") << "\tI went home.\n\n" << "I went home." << "\tI went home.\n\n";
    }
    void thePasteKeepsTheSelectionsSurroundingWhiteSpace()
    {
        QFETCH(QString, selected);
        QFETCH(QString, corrected);
        QFETCH(QString, pasted);
        AdapterFixture a;
        TestAPI::Script script;
        script.events = {StreamEvent::result(makeAnswer(corrected)), StreamEvent::done(10, 5, QStringLiteral("run-1"))};
        a.f.liveAPI->scripts.push_back(script);
        a.session().reset(editorWithSelection);
        // Set on the session itself, as a selection would arrive, and not typed through the input
        // view.
        a.session().setInput(selected);
        a.session().startFix(std::nullopt, false);
        QVERIFY(a.f.waitForEnd());
        // What goes to the service is the trimmed text, so the white space can come back in the
        // paste only if it was kept on this side.
        QCOMPARE(a.f.liveAPI->calls.last().request.text, Unicode::trimmedWhitespaceAndNewlines(selected));
        // True for the row with nothing to fix. There the diff may hold no changed word, which it
        // would if the untrimmed selection were compared with the answer.
        if (Unicode::trimmedWhitespaceAndNewlines(selected) == corrected) {
            for (const WordDiff::Token &token : a.adapter->state().diffTokens)
                QCOMPARE(token.kind, WordDiff::Kind::same);
        }
        a.key(Qt::Key_Return, Qt::ControlModifier);
        SessionFixture::settle();
        // The outer parentheses are needed: braces don't keep a comma from splitting a macro's
        // arguments, and the list would otherwise reach QCOMPARE in two halves.
        QCOMPARE(a.log, (Log{QStringLiteral("close"), QStringLiteral("replace:%1:Editor").arg(pasted)}));
    }

    // Ctrl+Return before the answer: the run finishes on the user's behalf when it is done,
    // and only disarms when it fails.
    void finishWhenReady_data()
    {
        // Rows with a result must end as the same key does on a finished result: paste for a
        // selection, copy and close for typed text. The row that fails must leave panel and
        // clipboard untouched.
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<Log>("log");
        QTest::addColumn<bool>("copied");
        QTest::newRow("selection, result: paste") << true << false << Log{"close", "replace:I went home.:Editor"} << false;
        QTest::newRow("typed, result: copy and close") << false << false << Log{"close"} << true;
        QTest::newRow("selection, failure: nothing") << true << true << Log{} << false;
    }
    void finishWhenReady()
    {
        QFETCH(bool, selection);
        QFETCH(bool, fails);
        QFETCH(Log, log);
        QFETCH(bool, copied);
        AdapterFixture a;
        a.session().reset(selection ? std::optional(editorWithSelection) : std::nullopt);
        a.input.editText(QStringLiteral("I goed home."));
        a.input.submitText();
        QCOMPARE(a.session().phase(), CorrectionPhase::streaming());
        // During streaming the key is taken but just arms the session; neither close nor copy may
        // happen until the result is there.
        QVERIFY(a.key(Qt::Key_Return, Qt::ControlModifier));
        QVERIFY(a.session().replaceWhenDone());
        auto producer = a.f.liveAPI->calls.last().producer;
        if (fails) {
            producer.fail(std::make_exception_ptr(APIError::http(500, QStringLiteral("boom"), QString())));
        } else {
            producer.yield(StreamEvent::result(makeAnswer(QStringLiteral("I went home."))));
            producer.finish();
        }
        QVERIFY(a.f.waitForEnd());
        SessionFixture::settle();
        // Disarmed after success and failure alike. If it stayed armed, the next run would close
        // the panel without being asked.
        QVERIFY(!a.session().replaceWhenDone());
        QCOMPARE(a.log, log);
        QCOMPARE(a.clipboard.text() == std::optional<QString>(QStringLiteral("I went home.")), copied);
        a.f.clock.advance(PanelSessionAdapter::copiedFor);
        SessionFixture::settle();
    }

    // The keys of a result reach the session: rewriting from memory and the "Did you
    // mean" picks (the same pick again restores the fix), the drill, explain-more and
    // feedback keys. The keys of operations this build lacks stay the editor's.
    void resultKeys_data()
    {
        // `keys` are pressed one after another with the same modifiers, and each press must give
        // `taken`. `shown` is the corrected text that the session's result holds after the last
        // one.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<QString>("shown");
        // Spelled out as Qt::KeyboardModifiers because a table row takes values of exactly the
        // column's type; the bare enum value Qt::ControlModifier is another type and Qt Test would
        // stop on it.
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto ctrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        const QString fix = QStringLiteral("I went home.");
        QTest::newRow("Ctrl+R rewrites from memory") << QList<int>{Qt::Key_R} << ctrl << true << true << fix;
        QTest::newRow("Ctrl+1 picks the first") << QList<int>{Qt::Key_1} << ctrl << true << false
                                                << QStringLiteral("I walked home.");
        QTest::newRow("Ctrl+2 picks the second") << QList<int>{Qt::Key_2} << ctrl << true << false
                                                 << QStringLiteral("I drove home.");
        QTest::newRow("Ctrl+1 twice restores the fix") << QList<int>{Qt::Key_1, Qt::Key_1} << ctrl << true << false
                                                       << fix;
        QTest::newRow("Ctrl+S (drill) is the panel's") << QList<int>{Qt::Key_S} << ctrl << true << false << fix;
        QTest::newRow("Ctrl+E (explain more) is the panel's") << QList<int>{Qt::Key_E} << ctrl << true << false
                                                              << fix;
        QTest::newRow("Ctrl+Shift+K (known) is the panel's") << QList<int>{Qt::Key_K} << ctrlShift << true
                                                             << false << fix;
        QTest::newRow("Ctrl+Shift+1 (feedback) is the panel's") << QList<int>{Qt::Key_1} << ctrlShift << true
                                                                << false << fix;
        QTest::newRow("Tab turns to translate, the result kept") << QList<int>{Qt::Key_Tab} << Qt::KeyboardModifiers()
                                                                 << true << false << fix;
    }
    void resultKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(bool, taken);
        QFETCH(bool, retrying);
        QFETCH(QString, shown);
        AdapterFixture a;
        // The order of the alternatives is what the digits refer to: Ctrl+1 takes "walk", Ctrl+2
        // takes "drive".
        a.fixToDone(std::nullopt, QStringLiteral("I went home."),
                    {CorrectionResult::Alternative(QStringLiteral("walk"), QStringLiteral("I walked home.")),
                     CorrectionResult::Alternative(QStringLiteral("drive"), QStringLiteral("I drove home."))});
        for (const int key : keys)
            QCOMPARE(a.key(key, mods), taken);
        QCOMPARE(a.session().retrying(), retrying);
        // Read without a settle: a key's outcome is in the adapter's state as soon as the key has
        // been handled.
        QCOMPARE(a.adapter->state().retrying, retrying);
        QCOMPARE(a.session().result()->corrected, shown);
        QCOMPARE(a.log, Log{});
    }

    // In a rewrite, Return and Ctrl+Return grade what was typed; nothing typed is not
    // graded.
    void rewriteIsGradedByReturn_data()
    {
        // `correct` without a value means that no grade may appear. The key is still taken in that
        // case, so Return doesn't reach the editor.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<std::optional<bool>>("correct");
        QTest::newRow("the fix, Return") << "I went home." << Qt::KeyboardModifiers() << std::optional<bool>(true);
        QTest::newRow("the fix, Ctrl+Return") << "I went home." << Qt::KeyboardModifiers(Qt::ControlModifier)
                                              << std::optional<bool>(true);
        QTest::newRow("the old mistake") << "I goed home." << Qt::KeyboardModifiers() << std::optional<bool>(false);
        QTest::newRow("nothing typed") << "" << Qt::KeyboardModifiers() << std::optional<bool>();
    }
    void rewriteIsGradedByReturn()
    {
        QFETCH(QString, typed);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(std::optional<bool>, correct);
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.key(Qt::Key_R, Qt::ControlModifier));
        a.input.editText(typed);
        // During a rewrite the typed text goes to the session's rewrite field, not to its input,
        // so the sentence that was checked is not overwritten.
        QCOMPARE(a.session().retryText(), typed);
        QVERIFY(a.key(Qt::Key_Return, mods));
        QCOMPARE(a.session().retryCorrect(), correct);
        QCOMPARE(a.session().retryScore().has_value(), correct.has_value());
        // The first Escape leaves the rewrite, graded or not, and the panel stays open: the log is
        // still empty.
        QVERIFY(a.key(Qt::Key_Escape));
        QVERIFY(!a.session().retrying());
        QCOMPARE(a.log, Log{});
    }

    // Ctrl+P reads the fix aloud, and stops when it is already being read.
    void listenKeyTogglesThePlayer_data()
    {
        // The second press sends no request, so two presses still count 1. The third asks for the
        // voice again and makes it 2.
        QTest::addColumn<int>("presses");
        QTest::addColumn<std::optional<QString>>("reading");
        QTest::addColumn<int>("requests");
        QTest::newRow("once reads the fix") << 1 << std::optional<QString>(QStringLiteral("I went home.")) << 1;
        QTest::newRow("twice stops") << 2 << std::optional<QString>() << 1;
        QTest::newRow("three times reads again") << 3 << std::optional<QString>(QStringLiteral("I went home."))
                                                 << 2;
    }
    void listenKeyTogglesThePlayer()
    {
        QFETCH(int, presses);
        QFETCH(std::optional<QString>, reading);
        QFETCH(int, requests);
        AdapterFixture a;
        a.fixToDone();
        for (int i = 0; i < presses; ++i) {
            QVERIFY(a.key(Qt::Key_P, Qt::ControlModifier));
            SessionFixture::settle();
        }
        // The speech requests are never answered here, so the player already counts a text as
        // being read while its voice is still loading.
        QCOMPARE(a.player.text(), reading);
        QCOMPARE(a.speech->spoken.size(), requests);
        a.player.stop();
        SessionFixture::settle();
    }

    // Listen says under the result that its voice loads, and why it failed; the drill's
    // line comes back with the next voice that plays.
    void listenSaysWhenItLoadsAndFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("failure");
        QTest::newRow("the service fails") << "error" << "Couldn't get the voice. Check your connection.";
        QTest::newRow("no service, AI off") << "noService"
                                            << "Listen needs the AI services. Turn them on in Settings → Advanced.";
        QTest::newRow("the audio breaks") << "breaks" << "Couldn't play the voice.";
    }
    void listenSaysWhenItLoadsAndFails()
    {
        QFETCH(QString, how);
        QFETCH(QString, failure);
        AdapterFixture a;
        a.fixToDone();
        // Kept to compare with later, since the line must return to exactly this text once Listen
        // has nothing more to say.
        const QString drillLine = a.status.text();
        if (how == QLatin1String("noService")) {
            // Consent is withdrawn and the client function returns null, so the player has nobody
            // to ask. The key is still taken, and the line tells the user where to turn the
            // services on.
            a.f.prefs->setAiConsentVersion(0);
            a.player.setClient([] { return std::shared_ptr<SpeechClient>(); });
        }
        QVERIFY(a.key(Qt::Key_P, Qt::ControlModifier));
        SessionFixture::settle();
        if (how == QLatin1String("error")) {
            QCOMPARE(a.status.text(), QStringLiteral("Loading the voice…"));
            // Answers the one request made so far with an error; until then the line said that the
            // voice was loading.
            a.speech->speaks.front().reply.reject(std::make_exception_ptr(APIError::unreachable(QStringLiteral("down"))));
        } else if (how == QLatin1String("breaks")) {
            a.speech->speaks.front().reply.resolve(SpeakResult(QByteArray(20, 'a'), {}, 2000, false));
            SessionFixture::settle();
            QVERIFY(a.player.lastSource());
            // Once the voice plays, the loading message is gone and the drill's line is back. The
            // failure tested in this row comes after that, in the middle of the playback.
            QCOMPARE(a.status.text(), drillLine);
            // The cast holds because this fixture was built without an output of its own, which
            // makes the audio a ClockAudio.
            static_cast<ClockAudio &>(*a.audio).last->breakDown();
        }
        SessionFixture::settle();
        QCOMPARE(a.status.text(), failure);
        QVERIFY(!a.status.isEmpty());

        // Any other action moves on: the line is the drill's again.
        QVERIFY(a.key(Qt::Key_E, Qt::ControlModifier));
        SessionFixture::settle();
        QCOMPARE(a.status.text(), drillLine);

        // Listening again clears the failure while the voice loads, then plays.
        a.player.setClient([&a]() -> std::shared_ptr<SpeechClient> { return a.speech; });
        QVERIFY(a.key(Qt::Key_P, Qt::ControlModifier));
        SessionFixture::settle();
        QCOMPARE(a.status.text(), QStringLiteral("Loading the voice…"));
        // The newest request: in the rows that failed through the service or the audio, the first
        // one has already been answered.
        a.speech->speaks.back().reply.resolve(SpeakResult(QByteArray(20, 'a'), {}, 2000, false));
        SessionFixture::settle();
        QCOMPARE(a.status.text(), drillLine);
        a.player.stop();
        SessionFixture::settle();
    }

    // The program's own audio output: where the desktop has no sound output (as on the
    // test machines) the panel says so instead of doing nothing; with one, the voice
    // plays and the line stays the drill's.
    void listenWithTheRealAudioOutput()
    {
        // The real output takes the place of the one on the fake clock, so the voice plays in real
        // time and the waits below allow up to ten seconds.
        AdapterFixture a(std::make_shared<QtSpeechAudio>());
        a.fixToDone();
        const QString drillLine = a.status.text();
        QVERIFY(a.key(Qt::Key_P, Qt::ControlModifier));
        SessionFixture::settle();
        a.speech->speaks.front().reply.resolve(SpeakResult(silentWav(300), {}, 300, false));
        // Asks a separate output object what the machine has and picks the expectation from it, so
        // that the test holds both with and without a sound device.
        if (QtSpeechAudio().hasOutput()) {
            // The player's text becomes empty when the reading is over, which shows that the voice
            // played to its end.
            QVERIFY(AsyncTest::waitUntil([&] { return !a.player.text(); }, std::chrono::seconds(10)));
            SessionFixture::settle();
            QCOMPARE(a.status.text(), drillLine);
        } else {
            QVERIFY(AsyncTest::waitUntil([&] { return a.player.failedText().has_value(); }, std::chrono::seconds(10)));
            SessionFixture::settle();
            QCOMPARE(a.status.text(), QStringLiteral("Couldn't play the voice: no sound output found."));
        }
    }

    // "Explain more" opens only where there is more to explain: neither its key nor its
    // row does anything for a text that looks good.
    void explainMoreOnlyWithSomethingToExplain_data()
    {
        // The same fix is given with and without a mistake in the answer, so the mistake alone
        // decides whether the row is listed and the key has an effect.
        QTest::addColumn<bool>("withMistake");
        QTest::newRow("a mistake") << true;
        QTest::newRow("looks good") << false;
    }
    void explainMoreOnlyWithSomethingToExplain()
    {
        QFETCH(bool, withMistake);
        AdapterFixture a;
        a.fixToDone(std::nullopt, QStringLiteral("I went home."), {}, withMistake);
        QStringList ids;
        for (const PanelAction &action : a.panel.actions())
            ids.append(action.id);
        QCOMPARE(ids.contains(QStringLiteral("more")), withMistake);
        // The key is taken in both rows, also where it does nothing, so that Ctrl+E never falls
        // through to the editor.
        QVERIFY(a.key(Qt::Key_E, Qt::ControlModifier));
        QCOMPARE(a.session().explainMore(), withMistake);
        QVERIFY(a.key(Qt::Key_E, Qt::ControlModifier));
        // With a mistake the second press closes what the first opened; without one it was never
        // open. Both rows end the same.
        QVERIFY(!a.session().explainMore());
    }

    void escapeClosesTheActionsListFirst()
    {
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.key(Qt::Key_K, Qt::ControlModifier));
        QVERIFY(a.panel.actionsVisible());
        // Not taken by the adapter, so that Return can run the row selected in the list. A true
        // here would copy the fix while the list is open.
        QVERIFY(!a.key(Qt::Key_Return)); // the open list takes Return
        QVERIFY(a.key(Qt::Key_Escape));
        QVERIFY(!a.panel.actionsVisible());
        QCOMPARE(a.log, Log{});
        QVERIFY(a.key(Qt::Key_Escape));
        QCOMPARE(a.log, Log{"close"});
    }

    // Holds for enabled and dimmed rows alike. fixToDone() gives the run an id, without which the
    // feedback row would be dimmed for another reason.
    void actionsNotInThisBuildAreDisabled()
    {
        AdapterFixture a;
        a.fixToDone();
        for (const PanelAction &action : a.panel.actions())
            QCOMPARE(action.enabled, PanelSessionAdapter::runnableActions().contains(action.id));
    }

    // The actions list's Listen, Try again and Explain more do what their keys do, and
    // close the list: run as a row, or by the shortcut the row shows while the list is open.
    void actionsListListensAndRetries_data()
    {
        // Each row uses either `action` or `key`: a key of 0 means that the entry is run by its
        // id, otherwise the shortcut is pressed with Ctrl.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<int>("speechRequests");
        QTest::addColumn<bool>("explainMore");
        QTest::newRow("Listen") << "listen" << 0 << false << 1 << false;
        QTest::newRow("Try again") << "retry" << 0 << true << 0 << false;
        QTest::newRow("Explain more") << "more" << 0 << false << 0 << true;
        QTest::newRow("Ctrl+P in the list") << "" << int(Qt::Key_P) << false << 1 << false;
        QTest::newRow("Ctrl+R in the list") << "" << int(Qt::Key_R) << true << 0 << false;
        QTest::newRow("Ctrl+E in the list") << "" << int(Qt::Key_E) << false << 0 << true;
    }
    void actionsListListensAndRetries()
    {
        QFETCH(QString, action);
        QFETCH(int, key);
        QFETCH(bool, retrying);
        QFETCH(int, speechRequests);
        QFETCH(bool, explainMore);
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.key(Qt::Key_K, Qt::ControlModifier));
        QVERIFY(a.panel.actionsVisible());
        if (key)
            QVERIFY(a.key(key, Qt::ControlModifier));
        else
            QVERIFY(a.panel.runAction(action));
        SessionFixture::settle();
        // The list closes in both ways of running an entry, and the checks below hold the outcome
        // against that of the key pressed without the list.
        QVERIFY(!a.panel.actionsVisible());
        QCOMPARE(a.session().retrying(), retrying);
        QCOMPARE(a.speech->spoken.size(), speechRequests);
        QCOMPARE(a.session().explainMore(), explainMore);
        a.player.stop();
        SessionFixture::settle();
    }

    // Ctrl+Shift+K in the list without "Mark as known" listed is the list's Ctrl+K: it
    // closes, and nothing is marked.
    void markKnownKeyWithoutTheRowClosesTheList()
    {
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.key(Qt::Key_K, Qt::ControlModifier));
        const auto listed = a.panel.actions();
        // Makes sure of the precondition: this fixture doesn't record its runs in the store, so
        // the mistake isn't in the drill and the row isn't offered.
        QVERIFY(std::none_of(listed.cbegin(), listed.cend(), [](const PanelAction &row) { return row.id == u"known"; }));
        const qint64 revision = a.session().drillRevision();
        QVERIFY(a.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(!a.panel.actionsVisible());
        // Marking a mistake as known raises the revision, so an unchanged number shows that
        // nothing was marked.
        QCOMPARE(a.session().drillRevision(), revision);
    }

    void theExplanationLanguageIsRemembered_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("the pill") << false;
        QTest::newRow("Ctrl+T") << true;
    }
    void theExplanationLanguageIsRemembered()
    {
        QFETCH(bool, byKey);
        AdapterFixture a;
        // Set before the run, so the session starts with the native language and the switch to
        // English is a real change.
        a.f.prefs->setExplainIn(ExplainLanguage::native);
        a.fixToDone();
        QCOMPARE(a.session().explainIn(), ExplainLanguage(ExplainLanguage::native));
        if (byKey)
            QVERIFY(a.key(Qt::Key_T, Qt::ControlModifier));
        else
            a.result.setExplainNative(false);
        // The choice has to arrive in two places: the session, for the answer now shown, and the
        // prefs, for those to come.
        QCOMPARE(a.session().explainIn(), ExplainLanguage(ExplainLanguage::en));
        QCOMPARE(a.f.prefs->explainIn(), ExplainLanguage(ExplainLanguage::en));
        QVERIFY(!a.result.explainNative());
    }

    // The view's retry after a failure starts a second call with the text still there. The failing
    // script was used up by the first call, so the second one stays in streaming until the test
    // ends it.
    void tryAgainAfterAFailureRunsTheFixAgain()
    {
        AdapterFixture a;
        TestAPI::Script failing;
        failing.error = std::make_exception_ptr(APIError::http(500, QStringLiteral("boom"), QString()));
        a.f.liveAPI->scripts.push_back(failing);
        a.input.editText(QStringLiteral("I goed home."));
        a.input.submitText();
        QVERIFY(a.waitForEndShown());
        QCOMPARE(a.panel.phaseName(), QStringLiteral("failed"));
        QVERIFY(!a.input.failure().isEmpty());
        a.input.retry();
        QCOMPARE(a.session().phase(), CorrectionPhase::streaming());
        QCOMPARE(a.f.liveAPI->calls.size(), 2);
        a.f.liveAPI->calls.last().producer.finish();
        QVERIFY(a.f.waitForEnd());
    }

    // The banner is read right after each change of the prefs, with no settle: consent at 0 shows
    // it, at 1 clears it.
    void aiBannerFollowsConsent()
    {
        AdapterFixture a;
        a.f.prefs->setAiConsentVersion(0);
        QVERIFY(!a.input.aiBanner().isEmpty());
        a.f.prefs->setAiConsentVersion(1);
        QVERIFY(a.input.aiBanner().isEmpty());
    }
    // Ctrl+S saves the answer's mistake to the drill and takes it out again; Ctrl+Shift+K
    // marks it known. The catalogue and the drill revision follow at once.
    void storeActionsByKey()
    {
        AdapterFixture a;
        a.fixToDone();
        // The same context that the adapter writes to, so the records are seen here as soon as a
        // key has been handled.
        ModelContext &context = a.store->mainContext();
        const qint64 revision = a.session().drillRevision();
        // Reads the actions afresh at each call, as the list changes with the drill.
        const auto ids = [&a] {
            QStringList list;
            for (const PanelAction &action : a.panel.actions())
                list.append(action.id);
            return list;
        };
        // Nothing stored yet: no "Mark as known".
        QVERIFY(allMistakes(context).isEmpty());
        QVERIFY(!a.adapter->state().inDrill);
        QVERIFY(!ids().contains(QStringLiteral("known")));
        QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(allMistakes(context).size(), 1);
        QVERIFY(a.adapter->state().inDrill);
        QVERIFY(ids().contains(QStringLiteral("known")));
        // Each of the three actions raises the revision by exactly one, which is how others learn
        // that the drill has changed.
        QCOMPARE(a.session().drillRevision(), revision + 1);

        QVERIFY(a.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
        // Marking as known keeps the record and sets its card 180 days ahead; it just no longer
        // counts as in the drill.
        QCOMPARE(allMistakes(context).first()->card().intervalDays, qint64(180));
        QVERIFY(!a.adapter->state().inDrill);
        QVERIFY(!ids().contains(QStringLiteral("known")));
        QCOMPARE(a.session().drillRevision(), revision + 2);
        // Taking it out again.
        QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier));
        // After "known" the mistake was no longer in the drill, but its record was still stored.
        // Ctrl+S therefore removed that record instead of saving a second one.
        QVERIFY(allMistakes(context).isEmpty());
        QCOMPARE(a.session().drillRevision(), revision + 3);
    }

    // The rewrite from memory of a recent check shows only the check's words; its mistake
    // taken out of the drill with Ctrl+S and saved again comes back as it was stored
    // (category, explanations, source, counts, card, server id, which leaves the deleted
    // ids again), and the status line tells the stored record's count.
    void takenOutAndSavedAgainFromARecentCheck()
    {
        AdapterFixture a;
        ModelContext &context = a.store->mainContext();
        // An id that has nothing to do with this mistake is there from the start. It shows that 7
        // is added to the set and taken out of it, and that the set isn't replaced.
        a.f.prefs->setDeletedRemoteMistakeIDs({3});
        const RecordedCheck stored =
            recordCheck(QStringLiteral("I goed home."), makeAnswer(QStringLiteral("I went home.")),
                        QStringLiteral("Mail"), 7, false, QStringLiteral("run-1"), std::nullopt, true,
                        a.f.clock.now(), context);
        // A count and a card that a newly saved mistake would not have, so the comparison at the
        // end fails if the mistake is rebuilt from the check instead of restored.
        stored.mistake->seenCount = 10;
        stored.mistake->setCard(ReviewCard(2.1, 6, 2, 1, a.f.clock.now().addDays(6)));
        QVERIFY(context.save());
        // A copy, not a pointer: the stored record is deleted by the first Ctrl+S and must not be
        // read after that.
        const MistakeRecord before = *stored.mistake;
        const auto check = recentCheck(*allEvents(context).first());
        QVERIFY(check);

        a.session().showPreview(*check);
        a.session().setRetrying(false); // back from the rewrite to the answer
        // Works out the line from the adapter's state at the moment of the call, so no settle is
        // needed between a key and its check.
        const auto line = [&a] { return StatusLineModel::lineFor(a.adapter->state()).text; };
        QCOMPARE(line(), QStringLiteral("Saved to your drill · 10th time"));
        QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(line(), QStringLiteral("Not in your drill"));
        QVERIFY(allMistakes(context).isEmpty());
        // The server's id of the deleted mistake is remembered next to the one that was there, {3,
        // 7}; saving it again below takes just the 7 back out.
        QCOMPARE(a.f.prefs->deletedRemoteMistakeIDs(), QSet<qint64>({3, 7}));

        QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(allMistakes(context).size(), 1);
        const auto back = allMistakes(context).first();
        QVERIFY(back->values() == before.values());
        QCOMPARE(back->category, QStringLiteral("verb_tense"));
        QCOMPARE(back->explanationEN, QStringLiteral("past tense"));
        QCOMPARE(back->sourceApp, std::optional<QString>(QStringLiteral("Mail")));
        QCOMPARE(line(), QStringLiteral("Saved to your drill · 10th time"));
        QCOMPARE(a.f.prefs->deletedRemoteMistakeIDs(), QSet<qint64>({3}));
        // Nothing may be left unsaved, or the restored record would be in memory but not in the
        // store.
        QVERIFY(!context.hasChanges());
    }

    // While the store can't write (no room left for it on the disk), Ctrl+S and
    // Ctrl+Shift+K leave the saved mistake in the drill and the line says so, as the store
    // holds it; with room again Ctrl+S takes it out.
    void aFullDiskKeepsTheAnswerInTheDrill()
    {
        // Declared before the fixture and so destroyed after it: the store has closed its file by
        // the time the directory is removed.
        QTemporaryDir dir;
        AdapterFixture a(nullptr, dir.filePath(QStringLiteral("store.sqlite")));
        // Has to be set before the run, because it is what puts the finished run's mistake into
        // the store; without it the line would say that nothing is in the drill.
        a.f.recordInStore = [&a](CorrectionSession &run, const CorrectionResult &result, std::optional<qint64> id) {
            return recordSessionResult(run, result, id, a.store->mainContext(), a.f.clock.now());
        };
        a.fixToDone();
        const auto line = [&a] { return StatusLineModel::lineFor(a.adapter->state()).text; };
        QCOMPARE(line(), QStringLiteral("Saved to your drill"));
        {
            // Limits file size just inside this block, so leaving the block is what gives the
            // store room again.
            FileSizeLimit full(4096);
            QVERIFY(full.isSet());
            QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier));
            // Proves that the write really failed. Without this check an unchanged line could also
            // mean that the key had done nothing.
            QVERIFY(a.store->mainContext().failure().has_value());
            QCOMPARE(line(), QStringLiteral("Saved to your drill"));
            QVERIFY(a.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
            QCOMPARE(line(), QStringLiteral("Saved to your drill"));
        }
        // The same key as in the block. That it now removes the mistake shows that the failed
        // attempts left no half-done deletion or mark behind.
        QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(line(), QStringLiteral("Not in your drill"));
        QVERIFY(allMistakes(a.store->mainContext()).isEmpty());
    }

    // A finished run shows the drill membership of what it has just recorded, whether or
    // not its times seen differ from the run before; what the store keeps in memory in
    // place of its file (a file that is not the store's) is never told as saved.
    void aFinishedRunShowsWhatItRecorded_data()
    {
        QTest::addColumn<QString>("storeFile"); // "", "ours" or "random bytes"
        QTest::newRow("store in memory, as asked") << QString();
        QTest::newRow("store in a file") << QStringLiteral("ours");
        QTest::newRow("a file of random bytes at the store's place") << QStringLiteral("random bytes");
    }
    void aFinishedRunShowsWhatItRecorded()
    {
        QFETCH(QString, storeFile);
        QTemporaryDir dir;
        // An empty path makes the fixture open its store in memory; the other two rows share one
        // file name, and just the random one has a file there beforehand.
        const QString path = storeFile.isEmpty() ? QString() : dir.filePath(QStringLiteral("store.sqlite"));
        if (storeFile == QLatin1String("random bytes")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A fixed seed, so the file holds the same bytes on each run: 1,024 words of 4 bytes,
            // 4,096 bytes in all.
            QRandomGenerator generator(43);
            for (int k = 0; k < 1024; ++k) {
                const quint32 word = generator.generate();
                file.write(reinterpret_cast<const char *>(&word), sizeof word);
            }
        }
        // False just for the random bytes: that file can't be used as a store, and the container
        // falls back to memory.
        const bool kept = storeFile != QLatin1String("random bytes");
        AdapterFixture a(nullptr, path);
        // In memory as asked for the empty path, in the file for "ours", and in memory again for
        // the random bytes. The first and last look alike here, but the last must not be told as
        // saved.
        QCOMPARE(a.store->isInMemory(), path.isEmpty() || !kept);
        a.f.recordInStore = [&a](CorrectionSession &run, const CorrectionResult &result, std::optional<qint64> id) {
            return recordSessionResult(run, result, id, a.store->mainContext(), a.f.clock.now());
        };
        struct Run
        {
            QString input, corrected, wrong, fix, line;
        };
        // The first two runs end with the same line although they record different mistakes, and
        // the third repeats the first, so its count rises to 2. This covers both a changed and an
        // unchanged count between runs.
        const QList<Run> runs{
            {"I goed home.", "I went home.", "goed", "went", "Saved to your drill"},
            {"He have a car.", "He has a car.", "have", "has", "Saved to your drill"},
            {"I goed home.", "I went home.", "goed", "went", "Saved to your drill · 2nd time"}};
        for (const Run &run : runs) {
            const CorrectionResult answer(CorrectionResult::Status::ok, InputMode::check, run.corrected,
                                          Mistake(run.wrong, run.fix, QStringLiteral("verb_tense"), QStringLiteral("tr"),
                                                  QStringLiteral("en")),
                                          std::nullopt, {}, std::nullopt);
            TestAPI::Script script;
            script.events = {StreamEvent::delta(run.corrected), StreamEvent::result(answer),
                             StreamEvent::done(10, 5, QStringLiteral("run"))};
            a.f.liveAPI->scripts.push_back(script);
            // There is no reset between the runs: editing a finished result takes the session back
            // to input, as it does for a user who goes on typing.
            a.input.editText(run.input);
            a.input.submitText();
            QVERIFY(a.f.waitForEnd());
            QCOMPARE(a.session().phase(), CorrectionPhase::done());
            // No settle comes before this, so the adapter's state must already hold the new record
            // when the run has ended.
            QCOMPARE(StatusLineModel::lineFor(a.adapter->state()).text,
                     kept ? run.line : QStringLiteral("Not saved yet · history can't be written now"));
        }
    }

    // Every entry of the actions list runs from the list: Return on the selected row.
    void actionsListRunsEachEntry()
    {
        AdapterFixture a;
        a.fixToDone();
        // Opens the list, filters it by a part of the title and runs the selected row. The menu is
        // made anew each time, so no query or selection is left from the entry before.
        const auto runFromList = [&a](const QString &title) {
            a.session().setShowActions(true);
            // The panel learns that the list is open at the next turn; the menu below reads its
            // rows from the panel.
            SessionFixture::settle();
            QVERIFY(a.panel.actionsVisible());
            ActionsMenuModel menu;
            menu.setPanel(&a.panel);
            menu.setQuery(title);
            QVERIFY2(!menu.empty(), qPrintable(title));
            menu.activate();
            QVERIFY(!a.session().showActions());
        };
        QVERIFY(a.key(Qt::Key_S, Qt::ControlModifier)); // stored, so "Mark as known" is listed
        runFromList(QStringLiteral("explain"));
        QVERIFY(a.session().explainMore());
        // The row keeps its place and changes its title, so the same entry closes what it opened.
        QCOMPARE(a.panel.actions()[2].title, QStringLiteral("Explain less"));
        runFromList(QStringLiteral("known"));
        QVERIFY(!a.adapter->state().inDrill);
        runFromList(QStringLiteral("wrong"));
        QVERIFY(a.panel.feedbackVisible());
        runFromList(QStringLiteral("try again"));
        QVERIFY(a.session().retrying());
    }

    // The refusal carries markup on purpose: the confirmation has to hold the service's words
    // unchanged, "<b>no</b>" with its tags.
    void feedbackOutcomes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("sent") << int(FeedbackOutcome::Kind::sent) << "Thanks, added to tests";
        QTest::newRow("queued") << int(FeedbackOutcome::Kind::queued) << "Thanks · will send when the server is back";
        QTest::newRow("refused") << int(FeedbackOutcome::Kind::rejected) << "Couldn't send: <b>no</b>";
    }
    void feedbackOutcomes()
    {
        QFETCH(int, kind);
        AdapterFixture a;
        a.outcome = kind == int(FeedbackOutcome::Kind::sent)     ? FeedbackOutcome::sent()
                    : kind == int(FeedbackOutcome::Kind::queued) ? FeedbackOutcome::queued()
                                                                 : FeedbackOutcome::rejected(QStringLiteral("<b>no</b>"));
        a.fixToDone();
        // With Shift held, the 1 key of many keyboard layouts is reported by Qt as the exclamation
        // mark and not as the digit, so the feedback shortcut has to accept both.
        QVERIFY(a.key(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(a.panel.feedbackVisible());
        FeedbackCardModel card;
        card.setPanel(&a.panel);
        // Nothing is chosen yet, and a verdict is needed before a report can go out.
        QVERIFY(!card.canSend());
        card.choose(4);
        card.setNote(QStringLiteral("  fine  "));
        card.submit();
        card.submit(); // Return twice sends once
        QCOMPARE(a.reports.size(), 1);
        // The report names the run that was answered, and the note has lost its outer spaces: "
        // fine  " became "fine".
        QCOMPARE(a.reports[0], FeedbackRequest(QStringLiteral("run-1"), FeedbackVerdict::good, QStringLiteral("fine")));
        QVERIFY(!a.panel.feedbackVisible());
        QTEST(a.session().feedbackConfirmation().value_or(QString()), "confirmation");
        // The confirmation stays for 3,000 ms: it is still there at 2,999 ms and gone one
        // millisecond later.
        a.f.clock.advance(std::chrono::milliseconds(2999));
        SessionFixture::settle();
        QVERIFY(a.session().feedbackConfirmation());
        a.f.clock.advance(std::chrono::milliseconds(1));
        SessionFixture::settle();
        QVERIFY(!a.session().feedbackConfirmation());
    }

    // A wrong meaning fixes the text again toward the note and reports it silently.
    void wrongMeaningFixesAgain()
    {
        AdapterFixture a;
        a.fixToDone();
        QVERIFY(a.key(Qt::Key_Exclam, Qt::ControlModifier));
        FeedbackCardModel card;
        card.setPanel(&a.panel);
        card.choose(3);
        QCOMPARE(card.sendTitle(), QStringLiteral("Fix Again"));
        // A note of white space alone counts as empty. This verdict needs the note, as the new fix
        // has nothing else to aim at.
        card.setNote(QStringLiteral(" \t "));
        QVERIFY(!card.canSend());
        card.setNote(QStringLiteral("  I went to my house \n"));
        QVERIFY(card.canSend());
        card.submit();
        QCOMPARE(a.f.liveAPI->calls.size(), 2);
        QCOMPARE(a.f.liveAPI->calls[1].request.intent, std::optional<QString>(QStringLiteral("I went to my house")));
        QCOMPARE(a.reports.size(), 1);
        QCOMPARE(a.reports[0].verdict, FeedbackVerdict(FeedbackVerdict::wrongMeaning));
        QCOMPARE(a.reports[0].runID, QStringLiteral("run-1"));
        QCOMPARE(a.reports[0].note, std::optional<QString>(QStringLiteral("I meant: I went to my house")));
        // The user sees the new fix coming, so no confirmation is shown on top of it.
        QVERIFY(!a.session().feedbackConfirmation());
        // No script was queued for the second run, so it is cancelled here instead of being left
        // open.
        a.session().cancel();
        SessionFixture::settle();
    }

    // Without the service's run id "Wrong?" is listed but dimmed, and its key does nothing.
    void feedbackNeedsARunID()
    {
        AdapterFixture a;
        CorrectionResult answer = makeAnswer(QStringLiteral("I went home."));
        TestAPI::Script script;
        // There is no done event here, and that event is what brings the run id. The answer itself
        // is complete, so the phase still becomes done.
        script.events = {StreamEvent::delta(answer.corrected), StreamEvent::result(answer)};
        a.f.liveAPI->scripts.push_back(script);
        a.session().reset(std::nullopt);
        a.input.editText(QStringLiteral("I goed home."));
        a.input.submitText();
        QVERIFY(a.waitForEndShown());
        QVERIFY(!a.session().runID());
        QVERIFY(!a.panel.actions().last().enabled);
        // False: the key is not taken, since a report without a run id could not say which answer
        // it is about. Running the row by its id below has to be refused as well.
        QVERIFY(!a.key(Qt::Key_Exclam, Qt::ControlModifier));
        a.panel.runAction(QStringLiteral("wrong"));
        QVERIFY(!a.session().showFeedback());
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc output included after this line
// is needed; without it the class has no meta-object and doesn't link.
FEXLO_TEST(PanelSessionAdapterTest)
#include "PanelSessionAdapterTest.moc"
