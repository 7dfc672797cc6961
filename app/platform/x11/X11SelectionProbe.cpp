#include "app/platform/x11/X11SelectionProbe.h"

#include "app/platform/x11/X11Display.h"

#include <QDeadlineTimer>

#include <poll.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace X11SelectionProbe {

namespace {

using Event = X11Display::Reply<xcb_generic_event_t>;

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

// Reads the probe connection's events until one matches or the deadline passes; the
// others are dropped. The match, when one came.
template<typename Match>
Event awaitEvent(xcb_connection_t *c, const QDeadlineTimer &deadline, const Match &matches)
{
    while (!xcb_connection_has_error(c)) {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(c)) {
            Event event = X11Display::own(raw);
            if (matches(*event))
                return event;
        }
        if (deadline.hasExpired())
            break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return X11Display::own<xcb_generic_event_t>(nullptr);
}

// The owner of `selection` when it is another client; none when nobody or we own it.
xcb_window_t foreignOwner(xcb_atom_t selection)
{
    xcb_connection_t *qt = X11Display::connection();
    auto *ownerReply = xcb_get_selection_owner_reply(qt, xcb_get_selection_owner(qt, selection), nullptr);
    const xcb_window_t owner = ownerReply ? ownerReply->owner : XCB_NONE;
    std::free(ownerReply);
    if (owner == XCB_NONE || X11Display::clientBase(owner) == X11Display::ownClientBase())
        return XCB_NONE;
    return owner;
}

xcb_atom_t selectionAtom(QClipboard::Mode mode)
{
    return mode == QClipboard::Clipboard ? X11Display::atom("CLIPBOARD") : xcb_atom_t(XCB_ATOM_PRIMARY);
}

// A window of the probe's own to receive an answer on; `events` is its event mask.
xcb_window_t makeRequestor(xcb_connection_t *c, uint32_t events)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, events ? XCB_CW_EVENT_MASK : 0, events ? &events : nullptr);
    return requestor;
}

// Matches the owner's answer to a request of `requestor`'s.
auto answerTo(xcb_window_t requestor)
{
    return [requestor](const xcb_generic_event_t &event) {
        return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY
            && reinterpret_cast<const xcb_selection_notify_event_t &>(event).requestor == requestor;
    };
}

using Property = X11Display::Reply<xcb_get_property_reply_t>;

// Takes the whole property off `window` (deleting it, which asks an incremental sender
// for its next piece).
Property takeProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    return X11Display::own(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, std::numeric_limits<uint32_t>::max() / 4),
        nullptr));
}

QByteArray bytesOf(const Property &reply)
{
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

bool ownerAnswers(QClipboard::Mode mode, std::chrono::milliseconds limit)
{
    if (!X11Display::connection() || (mode != QClipboard::Clipboard && mode != QClipboard::Selection))
        return true;
    const xcb_atom_t selection = selectionAtom(mode);
    if (foreignOwner(selection) == XCB_NONE)
        return true;

    xcb_connection_t *c = probeConnection();
    if (!c)
        return true; // nothing to ask with: leave the read to Qt
    const xcb_window_t requestor = makeRequestor(c, 0);
    static const xcb_atom_t targets = internAtom(c, "TARGETS");
    static const xcb_atom_t into = internAtom(c, "FEXLO_SELECTION_PROBE");
    xcb_convert_selection(c, requestor, selection, targets, into, XCB_CURRENT_TIME);
    xcb_flush(c);

    const bool answered = awaitEvent(c, QDeadlineTimer(limit), answerTo(requestor)) != nullptr;
    // A late answer goes to a window that no longer exists and is dropped unread.
    xcb_destroy_window(c, requestor);
    xcb_flush(c);
    return answered;
}

TextAnswer readText(QClipboard::Mode mode, std::chrono::milliseconds limit)
{
    if (!X11Display::connection() || (mode != QClipboard::Clipboard && mode != QClipboard::Selection))
        return {};
    const xcb_atom_t selection = selectionAtom(mode);
    xcb_connection_t *c = probeConnection();
    if (!c || foreignOwner(selection) == XCB_NONE)
        return {};
    // Property changes are watched from the start: an incremental answer's pieces are
    // announced that way.
    const xcb_window_t requestor = makeRequestor(c, XCB_EVENT_MASK_PROPERTY_CHANGE);
    static const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
    static const xcb_atom_t incremental = internAtom(c, "INCR");
    static const xcb_atom_t into = internAtom(c, "FEXLO_SELECTION_TEXT");
    xcb_convert_selection(c, requestor, selection, utf8, into, XCB_CURRENT_TIME);
    xcb_flush(c);

    TextAnswer answer;
    const Event notified = awaitEvent(c, QDeadlineTimer(limit), answerTo(requestor));
    if (notified && reinterpret_cast<const xcb_selection_notify_event_t *>(notified.get())->property == XCB_NONE) {
        answer.kind = TextAnswer::Kind::refused;
    } else if (notified) {
        const Property first = takeProperty(c, requestor, into);
        if (first && first->type == incremental) {
            // Each new value of the property is the next piece; an empty one ends the text.
            QByteArray bytes;
            bool ended = false;
            while (!ended) {
                const Event next = awaitEvent(c, QDeadlineTimer(limit), [requestor](const xcb_generic_event_t &event) {
                    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    const auto &change = reinterpret_cast<const xcb_property_notify_event_t &>(event);
                    return change.window == requestor && change.atom == into
                        && change.state == XCB_PROPERTY_NEW_VALUE;
                });
                const Property piece = next ? takeProperty(c, requestor, into) : X11Display::own<xcb_get_property_reply_t>(nullptr);
                if (!piece)
                    break;
                ended = xcb_get_property_value_length(piece.get()) == 0;
                bytes += bytesOf(piece);
            }
            if (ended)
                answer = {TextAnswer::Kind::text, QString::fromUtf8(bytes)};
        } else if (first && first->type == utf8) {
            answer = {TextAnswer::Kind::text, QString::fromUtf8(bytesOf(first))};
        } else if (first) {
            answer.kind = TextAnswer::Kind::refused;
        }
    }
    // A late answer goes to a window that no longer exists and is dropped unread.
    xcb_destroy_window(c, requestor);
    xcb_flush(c);
    return answer;
}

} // namespace X11SelectionProbe
