/*
 * Draws small icons in memory, either a glyph from the icon font or a plain filled circle, on
 * transparent pixmaps.
 */
#include "app/shell/GlyphIcon.h"

#include "app/ui/Glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace GlyphIcon {

QIcon make(const QString &name, int size, const QColor &color)
{
    const QString text = Glyphs::text(name);
    if (text.isEmpty())
        return {};
    QIcon icon;
    // Two pixmaps let QIcon choose by the size needed: a size of 16 gives 16 and 32 pixels, the
    // larger drawn anew rather than stretched.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(Glyphs::fontFamily());
        font.setPixelSize(size * scale);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon dot(const QColor &color, int diameter, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Dividing by 2.0 keeps the half pixel: size 16 and diameter 9 give an inset of 3.5, so the
    // dot stays centred.
    const double inset = (size - diameter) / 2.0;
    painter.drawEllipse(QRectF(inset, inset, diameter, diameter));
    painter.end();
    return QIcon(pixmap);
}

} // namespace GlyphIcon
