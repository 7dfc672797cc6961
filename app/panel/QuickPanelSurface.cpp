#include "app/panel/QuickPanelSurface.h"

#include "app/panel/PanelGeometry.h"
#include "app/platform/x11/X11WindowFrame.h"
#include "app/ui/Theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <stdexcept>
#include <utility>

QuickPanelSurface::QuickPanelSurface(QQmlEngine &engine, const QVariantMap &properties, QObject *parent)
    : QObject(parent)
{
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(windowUrl)));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window)
        throw std::runtime_error(("the panel window could not be made: " + component.errorString()).toStdString());
    object.release();
    m_window.reset(window);
    m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The panel makes the view a phase will need in the background (an asynchronous
    // Loader); an engine without an incubation controller makes it all at once instead.
    if (!engine.incubationController())
        engine.setIncubationController(m_window->incubationController());

    if (QQuickItem *item = content()) {
        connect(item, &QQuickItem::implicitHeightChanged, this, [this] {
            if (m_listener)
                m_listener->surfaceContentHeightChanged(contentHeight());
        });
    }
    QObject::connect(m_window.get(), &QWindow::activeChanged, this, [this] {
        if (m_listener && !m_window->isActive() && m_window->isVisible())
            m_listener->surfaceFocusLost();
    });
    // Only the user moves the panel, by dragging it with a button held, and only once it
    // is on screen. As the window manager maps the window Qt can report a passing position
    // (the corner of a frame not placed yet), and Qt's button state can be stale (a
    // release that went to another client while the tray's pop-up held the pointer);
    // taken for the panel's place, that corner is where the panel would be put back.
    const auto moved = [this] {
        if (m_listener && m_window->isExposed() && QGuiApplication::mouseButtons() != Qt::NoButton)
            m_listener->surfaceMoved();
    };
    connect(m_window.get(), &QWindow::xChanged, this, moved);
    connect(m_window.get(), &QWindow::yChanged, this, moved);
    m_window->installEventFilter(this);
    const int cancelIndex = m_window->metaObject()->indexOfSignal("cancelRequested()");
    if (cancelIndex >= 0) {
        const QMetaMethod cancel = m_window->metaObject()->method(cancelIndex);
        const QMetaMethod relay = metaObject()->method(metaObject()->indexOfMethod("relayCancel()"));
        connect(m_window.get(), cancel, this, relay);
    }
}

QuickPanelSurface::~QuickPanelSurface() = default;

bool QuickPanelSurface::eventFilter(QObject *watched, QEvent *event)
{
    // The window is exposed from its mapping until it is unmapped; a mapped window's
    // later expose events only ask for a repaint.
    if (watched == m_window.get() && event->type() == QEvent::Expose) {
        const bool mapped = !std::exchange(m_mapped, m_window->isExposed()) && m_mapped;
        if (mapped && m_listener)
            m_listener->surfaceMapped();
    }
    return false;
}

void QuickPanelSurface::relayCancel()
{
    if (m_listener)
        m_listener->surfaceCancelRequested();
}

QQuickItem *QuickPanelSurface::content() const
{
    const auto children = m_window->contentItem()->childItems();
    return children.isEmpty() ? nullptr : children.first();
}

QRect QuickPanelSurface::frame() const
{
    return m_window->geometry();
}

QRect QuickPanelSurface::frameOnScreen() const
{
    return X11WindowFrame::of(*m_window).value_or(m_window->geometry());
}

void QuickPanelSurface::setFrame(const QRect &frame)
{
    const bool resized = frame.size() != m_window->size();
    m_window->setGeometry(frame);
    if (resized)
        m_window->setMask(PanelGeometry::roundedMask(frame.size(), Theme::panelRadius));
}

bool QuickPanelSurface::isVisible() const
{
    return m_window->isVisible();
}

bool QuickPanelSurface::isExposed() const
{
    return m_window->isExposed();
}

double QuickPanelSurface::opacity() const
{
    return m_window->opacity();
}

void QuickPanelSurface::setOpacity(double opacity)
{
    m_window->setOpacity(opacity);
}

namespace {
// Brings what `item` shows up to date, the innermost items first, since an item's size
// feeds the layout around it. A hidden item takes no room and is left alone.
void polishTree(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->isVisible())
            polishTree(child);
    }
    item->ensurePolished();
}
} // namespace

void QuickPanelSurface::layOut()
{
    QQuickItem *item = content();
    if (!item)
        return;
    // A layout sizes its children, which may wrap anew and change their own heights:
    // again until the height holds, as the window's own polishing does (within bounds).
    constexpr int passes = 4;
    double height = item->implicitHeight();
    for (int pass = 0; pass < passes; ++pass) {
        polishTree(item);
        const double laidOut = item->implicitHeight();
        if (laidOut == height)
            break;
        height = laidOut;
    }
}

double QuickPanelSurface::contentHeight() const
{
    QQuickItem *item = content();
    return item ? item->implicitHeight() : 0;
}

void QuickPanelSurface::orderFront(bool activate)
{
    m_window->show();
    m_window->raise();
    if (activate)
        m_window->requestActivate();
}

void QuickPanelSurface::orderOut()
{
    m_window->hide();
}

void QuickPanelSurface::renderUnmapped()
{
    // Never show it off screen to warm it up: a mapped window can flash into view and
    // take the focus. Rendering an unexposed window draws into an offscreen target.
    m_window->create();
    // Every phase's content once, then the input phase's as the first opening shows it.
    m_window->setProperty("warmingUp", true);
    (void)m_window->grabWindow();
    m_window->setProperty("warmingUp", false);
    (void)m_window->grabWindow();
}

QList<PanelScreens::Screen> QtPanelScreens::screens() const
{
    QList<Screen> all;
    for (QScreen *screen : QGuiApplication::screens())
        all.append(Screen{screen->geometry(), screen->availableGeometry()});
    return all;
}

int QtPanelScreens::primaryIndex() const
{
    return int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

QPoint QtPanelScreens::mouse() const
{
    return QCursor::pos();
}
