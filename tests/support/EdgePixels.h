#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

// The pixels of a picture's outermost rows and columns, leaving out `arc` pixels at each
// end of every side (where a rounded outline's corners bend away from the edge).
inline QList<QPoint> edgePixels(QSize size, int arc)
{
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    QList<QPoint> edge;
    for (int x = arc; x <= right - arc; ++x)
        edge << QPoint(x, 0) << QPoint(x, bottom);
    for (int y = arc; y <= bottom - arc; ++y)
        edge << QPoint(0, y) << QPoint(right, y);
    return edge;
}
