#pragma once

#include "app/platform/DesktopEntries.h"

#include <QImage>
#include <QString>

#include <optional>

// An application with a window on the desktop.
struct DesktopApp
{
    QString name;               // its display name; empty when the desktop gives none
    std::optional<QString> id;  // its application id (the window class), when it has one
    qint32 pid = 0;
    quint32 window = 0;         // the top-level window it was seen with
};

// Which application the user works in, and giving focus back to it.
class DesktopApps
{
public:
    virtual ~DesktopApps();

    // The application of the active window, or nothing.
    virtual std::optional<DesktopApp> frontmost() = 0;
    // This program's own process and application id.
    virtual qint32 ownPid() const = 0;
    virtual std::optional<QString> ownID() const = 0;
    // The running application with that process, when it still has a window.
    virtual std::optional<DesktopApp> running(qint32 pid) = 0;
    // Asks the desktop to activate the application (its captured window).
    virtual void activate(const DesktopApp &app) = 0;
    // True when the application is frontmost and no window of this program has focus.
    virtual bool hasFocus(const DesktopApp &app) = 0;
    // A window of this program has the keyboard focus, and this program has seen it arrive.
    virtual bool ownWindowHasFocus() = 0;
    // The desktop entry of a running application with a window: its command line against
    // the entries' commands, else its window class (DesktopEntries::find).
    virtual std::optional<DesktopEntries::Entry> entryOf(qint32 pid) = 0;
    // The icon the application's window carries itself, for a square of `side` pixels;
    // null when it carries none or has no window.
    virtual QImage windowIcon(qint32 pid, int side) = 0;
};
