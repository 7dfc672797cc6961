#include "app/platform/x11/XkbKeycodes.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace XkbKeycodes {

std::uint8_t inActiveGroup(std::uint32_t keysym)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return 0;
    // Fetched afresh each time: Xlib's cached map goes stale, since Qt reads the
    // events that would refresh it.
    XkbStateRec state;
    XkbDescPtr map = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (map && XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
        for (int code = map->min_key_code; code <= map->max_key_code; ++code) {
            const int groups = XkbKeyNumGroups(map, code);
            if (groups == 0)
                continue;
            const int group = state.group % groups; // out-of-range groups wrap
            if (XkbKeySymEntry(map, code, 0, group) == keysym) {
                XkbFreeKeyboard(map, 0, True);
                return std::uint8_t(code);
            }
        }
    }
    if (map)
        XkbFreeKeyboard(map, 0, True);
    return std::uint8_t(XKeysymToKeycode(display, keysym));
}

} // namespace XkbKeycodes
