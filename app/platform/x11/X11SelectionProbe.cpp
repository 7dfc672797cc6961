#include "app/platform/x11/X11SelectionProbe.h"

#include "app/platform/x11/X11Display.h"

#include <QDeadlineTimer>

#include <poll.h>

#include <cstdlib>
#include <memory>

namespace X11SelectionProbe {

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
}

// The probe's own connection, opened on first use and kept: an answer must not reach
// Qt's event handling, and a late answer must not be taken for a later probe's (each
// probe asks for a window of its own).
xcb_connection_t *probeConnection()
{
    static xcb_connection_t *connection = [] {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return static_cast<xcb_connection_t *>(nullptr);
        }
        return c;
    }();
    return connection;
}

} // namespace

bool ownerAnswers(QClipboard::Mode mode, std::chrono::milliseconds limit)
{
    xcb_connection_t *qt = X11Display::connection();
    if (!qt || (mode != QClipboard::Clipboard && mode != QClipboard::Selection))
        return true;
    const xcb_atom_t selection = mode == QClipboard::Clipboard ? X11Display::atom("CLIPBOARD") : xcb_atom_t(XCB_ATOM_PRIMARY);
    auto *ownerReply = xcb_get_selection_owner_reply(qt, xcb_get_selection_owner(qt, selection), nullptr);
    const xcb_window_t owner = ownerReply ? ownerReply->owner : XCB_NONE;
    std::free(ownerReply);
    if (owner == XCB_NONE || X11Display::clientBase(owner) == X11Display::ownClientBase())
        return true;

    xcb_connection_t *c = probeConnection();
    if (!c)
        return true; // nothing to ask with: leave the read to Qt
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    static const xcb_atom_t targets = internAtom(c, "TARGETS");
    static const xcb_atom_t into = internAtom(c, "FEXLO_SELECTION_PROBE");
    xcb_convert_selection(c, requestor, selection, targets, into, XCB_CURRENT_TIME);
    xcb_flush(c);

    bool answered = false;
    const QDeadlineTimer deadline(limit);
    while (!answered && !xcb_connection_has_error(c)) {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(c)) {
            const Event event(raw, &std::free);
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<xcb_selection_notify_event_t *>(event.get())->requestor == requestor)
                answered = true;
        }
        if (answered || deadline.hasExpired())
            break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime())));
    }
    // A late answer goes to a window that no longer exists and is dropped unread.
    xcb_destroy_window(c, requestor);
    xcb_flush(c);
    return answered;
}

} // namespace X11SelectionProbe
