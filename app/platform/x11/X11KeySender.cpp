#include "app/platform/x11/X11KeySender.h"

#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/XkbKeycodes.h"
#include "core/system/Clock.h"

#include <QLoggingCategory>

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeys, "ai.tessolt.fexlo.keys")

namespace {

constexpr uint16_t heldModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

bool modifiersHeld(xcb_connection_t *c)
{
    auto *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, X11Display::root()), nullptr);
    const bool held = reply && (reply->mask & heldModifiers);
    std::free(reply);
    return held;
}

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
    for (int poll = 0; poll < modifierPolls && modifiersHeld(c); ++poll) {
        try {
            co_await m_clock.sleep(std::chrono::milliseconds(10), token);
        } catch (const OperationCancelled &) {
            break;
        }
    }
    const uint8_t control = XkbKeycodes::inActiveGroup(XK_Control_L);
    const uint8_t letter = XkbKeycodes::inActiveGroup(key == EditKey::Copy ? XK_c : XK_v);
    if (control == 0 || letter == 0) {
        qCWarning(lcKeys) << "no key for the synthetic shortcut in this keyboard layout";
        co_return;
    }
    fakeKey(c, XCB_KEY_PRESS, control);
    fakeKey(c, XCB_KEY_PRESS, letter);
    fakeKey(c, XCB_KEY_RELEASE, letter);
    fakeKey(c, XCB_KEY_RELEASE, control);
    xcb_flush(c);
}
