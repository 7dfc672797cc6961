#include "app/platform/x11/X11PrimarySelection.h"

#include "app/platform/ClipboardText.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11SelectionProbe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

namespace {

// Whether `owner` belongs to the application of `pid`, which is in front.
bool ownedByFront(xcb_window_t owner, qint32 pid)
{
    const xcb_window_t active = X11Display::frontWindow();
    if (active != XCB_NONE)
        return X11Display::clientBase(owner) == X11Display::clientBase(active) && X11Display::pidOfWindow(active) == pid;
    // While our panel takes the focus, the window manager clears the active window for a
    // moment; the owner's process then stands in for the window the caller found in front.
    return X11Display::pidOfWindow(owner) == pid;
}

} // namespace

std::optional<QString> X11PrimarySelection::selectedText(qint32 pid)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return std::nullopt;
    auto *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    if (owner == XCB_NONE || X11Display::clientBase(owner) == X11Display::ownClientBase())
        return std::nullopt;
    if (!ownedByFront(owner, pid))
        return std::nullopt;
    if (!X11SelectionProbe::ownerAnswers(QClipboard::Selection))
        return std::nullopt;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    if (!data)
        return std::nullopt;
    return ClipboardText::of(*data);
}
