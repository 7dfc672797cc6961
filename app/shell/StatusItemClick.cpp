/*
 * Turns a click on the tray item, or a press while the popover is open, into the action it stands
 * for. Both functions decide from their arguments alone and keep no state; carrying the action out
 * is the caller's part.
 */
#include "app/shell/StatusItemClick.h"

namespace StatusItemClick {

Action route(QSystemTrayIcon::ActivationReason reason, bool controlHeld, bool menuShown)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return menuShown ? Action::closePopover : Action::showMenu;
    case QSystemTrayIcon::DoubleClick:
        // Its first click already came as a click of its own and toggled the popover.
        return Action::none;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::MiddleClick:
    // A reason the tray can't name counts as a primary click, so Control still turns it into the
    // menu.
    case QSystemTrayIcon::Unknown:
        break;
    }
    if (controlHeld)
        return menuShown ? Action::closePopover : Action::showMenu;
    return Action::togglePopover;
}

Action pressWhilePopoverOpen(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // A right press counts with or without modifiers, a left one only with Control; a middle press
    // just closes the popover.
    if (button == Qt::RightButton || (button == Qt::LeftButton && modifiers.testFlag(Qt::ControlModifier)))
        return Action::showMenu;
    return Action::closePopover;
}

} // namespace StatusItemClick
