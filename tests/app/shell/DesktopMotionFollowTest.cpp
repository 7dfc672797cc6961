#include "app/shell/DesktopMotionFollow.h"
#include "app/ui/ButtonLooks.h"
#include "tests/app/platform/XSettingsBlob.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atomOn(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// A settings daemon on a connection of its own: its window holds the settings and owns
// the screen's settings selection, announced to the root window as a new owner is.
class SettingsDaemon
{
public:
    SettingsDaemon()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_selection = atomOn(m_c, "_XSETTINGS_S0");
        m_property = atomOn(m_c, "_XSETTINGS_SETTINGS");
    }
    ~SettingsDaemon() { xcb_disconnect(m_c); }
    SettingsDaemon(const SettingsDaemon &) = delete;
    SettingsDaemon &operator=(const SettingsDaemon &) = delete;

    bool connected() const { return xcb_connection_has_error(m_c) == 0; }

    // A new window with these settings takes the selection and says so.
    void takeOver(qint32 enableAnimations)
    {
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        publish(enableAnimations);
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_root;
        event.type = atomOn(m_c, "MANAGER");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = m_selection;
        event.data.data32[2] = m_window;
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }
    void publish(qint32 enableAnimations)
    {
        const QByteArray bytes = XSettingsBlob::make({{"Net/ThemeName", QByteArray("Adwaita")},
                                                      {"Gtk/EnableAnimations", enableAnimations}},
                                                     false, ++m_serial);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, m_property, m_property, 8, uint32_t(bytes.size()),
                            bytes.constData());
        xcb_flush(m_c);
    }
    // The daemon ends: its window goes, and the selection with it.
    void quit()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    quint32 m_serial = 0;
};

// The Settings portal, on a connection of its own to the test's private session bus:
// it knows org.gnome.desktop.interface enable-animations and answers Read as portals do,
// the value wrapped in a second variant.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

    explicit FakePortal(bool animations)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
        , m_animations(animations)
    {
    }
    ~FakePortal() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    bool publish()
    {
        return m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    void change(bool animations)
    {
        m_animations = animations;
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
               << QVariant::fromValue(QDBusVariant(animations));
        m_bus.send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != QLatin1String("org.gnome.desktop.interface") || key != QLatin1String("enable-animations")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_animations)));
    }

private:
    QDBusConnection m_bus;
    bool m_animations;
};

bool reduced()
{
    return ButtonLooks::instance()->reduceMotion();
}

} // namespace

// The shared buttons and marks follow the desktop's reduced-motion setting while the
// program runs: the X settings of a daemon the test plays, and the Settings portal before
// them. KDE's file is kept out (an empty configuration folder).
class DesktopMotionFollowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    void cleanup()
    {
        ButtonLooks::instance()->setReduceMotion(false);
    }

    // The portal decides over the X settings, and is followed too. First, while nothing in
    // the process has used D-Bus yet, as at the program's start.
    void thePortalComesFirst()
    {
        SettingsDaemon daemon;
        QVERIFY(daemon.connected());
        daemon.takeOver(1);
        FakePortal portal(false);
        QVERIFY(portal.publish());
        QObject owner;
        DesktopMotionFollow::start(&owner);
        QVERIFY(AsyncTest::waitUntil([] { return reduced(); }));

        portal.change(true);
        QVERIFY(AsyncTest::waitUntil([] { return !reduced(); }));
        portal.change(false);
        QVERIFY(AsyncTest::waitUntil([] { return reduced(); }));
    }

    void followsTheXSettingsDaemon()
    {
        SettingsDaemon daemon;
        QVERIFY(daemon.connected());
        daemon.takeOver(0);
        QObject owner;
        DesktopMotionFollow::start(&owner);
        QVERIFY(AsyncTest::waitUntil([] { return reduced(); }));

        daemon.publish(1);
        QVERIFY(AsyncTest::waitUntil([] { return !reduced(); }));
        daemon.publish(0);
        QVERIFY(AsyncTest::waitUntil([] { return reduced(); }));
        // No daemon: nothing asks for reduced motion.
        daemon.quit();
        QVERIFY(AsyncTest::waitUntil([] { return !reduced(); }));
        // A daemon started later is found.
        SettingsDaemon next;
        next.takeOver(0);
        QVERIFY(AsyncTest::waitUntil([] { return reduced(); }));
        next.publish(1);
        QVERIFY(AsyncTest::waitUntil([] { return !reduced(); }));
    }
};

FEXLO_TEST_X11(DesktopMotionFollowTest)
#include "DesktopMotionFollowTest.moc"
