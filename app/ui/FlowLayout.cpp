/*
 * Arranges child items in wrapping rows. Changes to spacing, width or children only call polish(),
 * and Qt Quick then runs updatePolish() once before the next frame, however many changes came in.
 * There rows() decides the breaks for both the implicit height and the placement, so the two
 * agree.
 */
#include "app/ui/FlowLayout.h"

#include <algorithm>
#include <limits>

FlowLayout::FlowLayout(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void FlowLayout::setSpacing(qreal value)
{
    if (qFuzzyCompare(m_spacing, value))
        return;
    m_spacing = value;
    Q_EMIT spacingChanged();
    polish();
}

void FlowLayout::setLineSpacing(qreal value)
{
    if (qFuzzyCompare(m_lineSpacing, value))
        return;
    m_lineSpacing = value;
    Q_EMIT lineSpacingChanged();
    polish();
}

QList<FlowLayout::Row> FlowLayout::rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing)
{
    QList<Row> rows;
    Row current;
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        const QSizeF measured = sizes.at(index);
        const qreal width = std::min(maxWidth, measured.width());
        // With maxWidth 100 and spacing 10, widths 40 and 50 fill a row exactly (40 + 10 + 50),
        // and a following 30 starts the next. The first child of a row is not tested, so no empty
        // row is ever added.
        if (!current.items.isEmpty() && current.width + spacing + width > maxWidth) {
            rows.append(current);
            current = Row();
        }
        const qreal gap = current.items.isEmpty() ? 0 : spacing;
        current.height = std::max(current.height, measured.height());
        current.items.append(index);
        current.width += width + gap;
    }
    if (!current.items.isEmpty())
        rows.append(current);
    return rows;
}

QSizeF FlowLayout::fittingSize(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing, qreal lineSpacing)
{
    const QList<Row> laid = rows(sizes, maxWidth, spacing);
    if (laid.isEmpty())
        return {0, 0};
    qreal width = 0;
    // Gaps lie between rows only: three rows have two. The return above keeps an empty layout from
    // counting minus one gap.
    qreal height = lineSpacing * qreal(laid.size() - 1);
    for (const Row &row : laid) {
        width = std::max(width, row.width);
        height += row.height;
    }
    return {std::min(width, maxWidth), height};
}

QList<QQuickItem *> FlowLayout::laidOutChildren() const
{
    QList<QQuickItem *> children;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible())
            children.append(child);
    }
    return children;
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        // Only the implicit size and visibility are watched, because updatePolish() itself sets
        // each child's position and actual size.
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops all the connections made when the child was added, so a child moved elsewhere no
        // longer triggers this layout.
        value.item->disconnect(this);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is no input to the row breaks, so a change of height alone needs no new layout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem *child : children)
        sizes.append({child->implicitWidth(), child->implicitHeight()});

    constexpr qreal open = std::numeric_limits<qreal>::infinity();
    // A width of 0 counts as not yet given, and an infinite bound then puts everything in one row.
    const qreal bound = width() > 0 ? width() : open;
    // Measured without a bound, so the current width does not feed back into it: widths 40, 50 and
    // 30 with spacing 10 ask for 140 even while the layout is 100 wide and has two rows.
    setImplicitWidth(fittingSize(sizes, open, m_spacing, m_lineSpacing).width());
    setImplicitHeight(fittingSize(sizes, bound, m_spacing, m_lineSpacing).height());

    qreal y = 0;
    for (const Row &row : rows(sizes, bound, m_spacing)) {
        qreal x = 0;
        for (const qsizetype index : row.items) {
            QQuickItem *child = children.at(index);
            // The same cap as in rows(); a different one would let children overlap or run past
            // the row's computed width.
            const qreal childWidth = std::min(bound, sizes.at(index).width());
            child->setPosition({x, y});
            child->setSize({childWidth, sizes.at(index).height()});
            x += childWidth + m_spacing;
        }
        y += row.height + m_lineSpacing;
    }
}
