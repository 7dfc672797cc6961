/*
 * Sends key presses to the X server with xdotool and checks that the shortcut's grab fires, yields
 * to another client that already holds the keys, is renewed after being lost, and follows the
 * keyboard layout. Each test builds a Bound, which registers the shortcut through a real grab and
 * counts its presses; a separate program plays the other client where one is needed. Presses are
 * counted from the event loop, so the tests wait for a count. NumLock and the layout belong to the
 * server and outlast a test, so they are set back after use.
 */
#include "app/platform/SystemEvents.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11HotkeyGrabber.h"
#include "app/platform/x11/X11TrustCheck.h"
#include "app/platform/x11/XkbKeycodes.h"

#include <X11/keysym.h>
#include "app/services/GlobalShortcuts.h"
#include "app/services/HotkeyWatchdog.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QSettings>

using namespace DesktopHelpers;

namespace {

const QString wake = QStringLiteral("ai.tessolt.fexlo.mac.wake");

void press(const QString &chord)
{
    xdotool({QStringLiteral("key"), chord});
}

// The check shortcut bound to Ctrl+Alt+Y through real grabs, counting its presses.
struct Bound
{
    TempSettings temp;
    QSettings settings;
    X11HotkeyGrabber grabber;
    GlobalShortcuts shortcuts{grabber, settings};
    int presses = 0;

    Bound()
    {
        shortcuts.setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        shortcuts.onKeyDown(ShortcutName::checkText, [this] { ++presses; });
        shortcuts.onKeyDown(ShortcutName::translateText, [] {});
    }
    bool waitForPresses(int count) { return AsyncTest::waitUntil([&] { return presses >= count; }, 5s); }
};

Helper *startGrabber(std::unique_ptr<Helper> &slot)
{
    slot = std::make_unique<Helper>(QStringLiteral(FEXLO_TEST_GRABBER), QStringList{QStringLiteral("y"), QStringLiteral("12")});
    return slot.get();
}

} // namespace

