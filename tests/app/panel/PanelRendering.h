#pragma once

#include "app/panel/PanelController.h"
#include "app/panel/PanelSurface.h"
#include "tests/support/RenderOutput.h"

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

} // namespace PanelRendering
