/*
 * Types an editing shortcut into the focused application with synthetic XTest events. send() first
 * ends an active keyboard grab and polls until the user's modifiers are up, then resolves the
 * shortcut's keysyms to keycodes and queues the presses and releases in order. Nothing is pressed
 * unless each key of the shortcut exists in the active layout.
 */
#include "app/platform/x11/X11KeySender.h"

#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/XkbKeycodes.h"
#include "core/system/Clock.h"

#include <QList>
#include <QLoggingCategory>

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeys, "ai.tessolt.fexlo.keys")

namespace {

// CapsLock and NumLock are left out: they can stay on for good and would use up the whole wait.
constexpr uint16_t heldModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The pointer query's mask carries the modifier state along with the buttons. A failed query
// counts as not held, which ends the wait.
bool modifiersHeld(xcb_connection_t *c)
{
    auto *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, X11Display::root()), nullptr);
    const bool held = reply && (reply->mask & heldModifiers);
    std::free(reply);
    return held;
}

// Only queues the event; send() flushes once the whole sequence is in.
void fakeKey(xcb_connection_t *c, uint8_t type, uint8_t keycode)
{
    xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

} // namespace

X11KeySender::X11KeySender(Clock &clock)
    : m_clock(clock)
{
}

bool X11KeySender::isAvailable()
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(c, &xcb_test_id);
    return xtest && xtest->present;
}

QCoro::Task<void> X11KeySender::send(EditKey key, CancellationToken token)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c || !isAvailable())
        co_return;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    // At most 200 polls of 10 ms, about 2 s.
    for (int poll = 0; poll < modifierPolls && modifiersHeld(c); ++poll) {
        try {
            co_await m_clock.sleep(std::chrono::milliseconds(10), token);
        } catch (const OperationCancelled &) {
            break;
        }
    }
    // The modifiers in the order they go down, and the key they hold.
    QList<uint32_t> modifiers;
    // The default serves both paste cases, which set only their modifiers.
    uint32_t target = XK_v;
    switch (key) {
    case EditKey::Copy:
        modifiers = {XK_Control_L};
        target = XK_c;
        break;
    case EditKey::Paste:
        modifiers = {XK_Control_L};
        break;
    case EditKey::TerminalPaste:
        modifiers = {XK_Control_L, XK_Shift_L};
        break;
    case EditKey::InsertPrimary:
        modifiers = {XK_Shift_L};
        target = XK_Insert;
        break;
    }
    QList<uint8_t> held;
    for (uint32_t modifier : modifiers)
        held.append(XkbKeycodes::inActiveGroup(modifier));
    const uint8_t pressed = XkbKeycodes::inActiveGroup(target);
    // 0 means the layout has no such key. Checked before the first press, so no modifier is left
    // down.
    if (pressed == 0 || held.contains(uint8_t(0))) {
        qCWarning(lcKeys) << "no key for the synthetic shortcut in this keyboard layout";
        co_return;
    }
    for (uint8_t code : held)
        fakeKey(c, XCB_KEY_PRESS, code);
    fakeKey(c, XCB_KEY_PRESS, pressed);
    fakeKey(c, XCB_KEY_RELEASE, pressed);
    // Released in reverse: Ctrl, Shift go down, then Shift, Ctrl come up.
    for (auto code = held.crbegin(); code != held.crend(); ++code)
        fakeKey(c, XCB_KEY_RELEASE, *code);
    xcb_flush(c);
}
