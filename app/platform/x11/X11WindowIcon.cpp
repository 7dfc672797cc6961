/*
 * Reads a window's _NET_WM_ICON property and returns the picture in it that best suits the wanted
 * side. The property packs pictures end to end, each as width, height and pixels; pick() walks
 * them, keeps the best and copies it out unscaled. The image is null when there is no usable
 * picture.
 */
#include "app/platform/x11/X11WindowIcon.h"

#include "app/platform/x11/X11Display.h"

#include <cstring>
#include <optional>

namespace {

// Wider than any icon a window should offer; a bigger header is not an icon.
constexpr quint32 maxIconSide = 1024;

struct Picture
{
    quint32 width = 0;
    quint32 height = 0;
    qsizetype offset = 0; // index of its first pixel
};

} // namespace

QImage X11WindowIcon::pick(const QByteArray &value, int side)
{
    const qsizetype count = value.size() / qsizetype(sizeof(quint32));
    // Copied bytewise, so the data need not be aligned for quint32.
    const auto at = [&](qsizetype index) {
        quint32 word;
        std::memcpy(&word, value.constData() + index * qsizetype(sizeof(quint32)), sizeof word);
        return word;
    };
    std::optional<Picture> best;
    const auto bigger = [](const Picture &a, const Picture &b) { return a.width * a.height > b.width * b.height; };
    for (qsizetype index = 0; index + 2 <= count;) {
        const Picture picture{at(index), at(index + 1), index + 2};
        // A bad header hides where the next picture starts, so the walk ends and keeps what it
        // has. The side limit also keeps the products in `bigger` within 32 bits.
        if (picture.width == 0 || picture.height == 0 || picture.width > maxIconSide || picture.height > maxIconSide
            || qsizetype(picture.width) * picture.height > count - picture.offset)
            break;
        index = picture.offset + qsizetype(picture.width) * picture.height;
        const bool fits = picture.width >= quint32(side) && picture.height >= quint32(side);
        if (!best) {
            best = picture;
            continue;
        }
        const bool bestFits = best->width >= quint32(side) && best->height >= quint32(side);
        // Smallest that fits, else the largest: of 16, 48 and 128, side 32 picks 48 and side 256
        // picks 128.
        if ((fits && (!bestFits || bigger(*best, picture))) || (!fits && !bestFits && bigger(picture, *best)))
            best = picture;
    }
    if (!best)
        return {};
    QImage image(int(best->width), int(best->height), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = at(best->offset + qsizetype(y) * image.width() + x);
    }
    return image;
}

QImage X11WindowIcon::of(xcb_window_t window, int side)
{
    const auto value = X11Display::property(window, X11Display::atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32);
    return value ? pick(*value, side) : QImage();
}
