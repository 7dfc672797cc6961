/*
 * Keeps a copy of the settings daemon's values in step with the X server. start() looks up the
 * atoms, hooks into the native events and asks for the owner; from then on nativeEventFilter()
 * answers a matching event with findOwner() or read(). findOwner() settles m_owner and ends in
 * read(), which swaps in the newly parsed values and signals a difference. integer() answers from
 * that copy without asking the server.
 */
#include "app/platform/x11/X11XSettings.h"

#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/XSettingsFormat.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// Adds `mask` to the events this client selects on `window`, keeping those selected
// already (Qt's own on the root window). A window that went in the meantime is no error.
void selectEvents(xcb_window_t window, uint32_t mask)
{
    xcb_connection_t *c = X11Display::connection();
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return;
    // The attribute replaces this client's whole mask on the window, so sending `mask` alone would
    // end what Qt selected.
    const uint32_t events = attributes->your_event_mask | mask;
    std::free(attributes);
    if (xcb_generic_error_t *error = xcb_request_check(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &events)))
        std::free(error);
}

} // namespace

X11XSettings::X11XSettings(QObject *parent)
    : QObject(parent)
{
}

X11XSettings::~X11XSettings()
{
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11XSettings::start()
{
    // Without a connection m_started stays false, and a later call can still start.
    if (m_started || !X11Display::connection())
        return;
    m_started = true;
    m_selection = X11Display::atom("_XSETTINGS_S0");
    m_property = X11Display::atom("_XSETTINGS_SETTINGS");
    m_manager = X11Display::atom("MANAGER");
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A new owner announces itself to the root window's structure listeners.
    selectEvents(X11Display::root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    findOwner();
}

std::optional<qint32> X11XSettings::integer(const QByteArray &name) const
{
    const QVariant value = m_settings.value(name);
    // An unknown name gives an invalid QVariant, so it ends here together with strings and
    // colours; nothing is converted.
    if (value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toInt();
}

void X11XSettings::findOwner()
{
    xcb_connection_t *c = X11Display::connection();
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr);
    m_owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    // Watched before it is read, so that no change between the two is missed.
    if (m_owner != XCB_NONE)
        selectEvents(m_owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    read();
}

void X11XSettings::read()
{
    const std::optional<QByteArray> bytes = X11Display::property(m_owner, m_property, m_property, 8);
    QHash<QByteArray, QVariant> settings = bytes ? XSettingsFormat::parse(*bytes) : QHash<QByteArray, QVariant>();
    // The parsed values carry no serials, so a property rewritten with equal values emits nothing.
    if (settings == m_settings)
        return;
    m_settings = std::move(settings);
    Q_EMIT changed();
}

bool X11XSettings::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, as MANAGER messages are: 161 becomes 33,
    // XCB_CLIENT_MESSAGE.
    switch (event->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
        if (m_owner != XCB_NONE && notify->window == m_owner && notify->atom == m_property)
            read();
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto *destroyed = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
        if (m_owner != XCB_NONE && destroyed->window == m_owner)
            findOwner();
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto *client = reinterpret_cast<xcb_client_message_event_t *>(event);
        // The second value names the selection that got a new owner; managers of other selections
        // use the same message.
        if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection)
            findOwner();
        break;
    }
    default:
        break;
    }
    // False on every path, since Qt still has to handle these events itself.
    return false;
}
