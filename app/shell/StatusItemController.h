#pragma once

#include "app/shell/StatusItemClick.h"
#include "core/system/ServerStatus.h"
#include "core/system/StatusMenuItem.h"

#include <QGuiApplication>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class QMenu;
class QMenuBar;
class StatusItemModel;
class QWidget;

// The application's item in the tray: a left click opens or closes the popover beside it,
// the context menu offers the panel, the windows, pause or resume, a new server check
// and quit. The item looks disabled and its tooltip says so while paused. Main thread.
class StatusItemController final : public QObject
{
    Q_OBJECT

public:
    explicit StatusItemController(std::unique_ptr<StatusItemModel> model, QObject *parent = nullptr);
    ~StatusItemController() override;

    // Creates the item and its menu once (the popover is made when it first shows).
    void installStatusItem();
    // Shows the pause on the item.
    void refreshStatusButton();
    // The item was clicked: the popover on a primary click, the menu on a secondary one.
    void clicked(QSystemTrayIcon::ActivationReason reason);
    // Whether the desktop had a tray to show the item in when it was installed.
    bool trayAvailable() const { return m_trayAvailable; }
    // The popover's content as an ordinary window, for a desktop without a tray, with the
    // status menu as its menu bar.
    void showPopoverWindow();
    // Shows or closes the popover under the item.
    void toggleStatusPopover();
    // Shows the popover beside the item (beside the pointer when the tray does not say
    // where the item is), inside the screen's available area.
    void showPopover();
    void closePopover();
    // Fills `menu` afresh with the current entries, in the theme's colours.
    void buildStatusMenu(QMenu &menu);
    ServerStatus currentServerStatus() const;
    // The coloured dot of the server entry (green, red or grey).
    static QIcon statusDotImage(std::optional<bool> healthy);
    // Its accessible description: "Online" or "Offline".
    static QString statusDotDescription(std::optional<bool> healthy);
    // Performs a chosen entry.
    void run(const StatusMenuItem &entry);

    QSystemTrayIcon *item() const { return m_item.get(); }
    QMenu *menu() const { return m_menu.get(); }
    // Null until the popover first shows.
    QWidget *popover() const { return m_popover.get(); }
    bool popoverShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QIcon buttonIcon(bool paused) const;
    // Moves the shown popover to its place beside the anchor, at its current size.
    void placePopover();
    // Takes the keyboard and pointer for the shown popover, asking again while another
    // client still holds a grab; `triesLeft` bounds how long.
    void holdPopoverGrabs(int triesLeft);
    void showMenuBar(bool shown);
    // Gives the menus the theme's colours again after the appearance changed.
    void followAppearance();
    void perform(StatusItemClick::Action action);

    std::unique_ptr<StatusItemModel> m_model;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_item;
    std::unique_ptr<QWidget> m_popover;
    // The status menu above the popover's content in its window form; made then.
    QPointer<QMenuBar> m_menuBar;
    // The entries behind the menu's current actions, by action index.
    QList<StatusMenuItem> m_entries;
    bool m_trayAvailable = false;
    // The item's frame (or the pointer's spot) the popover was last shown beside.
    QRect m_popoverAnchor;
    // From the popover's showing until it is hidden or gives up asking: it asks for, or
    // holds, the keyboard and pointer.
    bool m_popoverGrabbing = false;
    // The application's state as last announced; it changes before the announcement.
    Qt::ApplicationState m_announcedState = QGuiApplication::applicationState();
};
