#pragma once

#include "app/panel/PanelController.h"
#include "app/panel/PanelSurface.h"
#include "tests/support/RenderOutput.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

// The panel window of render tests, offscreen with the software Qt Quick backend.
namespace PanelRendering {

// Shows the panel where the controller places it and gives it the keyboard focus.
inline QQuickWindow *showActive(PanelController &controller)
{
    controller.show();
    QQuickWindow *window = controller.surface()->quickWindow();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

// Draws the panel at its full width and content height, and keeps the picture.
inline QImage render(PanelController &controller, const QString &name)
{
    controller.warmUp();
    PanelSurface *surface = controller.surface();
    const int height = int(std::ceil(surface->contentHeight()));
    surface->setFrame(QRect(0, 0, 620, height));
    surface->orderFront(false);
    if (!QTest::qWaitForWindowExposed(surface->quickWindow()))
        return {};
    QImage image = surface->quickWindow()->grabWindow();
    keepRender(image, name);
    return image;
}

// The first item under `item` (itself included) with this object name, through the
// visual tree: items a Loader makes are not its QObject children.
inline QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace PanelRendering
