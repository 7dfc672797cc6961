#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class DesktopNotifications;

// What the program says when the desktop has no tray to hold its item (plain window
// managers, some tiling desktops): once on the console and once as a desktop
// notification, so that a program with nothing on screen is not taken for one that
// never started. A second start then opens the tray's popover as a window.
namespace NoTrayNotice {

QString consoleLine();
QString title();
QString body();

// Writes the console line and sends the notification; a desktop without a
// notification service gets the console line only.
QCoro::Task<void> tell(DesktopNotifications *notifications);

} // namespace NoTrayNotice
