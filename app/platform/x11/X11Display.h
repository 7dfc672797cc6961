#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

// Qt's own X connection and the small X requests the platform layer shares. Every
// call is a synchronous round trip on the main thread (well under a millisecond
// locally). `connection()` is null when the program doesn't run on X11.
namespace X11Display {

// An xcb reply or event, freed with the C library's free() as xcb asks.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_connection_t *connection();
xcb_window_t root();
xcb_atom_t atom(const char *name);

// A property's raw value, or nothing when the window has none of that type/format.
std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format);
std::optional<quint32> cardinal(xcb_window_t window, const char *property);
std::optional<xcb_window_t> windowProperty(xcb_window_t window, const char *property);
QList<xcb_window_t> clientList();
xcb_window_t activeWindow();
// The window the user works in: the active window, except that our own floating panel
// (a utility window, which leaves the application the user came from in front, as a
// non-activating panel would) gives way to the topmost window of another client that is
// neither a dock nor the desktop.
xcb_window_t frontWindow();

// Every window of one client shares the bits outside the resource-id mask.
quint32 clientBase(xcb_window_t window);
// Our own client's base.
quint32 ownClientBase();
// The process of the client that made the window: _NET_WM_PID, else X-Resource.
std::optional<qint32> pidOfWindow(xcb_window_t window);
// A window manager following the EWMH runs.
bool hasEwmhWindowManager();

} // namespace X11Display
