#include "app/panel/AppIconProvider.h"

#include "app/platform/DesktopEntries.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QQmlEngine>
#include <QUrl>

namespace {

QIcon entryIcon(const QString &appID)
{
    const auto entry = DesktopEntries::find(appID);
    if (!entry || entry->icon.isEmpty())
        return {};
    // The entry is the system's own file: an absolute icon path there is its own choice.
    if (QFileInfo(entry->icon).isAbsolute())
        return QFileInfo(entry->icon).isFile() ? QIcon(entry->icon) : QIcon();
    return QIcon::fromTheme(entry->icon);
}

// A plain rounded square where the desktop has no icon to give.
QPixmap genericIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128, 160));
    const qreal inset = side * 0.08;
    painter.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side * 0.22, side * 0.22);
    return pixmap;
}

} // namespace

AppIconProvider::AppIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{
}

void AppIconProvider::install(QQmlEngine &engine)
{
    if (!engine.imageProvider(QLatin1String(providerID)))
        engine.addImageProvider(QLatin1String(providerID), new AppIconProvider);
}

QString AppIconProvider::source(const QString &appID)
{
    return QStringLiteral("image://%1/%2").arg(QLatin1String(providerID), QString::fromUtf8(QUrl::toPercentEncoding(appID)));
}

QPixmap AppIconProvider::pixmap(const QString &appID, int side)
{
    side = std::max(side, 16);
    QPixmap pixmap;
    if (const QIcon icon = appID.isEmpty() ? QIcon() : entryIcon(appID); !icon.isNull())
        pixmap = icon.pixmap(side, side);
    if (pixmap.isNull())
        pixmap = genericIcon(side);
    return pixmap;
}

QPixmap AppIconProvider::requestPixmap(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QPixmap pixmap = AppIconProvider::pixmap(QUrl::fromPercentEncoding(id.toUtf8()),
                                                   std::max(requestedSize.width(), requestedSize.height()));
    if (size)
        *size = pixmap.size();
    return pixmap;
}
