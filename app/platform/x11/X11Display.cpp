/*
 * Asks the X server about windows, properties and processes over Qt's own connection and turns the
 * replies into plain values. The typed readers rest on property(), which checks type and format
 * before any bytes are interpreted, and on atom() for names. frontWindow() joins the active
 * window, the client bases and the stacking order to look past our own panel.
 */
#include "app/platform/x11/X11Display.h"

#include <QGuiApplication>
#include <QHash>

#include <xcb/res.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace X11Display {

xcb_connection_t *connection()
{
    // There is no application object before startup or after shutdown, and the native interface is
    // null on another platform such as Wayland.
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(const char *name)
{
    // An atom keeps its value as long as the server runs, so each name costs one round trip. A
    // failure is not stored, so the next call asks again.
    static QHash<QByteArray, xcb_atom_t> cache;
    const QByteArray key(name);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(key.size()), key.constData()), nullptr));
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    if (value != XCB_NONE)
        cache.insert(key, value);
    return value;
}

std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type, int format)
{
    xcb_connection_t *c = connection();
    if (!c || window == XCB_NONE || prop == XCB_NONE)
        return std::nullopt;
    // The length counts 32-bit units: 1 << 16 units are 262144 bytes, and a longer value is cut
    // there.
    auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, prop, type, 0, 1 << 16), nullptr));
    // A property the window lacks is answered with type None, not with an error, so a reply alone
    // does not mean there is a value.
    if (!reply || reply->type == XCB_NONE || (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type)
        || reply->format != format)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    // Copied, since the reply is freed on return.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
}

std::optional<quint32> cardinal(xcb_window_t window, const char *name)
{
    const auto value = property(window, atom(name), XCB_ATOM_CARDINAL, 32);
    if (!value || value->size() < 4)
        return std::nullopt;
    return *reinterpret_cast<const quint32 *>(value->constData());
}

std::optional<xcb_window_t> windowProperty(xcb_window_t window, const char *name)
{
    const auto value = property(window, atom(name), XCB_ATOM_WINDOW, 32);
    if (!value || value->size() < 4)
        return std::nullopt;
    return *reinterpret_cast<const xcb_window_t *>(value->constData());
}

QList<xcb_window_t> clientList()
{
    QList<xcb_window_t> windows;
    const auto value = property(root(), atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32);
    if (!value)
        return windows;
    const auto *ids = reinterpret_cast<const xcb_window_t *>(value->constData());
    // Format 32 means four bytes an item: a value of 12 bytes holds three windows.
    for (qsizetype i = 0; i < value->size() / 4; ++i)
        windows.append(ids[i]);
    return windows;
}

xcb_window_t activeWindow()
{
    return windowProperty(root(), "_NET_ACTIVE_WINDOW").value_or(XCB_NONE);
}

namespace {

// Whether the window's _NET_WM_WINDOW_TYPE names any of `types`.
bool hasWindowType(xcb_window_t window, std::initializer_list<const char *> types)
{
    const auto value = property(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32);
    if (!value)
        return false;
    const auto *atoms = reinterpret_cast<const xcb_atom_t *>(value->constData());
    // A window may list several types in order of preference; one match anywhere in the list is
    // enough.
    for (qsizetype i = 0; i < value->size() / 4; ++i) {
        for (const char *type : types) {
            if (atoms[i] == atom(type))
                return true;
        }
    }
    return false;
}

} // namespace

xcb_window_t frontWindow()
{
    const xcb_window_t active = activeWindow();
    if (active == XCB_NONE || clientBase(active) != ownClientBase())
        return active;
    // Our ordinary windows count as the front window themselves; only a utility window is looked
    // past.
    if (!hasWindowType(active, {"_NET_WM_WINDOW_TYPE_UTILITY"}))
        return active;
    // Bottom to top: the highest window of another client is the one the user left. A
    // dock (a panel or a tray) and the desktop are stacked apart from the windows people
    // work in, a dock above them all: never the one the user left.
    const auto stacking = property(root(), atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32);
    if (!stacking)
        return active;
    const auto *ids = reinterpret_cast<const xcb_window_t *>(stacking->constData());
    // Walks down from the top: 16 bytes are four windows, tried from index 3 to 0. The signed
    // index lets an empty list start at -1 and skip the loop.
    for (qsizetype i = stacking->size() / 4 - 1; i >= 0; --i) {
        if (clientBase(ids[i]) != ownClientBase()
            && !hasWindowType(ids[i], {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP"}))
            return ids[i];
    }
    // No other client has a suitable window, so our panel remains the answer.
    return active;
}

quint32 clientBase(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    // With a mask of 0x1fffff, window 0x2400007 has the base 0x2400000, as does every other window
    // of that client.
    return c ? window & ~xcb_get_setup(c)->resource_id_mask : 0;
}

quint32 ownClientBase()
{
    xcb_connection_t *c = connection();
    return c ? xcb_get_setup(c)->resource_id_base & ~xcb_get_setup(c)->resource_id_mask : 0;
}

std::optional<qint32> pidOfWindow(xcb_window_t window)
{
    if (window == XCB_NONE)
        return std::nullopt;
    // A pid of zero counts as missing and falls through to the server's own knowledge.
    if (const auto pid = cardinal(window, "_NET_WM_PID"); pid && *pid > 0)
        return qint32(*pid);
    // Qt's hidden selection owner and plain X clients carry no _NET_WM_PID; the
    // server knows the pid of a local client's connection.
    xcb_connection_t *c = connection();
    // Any resource id identifies its client here, so the window itself can stand for the
    // connection that made it.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = own(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    if (!reply)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        // The value is read only after its length shows that a pid is there; without such an entry
        // the result is nothing.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            return qint32(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

bool hasEwmhWindowManager()
{
    return windowProperty(root(), "_NET_SUPPORTING_WM_CHECK").has_value();
}

} // namespace X11Display
