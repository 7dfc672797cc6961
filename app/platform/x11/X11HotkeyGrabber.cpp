/*
 * Turns Qt key combinations into passive key grabs on the X root window and emits pressed() when
 * one is hit. grab() resolves a combination to a keycode and modifier mask, takes the grab for
 * each lock state and records it in m_grabs, which the native event filter searches on each key
 * press. The filter also watches XKB events: they restart a timer, and its timeout moves the
 * recorded grabs to the keycodes of the new layout. An entry stays in m_grabs only while its grabs
 * were granted in full, and the destructor releases whatever is left there.
 */
#include "app/platform/x11/X11HotkeyGrabber.h"

#include "app/platform/x11/X11Display.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QLoggingCategory>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
// The XKB header has struct members named `explicit`, a C++ keyword, so the word is renamed for
// the length of this include.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

Q_LOGGING_CATEGORY(lcHotkeys, "ai.tessolt.fexlo.hotkeys")

namespace {

// Must cover each bit keysymAndMask() can set: the event filter cuts a press's state down to these
// before comparing, which drops lock and mouse button bits.
constexpr quint16 chordMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr quint8 badAccess = 10;

// The modifier bit that NumLock sits on (usually Mod2), read from the modifier map.
quint16 numLockMask(xcb_connection_t *c)
{
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(c),
                                                                              &xcb_key_symbols_free);
    // The list of keycodes ends with a 0, and is null when no key carries NumLock.
    const auto numLock = X11Display::own(xcb_key_symbols_get_keycode(symbols.get(), XK_Num_Lock));
    auto *reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    quint16 mask = 0;
    if (reply && numLock && *numLock) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                for (const xcb_keycode_t *k = numLock.get(); *k; ++k) {
                    // The map is eight rows of perModifier keycodes, Shift first. With four per
                    // row, a match at index 17 is in row 4, which gives 1 << 4 = 16, the Mod2 bit.
                    // Empty slots hold 0 and cannot match, since the loop over k stops at 0.
                    if (codes[modifier * perModifier + i] == *k)
                        mask = quint16(1 << modifier);
                }
            }
        }
    }
    std::free(reply);
    // Stays 0 without a reply or a NumLock key; variants() then leaves out the NumLock masks.
    return mask;
}

} // namespace

X11HotkeyGrabber::X11HotkeyGrabber(QObject *parent)
    : HotkeyGrabber(parent)
{
    // Without a connection or XKB, m_xkbFirstEvent stays 0, which switches off the layout branch
    // of the event filter. The extension reply belongs to the connection and must not be freed.
    if (xcb_connection_t *c = X11Display::connection()) {
        const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(c, &xcb_xkb_id);
        if (xkb && xkb->present)
            m_xkbFirstEvent = xkb->first_event;
    }
    // A layout change arrives as a burst of XKB events: grab again once it settles.
    m_layoutSettle.setSingleShot(true);
    // Each event restarts the timer: events at 0, 20 and 40 ms lead to one run at about 90 ms.
    m_layoutSettle.setInterval(50);
    connect(&m_layoutSettle, &QTimer::timeout, this, &X11HotkeyGrabber::regrabAfterLayoutChange);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotkeyGrabber::~X11HotkeyGrabber()
{
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab &grab : std::as_const(m_grabs))
        ungrabVariants(grab);
}

// Works by offset, since letters, digits and function keys run consecutively in both Qt and X:
// Key_C is 2 past Key_A, so it becomes XK_a + 2 = XK_c. Letters use the lower-case keysym and
// Shift goes into the mask alone, so Ctrl+Shift+C gives XK_c with 4 | 1 = 5.
std::optional<std::pair<quint32, quint16>> X11HotkeyGrabber::keysymAndMask(QKeyCombination combination)
{
    const int key = combination.key();
    quint32 keysym = 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        keysym = XK_a + quint32(key - Qt::Key_A);
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        keysym = XK_0 + quint32(key - Qt::Key_0);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        keysym = XK_F1 + quint32(key - Qt::Key_F1);
    else if (key == Qt::Key_Space)
        keysym = XK_space;
    else
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return std::make_pair(keysym, mask);
}

std::optional<X11HotkeyGrabber::Grab> X11HotkeyGrabber::lookUp(QKeyCombination combination) const
{
    xcb_connection_t *c = X11Display::connection();
    const auto keysym = keysymAndMask(combination);
    if (!c || !keysym)
        return std::nullopt;
    // Allocated afresh: the table goes stale with the keyboard layout.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym->first);
    // A keysym may sit on several keys; the first is used. 0 is not a valid keycode, so it can
    // stand for "no key in this layout".
    const quint8 keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycode == 0)
        return std::nullopt;
    return Grab{keycode, keysym->second};
}

// A passive grab fires only on an exact modifier state, so each lock state needs its own mask.
// Ctrl+Alt is 4 | 8 = 12; with CapsLock at 2 and NumLock at 16 the result is 12, 14, 28 and 30.
// Needs a live connection.
QList<quint16> X11HotkeyGrabber::variants(quint16 mask) const
{
    const quint16 numLock = numLockMask(X11Display::connection());
    QList<quint16> masks{mask, quint16(mask | XCB_MOD_MASK_LOCK)};
    if (numLock) {
        masks.append(quint16(mask | numLock));
        masks.append(quint16(mask | numLock | XCB_MOD_MASK_LOCK));
    }
    return masks;
}

