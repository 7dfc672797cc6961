/*
 * Returns the PRIMARY selection's text when its owner belongs to the given source application, and
 * nothing otherwise. The ownership checks come first, so an unrelated client is never asked for
 * its text. X11SelectionProbe does the read, and Qt's clipboard is used only after the owner has
 * answered without UTF8_STRING.
 */
#include "app/platform/x11/X11PrimarySelection.h"

#include "app/platform/ClipboardText.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11SelectionProbe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

namespace {

// Whether `owner` belongs to the client of the source's window, or to its process when
// the window is not known.
bool ownedBySource(xcb_window_t owner, const DesktopApp &source)
{
    // The pid is compared too, because X can reuse a window id after its client has gone.
    if (source.window != XCB_NONE)
        return X11Display::clientBase(owner) == X11Display::clientBase(source.window)
            && X11Display::pidOfWindow(source.window) == source.pid;
    return X11Display::pidOfWindow(owner) == source.pid;
}

} // namespace

std::optional<QString> X11PrimarySelection::selectedText(const DesktopApp &source)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return std::nullopt;
    auto *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    if (owner == XCB_NONE || X11Display::clientBase(owner) == X11Display::ownClientBase())
        return std::nullopt;
    if (!ownedBySource(owner, source))
        return std::nullopt;
    const X11SelectionProbe::TextAnswer answer = X11SelectionProbe::readText(QClipboard::Selection);
    if (answer.kind == X11SelectionProbe::TextAnswer::Kind::text)
        return answer.text;
    // This also covers an owner that stayed silent, which must not reach Qt's longer wait below.
    if (answer.kind == X11SelectionProbe::TextAnswer::Kind::none)
        return std::nullopt;
    // An owner without UTF8_STRING: Qt reads its older text targets.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    if (!data)
        return std::nullopt;
    return ClipboardText::of(*data);
}
