#include "app/platform/x11/X11PrimarySelection.h"

#include "app/platform/ClipboardText.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11SelectionProbe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

std::optional<QString> X11PrimarySelection::selectedText(qint32 pid)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return std::nullopt;
    auto *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    const xcb_window_t active = X11Display::frontWindow();
    if (owner == XCB_NONE || active == XCB_NONE)
        return std::nullopt;
    if (X11Display::clientBase(owner) != X11Display::clientBase(active)
        || X11Display::clientBase(owner) == X11Display::ownClientBase())
        return std::nullopt;
    if (X11Display::pidOfWindow(active) != pid)
        return std::nullopt;
    if (!X11SelectionProbe::ownerAnswers(QClipboard::Selection))
        return std::nullopt;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    if (!data)
        return std::nullopt;
    return ClipboardText::of(*data);
}
