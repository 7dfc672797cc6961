#include "app/panel/PanelController.h"

#include "app/panel/PanelGeometry.h"
#include "app/panel/PanelLog.h"
#include "app/panel/PanelTiming.h"
#include "core/system/Clock.h"

#include <QTimer>

namespace {
QString describe(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
} // namespace

PanelSurfaceListener::~PanelSurfaceListener() = default;
PanelSurface::~PanelSurface() = default;
PanelScreens::~PanelScreens() = default;

PanelController::PanelController(SurfaceFactory makeSurface, std::shared_ptr<PanelScreens> screens, Clock &clock,
                                 QObject *parent)
    : QObject(parent)
    , m_makeSurface(std::move(makeSurface))
    , m_screens(std::move(screens))
    , m_clock(clock)
    , m_shownAt(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
}

PanelController::~PanelController() = default;

PanelSurface &PanelController::ensureSurface()
{
    if (!m_surface) {
        m_surface = m_makeSurface();
        m_surface->setListener(this);
    }
    return *m_surface;
}

bool PanelController::isVisible() const
{
    return m_surface && m_surface->isVisible();
}

void PanelController::warmUp()
{
    if (m_surface)
        return;
    if (m_hooks.settleContent)
        m_hooks.settleContent();
    PanelSurface &surface = ensureSurface();
    surface.setFrame(QRect(-10000, -10000, PanelGeometry::width, 160));
    surface.renderUnmapped();
}

void PanelController::show()
{
    if (m_hooks.settleContent)
        m_hooks.settleContent();
    PanelSurface &surface = ensureSurface();
    const auto screens = m_screens->screens();
    QList<QRect> frames;
    for (const auto &screen : screens)
        frames.append(screen.frame);
    const int index = PanelGeometry::screenIndex(m_screens->mouse(), frames);
    std::optional<PanelScreens::Screen> screen;
    if (index >= 0 && index < screens.size())
        screen = screens[index];
    else if (m_screens->primaryIndex() >= 0)
        screen = screens.value(m_screens->primaryIndex());

    if (screen) {
        surface.layOut();
        const QRect current = surface.frame();
        const int height = PanelGeometry::openingHeight(surface.contentHeight(), current.height());
        const QRect frame = PanelGeometry::frame(screen->visible, height);
        m_topLeft = frame.topLeft();
        if (frame != current)
            surface.setFrame(frame);
    }
    surface.setOpacity(1);
    m_shownAt = m_clock.now();
    m_showMaps = !surface.isVisible();
    surface.orderFront(m_closesOnResignKey);
    PanelTiming::armFirstFrame(surface.quickWindow());
    const quint64 serial = ++m_showSerial;
    QTimer::singleShot(0, this, [this, serial] {
        if (m_hooks.refreshTrust)
            m_hooks.refreshTrust();
        verifyVisible(serial);
    });
}

void PanelController::verifyVisible(quint64 serial)
{
    // A panel closed since (or shown again, with its own check queued) is not this show's
    // to bring back.
    if (!m_surface || serial != m_showSerial)
        return;
    PanelSurface &surface = *m_surface;
    // Until the window manager has mapped the panel its frame is the one asked for, or a
    // place it passes through on the way (a new window-manager frame sits at the screen's
    // corner until it is placed): judged then, the panel would be "put back" where it
    // already is.
    if (surface.isVisible() && !surface.isExposed()) {
        m_checkAtMapping = serial;
        return;
    }
    m_checkAtMapping.reset();
    const auto screens = m_screens->screens();
    // Where the window manager put a panel it has just mapped is asked of the display
    // server; a panel already on screen is where the last frame asked for put it.
    const QRect frame = m_showMaps ? surface.frameOnScreen() : surface.frame();
    // The visible area of the screen the panel is on, else of the primary screen.
    QRect visible;
    std::optional<PanelScreens::Screen> primary;
    if (m_screens->primaryIndex() >= 0)
        primary = screens.value(m_screens->primaryIndex());
    for (const auto &screen : screens) {
        if (screen.frame.contains(frame.center())) {
            visible = screen.visible;
            break;
        }
    }
    if (visible.isNull() && primary)
        visible = primary->visible;
    const bool onScreen = PanelGeometry::isOnScreen(frame, visible);
    qCInfo(panelLog).noquote() << QStringLiteral("panel shown frame=%1 screen=%2 screens=%3 alpha=%4 ordered=%5 "
                                                 "occluded=%6 onScreen=%7")
                                      .arg(describe(frame), describe(visible))
                                      .arg(screens.size())
                                      .arg(surface.opacity(), 0, 'f', 6)
                                      .arg(int(surface.isVisible()))
                                      .arg(int(!surface.isExposed()))
                                      .arg(int(onScreen));
    if (onScreen && surface.isVisible() && surface.opacity() > 0.99) {
        // A window manager may map the panel where its own placement puts it (openbox's
        // top-left corner) instead of where it was asked to go; nobody has dragged it yet.
        if (m_topLeft && frame.topLeft() != *m_topLeft) {
            qCInfo(panelLog).noquote() << QStringLiteral("panel mapped at %1; placing it again").arg(describe(frame));
            surface.setFrame(QRect(*m_topLeft, frame.size()));
        }
        Q_EMIT verified(true);
        return;
    }
    qCWarning(panelLog) << "panel not visible after show; re-centring";
    std::optional<PanelScreens::Screen> target = primary;
    if (!target && !visible.isNull())
        target = PanelScreens::Screen{visible, visible};
    if (target) {
        const QRect placed = PanelGeometry::frame(target->visible, std::max(PanelGeometry::minimumHeight, frame.height()));
        m_topLeft = placed.topLeft();
        surface.setFrame(placed);
    }
    surface.setOpacity(1);
    surface.orderFront(m_closesOnResignKey);
    Q_EMIT verified(false);
}

void PanelController::surfaceMapped()
{
    if (m_checkAtMapping)
        verifyVisible(*m_checkAtMapping);
}

void PanelController::applyContentHeight(double height)
{
    if (!m_surface || !(height > 0))
        return;
    const QRect current = m_surface->frame();
    const QPoint corner = m_topLeft.value_or(current.topLeft());
    if (const auto frame = PanelGeometry::resized(current, corner, height))
        m_surface->setFrame(*frame);
}

void PanelController::takeFocusBack()
{
    m_focusLent = false;
    if (m_closesOnResignKey && m_surface && m_surface->isVisible())
        m_surface->orderFront(true);
}

void PanelController::close()
{
    ++m_showSerial;
    m_focusLent = false;
    PanelTiming::dropTiming();
    if (m_hooks.cancelRun)
        m_hooks.cancelRun();
    if (m_surface && m_surface->isVisible())
        m_closedAt = m_clock.now();
    if (m_surface)
        m_surface->orderOut();
    Q_EMIT closed();
}

void PanelController::handleEscape()
{
    if (m_hooks.actionsOpen && m_hooks.actionsOpen()) {
        if (m_hooks.closeActions)
            m_hooks.closeActions();
        return;
    }
    close();
}

void PanelController::handleFocusLost()
{
    if (!m_closesOnResignKey || m_focusLent)
        return;
    if (m_shownAt.msecsTo(m_clock.now()) > focusGraceMs)
        close();
}

void PanelController::handleMoved()
{
    if (m_surface)
        m_topLeft = m_surface->frame().topLeft();
}

void PanelController::forgetCorner()
{
    m_topLeft.reset();
}
