// The floor for the panel benchmark: a bare Qt Quick window of the panel's size and
// window kind, shown and hidden by a Ctrl+Alt shortcut grabbed on the root window (Y, or
// the letter given as the first argument), as the program's shortcut does. Its native
// window is made before it says "ready" on standard error, as the program makes its
// panel's window at start, so that a probe sees the window made long before it maps.
// The renderer is Qt Quick's default unless QT_QUICK_BACKEND chooses one.
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int panelWidth = 620;
constexpr int panelHeight = 560;

class ShortcutFilter : public QAbstractNativeEventFilter
{
public:
    ShortcutFilter(xcb_keycode_t key, QQuickWindow &window) : m_key(key), m_window(window) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        if (reinterpret_cast<const xcb_key_press_event_t *>(event)->detail != m_key)
            return false;
        if (m_window.isVisible()) {
            m_window.hide();
        } else {
            m_window.setGeometry(200, 120, panelWidth, panelHeight);
            m_window.show();
            m_window.raise();
            m_window.requestActivate();
        }
        return true;
    }

private:
    xcb_keycode_t m_key;
    QQuickWindow &m_window;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "floor_window: needs X11\n");
        return 1;
    }
    xcb_connection_t *connection = x11->connection();
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    const char letter = argc > 1 && argv[1][0] >= 'a' && argv[1][0] <= 'z' && argv[1][1] == '\0' ? argv[1][0] : 'y';
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(XK_a + (letter - 'a')));
    const xcb_keycode_t key = codes ? codes[0] : 0;
    free(codes);
    xcb_key_symbols_free(symbols);
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    for (uint16_t lock : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        xcb_grab_key(connection, 1, root, modifiers | lock, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(connection);

    QQuickWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setColor(QColor(QStringLiteral("#f7f5f0")));
    window.setGeometry(200, 120, panelWidth, panelHeight);
    window.create();
    ShortcutFilter filter(key, window);
    app.installNativeEventFilter(&filter);
    QTimer::singleShot(0, [] { std::fprintf(stderr, "ready\n"); });
    return app.exec();
}
