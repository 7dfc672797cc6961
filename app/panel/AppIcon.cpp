/*
 * Paints the icon of an application id into the item, fetching the pixmap again on each paint; a
 * changed id only schedules a repaint.
 */
#include "app/panel/AppIcon.h"

#include "app/panel/AppIconProvider.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

AppIcon::AppIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppIcon::setAppID(const QString &appID)
{
    if (m_appID == appID)
        return;
    m_appID = appID;
    Q_EMIT appIDChanged();
    update();
}

void AppIcon::paint(QPainter *painter)
{
    const QRectF rect = boundingRect();
    if (rect.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The longer side in device pixels, rounded up: a 20 by 16 item at ratio 1.5 asks for 30.
    const int side = int(std::ceil(std::max(rect.width(), rect.height()) * ratio));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = AppIconProvider::pixmap(m_appID, side);
    painter->drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
}
