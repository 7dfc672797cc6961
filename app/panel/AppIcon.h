#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An application's icon by application id, painted into the item at its size: the icon
// of the id's desktop entry, or the generic application icon (AppIconProvider::pixmap).
// Painted rather than shown through an Image so that a window hosted in a widget keeps
// no texture of it once the window is gone. Hidden from accessibility tools.
class AppIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY appIDChanged)

public:
    explicit AppIcon(QQuickItem *parent = nullptr);

    QString appID() const { return m_appID; }
    void setAppID(const QString &appID);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void appIDChanged();

private:
    QString m_appID;
};
