/*
 * Runs TextBridge against real X clients in both directions: reading the selection of the
 * application in front, and putting a fix in its place. A read takes PRIMARY when the source owns
 * it and can fall back on a synthetic copy, after which the clipboard must hold the same bytes as
 * before. Replaces go through a shared gate and end as pasted, or as copiedOnly with the fix left
 * on the clipboard. The tests share one display, so focus, PRIMARY and the clipboard are waited
 * for before they are relied on.
 */
#include "app/platform/QtClipboard.h"
#include "app/platform/x11/X11DesktopApps.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11KeySender.h"
#include "app/platform/x11/X11PrimarySelection.h"
#include "app/platform/x11/X11TrustCheck.h"
#include "app/services/TextBridge.h"
#include "core/system/Clock.h"
#include "core/system/ReplaceGate.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/platform/DesktopWaits.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QWidget>

using namespace DesktopHelpers;

namespace {

// Plain text, rich text and an image, so that a restore which kept only the text would show up.
const QStringList userTargets{QStringLiteral("text/plain"), QStringLiteral("text/html"), QStringLiteral("image/png")};

// Keeps the order of userTargets, so two results can be compared entry by entry.
QList<QByteArray> readTargets()
{
    QList<QByteArray> bytes;
    for (const QString &target : userTargets)
        bytes.append(clipboardTarget(target));
    return bytes;
}

// The desktop layer as the program uses it.
struct Bridge
{
    X11DesktopApps desktop;
    X11PrimarySelection selection;
    QtClipboard clipboard;
    X11KeySender keys{Clock::system()};
    X11TrustCheck trust;
    // Takes the five members above, which therefore have to be declared, and so constructed,
    // before it.
    TextBridge bridge{desktop, selection, clipboard, keys, trust, Clock::system()};

};

// A tray host as on a user's desktop: a dock at the bottom right, stacked above the
// windows people work in. Nothing when it never showed.
std::unique_ptr<Helper> startTray()
{
    auto tray = std::make_unique<Helper>(QStringLiteral("trayer"),
                                         QStringList{QStringLiteral("--edge"), QStringLiteral("bottom"),
                                                     QStringLiteral("--align"), QStringLiteral("right")});
    // A started process is no proof of a tray, so this waits until a window of it is in the window
    // manager's client list.
    const bool shown = AsyncTest::waitUntil([] {
        const QList<xcb_window_t> clients = X11Display::clientList();
        // WM_CLASS holds two strings, the instance and the class, each ended by a zero byte, hence
        // a search inside the value and no comparison. A window without the property counts as no
        // match.
        return std::any_of(clients.cbegin(), clients.cend(), [](xcb_window_t window) {
            return X11Display::property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8).value_or(QByteArray()).contains("trayer");
        });
    }, 15s);
    if (!shown)
        return nullptr;
    return tray;
}

// Our panel: it takes focus from the other application and closes before a replace.
void showAndClosePanel()
{
    // The wait matters: hiding the panel before it was active would never have taken the focus
    // away, and the replace would have nothing to bring back.
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("panel"));
    panel.resize(200, 80);
    panel.show();
    panel.activateWindow();
    QVERIFY(AsyncTest::waitUntil([&] { return panel.isActiveWindow(); }));
    panel.hide();
}

// zenity prints the entry's text when the dialog is accepted, which lets a test read back what the
// entry holds after a paste.
std::unique_ptr<Helper> zenityEntry(const QString &text)
{
    return std::make_unique<Helper>(QStringLiteral("zenity"),
                                    QStringList{QStringLiteral("--entry"), QStringLiteral("--title=Note"),
                                                QStringLiteral("--text=Note"), QStringLiteral("--entry-text=") + text});
}

// The X server gives each client its own range of window ids, so comparing the bases recognises
// whichever window of this process is active.
bool activeWindowIsOurs()
{
    return X11Display::clientBase(X11Display::activeWindow()) == X11Display::ownClientBase();
}

