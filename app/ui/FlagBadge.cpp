/*
 * Draws a flag by one of two routes. Normally paintBadge() renders the image at the item's size
 * and the screen's pixel ratio; with menuIcon set, the item stretches the bitmap from flagImage(),
 * which paintBadge() also drew, once per country. Each property change asks for a repaint.
 */
#include "app/ui/FlagBadge.h"

#include "app/ui/Theme.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

namespace {
constexpr qreal cornerRadius = 3;
constexpr qreal borderWidth = 0.5;
int renders = 0;
} // namespace

FlagBadge::FlagBadge(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFlag(ItemHasContents);
}

void FlagBadge::setCountry(const QString &country)
{
    if (m_country == country)
        return;
    m_country = country;
    Q_EMIT countryChanged();
    update();
}

void FlagBadge::setMenuIcon(bool menuIcon)
{
    if (m_menuIcon == menuIcon)
        return;
    m_menuIcon = menuIcon;
    Q_EMIT menuIconChanged();
    update();
}

QString FlagBadge::assetPath(const QString &country)
{
    return QStringLiteral(":/flags/Flag-") + country + QStringLiteral(".svg");
}

void FlagBadge::paint(QPainter *painter)
{
    const QRectF rect = boundingRect();
    if (m_menuIcon) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, flagImage(m_country));
        return;
    }
    // An item that is not in a window yet has no pixel ratio to ask for, so 1 is used.
    paintBadge(*painter, rect, m_country, window() ? window()->effectiveDevicePixelRatio() : 1.0);
}

void FlagBadge::paintBadge(QPainter &painter, const QRectF &rect, const QString &country, qreal devicePixelRatio)
{
    if (rect.isEmpty())
        return;
    // Paired with restore() below, so the caller's pen, brush, hints and clip come back unchanged.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);

    // Scaled to fill: the image keeps its shape and covers the badge; the rest is cut.
    QImageReader reader(assetPath(country));
    // A missing image leaves the size invalid, which skips the drawing but still lets the border
    // be painted.
    const QSize natural = QFile::exists(assetPath(country)) ? reader.size() : QSize();
    if (natural.isValid() && !natural.isEmpty()) {
        // The larger ratio makes the image cover both sides. A 60 × 30 flag in a 16 × 12 badge has
        // ratios 0.27 and 0.4; 0.4 draws it 24 × 12, and centring cuts 4 from the left and right.
        const qreal scale = std::max(rect.width() / natural.width(), rect.height() / natural.height());
        const QSizeF drawn(natural.width() * scale, natural.height() * scale);
        // Must be set before read(), so that the SVG is rendered at device pixels: 24 × 12 at
        // ratio 2 becomes 48 × 24.
        reader.setScaledSize(QSize(int(std::ceil(drawn.width() * devicePixelRatio)),
                                   int(std::ceil(drawn.height() * devicePixelRatio))));
        const QImage image = reader.read();
        if (!image.isNull()) {
            painter.setClipPath(shape);
            const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                                drawn.width(), drawn.height());
            painter.drawImage(target, image);
            painter.setClipping(false);
        }
    }

    // The border on the inside edge, in the primary colour at 18 %.
    QColor stroke = Theme::instance()->primary();
    stroke.setAlphaF(0.18);
    QPen pen(stroke, borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path. Moving the path in by 0.25 puts the 0.5 wide line wholly inside
    // the badge, and the radius shrinks by as much to stay parallel to the edge.
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    painter.restore();
}

QImage flagImage(const QString &country)
{
    static QHash<QString, QImage> cache;
    if (const auto found = cache.constFind(country); found != cache.constEnd())
        return *found;
    constexpr qreal scale = 2;
    QImage image(QSize(16, 12) * scale, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the painter works in 16 × 12 units on 32 × 24 pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        FlagBadge::paintBadge(painter, QRectF(0, 0, 16, 12), country, scale);
    }
    // Reached only when the cache had no entry; a country without an image is cached as well.
    ++renders;
    cache.insert(country, image);
    return image;
}

int flagImageRenderCount()
{
    return renders;
}
