#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// A country's flag from the application's own images (":/flags/Flag-<country>.svg"),
// scaled to fill the item and cut to a rounded rectangle (radius 3) with a thin inside
// border. A country without an image shows an empty badge. Flags are never read out by
// accessibility tools.
class FlagBadge : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // Lower-case country code, such as "tr" or "gb".
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    // Draws the cached 16 × 12 bitmap of flagImage() instead of painting at the item's size.
    Q_PROPERTY(bool menuIcon READ menuIcon WRITE setMenuIcon NOTIFY menuIconChanged)

public:
    explicit FlagBadge(QQuickItem *parent = nullptr);

    QString country() const { return m_country; }
    void setCountry(const QString &country);
    bool menuIcon() const { return m_menuIcon; }
    void setMenuIcon(bool menuIcon);

    void paint(QPainter *painter) override;

    // Paints the badge of `country` into `rect` at `devicePixelRatio`.
    static void paintBadge(QPainter &painter, const QRectF &rect, const QString &country, qreal devicePixelRatio);
    // The resource path of a country's image.
    static QString assetPath(const QString &country);

Q_SIGNALS:
    void countryChanged();
    void menuIconChanged();

private:
    QString m_country;
    bool m_menuIcon = false;
};

// The badge of a country at 16 × 12, as a bitmap at scale 2 (32 × 24 pixels), rendered
// once per country and kept for the life of the process. Main thread only.
QImage flagImage(const QString &country);
// How many bitmaps flagImage() has rendered so far.
int flagImageRenderCount();