// The gate may start the work later, behind another replace, so the fix and the source are copied
// into the lambda. The bridge is only referenced and must outlive the task.
QCoro::Task<ReplaceOutcome> replaceThroughGate(TextBridge &bridge, QString fix, std::optional<SourceContext> source)
{
    return TextBridge::replaceGate().run([&bridge, fix, source]() { return bridge.replaceSelection(fix, source); });
}

} // namespace

class X11TextBridgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the tests below.
        QVERIFY(X11TrustCheck().isTrusted());
    }

    void readsTheSelectionOfTheActiveApplication()
    {
        Bridge b;
        Helper field(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--text"), QStringLiteral("Helo wrld, çğış")});
        QVERIFY(!field.waitForLine(QStringLiteral("ready")).isNull());
        VERIFY_IN_FRONT(field.pid());
        // The selection has to be available before the read, or the bridge could turn to a
        // synthetic copy, which the end of this test rules out.
        QVERIFY(waitForPromptSelection());
        const auto source = b.bridge.captureSourceContext();
        QVERIFY(source);
        QCOMPARE(source->pid, field.pid());
        QCOMPARE(source->bundleID, std::optional<QString>(QStringLiteral("fexlo-test-field")));
        // The capture does not report the selection here, although the field has one. The replace
        // tests set this flag by hand for that reason.
        QVERIFY(!source->hadSelection);
        QVERIFY(b.bridge.isFrontmost(field.pid()));
        const auto text = AsyncTest::run(b.bridge.readSelection(source->pid));
        QCOMPARE(*text, std::optional<QString>(QStringLiteral("Helo wrld, çğış")));
        // Read from PRIMARY: no synthetic copy, so no restore made us the clipboard's owner.
        xcb_connection_t *c = X11Display::connection();
        auto *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, X11Display::atom("CLIPBOARD")), nullptr);
        QVERIFY(owner);
        // A clipboard nobody owns passes too; only an owner with this process's id base would mean
        // that a restore took place.
        QVERIFY(owner->owner == XCB_NONE || X11Display::clientBase(owner->owner) != X11Display::ownClientBase());
        std::free(owner);
    }

    void syntheticCopyPutsTheClipboardBack_data()
    {
        QTest::addColumn<bool>("stalePrimary");
        QTest::addColumn<bool>("panelInFront");
        QTest::newRow("no PRIMARY owner") << false << false;
        QTest::newRow("PRIMARY of another client") << true << false;
        // The field's selection is not offered as PRIMARY, and our floating panel has taken
        // the focus: the copy must still reach the field, and the panel get the focus back.
        QTest::newRow("no PRIMARY owner, our panel in front") << false << true;
    }
    void syntheticCopyPutsTheClipboardBack()
    {
        QFETCH(bool, stalePrimary);
        QFETCH(bool, panelInFront);
        Bridge b;
        Helper owner(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--clipboard-owner")});
        QVERIFY(!owner.waitForLine(QStringLiteral("ready")).isNull());
        const QList<QByteArray> before = readTargets();
        // Empty results before and after would compare equal, so each target must have content for
        // the later comparison to prove anything.
        for (const QByteArray &bytes : before)
            QVERIFY(!bytes.isEmpty());
        Helper field(QStringLiteral(FEXLO_TEST_FIELD),
                     {QStringLiteral("--text"), QStringLiteral("Helo wrld"), QStringLiteral("--no-primary")});
        QVERIFY(!field.waitForLine(QStringLiteral("ready")).isNull());
        VERIFY_IN_FRONT(field.pid());
        QTemporaryFile staleText;
        // Declared after the file it serves, so the helper is destroyed first.
        std::unique_ptr<Helper> stale;
        if (stalePrimary) {
            QVERIFY(staleText.open());
            staleText.write("words from an application the user left");
            staleText.flush();
            // With -quiet xclip stays in the foreground, so the helper's process is itself the
            // owner of PRIMARY and killing it ends the ownership.
            stale = std::make_unique<Helper>(QStringLiteral("xclip"),
                                             QStringList{QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                         QStringLiteral("primary"), staleText.fileName()});
            // xclip needs a moment to claim PRIMARY. Reading on before that would repeat the case
            // without an owner.
            QVERIFY(AsyncTest::waitUntil([] {
                return run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")})
                    .startsWith("words");
            }));
        }
        // Captured before our panel shows, so the pid is the field's in each of the three cases.
        const auto source = b.bridge.captureSourceContext();
        QVERIFY(source);
        QWidget panel;
        panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        panel.resize(200, 80);
        int reclaims = 0;
        std::function<void()> reclaimFocus;
        if (panelInFront) {
            panel.show();
            panel.activateWindow();
            QVERIFY(AsyncTest::waitUntil([] { return activeWindowIsOurs(); }));
            // Stays empty in the cases without a panel, where there is no focus to give back.
            reclaimFocus = [&] {
                ++reclaims;
                panel.activateWindow();
            };
        }
        QElapsedTimer took;
        took.start();
        // The stale PRIMARY must be passed over as well: its text comes from xclip's process and
        // not from the source's pid.
        const auto text = AsyncTest::run(b.bridge.readSelection(source->pid, {}, reclaimFocus));
        QCOMPARE(*text, std::optional<QString>(QStringLiteral("Helo wrld")));
        qInfo("selection by synthetic copy in %lld ms", took.elapsed());
        if (panelInFront) {
            // Exactly one call: the focus is asked back once for the copy, not at every step of
            // the read.
            QCOMPARE(reclaims, 1);
            QVERIFY(AsyncTest::waitUntil([] { return activeWindowIsOurs(); }));
        }
        // Compared as bytes for each target, because the right text alone would not show that the
        // HTML and the image came back.
        QCOMPARE(readTargets(), before);
        QCOMPARE(b.clipboard.text(), std::optional<QString>(QStringLiteral("user clipboard çğış")));
        const QStringList changes = field.lines().filter(QStringLiteral("text:"));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('|')))); // nothing was pasted over it
        if (stale)
            stale->process().kill();
    }

    void replacesTheSelectionInAGtkEntry()
    {
        Bridge b;
        Helper owner(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--clipboard-owner")});
        QVERIFY(!owner.waitForLine(QStringLiteral("ready")).isNull());
        const QList<QByteArray> before = readTargets();
        auto zenity = zenityEntry(QStringLiteral("teh cat"));
        VERIFY_IN_FRONT(zenity->pid());
        auto source = b.bridge.captureSourceContext();
        QVERIFY(source);
        // Marks the entry's text as selected by hand, since the capture does not look for a
        // selection.
        source->hadSelection = true;
        showAndClosePanel();
        const auto outcome = AsyncTest::run(replaceThroughGate(b.bridge, QStringLiteral("the cat"), source));
        QCOMPARE(*outcome, ReplaceOutcome::pasted);
        // Accepts the dialog, which makes zenity print the text that the next line compares.
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QCOMPARE(zenity->waitForLine(QString()), QStringLiteral("the cat"));
        QCOMPARE(readTargets(), before);
    }

    void twoReplacesRunInArrivalOrder()
    {
        Bridge b;
        Helper owner(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--clipboard-owner")});
        QVERIFY(!owner.waitForLine(QStringLiteral("ready")).isNull());
        const QList<QByteArray> before = readTargets();
        auto zenity = zenityEntry(QStringLiteral("teh cat"));
        VERIFY_IN_FRONT(zenity->pid());
        auto source = b.bridge.captureSourceContext();
        QVERIFY(source);
        source->hadSelection = true;
        showAndClosePanel();
        // Both replaces are requested before either is awaited, so the second arrives while the
        // first is unfinished. The first overwrites the selected "teh cat" and leaves the cursor
        // behind "first ", where the second is then pasted: "first second". In the other order the
        // entry would read "secondfirst ".
        auto first = replaceThroughGate(b.bridge, QStringLiteral("first "), source);
        auto second = replaceThroughGate(b.bridge, QStringLiteral("second"), source);
        QCOMPARE(*AsyncTest::run(std::move(first)), ReplaceOutcome::pasted);
        QCOMPARE(*AsyncTest::run(std::move(second)), ReplaceOutcome::pasted);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QCOMPARE(zenity->waitForLine(QString()), QStringLiteral("first second"));
        // The second replace must not take the first fix for the user's clipboard and restore
        // that.
        QCOMPARE(readTargets(), before);
    }

    void ourFloatingPanelLeavesTheSourceInFront_data()
    {
        QTest::addColumn<bool>("utility");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("sourceInFront");
        QTest::newRow("floating panel") << true << false << true;
        QTest::newRow("floating panel, a tray's dock above the source") << true << true << true;
        // Without the tool window flags our window counts as the one in front, so the source is no
        // longer found there and its selection is not read.
        QTest::newRow("ordinary window of ours") << false << false << false;
    }
    void ourFloatingPanelLeavesTheSourceInFront()
    {
        // The panel takes the focus as soon as it shows, while the selection is still being
        // read: the application the user came from stays the one in front, also when a
        // tray's dock is stacked above it.
        QFETCH(bool, utility);
        QFETCH(bool, tray);
        QFETCH(bool, sourceInFront);
        Bridge b;
        std::unique_ptr<Helper> trayHost;
        if (tray) {
            // Started before zenity, so that the source can come to the front with the dock
            // already in place.
            trayHost = startTray();
            QVERIFY(trayHost);
        }
        auto zenity = zenityEntry(QStringLiteral("teh cat"));
        VERIFY_IN_FRONT(zenity->pid());
        QVERIFY(waitForPromptPrimary(QStringLiteral("teh cat")));
        QWidget ours;
        if (utility)
            ours.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        ours.resize(200, 80);
        ours.show();
        ours.activateWindow();
        // The question is only worth asking once the focus has really moved to our window.
        QVERIFY(AsyncTest::waitUntil([] {
            return X11Display::clientBase(X11Display::activeWindow()) == X11Display::ownClientBase();
        }));
        const auto front = b.desktop.frontmost();
        QCOMPARE(front && front->pid == zenity->pid(), sourceInFront);
        const auto text = AsyncTest::run(b.bridge.readSelection(zenity->pid()));
        // Two levels: the outer value says that the read finished, the inner one whether it found
        // a selection.
        QVERIFY(text);
        if (sourceInFront)
            QCOMPARE(*text, std::optional<QString>(QStringLiteral("teh cat")));
        else
            QCOMPARE(*text, std::optional<QString>());
    }

    // PRIMARY is judged against the window that was in front when the user asked, whatever
    // is in front by the time of the read: the window manager may clear the active window for
    // a moment as our panel maps, and once the panel has the focus the highest window of
    // another client can be a tray's dock above the source. Only the source's selection is
    // taken, never that of another process.
    void primaryOfTheWindowFoundInFront_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("ofTheSource");
        QTest::newRow("no window active, the source") << "none" << true;
        QTest::newRow("no window active, another process") << "none" << false;
        QTest::newRow("our panel over a tray, the source") << "panel over tray" << true;
        QTest::newRow("our panel over a tray, another process") << "panel over tray" << false;
    }
    void primaryOfTheWindowFoundInFront()
    {
        QFETCH(QString, now);
        QFETCH(bool, ofTheSource);
        Bridge b;
        auto zenity = zenityEntry(QStringLiteral("teh cat"));
        VERIFY_IN_FRONT(zenity->pid());
        QVERIFY(waitForPromptPrimary(QStringLiteral("teh cat")));
        // Taken while zenity is still active. What follows changes the front, and this earlier
        // answer is what PRIMARY is judged against.
        const std::optional<DesktopApp> found = b.desktop.frontmost();
        QVERIFY(found);
        std::unique_ptr<Helper> tray;
        QWidget panel;
        if (now == QLatin1String("none")) {
            // Imitates the window manager's short gap by writing None to the root window's
            // property. Only the property changes; the input focus stays where it is.
            xcb_connection_t *c = X11Display::connection();
            const xcb_window_t none = XCB_NONE;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, X11Display::root(), X11Display::atom("_NET_ACTIVE_WINDOW"),
                                XCB_ATOM_WINDOW, 32, 1, &none);
            // xcb buffers requests, so the change is sent now and the wait below can see it.
            xcb_flush(c);
            QVERIFY(AsyncTest::waitUntil([] { return X11Display::activeWindow() == XCB_NONE; }));
        } else {
            tray = startTray();
            QVERIFY(tray);
            panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            panel.resize(200, 80);
            panel.show();
            panel.activateWindow();
            QVERIFY(AsyncTest::waitUntil([] { return activeWindowIsOurs(); }));
        }
        // A tray starting beside it may have starved the source for a moment.
        QVERIFY(waitForPromptPrimary(QStringLiteral("teh cat")));
        DesktopApp asked = *found;
        // Any pid but zenity's will do. With zenity at 4000 the question is about process 104000,
        // which does not own PRIMARY, so the answer must be empty although "teh cat" is there to
        // read.
        if (!ofTheSource)
            asked = DesktopApp{QStringLiteral("Other"), std::nullopt, zenity->pid() + 100000, 0};
        QCOMPARE(b.selection.selectedText(asked),
                 ofTheSource ? std::optional<QString>(QStringLiteral("teh cat")) : std::optional<QString>());
    }

    void withoutASourceTheFixStaysOnTheClipboard()
    {
        Bridge b;
        LogCapture log;
        const auto outcome = AsyncTest::run(replaceThroughGate(b.bridge, QStringLiteral("the fix"), std::nullopt));
        QCOMPARE(*outcome, ReplaceOutcome::copiedOnly);
        QCOMPARE(clipboardTarget(QStringLiteral("text/plain")), QByteArray("the fix"));
        // Having no source is an ordinary outcome and must not be logged as a replace that gave
        // up.
        QVERIFY(log.texts().filter(QStringLiteral("Quendix")).isEmpty());
    }

    void targetThatNeverTakesFocusGivesUp()
    {
        Bridge b;
        Helper field(QStringLiteral(FEXLO_TEST_FIELD),
                     {QStringLiteral("--text"), QStringLiteral("Helo"), QStringLiteral("--no-focus")});
        QVERIFY(!field.waitForLine(QStringLiteral("ready")).isNull());
        // Stays open for the whole replace, unlike showAndClosePanel, so the focus does not fall
        // back to another window by itself.
        QWidget panel;
        panel.resize(200, 80);
        panel.show();
        panel.activateWindow();
        QVERIFY(AsyncTest::waitUntil([&] { return panel.isActiveWindow(); }));
        // Written by hand, because a field that refuses the focus cannot be captured as the
        // application in front.
        const SourceContext source{QStringLiteral("fexlo-test-field"), QStringLiteral("fexlo-test-field"), field.pid(), true};
        LogCapture log;
        QElapsedTimer took;
        took.start();
        const auto outcome = AsyncTest::run(replaceThroughGate(b.bridge, QStringLiteral("the fix"), source));
        QCOMPARE(*outcome, ReplaceOutcome::copiedOnly);
        // Giving up at once would fail here: the target gets at least a second to take the focus
        // back.
        QVERIFY(took.elapsed() >= 1000);
        // The whole list is compared, so a second message or a different wording fails too.
        QCOMPARE(log.texts().filter(QStringLiteral("Quendix")),
                 QStringList{QStringLiteral("Quendix: replace gave up — fexlo-test-field never took focus back; the fix is on the clipboard")});
        QCOMPARE(clipboardTarget(QStringLiteral("text/plain")), QByteArray("the fix"));
        // The fix must not have been typed or pasted into a field that did not have the focus.
        QVERIFY(field.lines().filter(QStringLiteral("text:")).isEmpty());
    }
};

FEXLO_TEST_X11(X11TextBridgeTest)
#include "X11TextBridgeTest.moc"
