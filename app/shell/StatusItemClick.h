#pragma once

#include <QSystemTrayIcon>

// What a click on the tray item does. Tray hosts report clicks in their own ways: an
// XEmbed tray pops the context menu itself on a right click and then reports it, a
// StatusNotifier host may show the exported menu or ask the item to (ContextMenu), and
// a middle click arrives as its own reason. The primary click always reaches the
// popover and the secondary click (or a Control-click) always the menu.
namespace StatusItemClick {

enum class Action
{
    togglePopover,
    showMenu,      // close the popover, then pop the menu up at the pointer
    closePopover,  // the menu is already up (the tray showed it): only make way
    none,
};

Action route(QSystemTrayIcon::ActivationReason reason, bool controlHeld, bool menuShown);

// A press on the item while the popover is open reaches the popover, not the tray: it
// closes the popover, and a secondary press (or a Control-press) opens the menu at once.
Action pressWhilePopoverOpen(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

} // namespace StatusItemClick
