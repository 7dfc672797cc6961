/*
 * The platform interfaces have their destructors defined here, out of line, since even an
 * interface with only pure virtual methods needs a destructor body for its implementations'
 * destructors to call.
 */
#include "app/platform/Clipboard.h"
#include "app/platform/DesktopNotifications.h"
#include "app/platform/DesktopApps.h"
#include "app/platform/HotkeyGrabber.h"
#include "app/platform/KeySender.h"
#include "app/platform/LoginItem.h"
#include "app/platform/SelectionReader.h"
#include "app/platform/SystemEvents.h"
#include "app/platform/TrustCheck.h"

DesktopApps::~DesktopApps() = default;
SelectionReader::~SelectionReader() = default;
Clipboard::~Clipboard() = default;
KeySender::~KeySender() = default;
TrustCheck::~TrustCheck() = default;
HotkeyGrabber::~HotkeyGrabber() = default;
SystemEvents::~SystemEvents() = default;
LoginItem::~LoginItem() = default;
DesktopNotifications::~DesktopNotifications() = default;
