#include "app/platform/x11/X11WindowFrame.h"

#include "app/platform/x11/X11Display.h"

#include <QScreen>
#include <QWindow>

std::optional<QRect> X11WindowFrame::of(const QWindow &window)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c || !window.handle())
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    // Both questions go out before either answer is awaited: one round trip.
    const auto placeCookie = xcb_translate_coordinates(c, id, X11Display::root(), 0, 0);
    const auto sizeCookie = xcb_get_geometry(c, id);
    const auto place = X11Display::own(xcb_translate_coordinates_reply(c, placeCookie, nullptr));
    const auto size = X11Display::own(xcb_get_geometry_reply(c, sizeCookie, nullptr));
    if (!place || !size)
        return std::nullopt;
    const QRect native(place->dst_x, place->dst_y, size->width, size->height);
    // Qt scales a screen's content about the screen's top-left corner, which keeps its
    // place in both coordinate systems.
    const qreal scale = window.devicePixelRatio();
    if (qFuzzyCompare(scale, 1.0) || !window.screen())
        return native;
    const QPointF origin = window.screen()->geometry().topLeft();
    return QRectF(origin + (QPointF(native.topLeft()) - origin) / scale, QSizeF(native.size()) / scale).toRect();
}
