/*
 * Checks that a synthetic copy reaches another application in two awkward keyboard states: with
 * the second layout group locked, and with modifiers still held down. Both tests read through
 * TextBridge from a field that withholds PRIMARY, so getting its text back shows that the right
 * keys arrived. Scene must be ready before the read, since the field has to be in front by then.
 */
#include "app/platform/QtClipboard.h"
#include "app/platform/x11/X11DesktopApps.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11KeySender.h"
#include "app/platform/x11/X11PrimarySelection.h"
#include "app/platform/x11/X11TrustCheck.h"
#include "app/platform/x11/XkbKeycodes.h"
#include "app/services/TextBridge.h"
#include "core/system/Clock.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/TestRegistry.h"

#include <QTimer>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
// xkb.h uses this C++ keyword as a field name, so it is renamed for the length of that include
// only.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

using namespace DesktopHelpers;

namespace {

struct Bridge
{
    X11DesktopApps desktop;
    X11PrimarySelection selection;
    QtClipboard clipboard;
    X11KeySender keys{Clock::system()};
    X11TrustCheck trust;
    // Built from the five members above, so it has to stay the last one declared.
    TextBridge bridge{desktop, selection, clipboard, keys, trust, Clock::system()};
};

// A field whose selection can only be had by a synthetic copy, over a known clipboard.
struct Scene
{
    Helper owner{QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--clipboard-owner")}};
    Helper field{QStringLiteral(FEXLO_TEST_FIELD),
                 {QStringLiteral("--text"), QStringLiteral("Helo wrld"), QStringLiteral("--no-primary")}};

    bool ready(Bridge &b)
    {
        return !owner.waitForLine(QStringLiteral("ready")).isNull() && !field.waitForLine(QStringLiteral("ready")).isNull()
            && AsyncTest::waitUntil([&] {
                   const auto front = b.desktop.frontmost();
                   return front && front->pid == field.pid();
               });
    }
};

// Takes the first keycode listed for the keysym, or 0 when no key types it. The library allocates
// the list and the caller has to free it.
quint8 firstGroupKeycode(quint32 keysym)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(X11Display::connection());
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const quint8 code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

} // namespace

class X11KeySenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyUsesTheKeysOfTheActiveGroup()
    {
        run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,tr"), QStringLiteral("-variant"),
                                          QStringLiteral(",f")});
        xcb_connection_t *c = X11Display::connection();
        // Lock the second group, Turkish F.
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
        // Both modifier masks are 0, so only the group changes. Groups count from 0, which makes
        // Turkish F group 1.
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, 1, 0, 0, 0);
        xcb_flush(c);
        // The lock request has no reply, so the server's state is polled until it reports group 1.
        QVERIFY(AsyncTest::waitUntil([&] {
            auto *state = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
            const bool second = state && state->group == 1;
            std::free(state);
            return second;
        }));
        // The plain lookup answers for the first group: here that key types another letter.
        QVERIFY(XkbKeycodes::inActiveGroup(XK_c) != firstGroupKeycode(XK_c));

        Bridge b;
        Scene scene;
        QVERIFY(scene.ready(b));
        const auto text = AsyncTest::run(b.bridge.readSelection(scene.field.pid()));
        QCOMPARE(*text, std::optional<QString>(QStringLiteral("Helo wrld")));
        QVERIFY(scene.field.lines().filter(QStringLiteral("text:")).isEmpty()); // not pasted over
        // The layout belongs to the whole X server, so it is put back for the tests that follow.
        run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    }

    void copyWaitsForHeldModifiers()
    {
        Bridge b;
        Scene scene;
        QVERIFY(scene.ready(b));
        // The user still holds Ctrl+Alt of the shortcut; a Ctrl+C now would be Ctrl+Alt+C.
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt")});
        // Fires from the event loop, so the keys come up during the read below and not before it.
        QTimer::singleShot(300, [] { QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+alt")}); });
        const auto text = AsyncTest::run(b.bridge.readSelection(scene.field.pid()));
        QCOMPARE(*text, std::optional<QString>(QStringLiteral("Helo wrld")));
    }
};

FEXLO_TEST_X11(X11KeySenderTest)
#include "X11KeySenderTest.moc"
