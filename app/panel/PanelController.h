#pragma once

#include "app/panel/PanelSurface.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class Clock;

// Owns the one floating panel: makes its window once and keeps it for the program's
// life, places it on the screen under the mouse, sizes it to its content keeping the
// top-left corner, closes it, and remembers where it is.
//
// The program gets its controller from a CorrectionPanel (CorrectionPanel.h), which
// builds the panel's window and view models for one CorrectionSession, joins them to it
// and installs the hooks below; use CorrectionPanel::controller() for warmUp(), show(),
// close(), isVisible(), closedAt() and forgetCorner().
class PanelController : public QObject, private PanelSurfaceListener
{
    Q_OBJECT

public:
    // What the controller asks of the correction run; the application model installs it.
    struct Hooks
    {
        std::function<void()> cancelRun;
        std::function<bool()> actionsOpen;
        std::function<void()> closeActions;
        // Reads the desktop's trust state again; runs a turn after each show.
        std::function<void()> refreshTrust;
        // Brings the content up to date with the run before it is measured (a renewal
        // of the views may be waiting for the event loop's next turn).
        std::function<void()> settleContent;
    };
    using SurfaceFactory = std::function<std::unique_ptr<PanelSurface>()>;

    // How long after a show losing the focus does not close the panel.
    static constexpr qint64 focusGraceMs = 400;

    PanelController(SurfaceFactory makeSurface, std::shared_ptr<PanelScreens> screens, Clock &clock,
                    QObject *parent = nullptr);
    ~PanelController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Builds the panel and renders it once without mapping it, so the first opening
    // finds the content ready. Nothing when the panel exists.
    void warmUp();
    // Places, sizes and raises the panel; checks a turn later that it is really on screen
    // (once the window manager has mapped it, when this show maps it).
    // The check belongs to this show: a close or another show before it runs drops it.
    void show();
    // The panel takes the keyboard focus again after lending it to another application
    // for a moment. Nothing when it is hidden or doesn't take the focus.
    void takeFocusBack();
    // Cancels the correction run and hides the panel (dropping an unfinished open timing);
    // it stays built.
    void close();
    // The panel lends the keyboard focus to another application for a moment (the
    // synthetic copy of its selection): losing the focus meanwhile does not close it.
    // takeFocusBack() or setFocusLent(false) ends the loan.
    void setFocusLent(bool lent) { m_focusLent = lent; }
    bool focusLent() const { return m_focusLent; }
    // The content's measured height changed.
    void applyContentHeight(double height);
    // Escape: closes the actions list when it is open, else the panel.
    void handleEscape();
    // The panel lost the keyboard focus.
    void handleFocusLost();
    // The user dragged the panel.
    void handleMoved();
    // After a wake or a change of screens the remembered corner may be off screen.
    void forgetCorner();

    bool closesOnResignKey() const { return m_closesOnResignKey; }
    void setClosesOnResignKey(bool closes) { m_closesOnResignKey = closes; }
    std::optional<QDateTime> closedAt() const { return m_closedAt; }
    QDateTime shownAt() const { return m_shownAt; }
    std::optional<QPoint> topLeft() const { return m_topLeft; }
    bool isVisible() const;
    PanelSurface *surface() const { return m_surface.get(); }

Q_SIGNALS:
    // One event-loop turn after show(), or at the panel's mapping when that comes later,
    // once the visibility check ran (not when a close or a later show dropped it).
    void verified(bool wasOnScreen);
    // The panel was closed (by the user, a key, a shortcut or a wake).
    void closed();

private:
    void surfaceContentHeightChanged(double height) override { applyContentHeight(height); }
    void surfaceCancelRequested() override { handleEscape(); }
    void surfaceFocusLost() override { handleFocusLost(); }
    void surfaceMoved() override { handleMoved(); }
    void surfaceMapped() override;
    PanelSurface &ensureSurface();
    void verifyVisible(quint64 serial);

    SurfaceFactory m_makeSurface;
    std::shared_ptr<PanelScreens> m_screens;
    Clock &m_clock;
    Hooks m_hooks;
    std::unique_ptr<PanelSurface> m_surface;
    std::optional<QPoint> m_topLeft;
    QDateTime m_shownAt;
    bool m_closesOnResignKey = true;
    bool m_focusLent = false;
    std::optional<QDateTime> m_closedAt;
    // Counts shows and closes; a queued visibility check runs only while it is unchanged.
    quint64 m_showSerial = 0;
    // The show whose check waits for the window manager to map the panel.
    std::optional<quint64> m_checkAtMapping;
    // The last show found the panel hidden: the window manager places it as it maps it.
    bool m_showMaps = false;
};
