#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QQuickItem;
class QWidget;

// Whether the text a picture shows can be read: every visible text item of a Qt Quick
// scene is measured on the picture the scene rendered. A text is unreadable when part of
// it is cut off (by the window or by a clipping item other than a scrolling one) or when
// its colour stands out less than 3:1 from the pixels behind it (WCAG's floor for large
// text). Disabled controls are exempt from the contrast floor, as WCAG makes them.
namespace TextReadability {

struct Finding
{
    // The text as shown, shortened.
    QString text;
    // "cut off 12 px", "contrast 1.3:1 (#27292b on #37383a)".
    QString problem;

    QString line() const;
    bool operator==(const Finding &) const = default;
};

// WCAG's contrast ratio of two opaque colours, from 1 to 21.
double contrast(const QColor &a, const QColor &b);
// `color` (its alpha times `opacity`) drawn over the opaque `background`.
QColor composed(const QColor &color, double opacity, const QColor &background);
// The colour most pixels of `area` have (the part of it inside the image); invalid when
// the area holds no pixel.
QColor dominantColor(const QImage &image, const QRect &area);

// The findings for the items under `root`, drawn in `image` with the scene's origin at
// `origin` (in the image's device-independent pixels).
QList<Finding> check(QQuickItem *root, const QImage &image, QPointF origin = {});
// Only the texts that show inside `area` (scene coordinates), the scene drawn at the
// image's origin.
QList<Finding> checkArea(QQuickItem *root, const QImage &image, const QRectF &area);
// The same for every Qt Quick view inside the widget `window`, drawn in `image`.
QList<Finding> check(QWidget *window, const QImage &image);

} // namespace TextReadability
