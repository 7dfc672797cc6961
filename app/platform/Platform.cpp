/*
 * Picks the concrete class behind each platform interface, so that callers see only the interface.
 * Most accessors create their object in a function-local static: the first call constructs it,
 * even if several threads arrive together, and later calls return the same one. Nothing is built
 * before it is asked for.
 */
#include "app/platform/Platform.h"

#include "app/platform/DBusNotifications.h"
#include "app/platform/DesktopEntries.h"
#include "app/platform/LogindEvents.h"
#include "app/platform/QtClipboard.h"
#include "app/platform/XdgAutostart.h"
#include "app/platform/x11/X11DesktopApps.h"
#include "app/platform/x11/X11HotkeyGrabber.h"
#include "app/platform/x11/X11KeySender.h"
#include "app/platform/x11/X11PrimarySelection.h"
#include "app/platform/x11/X11SelectionProbe.h"
#include "app/platform/x11/X11TrustCheck.h"
#include "core/system/Clock.h"

// Never destroyed: they are used until the very end, after the application object.
namespace Platform {

DesktopApps &desktopApps()
{
    // The lambda is the static's initialiser, so the read-ahead is requested only on the first
    // call.
    static auto *instance = [] {
        // The first opening of the panel asks for the entry of the application in front.
        DesktopEntries::readAhead();
        return new X11DesktopApps;
    }();
    return *instance;
}

SelectionReader &selectionReader()
{
    static auto *instance = new X11PrimarySelection;
    return *instance;
}

Clipboard &clipboard()
{
    // The X11 owner check is passed in as a function of the clipboard mode.
    static auto *instance = new QtClipboard([](QClipboard::Mode mode) { return X11SelectionProbe::ownerAnswers(mode); });
    return *instance;
}

KeySender &keySender()
{
    static auto *instance = new X11KeySender(Clock::system());
    return *instance;
}

TrustCheck &trustCheck()
{
    static auto *instance = new X11TrustCheck;
    return *instance;
}

HotkeyGrabber &hotkeyGrabber()
{
    static auto *instance = new X11HotkeyGrabber;
    return *instance;
}

SystemEvents &systemEvents()
{
    // Created without a parent, so no other QObject deletes it; the bus is the system bus by
    // default.
    static auto *instance = new LogindEvents;
    return *instance;
}

LoginItem &loginItem()
{
    // Creates nothing itself and hands on the reference XdgAutostart returns.
    return XdgAutostart::forThisProgram();
}

DesktopNotifications &notifications()
{
    static auto *instance = new DBusNotifications;
    return *instance;
}

} // namespace Platform
