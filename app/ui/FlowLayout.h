#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Places its visible children left to right at their implicit sizes and starts a new row
// when the next child does not fit; a child wider than the layout gets the full width
// and a row of its own. Its implicit size is what the rows need: one row when it has no
// width yet, else as many as its width asks for.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    struct Row
    {
        // Indices of the children in the row, in order.
        QList<qsizetype> items;
        qreal width = 0;
        qreal height = 0;
        bool operator==(const Row &other) const = default;
    };

    explicit FlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal value);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal value);

    // The rows of children of these sizes within `maxWidth` (infinity: one row).
    static QList<Row> rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing);
    // The size the rows need; `maxWidth` caps the width (infinity: no cap).
    static QSizeF fittingSize(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing, qreal lineSpacing);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> laidOutChildren() const;

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
};