class X11HotkeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesOnAKeyPressWithAndWithoutNumLock()
    {
        Bound bound;
        QVERIFY(bound.shortcuts.isRegistered(ShortcutName::checkText));
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY(bound.waitForPresses(1));
        // A grab matches the exact modifier state, and NumLock is a modifier too, so the next
        // press arrives just through a grab of that variant.
        press(QStringLiteral("Num_Lock"));
        press(QStringLiteral("ctrl+alt+y"));
        press(QStringLiteral("Num_Lock"));
        QVERIFY(bound.waitForPresses(2));
        press(QStringLiteral("ctrl+alt+shift+y")); // another combination
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY(bound.waitForPresses(3));
        QCOMPARE(bound.presses, 3);
    }

    void combinationHeldElsewhereStaysUnregistered()
    {
        std::unique_ptr<Helper> other;
        // An empty prefix matches the first line, whatever it is. Waiting for it makes sure that
        // the other client has the key before Bound asks for it.
        QCOMPARE(startGrabber(other)->waitForLine(QString()), QStringLiteral("grabbed"));
        // Started before Bound, whose constructor makes the refused registration that is logged.
        LogCapture log;
        Bound bound;
        QVERIFY(!bound.shortcuts.isRegistered(ShortcutName::checkText));
        QCOMPARE(log.texts(QStringLiteral("ai.tessolt.fexlo.shortcuts")).size(), 1);
        // The other client holds only the plain variant; ours were undone, so even with
        // NumLock on the press is not ours.
        press(QStringLiteral("Num_Lock"));
        press(QStringLiteral("ctrl+alt+y"));
        press(QStringLiteral("Num_Lock"));
        press(QStringLiteral("ctrl+alt+y"));
        // Once the other client reports a press, the server has handed the key to it, so the count
        // of 0 below isn't just a press still on its way.
        QVERIFY(!other->waitForLine(QStringLiteral("pressed")).isNull());
        QCoreApplication::processEvents();
        QCOMPARE(bound.presses, 0);
    }

    void watchdogRearmsOnceAnotherClientLetsGo()
    {
        FakeClock clock;
        // Lets the watchdog's cancelled waits finish before the clock goes, also on failure.
        struct Drain
        {
            // Declared after the clock and before the watchdog, so it runs when the watchdog is
            // gone and the clock is still there.
            ~Drain() { QCoreApplication::processEvents(); }
        } drain;
        Bound bound;
        SystemEvents events;
        X11TrustCheck trust;
        auto watchdog = std::make_unique<HotkeyWatchdog>(bound.shortcuts, bound.grabber, events, trust, clock,
                                                         QStringList{ShortcutName::checkText, ShortcutName::translateText});
        LogCapture log;
        watchdog->start();
        QCOMPARE(log.texts(wake).first(), QStringLiteral("watchdog started: checkText=ok translateText=ok"));
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY(bound.waitForPresses(1));

        // Our grab vanishes behind our back, and another client takes the combination.
        xcb_connection_t *c = X11Display::connection();
        // A client can release just its own grabs, so this goes out on the program's connection;
        // the any-modifier mask drops every variant of the key.
        xcb_ungrab_key(c, XkbKeycodes::inActiveGroup(XK_y), X11Display::root(), XCB_MOD_MASK_ANY);
        // Without the flush the request could still sit in our buffer when the other client asks,
        // and its grab would be refused.
        xcb_flush(c);
        std::unique_ptr<Helper> other;
        QCOMPARE(startGrabber(other)->waitForLine(QString()), QStringLiteral("grabbed"));
        // The final comparison covers the wake lines from here on, so the first timer round, which
        // re-arms nothing, must log none.
        log.clear();
        clock.advance(HotkeyWatchdog::checkInterval);
        QCoreApplication::processEvents();
        // Somebody holds it: the probe can't tell that it isn't us.
        QCOMPARE(watchdog->rearmCount(), 0);
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY(!other->waitForLine(QStringLiteral("pressed")).isNull());

        other->stop(); // lets go
        clock.advance(HotkeyWatchdog::checkInterval);
        QVERIFY(AsyncTest::waitUntil([&] { return watchdog->rearmCount() == 1; }, 5s));
        QCOMPARE(log.texts(wake), (QStringList{QStringLiteral("hotkey dead after timer: checkText; re-arming"),
                                                QStringLiteral("hotkeys re-armed (timer): checkText=ok translateText=ok")}));
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY(bound.waitForPresses(2));
    }

    void layoutChangeMovesTheGrab()
    {
        Bound bound;
        const quint8 before = XkbKeycodes::inActiveGroup(XK_y);
        run(QStringLiteral("setxkbmap"), {QStringLiteral("tr"), QStringLiteral("f")});
        // On Turkish F the letter y sits on another key; the grab follows it.
        QVERIFY(AsyncTest::waitUntil([&] { return XkbKeycodes::inActiveGroup(XK_y) != before; }));
        const quint8 after = XkbKeycodes::inActiveGroup(XK_y);
        // Our view of the layout changes first and the new grab may follow later through the event
        // loop, so this has to wait.
        QVERIFY(AsyncTest::waitUntil([&] { return heldElsewhere(after, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }, 5s));
        QVERIFY(!heldElsewhere(before, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY(bound.waitForPresses(1));
        run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    }

private:
    // Whether a grab of this key is refused to another client (somebody holds it).
    static bool heldElsewhere(quint8 keycode, quint16 mask)
    {
        // A connection of its own makes this another client: the server wouldn't refuse us a key
        // we hold ourselves.
        xcb_connection_t *probe = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;
        // The checked request waits for the server's verdict: an error, or null when the grab went
        // through.
        xcb_generic_error_t *error = xcb_request_check(
            probe, xcb_grab_key_checked(probe, 0, root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool held = error != nullptr;
        std::free(error);
        // Also gives up the probe's own grab if it succeeded.
        xcb_disconnect(probe);
        return held;
    }
};

FEXLO_TEST_X11(X11HotkeysTest)
#include "X11HotkeysTest.moc"
