/*
 * Finds texts in a rendered Qt Quick scene that are cut off or too faint to read. It walks the
 * item tree for positions, colours and clips, and reads the background from a picture of the same
 * scene, so the picture has to match the items' present state. A text is first measured for cuts;
 * only one that isn't cut goes on to the contrast check. An empty list can also mean that there
 * was nothing to check.
 */
#include "app/qa/TextReadability.h"

#include "app/ui/Glyphs.h"

#include <QFont>
#include <QHash>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWidget>

#include <cmath>
#include <optional>

namespace TextReadability {
namespace {

constexpr double contrastFloor = 3.0;
// Antialiasing and fractional layout may put a text's box a pixel past its clip.
constexpr double cutTolerance = 1.5;
constexpr qsizetype shownLength = 40;

// Turns an sRGB value of 0 to 255 into linear light of 0 to 1; the luminance weights below apply
// to linear values only.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// inherits() follows the class chain by name, so text types extended in QML count too.
bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Symbols of the icon font are pictures, not text to read.
bool isIcon(const QQuickItem *item)
{
    return item->property("font").value<QFont>().family() == Glyphs::fontFamily();
}

// WCAG sets no contrast floor for an inactive control. A control's own text may be
// disabled while the control is not (a picker's text that can't be edited): what counts
// is the nearest control around the text, or the text itself outside any control.
bool isInactive(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->inherits("QQuickControl"))
            return !at->isEnabled();
    }
    return !item->isEnabled();
}

// An item's opacity() leaves out its parents, so the chain is multiplied: 0.5 inside 0.5 draws at
// 0.25.
double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// The part of the text's box that the window and the clipping items around it let show,
// in scene coordinates. A scrolling view shows part of its content by design, so its
// clip counts as the edge of what is visible, never as a cut.
struct Visible
{
    QRectF box;
    QRectF shown;
};

// The walk starts at the item, so a text's own clip counts. A 100 px text in an 80 px clipping
// item gives box 100 and shown 80, a cut of 20; in an 80 px scrolling view both end at 80 and
// nothing is cut.
Visible visiblePart(QQuickItem *item, const QRectF &window)
{
    Visible visible;
    visible.box = item->mapRectToScene(item->boundingRect());
    visible.shown = visible.box & window;
    QRectF scrolled = visible.box;
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->clip())
            continue;
        const QRectF clip = at->mapRectToScene(at->clipRect());
        if (at->inherits("QQuickFlickable"))
            scrolled &= clip;
        else
            visible.shown &= clip;
    }
    // Whatever the scrolling views hide is out of sight, not cut.
    visible.box &= scrolled;
    visible.shown &= scrolled;
    return visible;
}

// The largest overhang of the four sides, not their sum.
double cutLength(const Visible &visible)
{
    if (visible.shown.isEmpty())
        return 0;
    return std::max({visible.shown.left() - visible.box.left(), visible.box.right() - visible.shown.right(),
                     visible.shown.top() - visible.box.top(), visible.box.bottom() - visible.shown.bottom()});
}

QString shown(const QString &text)
{
    QString line = text.simplified();
    if (line.size() > shownLength)
        line = line.left(shownLength - 1) + QChar(0x2026);
    return line;
}

// An invisible or fully transparent item ends the walk for its whole subtree. A text outside
// `area` is skipped, but its children are still visited.
void collect(QQuickItem *item, const QImage &image, QPointF origin, const std::optional<QRectF> &area,
             QList<Finding> &findings)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (isText(item) && !isIcon(item)) {
        const QString text = item->property("text").toString();
        // The picture's rectangle in scene coordinates: with the scene 40 px down in a 300 px high
        // picture, it runs from -40 to 260.
        const QRectF window(QPointF(-origin.x(), -origin.y()),
                            QSizeF(image.deviceIndependentSize()));
        const Visible visible = visiblePart(item, window);
        const bool inArea = !area || visible.shown.intersects(*area);
        if (!text.trimmed().isEmpty() && !visible.shown.isEmpty() && inArea) {
            if (const double cut = cutLength(visible); cut > cutTolerance) {
                findings.append({shown(text), QStringLiteral("cut off %1 px").arg(std::lround(cut))});
            } else if (!isInactive(item)) {
                const double scale = image.devicePixelRatio();
                const QRectF area = visible.shown.translated(origin);
                // QRect's second corner is inclusive, hence the -1: at scale 2, 10 to 50 becomes
                // pixels 20 to 99.
                const QRect pixels(QPoint(std::lround(area.left() * scale), std::lround(area.top() * scale)),
                                   QPoint(std::lround(area.right() * scale) - 1, std::lround(area.bottom() * scale) - 1));
                const QColor background = dominantColor(image, pixels);
                const QColor color = item->property("color").value<QColor>();
                if (background.isValid() && color.isValid()) {
                    const QColor drawn = composed(color, effectiveOpacity(item), background);
                    // Compared before rounding: a ratio of 2.96 is reported, and printed as 3.0.
                    if (const double ratio = contrast(drawn, background); ratio < contrastFloor) {
                        findings.append({shown(text), QStringLiteral("contrast %1:1 (%2 on %3)")
                                                          .arg(ratio, 0, 'f', 1)
                                                          .arg(drawn.name(), background.name())});
                    }
                }
            }
        }
    }
    for (QQuickItem *child : item->childItems())
        collect(child, image, origin, area, findings);
}

} // namespace

QString Finding::line() const
{
    // One arg() call fills both places at once, so a "%2" inside the text stays as it is.
    return QStringLiteral("\"%1\": %2").arg(text, problem);
}

// The order of the colours doesn't matter. Equal ones give 1, black and white 1.05 / 0.05 = 21.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The result is opaque: black at half opacity over white gives 127.5, rounded to 128, in each
// channel.
QColor composed(const QColor &color, double opacity, const QColor &background)
{
    const double alpha = std::clamp(color.alphaF() * opacity, 0.0, 1.0);
    auto mix = [alpha](int over, int under) { return int(std::lround(over * alpha + under * (1 - alpha))); };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

// Takes the most frequent exact colour as the background, which holds while plain background
// covers more of the box than any one glyph colour. On a tie the colour that reached the count
// first stays. An area outside the picture gives an invalid colour, and collect() then skips the
// contrast check.
QColor dominantColor(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    if (inside.isEmpty())
        return {};
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            const int count = ++counts[pixel];
            if (count > bestCount) {
                bestCount = count;
                best = pixel;
            }
        }
    }
    return QColor::fromRgb(best);
}

QList<Finding> check(QQuickItem *root, const QImage &image, QPointF origin)
{
    QList<Finding> findings;
    if (root && !image.isNull())
        collect(root, image, origin, std::nullopt, findings);
    return findings;
}

QList<Finding> checkArea(QQuickItem *root, const QImage &image, const QRectF &area)
{
    QList<Finding> findings;
    if (root && !image.isNull())
        collect(root, image, QPointF(), area, findings);
    return findings;
}

// Views in a window that isn't shown count as hidden and are skipped, so the window has to be
// shown first. Each view has its own scene; its place in the window becomes the `origin`.
QList<Finding> check(QWidget *window, const QImage &image)
{
    QList<Finding> findings;
    if (!window)
        return findings;
    const QList<QQuickWidget *> views = window->findChildren<QQuickWidget *>();
    for (QQuickWidget *view : views) {
        if (!view->isVisible())
            continue;
        findings += check(view->quickWindow()->contentItem(), image, QPointF(view->mapTo(window, QPoint())));
    }
    return findings;
}

} // namespace TextReadability