bool X11HotkeyGrabber::grabVariants(const Grab &grab)
{
    xcb_connection_t *c = X11Display::connection();
    const xcb_window_t root = X11Display::root();
    // All requests go out before the first answer is awaited, which saves a round trip per mask.
    QList<std::pair<quint16, xcb_void_cookie_t>> cookies;
    for (quint16 mask : variants(grab.mask))
        cookies.append({mask, xcb_grab_key_checked(c, 0, root, mask, grab.keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC)});
    QList<quint16> granted;
    bool all = true;
    for (const auto &[mask, cookie] : cookies) {
        // Null means the server granted this mask. Each cookie is checked even after a failure, so
        // that `granted` is complete for the undo below.
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            all = false;
            std::free(error);
        } else {
            granted.append(mask);
        }
    }
    if (!all) {
        for (quint16 mask : granted)
            xcb_ungrab_key(c, grab.keycode, root, mask);
        // The ungrab requests are not checked, so nothing else here would push them out of the
        // output buffer.
        xcb_flush(c);
    }
    return all;
}

void X11HotkeyGrabber::ungrabVariants(const Grab &grab)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return;
    for (quint16 mask : variants(grab.mask))
        xcb_ungrab_key(c, grab.keycode, X11Display::root(), mask);
    xcb_flush(c);
}

bool X11HotkeyGrabber::grab(QKeyCombination combination)
{
    // The combined value is the key of m_grabs, and fromCombined() turns it back into the
    // combination later. A repeated grab succeeds without asking the server again.
    const int id = combination.toCombined();
    if (m_grabs.contains(id))
        return true;
    const auto grab = lookUp(combination);
    if (!grab)
        return false;
    if (!grabVariants(*grab))
        return false;
    m_grabs.insert(id, *grab);
    return true;
}

void X11HotkeyGrabber::ungrab(QKeyCombination combination)
{
    const auto it = m_grabs.constFind(combination.toCombined());
    if (it == m_grabs.constEnd())
        return;
    ungrabVariants(*it);
    m_grabs.erase(it);
}

bool X11HotkeyGrabber::isHeld(QKeyCombination combination)
{
    const auto it = m_grabs.constFind(combination.toCombined());
    if (it == m_grabs.constEnd())
        return false;
    // A failed connection still comes back as an object, so it is disconnected like a good one,
    // and the answer is then false.
    xcb_connection_t *probe = xcb_connect(nullptr, nullptr);
    bool held = false;
    if (!xcb_connection_has_error(probe)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;
        // The plain mask is enough to ask about, because grab() records a combination only when
        // all its variants were granted.
        xcb_generic_error_t *error = xcb_request_check(
            probe, xcb_grab_key_checked(probe, 0, root, it->mask, it->keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // Another kind of error, such as a bad keycode, does not show that the key is held.
        held = error && error->error_code == badAccess;
        std::free(error);
    }
    xcb_disconnect(probe); // also drops the probe's own grab, should it have got one
    return held;
}

void X11HotkeyGrabber::regrabAfterLayoutChange()
{
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        const QKeyCombination combination = QKeyCombination::fromCombined(it.key());
        const auto fresh = lookUp(combination);
        // A key that stayed in place keeps its grab, so there is no moment in which another client
        // could take it.
        if (fresh && fresh->keycode == it->keycode) {
            ++it;
            continue;
        }
        ungrabVariants(*it);
        if (fresh && grabVariants(*fresh)) {
            *it = *fresh;
            ++it;
        } else {
            qCWarning(lcHotkeys).noquote() << "shortcut" << QKeySequence(combination).toString()
                                           << "lost with the keyboard layout change";
            // With the entry gone, isHeld() reports false and a later grab() tries the server
            // again instead of returning true at once.
            it = m_grabs.erase(it);
        }
    }
}

bool X11HotkeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client with SendEvent; without it 0x82 and 2 both
    // read as a key press.
    const quint8 type = event->response_type & ~0x80;
    if (m_xkbFirstEvent && type == m_xkbFirstEvent) {
        // XKB events share one event code; the second byte tells them apart.
        const quint8 xkbType = reinterpret_cast<const quint8 *>(event)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY)
            m_layoutSettle.start();
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // The grabs are on the root window, so a press reported for another window is ordinary typing.
    if (press->event != X11Display::root())
        return false;
    std::optional<QKeyCombination> hit;
    for (auto it = m_grabs.constBegin(); it != m_grabs.constEnd(); ++it) {
        // With NumLock on, Ctrl arrives as state 4 | 16 = 20; chordMask leaves 4, which equals the
        // recorded mask.
        if (it->keycode == press->detail && (press->state & chordMask) == it->mask)
            hit = QKeyCombination::fromCombined(it.key());
    }
    if (!hit)
        return false;
    // The press started an active grab that lasts until the key is released; end it,
    // or the keys we send next come back to us instead of reaching the application.
    xcb_ungrab_keyboard(X11Display::connection(), XCB_CURRENT_TIME);
    // Flushed before the signal, so the ungrab is on its way before a receiver starts sending
    // keys.
    xcb_flush(X11Display::connection());
    Q_EMIT pressed(*hit);
    // Not consumed: Qt takes the press's time as the user time of the window we show next.
    return false;
}
