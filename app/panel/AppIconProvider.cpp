#include "app/panel/AppIconProvider.h"

#include "app/platform/DesktopApps.h"
#include "app/platform/DesktopEntries.h"
#include "app/platform/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QQmlEngine>
#include <QUrl>

namespace {

QIcon iconOf(const std::optional<DesktopEntries::Entry> &entry)
{
    if (!entry || entry->icon.isEmpty())
        return {};
    // The entry is the system's own file: an absolute icon path there is its own choice.
    if (QFileInfo(entry->icon).isAbsolute())
        return QFileInfo(entry->icon).isFile() ? QIcon(entry->icon) : QIcon();
    return QIcon::fromTheme(entry->icon);
}

QPixmap pixmapOf(const QIcon &icon, int side)
{
    return icon.isNull() ? QPixmap() : icon.pixmap(side, side);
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

class AppIconResponse final : public QQuickImageResponse
{
public:
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    void deliver(QImage image)
    {
        m_image = std::move(image);
        Q_EMIT finished();
    }

private:
    QImage m_image;
};

} // namespace

AppIconProvider::AppIconProvider(DesktopApps &apps)
    : m_apps(apps)
{
}

void AppIconProvider::install(QQmlEngine &engine)
{
    if (!engine.imageProvider(QLatin1String(providerID)))
        engine.addImageProvider(QLatin1String(providerID), new AppIconProvider(Platform::desktopApps()));
}

QString AppIconProvider::source(const QString &appID, qint32 pid)
{
    // The id is percent-encoded whole, so a '/' in it can't pass for the pid's. The views
    // keep a drawn icon by its address: the entries' generation at the end gives an
    // application whose desktop entry was installed or changed since a new address.
    return QStringLiteral("image://") + QLatin1String(providerID) + QLatin1Char('/')
        + QString::fromUtf8(QUrl::toPercentEncoding(appID)) + QLatin1Char('/') + QString::number(std::max(pid, 0))
        + QLatin1Char('/') + QString::number(DesktopEntries::generation());
}

QPixmap AppIconProvider::pixmap(const QString &appID, int side)
{
    side = std::max(side, 16);
    QPixmap pixmap = appID.isEmpty() ? QPixmap() : pixmapOf(iconOf(DesktopEntries::find(appID)), side);
    return pixmap.isNull() ? genericIcon(side) : pixmap;
}

QPixmap AppIconProvider::pixmap(DesktopApps &apps, qint32 pid, const QString &appID, int side)
{
    side = std::max(side, 16);
    if (pid > 0) {
        if (QPixmap found = pixmapOf(iconOf(apps.entryOf(pid)), side); !found.isNull())
            return found;
        if (const QImage own = apps.windowIcon(pid, side); !own.isNull())
            return QPixmap::fromImage(own.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return pixmap(appID, side);
}

QPixmap AppIconProvider::requestPixmap(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "<id>/<pid>/<generation>": the generation only tells addresses apart.
    const QStringList parts = id.split(QLatin1Char('/'));
    const QString appID = QUrl::fromPercentEncoding(parts.value(0).toUtf8());
    const qint32 pid = parts.value(1).toInt();
    const QPixmap pixmap =
        AppIconProvider::pixmap(m_apps, pid, appID, std::max(requestedSize.width(), requestedSize.height()));
    if (size)
        *size = pixmap.size();
    return pixmap;
}

QQuickImageResponse *AppIconProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // Asked on the image reader's thread. The response lives on the main thread, where the
    // desktop may be asked: the reader deletes it there when it is done with it or gives
    // up, and a drawing queued for a deleted response never runs. The reader keeps this
    // provider alive as long as the response.
    auto *response = new AppIconResponse;
    response->moveToThread(QCoreApplication::instance()->thread());
    QMetaObject::invokeMethod(
        response,
        [this, response, id, requestedSize] { response->deliver(requestPixmap(id, nullptr, requestedSize).toImage()); },
        Qt::QueuedConnection);
    return response;
}
