#pragma once

class Clipboard;
class DesktopApps;
class DesktopNotifications;
class HotkeyGrabber;
class KeySender;
class LoginItem;
class SelectionReader;
class SystemEvents;
class TrustCheck;

// The desktop implementations the program runs with, made on first use (after the
// application object exists) and kept for the life of the process.
namespace Platform {

DesktopApps &desktopApps();
SelectionReader &selectionReader();
Clipboard &clipboard();
KeySender &keySender();
TrustCheck &trustCheck();
HotkeyGrabber &hotkeyGrabber();
SystemEvents &systemEvents();
LoginItem &loginItem();
DesktopNotifications &notifications();

} // namespace Platform
