/*
 * Checks how text is taken from another application's selection and how a fix is put back in its
 * place, with the desktop, selection, clipboard, keys, trust and clock replaced by fakes. A test
 * sets up a Desk, starts a bridge coroutine and lets driveWithClock run it on fake time, so waits
 * can be compared to the exact millisecond. Reads try the selection directly and fall back to a
 * synthetic copy; replaces put the fix on the clipboard, wait for the source to have the focus,
 * paste and restore. Most slots take their rows from the _data function of the same name, which Qt
 * Test runs first.
 */
#include "app/platform/fake/FakeClipboard.h"
#include "app/platform/fake/FakeDesktopApps.h"
#include "app/platform/fake/FakeKeySender.h"
#include "app/platform/fake/FakeSelectionReader.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/services/TextBridge.h"
#include "core/system/ReplaceGate.h"
#include "tests/app/services/FakeClockDriver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

// Lets EditKey be a column type for addColumn and QFETCH, both alone and inside the QList<EditKey>
// column.
Q_DECLARE_METATYPE(EditKey)

namespace {

using namespace std::chrono_literals;

// Three formats, one of them binary, so that comparing whole snapshots catches a restore that
// brings back only the text. The image bytes are given with their length, 8.
const ClipboardSnapshot userClipboard{{{QStringLiteral("text/plain"), QByteArray("user text")},
                                       {QStringLiteral("text/html"), QByteArray("<b>user</b>")},
                                       {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8)}}};

// The default pid 777 is the one the tests pass to readSelection and put in a SourceContext, so a
// Desk with editor() in front has the expected source there.
DesktopApp editor(qint32 pid = 777, QString name = QStringLiteral("Text Editor"))
{
    return DesktopApp{name, QStringLiteral("org.example.Editor"), pid, 0x1200001};
}

// The order of the members matters: they are built from top to bottom, so the fakes exist before
// the bridge that is given them, and the clock before start, which reads it. Tests change the
// fakes after the bridge is built and rely on it seeing those changes.
struct Desk
{
    FakeDesktopApps desktop;
    FakeSelectionReader selection;
    FakeClipboard clipboard;
    FakeKeySender keys;
    FakeTrustCheck trust;
    FakeClock clock;
    TextBridge bridge{desktop, selection, clipboard, keys, trust, clock};
    QDateTime start = clock.now();

    // Fake time spent since the Desk was made. It moves only as the clock is driven, so a result
    // of 0 means that no wait was sat out.
    qint64 elapsedMs() const { return start.msecsTo(clock.now()); }
};

} // namespace

class TextBridgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The front window is refused as a source when there is none, when its id equals ours, or when
    // its process is ours. The ids are compared as optionals, so two absent ids are equal and
    // refuse the source, while an absent one against a present one does not.
    void capture_data()
    {
        QTest::addColumn<bool>("hasFront");
        QTest::addColumn<QString>("frontName");
        QTest::addColumn<QString>("frontID"); // empty: none
        QTest::addColumn<QString>("ownID");   // empty: none
        QTest::addColumn<bool>("captured");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<bool>("ourProcess"); // the front window is one of this process's
        QTest::newRow("nothing frontmost") << false << "" << "" << "Fexlo" << false << "" << false;
        QTest::newRow("another application") << true << "Text Editor" << "org.example.Editor" << "Fexlo" << true
                                             << "Text Editor" << false;
        QTest::newRow("this application") << true << "Fexlo" << "Fexlo" << "Fexlo" << false << "" << false;
        QTest::newRow("no name is App") << true << "" << "org.example.Editor" << "Fexlo" << true << "App" << false;
        QTest::newRow("no id, but we have one") << true << "xterm" << "" << "Fexlo" << true << "xterm" << false;
        QTest::newRow("both without id count as equal") << true << "xterm" << "" << "" << false << "" << false;
        // A window of this process under a class of its own (a dialog, say) is no source either.
        QTest::newRow("this process, another class") << true << "Dialog" << "org.example.Dialog" << "Fexlo" << false << ""
                                                    << true;
    }
    void capture()
    {
        QFETCH(bool, hasFront);
        QFETCH(QString, frontName);
        QFETCH(QString, frontID);
        QFETCH(QString, ownID);
        QFETCH(bool, captured);
        QFETCH(QString, appName);
        QFETCH(bool, ourProcess);
        Desk desk;
        // The front window below has pid 31 in every row that has one, so giving the desktop's own
        // pid the same number makes that window ours, and 4242 makes it foreign.
        desk.desktop.pid = ourProcess ? 31 : 4242;
        if (hasFront)
            desk.desktop.front = DesktopApp{frontName, frontID.isEmpty() ? std::nullopt : std::optional(frontID), 31, 5};
        desk.desktop.id = ownID.isEmpty() ? std::nullopt : std::optional(ownID);
        const auto source = desk.bridge.captureSourceContext();
        QCOMPARE(source.has_value(), captured);
        if (captured) {
            // The pid 31 and the last value, 5, must come over unchanged from the front
            // application. A missing id stays missing, and only the name may be replaced.
            const SourceContext expected{appName, frontID.isEmpty() ? std::nullopt : std::optional(frontID), 31, false,
                                         5};
            QCOMPARE(*source, expected);
        }
    }

    // Equality must take in the optional id and hadSelection. An optional that holds a null
    // QString still holds a value, so it differs from std::nullopt.
    void sourceContextEquality()
    {
        const SourceContext a{QStringLiteral("A"), std::nullopt, 1, false};
        SourceContext b = a;
        QVERIFY(a == b);
        b.bundleID = QString();
        QVERIFY(a != b); // an absent id equals only another absent one
        // Back to an equal copy, so that hadSelection is the only difference. Without this the
        // changed bundleID would already make the two unequal and the last check would prove
        // nothing.
        b = a;
        b.hadSelection = true;
        QVERIFY(a != b);
    }

    // Asking about our own pid gives false even while our window is in front. For another process
    // the pid must match exactly: with 777 in front, 778 is not frontmost.
    void frontmostIsNeverThisProcess()
    {
        Desk desk;
        desk.desktop.front = editor(desk.desktop.pid);
        QVERIFY(!desk.bridge.isFrontmost(desk.desktop.pid));
        desk.desktop.front = editor(777);
        QVERIFY(desk.bridge.isFrontmost(777));
        QVERIFY(!desk.bridge.isFrontmost(778));
    }

    void readWithoutTrustOrFocusGivesNothing_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<qint32>("frontPid");
        // Each row breaks one condition and keeps the other: here the right window is in front
        // without trust, below there is trust but 778 is in front while 777 is asked for.
        QTest::newRow("not trusted") << false << 777;
        QTest::newRow("not frontmost") << true << 778;
    }
    void readWithoutTrustOrFocusGivesNothing()
    {
        QFETCH(bool, trusted);
        QFETCH(qint32, frontPid);
        Desk desk;
        desk.trust.trusted = trusted;
        desk.desktop.front = editor(frontPid);
        // There is text to be had, so an empty answer can only come from the refusal and not from
        // an empty selection.
        desk.selection.text = QStringLiteral("selected");
        const auto text = driveWithClock(desk.bridge.readSelection(777), desk.clock);
        // Two optionals are nested here: the outer one is driveWithClock's and says that the
        // coroutine gave a result, the inner one is the answer of the read itself.
        QVERIFY(text.has_value());
        QCOMPARE(*text, std::optional<QString>());
        QVERIFY(desk.keys.sent.isEmpty()); // no synthetic copy either
    }

    // Text with anything besides white space in it is handed on exactly as selected, with its
    // spaces and line break at both ends. Only a wholly blank read counts as no text, as the first
    // row of copyFallback shows.
    void directReadKeepsSpaces()
    {
        Desk desk;
        desk.desktop.front = editor();
        desk.selection.text = QStringLiteral("  teh cat \n");
        const auto text = driveWithClock(desk.bridge.readSelection(777), desk.clock);
        QCOMPARE(*text, std::optional<QString>(QStringLiteral("  teh cat \n")));
        QVERIFY(desk.keys.sent.isEmpty());
        // The selection is asked for once and for the source's pid, so a direct read that
        // succeeded is not repeated.
        QCOMPARE(desk.selection.asked, QList<qint32>{777});
    }

    // As our panel shows, the window manager can leave no window active for a moment: the
    // read waits for the source to be in front again, and gives up when it never is.
    void readWaitsOutAMomentWithoutAWindowInFront_data()
    {
        QTest::addColumn<int>("noFrontFor");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<qint64>("elapsed");
        const std::optional<QString> selected(QStringLiteral("teh cat"));
        QTest::newRow("a window in front at once") << 0 << selected << qint64(0);
        // Three checks find no front window and each costs one 20 ms wait, so the text comes after
        // 60 ms.
        QTest::newRow("none for three checks") << 3 << selected << qint64(3 * 20);
        // 60 is chosen to outlast the read's patience of 50 waits: it gives up at 50 * 20 = 1000
        // ms, before a front window would turn up.
        QTest::newRow("none for longer than the read waits") << 60 << std::optional<QString>() << qint64(50 * 20);
    }
    void readWaitsOutAMomentWithoutAWindowInFront()
    {
        QFETCH(int, noFrontFor);
        QFETCH(std::optional<QString>, expected);
        QFETCH(qint64, elapsed);
        Desk desk;
        desk.desktop.front = editor();
        desk.desktop.noFrontFor = noFrontFor;
        desk.selection.text = QStringLiteral("teh cat");
        const auto text = driveWithClock(desk.bridge.readSelection(777), desk.clock);
        QCOMPARE(*text, expected);
        QCOMPARE(desk.elapsedMs(), elapsed);
        // Holds for the row that gives up too: with no window known to be in front, a copy key
        // could land anywhere.
        QVERIFY(desk.keys.sent.isEmpty());
    }

    // When the direct read gives nothing usable, the bridge sends a copy key, waits for the
    // clipboard to change, takes its text and puts the old content back. An answer is noticed at
    // the first 20 ms poll.
    void copyFallback_data()
    {
        QTest::addColumn<std::optional<QString>>("direct");
        QTest::addColumn<bool>("appCopies");
        QTest::addColumn<bool>("copiesText");
        QTest::addColumn<bool>("emptyBefore");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<qint64>("elapsed");
        const std::optional<QString> none;
        const std::optional<QString> copied(QStringLiteral("copied text"));
        QTest::newRow("blank direct read") << std::optional<QString>(QStringLiteral(" \n\t ")) << true << true << false
                                           << copied << qint64(20);
        QTest::newRow("no direct read") << none << true << true << false << copied << qint64(20);
        QTest::newRow("empty clipboard before") << none << true << true << true << copied << qint64(20);
        // An image answers the copy, so the wait ends at the first poll, but there is no text to
        // return. The image must still be replaced by what the user had.
        QTest::newRow("copy without text") << none << true << false << false << none << qint64(20);
        // No change ever comes, so the whole wait runs out: 240 ms, which is twelve steps of 20
        // ms.
        QTest::newRow("copy ignored") << none << false << false << false << none << qint64(240);
    }
    void copyFallback()
    {
        QFETCH(std::optional<QString>, direct);
        QFETCH(bool, appCopies);
        QFETCH(bool, copiesText);
        QFETCH(bool, emptyBefore);
        QFETCH(std::optional<QString>, expected);
        QFETCH(qint64, elapsed);
        Desk desk;
        desk.desktop.front = editor();
        desk.selection.text = direct;
        const ClipboardSnapshot before = emptyBefore ? ClipboardSnapshot{} : userClipboard;
        desk.clipboard.content = before;
        // Plays the source application: it answers the key at once by writing the clipboard, or
        // not at all. A QCOMPARE that fails in here leaves only the lambda; the test is marked as
        // failed but runs on.
        desk.keys.onSend = [&](EditKey key) {
            QCOMPARE(key, EditKey::Copy);
            if (!appCopies)
                return;
            desk.clipboard.writeFromElsewhere(
                copiesText ? ClipboardSnapshot{{{QStringLiteral("text/plain"), QByteArray("copied text")}}}
                           : ClipboardSnapshot{{{QStringLiteral("image/png"), QByteArray("png")}}});
        };
        // Equal content alone could not tell a clipboard left alone from one written back with the
        // same bytes, so the number of changes is compared as well when no copy came.
        const qint64 changesBefore = desk.clipboard.changes;
        const auto text = driveWithClock(desk.bridge.readSelection(777), desk.clock);
        QCOMPARE(*text, expected);
        QCOMPARE(desk.keys.sent, QList<EditKey>{EditKey::Copy});
        // In each row the user's clipboard is back as it was, an empty one included.
        QCOMPARE(desk.clipboard.content, before);
        QCOMPARE(desk.elapsedMs(), elapsed);
        if (!appCopies)
            QCOMPARE(desk.clipboard.changes, changesBefore); // untouched, not rewritten
    }

    void copyLendsTheFocusOfOurWindow_data()
    {
        QTest::addColumn<int>("focusAfterChecks"); // -1: the source never takes it back
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<qint64>("elapsed");
        const QStringList lent{QStringLiteral("copy"), QStringLiteral("reclaim")};
        // With the focus back there are 60 ms for it to settle before the key is sent, then one 20
        // ms poll finds the copied text: 80 ms in all.
        QTest::newRow("focus back at once") << 0 << lent << std::optional<QString>(QStringLiteral("copied text"))
                                            << qint64(60 + 20);
        // The first check finds our window focused and asks for the source; two polls follow.
        QTest::newRow("focus back after two polls")
            << 3 << lent << std::optional<QString>(QStringLiteral("copied text")) << qint64(2 * 20 + 60 + 20);
        // No copy that would only reach our own window; the window still gets the focus back.
        QTest::newRow("focus never back") << -1 << QStringList{QStringLiteral("reclaim")}
                                          << std::optional<QString>() << qint64(1000);
    }
    void copyLendsTheFocusOfOurWindow()
    {
        QFETCH(int, focusAfterChecks);
        QFETCH(QStringList, steps);
        QFETCH(std::optional<QString>, expected);
        QFETCH(qint64, elapsed);
        Desk desk;
        // Our panel has the focus; the source stays the frontmost application.
        desk.desktop.front = editor();
        desk.desktop.apps = {editor()};
        // The source counts as frontmost, yet keys would go to our window. The read therefore has
        // to activate the source before it sends the copy.
        desk.desktop.ownWindowFocused = true;
        desk.desktop.focusAfterChecks = focusAfterChecks;
        desk.clipboard.content = userClipboard;
        QStringList done;
        desk.keys.onSend = [&](EditKey key) {
            QCOMPARE(key, EditKey::Copy);
            // Checked at the moment the key is sent, since afterwards the list could no longer
            // show which of the two came first.
            QCOMPARE(desk.desktop.activated, QList<qint32>{777}); // the focus was lent first
            done.append(QStringLiteral("copy"));
            desk.clipboard.writeFromElsewhere({{{QStringLiteral("text/plain"), QByteArray("copied text")}}});
        };
        std::function<void()> reclaim = [&] {
            // Runs after the read, the clipboard already put back.
            QCOMPARE(desk.clipboard.content, userClipboard);
            done.append(QStringLiteral("reclaim"));
        };
        const auto text = driveWithClock(desk.bridge.readSelection(777, {}, reclaim), desk.clock);
        QCOMPARE(*text, expected);
        // Comparing the whole list checks the order and the number of steps: a reclaim that ran
        // twice, or before the copy, would fail here.
        QCOMPARE(done, steps);
        // The source is activated once, even when it never takes the focus; the polls after that
        // only look.
        QCOMPARE(desk.desktop.activated, QList<qint32>{777});
        QCOMPARE(desk.clipboard.content, userClipboard);
        QCOMPARE(desk.elapsedMs(), elapsed);
    }

    // Our window takes the focus while the selection is read: the read waits until it has
    // it (the window manager names no front window meanwhile), then reads directly.
    void lentReadWaitsForOurWindowToTakeTheFocus_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<qint64>("elapsed");
        QTest::newRow("focused already") << true << qint64(0);
        // The wait is bounded at 1000 ms, but running out of it is no failure here: the selection
        // is still read and returned.
        QTest::newRow("never focused: after the last poll") << false << qint64(1000);
    }
    void lentReadWaitsForOurWindowToTakeTheFocus()
    {
        QFETCH(bool, focused);
        QFETCH(qint64, elapsed);
        Desk desk;
        // The source is running but no window is in front. The call below passes a reclaim
        // callback, which may do nothing, and gets its text all the same; a read without one gives
        // nothing when no front window turns up.
        desk.desktop.apps = {editor()};
        desk.desktop.ownWindowFocused = focused;
        desk.selection.text = QStringLiteral("selected");
        const auto text = driveWithClock(desk.bridge.readSelection(777, {}, [] {}), desk.clock);
        QCOMPARE(*text, std::optional<QString>(QStringLiteral("selected")));
        QCOMPARE(desk.elapsedMs(), elapsed);
        QVERIFY(desk.keys.sent.isEmpty());
        QCOMPARE(desk.selection.asked, QList<qint32>{777});
    }

    // Three cases in which a paste is impossible from the start, one broken condition to a row.
    // The fix then stays on the clipboard for the user to paste, so the old content is
    // deliberately not put back.
    void replaceThatCannotPasteLeavesTheFix_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<bool>("running");
        QTest::newRow("not trusted") << false << true << true;
        QTest::newRow("no source") << true << false << true;
        QTest::newRow("source quit") << true << true << false;
    }
    void replaceThatCannotPasteLeavesTheFix()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, withSource);
        QFETCH(bool, running);
        Desk desk;
        desk.trust.trusted = trusted;
        desk.clipboard.content = userClipboard;
        // A source that has quit is one whose pid is missing from the running applications, though
        // the SourceContext still names it.
        if (running)
            desk.desktop.apps = {editor()};
        const std::optional<SourceContext> source =
            withSource ? std::optional(SourceContext{QStringLiteral("Text Editor"), std::nullopt, 777, true}) : std::nullopt;
        LogCapture log;
        const auto outcome = driveWithClock(desk.bridge.replaceSelection(QStringLiteral("the cat"), source), desk.clock);
        QCOMPARE(*outcome, ReplaceOutcome::copiedOnly);
        QCOMPARE(desk.clipboard.text(), std::optional<QString>(QStringLiteral("the cat")));
        // The decision is made before any wait, activation or key. Nothing is logged either,
        // unlike a replace that gives up after waiting for the focus.
        QCOMPARE(desk.elapsedMs(), qint64(0));
        QVERIFY(desk.keys.sent.isEmpty());
        QVERIFY(desk.desktop.activated.isEmpty());
        QVERIFY(log.texts().isEmpty());
    }

    void fixReachesTheClipboardWithoutControls()
    {
        Desk desk;
        desk.trust.trusted = false;
        // The length, 18, is passed because the text has a NUL in it, which would otherwise end it
        // after the tab. The escape and the NUL are dropped; the harmless rest of the sequence,
        // [2J, stays as text, and so do CR, LF and tab.
        const QString fix = QString::fromUtf16(u"the\u001b[2J cat\r\n\t\u0000sat", 18);
        const auto outcome = driveWithClock(desk.bridge.replaceSelection(fix, std::nullopt), desk.clock);
        QCOMPARE(*outcome, ReplaceOutcome::copiedOnly);
        QCOMPARE(desk.clipboard.text(), std::optional<QString>(QStringLiteral("the[2J cat\r\n\tsat")));
    }

    void replaceGivesUpWhenFocusNeverComesBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("named") << "Text Editor"
                               << "Quendix: replace gave up — Text Editor never took focus back; the fix is on the clipboard";
        QTest::newRow("unnamed, with a format sign") << ""
                                                     << "Quendix: replace gave up — the app never took focus back; the fix is on the clipboard";
        // The name must come out in the log as it is. If it were used as part of a format string,
        // its %s would be read as a placeholder.
        QTest::newRow("name with %s") << "50%s off"
                                      << "Quendix: replace gave up — 50%s off never took focus back; the fix is on the clipboard";
    }
    void replaceGivesUpWhenFocusNeverComesBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        Desk desk;
        desk.clipboard.content = userClipboard;
        desk.desktop.apps = {editor(777, name)};
        // The source runs and is activated, but no check ever finds it focused, so the whole wait
        // is used up.
        desk.desktop.focusAfterChecks = -1;
        LogCapture log;
        const auto outcome = driveWithClock(
            desk.bridge.replaceSelection(QStringLiteral("the cat"), SourceContext{name, std::nullopt, 777, true}),
            desk.clock);
        QCOMPARE(*outcome, ReplaceOutcome::copiedOnly);
        QCOMPARE(log.texts(), QStringList{line});
        QCOMPARE(desk.desktop.activated, QList<qint32>{777});
        QCOMPARE(desk.desktop.focusChecks, 51); // 50 checks 20 ms apart, then the last word
        QCOMPARE(desk.elapsedMs(), qint64(1000));
        // Without a paste the fix has to stay, as the logged line promises; restoring the user's
        // content here would lose it.
        QCOMPARE(desk.clipboard.text(), std::optional<QString>(QStringLiteral("the cat")));
        QVERIFY(desk.keys.sent.isEmpty());
    }

    void replacePastesAndRestores_data()
    {
        QTest::addColumn<bool>("alreadyFront");
        QTest::addColumn<int>("focusAfterChecks");
        QTest::addColumn<qint64>("elapsed");
        // Nothing to wait for before the paste: 60 ms to settle and 600 ms for the application to
        // take the clipboard, before the old content is put back.
        QTest::newRow("target still frontmost") << true << 0 << qint64(660);
        // Three checks without focus add 3 * 20 ms, which makes 720 ms in all.
        QTest::newRow("focus back after three checks") << false << 3 << qint64(3 * 20 + 60 + 600);
    }
    void replacePastesAndRestores()
    {
        QFETCH(bool, alreadyFront);
        QFETCH(int, focusAfterChecks);
        QFETCH(qint64, elapsed);
        Desk desk;
        desk.clipboard.content = userClipboard;
        desk.desktop.apps = {editor()};
        if (alreadyFront)
            desk.desktop.front = editor();
        desk.desktop.focusAfterChecks = focusAfterChecks;
        std::optional<QString> clipboardAtPaste;
        // The clipboard has to be noted while the key is sent, because by the time the replace
        // returns the user's content is back.
        desk.keys.onSend = [&](EditKey) { clipboardAtPaste = desk.clipboard.text(); };
        const auto outcome = driveWithClock(desk.bridge.replaceSelection(
                                                QStringLiteral("the cat"), SourceContext{QStringLiteral("Text Editor"), std::nullopt, 777, true}),
                                            desk.clock);
        QCOMPARE(*outcome, ReplaceOutcome::pasted);
        QCOMPARE(desk.keys.sent, QList<EditKey>{EditKey::Paste});
        QCOMPARE(clipboardAtPaste, std::optional<QString>(QStringLiteral("the cat")));
        // A source already in front is not activated again; one that is not in front has to be.
        QCOMPARE(desk.desktop.activated.isEmpty(), alreadyFront);
        QCOMPARE(desk.clipboard.content, userClipboard);
        QCOMPARE(desk.elapsedMs(), elapsed);
    }

    // A terminal's selection is read from PRIMARY alone: a synthetic Ctrl+C there would
    // interrupt the program inside.
    void terminalsAreNeverSentACopy_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<std::optional<QString>>("primary");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QList<EditKey>>("sent");
        const std::optional<QString> none;
        const std::optional<QString> selected(QStringLiteral("ls -l"));
        QTest::newRow("xterm with a selection") << "XTerm" << selected << selected << QList<EditKey>{};
        QTest::newRow("xterm without one") << "XTerm" << none << none << QList<EditKey>{};
        QTest::newRow("kitty without one") << "kitty" << none << none << QList<EditKey>{};
        QTest::newRow("gnome-terminal without one") << "Gnome-terminal" << none << none << QList<EditKey>{};
        // The counterpart to the terminals: the same empty selection does lead to a copy here,
        // which shows that the window class makes the difference. Nothing answers the key, so the
        // result is still empty.
        QTest::newRow("an editor is sent the copy") << "org.example.Editor" << none << none
                                                    << QList<EditKey>{EditKey::Copy};
    }
    void terminalsAreNeverSentACopy()
    {
        QFETCH(QString, windowClass);
        QFETCH(std::optional<QString>, primary);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QList<EditKey>, sent);
        Desk desk;
        DesktopApp terminal = editor();
        terminal.id = windowClass;
        desk.desktop.front = terminal;
        desk.desktop.apps = {terminal};
        desk.selection.text = primary;
        const auto text = driveWithClock(desk.bridge.readSelection(777), desk.clock);
        QCOMPARE(*text, expected);
        QCOMPARE(desk.keys.sent, sent);
    }

    // A fix goes into a terminal with its own paste key; xterm and urxvt paste PRIMARY,
    // which holds the fix for the paste and is put back afterwards.
    void terminalsPasteTheirWay_data()
    {
        // The pasted column is what the clipboard must hold when the key is sent, in every row;
        // fixInPrimary says whether PRIMARY must hold the same text then.
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<EditKey>("key");
        QTest::addColumn<bool>("fixInPrimary");
        QTest::addColumn<QString>("pasted");
        const QString fix = QStringLiteral("the cat");
        // An escape, a backspace and a bell from the service, which a terminal would act on:
        // whichever selection carries the fix, they are dropped.
        const QString withControls = QString::fromUtf16(u"the\u001b c\u0008at\u0007");
        // A triple-clicked line brings its line break, which a terminal would take as Return.
        const QString line = QStringLiteral("the cat\n");
        QTest::newRow("xterm") << "XTerm" << fix << EditKey::InsertPrimary << true << fix;
        QTest::newRow("xterm, fix with controls") << "XTerm" << withControls << EditKey::InsertPrimary << true << fix;
        QTest::newRow("xterm, a selected line") << "XTerm" << line << EditKey::InsertPrimary << true << fix;
        QTest::newRow("urxvt") << "URxvt" << fix << EditKey::InsertPrimary << true << fix;
        QTest::newRow("gnome-terminal") << "Gnome-terminal" << fix << EditKey::TerminalPaste << false << fix;
        QTest::newRow("gnome-terminal, fix with controls")
            << "Gnome-terminal" << withControls << EditKey::TerminalPaste << false << fix;
        // The line break goes as a whole: if only the LF were dropped, a CR would be left for the
        // terminal to act on.
        QTest::newRow("lxterminal, a selected line with CRLF")
            << "Lxterminal" << QStringLiteral("the cat\r\n") << EditKey::TerminalPaste << false << fix;
        QTest::newRow("konsole") << "konsole" << fix << EditKey::TerminalPaste << false << fix;
        QTest::newRow("xfce4-terminal") << "Xfce4-terminal" << fix << EditKey::TerminalPaste << false << fix;
        QTest::newRow("an editor") << "org.example.Editor" << fix << EditKey::Paste << false << fix;
        // In an editor a line break is plain text, and dropping it would join the replaced line to
        // the next one.
        QTest::newRow("an editor keeps a selected line's break")
            << "org.example.Editor" << line << EditKey::Paste << false << line;
        // A source without a class is treated as an ordinary application and gets the usual paste
        // key.
        QTest::newRow("no class") << "" << fix << EditKey::Paste << false << fix;
    }
    void terminalsPasteTheirWay()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, fix);
        QFETCH(EditKey, key);
        QFETCH(bool, fixInPrimary);
        QFETCH(QString, pasted);
        Desk desk;
        DesktopApp terminal = editor();
        terminal.id = windowClass.isEmpty() ? std::nullopt : std::optional<QString>(windowClass);
        desk.desktop.front = terminal;
        desk.desktop.apps = {terminal};
        desk.clipboard.content = userClipboard;
        // Differs from every fix in the rows, so PRIMARY cannot match the pasted text by chance,
        // and a restore that is left out shows.
        const ClipboardSnapshot userPrimary{{{QStringLiteral("text/plain"), QByteArray("selected before")}}};
        desk.clipboard.primary = userPrimary;
        std::optional<QString> primaryAtPaste;
        std::optional<QString> clipboardAtPaste;
        desk.keys.onSend = [&](EditKey) {
            // value(0) gives an empty pair when PRIMARY has no formats, so an empty PRIMARY shows
            // as a failed comparison and not as an access out of range.
            primaryAtPaste = QString::fromUtf8(desk.clipboard.primary.formats.value(0).second);
            clipboardAtPaste = desk.clipboard.text();
        };
        const auto outcome = driveWithClock(
            desk.bridge.replaceSelection(fix, SourceContext{QStringLiteral("Terminal"), terminal.id, 777, true}),
            desk.clock);
        QCOMPARE(*outcome, ReplaceOutcome::pasted);
        QCOMPARE(desk.keys.sent, QList<EditKey>{key});
        QCOMPARE(clipboardAtPaste, std::optional<QString>(pasted));
        // Checks both directions: PRIMARY holds the fix for the terminals that paste from it, and
        // does not hold it for the others.
        QCOMPARE(primaryAtPaste == pasted, fixInPrimary);
        QCOMPARE(desk.clipboard.primary, userPrimary);
        QCOMPARE(desk.clipboard.content, userClipboard);
    }

    // Putting the old content back is right only while the clipboard still holds the fix.
    // Something copied during the wait is newer than both and must survive.
    void newerClipboardDuringThePasteWaitIsKept()
    {
        Desk desk;
        desk.clipboard.content = userClipboard;
        desk.desktop.apps = {editor()};
        desk.desktop.front = editor();
        const ClipboardSnapshot newer{{{QStringLiteral("text/plain"), QByteArray("copied meanwhile")}}};
        // The write comes with the paste key, so it falls before the 600 ms wait and the restore
        // that follows it.
        desk.keys.onSend = [&](EditKey) { desk.clipboard.writeFromElsewhere(newer); };
        const auto outcome = driveWithClock(desk.bridge.replaceSelection(
                                                QStringLiteral("the cat"), SourceContext{QStringLiteral("Text Editor"), std::nullopt, 777, true}),
                                            desk.clock);
        QCOMPARE(*outcome, ReplaceOutcome::pasted);
        QCOMPARE(desk.clipboard.content, newer);
    }

    // Cancelling shortens the waits but skips no step. Stopping halfway would leave the fix on the
    // clipboard in place of the user's content.
    void cancelledReplaceStillRestores()
    {
        Desk desk;
        desk.clipboard.content = userClipboard;
        desk.desktop.apps = {editor()};
        desk.desktop.focusAfterChecks = 5;
        CancellationSource cancel;
        cancel.cancel();
        const auto outcome = driveWithClock(
            desk.bridge.replaceSelection(QStringLiteral("the cat"),
                                         SourceContext{QStringLiteral("Text Editor"), std::nullopt, 777, true}, cancel.token()),
            desk.clock);
        // Every wait ended at once, yet the steps ran in order: focus checks, paste, restore.
        QCOMPARE(*outcome, ReplaceOutcome::pasted);
        // Five checks find no focus, the sixth does, and one last check after the loop confirms
        // it.
        QCOMPARE(desk.desktop.focusChecks, 7);
        QCOMPARE(desk.keys.sent, QList<EditKey>{EditKey::Paste});
        QCOMPARE(desk.clipboard.content, userClipboard);
        QCOMPARE(desk.elapsedMs(), qint64(0));
    }

    // The gate must not let the second replace begin before the first has restored the clipboard.
    // Otherwise the second would take the first fix for the user's content and put that back at
    // the end.
    void twoReplacesRunInArrivalOrder()
    {
        Desk desk;
        desk.clipboard.content = userClipboard;
        desk.desktop.apps = {editor()};
        desk.desktop.front = editor();
        QStringList events;
        desk.keys.onSend = [&](EditKey) { events.append(QStringLiteral("paste ") + desk.clipboard.text().value_or(QString())); };
        ReplaceGate gate;
        const SourceContext source{QStringLiteral("Text Editor"), std::nullopt, 777, true};
        const auto replace = [&](QString fix) {
            // The source and the fix are captured by value because replace returns before the work
            // is done. A lambda coroutine reads its captures from the closure and not from its own
            // frame, so the closure has to live until the task ends.
            return gate.run([&desk, &events, source, fix]() -> QCoro::Task<ReplaceOutcome> {
                events.append(QStringLiteral("snapshot ") + desk.clipboard.text().value_or(QString()));
                co_return co_await desk.bridge.replaceSelection(fix, source);
            });
        };
        auto first = replace(QStringLiteral("first fix"));
        auto second = replace(QStringLiteral("second fix"));
        // The tasks are passed as parameters, which are moved into the coroutine's frame. As
        // captures they would die with the temporary lambda while the coroutine still needs them.
        const auto both = driveWithClock(
            [](QCoro::Task<ReplaceOutcome> a, QCoro::Task<ReplaceOutcome> b) -> QCoro::Task<QList<ReplaceOutcome>> {
                const ReplaceOutcome x = co_await std::move(a);
                const ReplaceOutcome y = co_await std::move(b);
                co_return QList<ReplaceOutcome>{x, y};
            }(std::move(first), std::move(second)),
            desk.clock);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(*both, (QList<ReplaceOutcome>{ReplaceOutcome::pasted, ReplaceOutcome::pasted}));
        // The third entry is the telling one: it reads "user text", so the first replace had
        // already restored the clipboard. Had the two overlapped, it would read "first fix".
        QCOMPARE(events, (QStringList{QStringLiteral("snapshot user text"), QStringLiteral("paste first fix"),
                                      QStringLiteral("snapshot user text"), QStringLiteral("paste second fix")}));
        QCOMPARE(desk.clipboard.content, userClipboard);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included here,
// after the class.
FEXLO_TEST(TextBridgeTest)
#include "TextBridgeTest.moc"
