#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QQuickWindow;

// What the window reports back to its controller.
class PanelSurfaceListener
{
public:
    virtual ~PanelSurfaceListener();
    virtual void surfaceContentHeightChanged(double height) = 0;
    virtual void surfaceCancelRequested() = 0;
    virtual void surfaceFocusLost() = 0;
    virtual void surfaceMoved() = 0;
    // The window manager mapped the window: it is on screen now.
    virtual void surfaceMapped() = 0;
};

// What the panel controller needs of the panel's window, in Qt's screen coordinates
// (top-left origin). The program's surface is a Qt Quick window; tests use a fake.
class PanelSurface
{
public:
    virtual ~PanelSurface();

    // The frame as last asked for or reported by the window system, which can lag behind
    // the screen: it may name a place the window only passed through as it was mapped.
    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    // Where the window is on screen now, asked of the display server where it can be.
    virtual QRect frameOnScreen() const { return frame(); }
    // Mapped and not hidden.
    virtual bool isVisible() const = 0;
    // Mapped and exposed: at least part of it is really drawn.
    virtual bool isExposed() const = 0;
    virtual double opacity() const = 0;
    virtual void setOpacity(double opacity) = 0;
    // Lays the content out now as its next frame would: layouts work out their sizes only
    // when their window draws, which a hidden window doesn't.
    virtual void layOut() = 0;
    // The height the content wants at the panel's width, as last laid out; 0 without content.
    virtual double contentHeight() const = 0;
    // Maps the window and raises it; takes the keyboard focus when `activate`.
    virtual void orderFront(bool activate) = 0;
    virtual void orderOut() = 0;
    // Builds, lays out and renders the content once without mapping the window.
    virtual void renderUnmapped() = 0;
    // The Qt Quick window, for first-frame timing; none in tests.
    virtual QQuickWindow *quickWindow() const = 0;
    virtual void setListener(PanelSurfaceListener *listener) = 0;
};

// The screens and the mouse, in Qt's screen coordinates.
class PanelScreens
{
public:
    struct Screen
    {
        QRect frame;
        // The part of the frame not taken by panels and docks.
        QRect visible;
    };

    virtual ~PanelScreens();
    virtual QList<Screen> screens() const = 0;
    // Index into screens() of the primary screen, or -1 without screens.
    virtual int primaryIndex() const = 0;
    virtual QPoint mouse() const = 0;
};
