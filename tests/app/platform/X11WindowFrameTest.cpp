#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11WindowFrame.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>

namespace {

// Another client of the X server, as a window manager or any program is: what it changes
// reaches Qt's copy of the window's place only when Qt's event loop next runs.
struct OtherClient
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~OtherClient() { xcb_disconnect(c); }

    // Asks for `window` to go to `place` and waits, without running Qt's event loop,
    // until it is there: told by the server for a window outside the window manager, by
    // the manager's notice for one it frames.
    bool move(xcb_window_t window, QPoint place)
    {
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
        const uint32_t values[] = {uint32_t(place.x()), uint32_t(place.y())};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(c);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            const auto event = X11Display::own(xcb_poll_for_event(c));
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&fd, 1, 100);
                continue;
            }
            if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
                continue;
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event.get());
            if (configure->window == window && QPoint(configure->x, configure->y) == place)
                return true;
        }
        return false;
    }
};

} // namespace

// Where a window is on the screen, as the X server has it: through the window manager's
// frame, and also when Qt has not heard of the last move yet.
class X11WindowFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theServersPlaceOfTheWindow_data()
    {
        QTest::addColumn<int>("flags");
        QTest::newRow("framed and decorated by the window manager") << int(Qt::Window);
        QTest::newRow("a frameless utility window on top, as the panel")
            << int(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QTest::newRow("outside the window manager") << int(Qt::Tool | Qt::BypassWindowManagerHint);
    }
    void theServersPlaceOfTheWindow()
    {
        QFETCH(int, flags);
        QWindow window;
        window.setFlags(Qt::WindowFlags(flags));
        const QRect asked(200, 150, 320, 120);
        window.setGeometry(asked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(X11WindowFrame::of(window).value_or(QRect()), asked);
        QTRY_COMPARE(window.geometry(), asked);

        OtherClient other;
        QVERIFY(other.move(xcb_window_t(window.winId()), QPoint(600, 400)));
        QCOMPARE(X11WindowFrame::of(window).value_or(QRect()), QRect(600, 400, 320, 120));
        QCOMPARE(window.geometry(), asked);
    }

    void aWindowNotMadeYetIsLeftUnmade()
    {
        // Asking a QWindow for its native window makes one.
        QWindow window;
        QVERIFY(!X11WindowFrame::of(window));
        QVERIFY(!window.handle());
    }
};

FEXLO_TEST_X11(X11WindowFrameTest)
#include "X11WindowFrameTest.moc"
