#include "app/panel/CorrectionPanel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/platform/x11/X11Display.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// Watches one top-level window from a connection of its own, as the X server tells any
// client: the window manager taking it into a frame, and where it is on the screen when
// it is mapped (the frame's place, followed from the frame's own notices, plus the
// window's offset in it).
class MapWatch
{
public:
    explicit MapWatch(xcb_window_t window)
        : m_window(window)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &rootEvents);
        const uint32_t ownEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_window, XCB_CW_EVENT_MASK, &ownEvents);
        sync();
    }
    ~MapWatch() { xcb_disconnect(m_c); }

    // The window's WM_NORMAL_HINTS: whether they give a position, and which.
    std::optional<QPoint> hintedPosition()
    {
        const auto cookie = xcb_get_property(m_c, 0, m_window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_ANY, 0, 18);
        const auto reply = X11Display::own(xcb_get_property_reply(m_c, cookie, nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 12)
            return std::nullopt;
        const auto *words = static_cast<const int32_t *>(xcb_get_property_value(reply.get()));
        constexpr int32_t userPosition = 1;
        constexpr int32_t programPosition = 4;
        if (!(words[0] & (userPosition | programPosition)))
            return std::nullopt;
        return QPoint(words[1], words[2]);
    }

    // Waits, without running Qt's event loop, until the window manager has taken the
    // window into a frame of its own.
    bool waitForFrame() { return waitFor([this] { return m_parent != m_root && m_parent != XCB_NONE; }); }
    // Waits until the window is back on the root, unmapped and out of its frame.
    bool waitForRelease() { return waitFor([this] { return m_parent == m_root && !m_mapped; }); }
    // Where the window was at its last mapping, once every notice so far is in.
    std::optional<QPoint> mappedAt()
    {
        sync();
        take();
        return m_mappedAt;
    }

private:
    struct Place
    {
        QPoint at;
        xcb_window_t parent = XCB_NONE;
    };

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    template<typename Done>
    bool waitFor(Done done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 100);
            take();
        }
        return true;
    }

    void take()
    {
        while (const auto event = X11Display::own(xcb_poll_for_event(m_c)))
            note(event.get());
    }

    void note(const xcb_generic_event_t *event)
    {
        if (event->response_type & 0x80)
            return; // another client's report in root coordinates, not the server's own
        switch (event->response_type) {
        case XCB_CREATE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            m_places[e->window] = {QPoint(e->x, e->y), e->parent};
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            // Each change is told to the window and to its parent's watchers: one copy.
            if (e->event == e->window || m_places.value(e->window).parent == e->event)
                m_places[e->window].at = QPoint(e->x, e->y);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            m_places[e->window] = {QPoint(e->x, e->y), e->parent};
            if (e->window == m_window)
                m_parent = e->parent;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (e->window == m_window && e->event == m_window) {
                m_mapped = true;
                const Place own = m_places.value(m_window);
                m_mappedAt = own.at + (own.parent == m_root ? QPoint() : m_places.value(own.parent).at);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window == m_window)
                m_mapped = false;
            break;
        default:
            break;
        }
    }

    xcb_connection_t *m_c = xcb_connect(nullptr, nullptr);
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window;
    xcb_window_t m_parent = XCB_NONE;
    bool m_mapped = false;
    std::optional<QPoint> m_mappedAt;
    QHash<xcb_window_t, Place> m_places;
};

} // namespace

// The panel under a real window manager: the place it asks for is in its hints before it
// maps, it maps there, and the check after the show judges that frame, not a place the
// window passed through on the way.
class PanelMappingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePanelMapsWhereItIsPlacedAndIsJudgedThere()
    {
        SessionFixture f{0};
        FakeClipboard clipboard;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        CorrectionPanel panel(engine, *f.session, *f.prefs, f.clock, std::move(services),
                              std::make_shared<QtPanelScreens>());
        PanelController &controller = panel.controller();
        controller.warmUp();
        PanelSurface &surface = *controller.surface();
        MapWatch watch(xcb_window_t(surface.quickWindow()->winId()));

        // Each opening finds the window away from its place, as the warm-up leaves it, so
        // that the window manager frames a window Qt has just moved.
        for (int opening = 1; opening <= 8; ++opening) {
            surface.setFrame(QRect(QPoint(-10000, -10000), surface.frame().size()));
            LogCapture log("ai.tessolt.fexlo.mac.panel");
            QSignalSpy verified(&controller, &PanelController::verified);
            controller.show();
            const QPoint placed = controller.topLeft().value_or(QPoint(-1, -1));
            QCOMPARE(watch.hintedPosition(), std::optional<QPoint>(placed));
            // The rest of an opening's work keeps the main thread while the window
            // manager maps the panel.
            QVERIFY(watch.waitForFrame());
            QVERIFY(verified.wait(20000));
            QCOMPARE(verified.first().first().toBool(), true);
            QCOMPARE(watch.mappedAt(), std::optional<QPoint>(placed));

            const QStringList lines = log.texts();
            const QString judged = QStringLiteral("panel shown frame={{%1, %2}, ").arg(placed.x()).arg(placed.y());
            QVERIFY2(lines.filter(QStringLiteral("panel shown")).value(0).startsWith(judged),
                     qPrintable(QStringLiteral("opening %1: %2").arg(opening).arg(lines.join(QLatin1Char('\n')))));
            QVERIFY2(lines.filter(QStringLiteral("placing it again")).isEmpty(),
                     qPrintable(QStringLiteral("opening %1: %2").arg(opening).arg(lines.join(QLatin1Char('\n')))));
            controller.close();
            QVERIFY(watch.waitForRelease());
            // Qt hears of the unmapping when its event loop runs, as it does between two
            // openings of the program.
            QTRY_VERIFY(!surface.isExposed());
        }
    }
};

FEXLO_TEST_X11(PanelMappingTest)
#include "PanelMappingTest.moc"
