#pragma once

#include "app/qa/TextReadability.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

// The keyboard focus of a view, as a user moves it with Tab and Shift+Tab: which control
// has it (by its object name, else its text) and whether that control shows its ring.
namespace FocusWalk {

inline QQuickItem *focused(QQuickWidget *widget)
{
    return widget->quickWindow()->activeFocusItem();
}

inline QString name(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(none)");
    if (!item->objectName().isEmpty())
        return item->objectName();
    const QString text = item->property("text").toString();
    return text.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : text;
}

inline QString focusedName(QQuickWidget *widget)
{
    return name(focused(widget));
}

// Presses Tab (or Shift+Tab) `count` times and names the control after each press.
inline QStringList walk(QQuickWidget *widget, int count, bool backwards = false)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(widget, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        names << focusedName(widget);
    }
    return names;
}

// Presses Tab until the control named `target` has the focus, at most 40 times.
inline bool tabTo(QQuickWidget *widget, const QString &target)
{
    for (int i = 0; i < 40; ++i) {
        if (focusedName(widget) == target)
            return true;
        QTest::keyClick(widget, Qt::Key_Tab);
    }
    return focusedName(widget) == target;
}

// The focus ring of an item, in it or in one of its parts.
inline QQuickItem *ring(QQuickItem *item)
{
    if (!item)
        return nullptr;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == QLatin1String("focusRing"))
            return child;
        if (QQuickItem *inner = ring(child))
            return inner;
    }
    return nullptr;
}

inline bool ringShown(QQuickItem *item)
{
    const QQuickItem *found = ring(item);
    return found && found->isVisible() && found->opacity() > 0;
}

// How much the ring of the focused control stands out from what lies just outside it, in
// the picture the view rendered (its top edge, away from the rounded corners).
inline double ringContrast(QQuickWidget *widget, const QImage &image)
{
    const QQuickItem *found = ring(focused(widget));
    if (!found)
        return 0;
    const QRect area = found->mapRectToScene(QRectF(0, 0, found->width(), found->height())).toRect();
    const int width = area.width() / 2;
    const int x = area.x() + area.width() / 4;
    const QColor drawn = TextReadability::dominantColor(image, QRect(x, area.y(), width, 2));
    const QColor outside = TextReadability::dominantColor(image, QRect(x, area.y() - 3, width, 2));
    return drawn.isValid() && outside.isValid() ? TextReadability::contrast(drawn, outside) : 0;
}

} // namespace FocusWalk
