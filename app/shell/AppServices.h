#pragma once

#include "app/services/APIRouter.h"
#include "app/shell/QAModes.h"
#include "app/windows/WindowManager.h"

#include <QSettings>

#include <functional>
#include <memory>

class AppModel;
class Clock;
class GlobalShortcuts;
class HotkeyGrabber;
class PanelController;
class SystemEvents;
class TextBridge;
class TrustCheck;

// Everything the application model uses of the desktop and of the world outside it.
// The program runs on standard(); tests put fakes in each slot. Pointers must outlive
// the model.
struct AppServices
{
    Clock *clock = nullptr;
    // The frontmost application, its selection, and pasting back.
    TextBridge *text = nullptr;
    // Whether this program may read and type into other applications.
    TrustCheck *trust = nullptr;
    // Sleep and wake.
    SystemEvents *systemEvents = nullptr;
    // The standard settings domain, whatever domain the settings object uses: the feedback
    // outbox, the shortcuts and the one-time flags live there.
    std::shared_ptr<QSettings> standardDefaults;
    // System-wide key grabs, and the named global shortcuts over them (a pause turns the
    // check shortcut off).
    HotkeyGrabber *hotkeys = nullptr;
    std::shared_ptr<GlobalShortcuts> shortcuts;
    // Makes the router's clients.
    APIRouter::Backends backends;
    // Builds the floating panel (made on first use); the pointer may keep the views that
    // the controller shows alive with it.
    std::function<std::shared_ptr<PanelController>(AppModel &)> makePanel;
    // Builds the window of a kind (the window manager's).
    WindowManager::WindowFactory makeWindow;
    // Ends the application.
    std::function<void()> quit;
    // The QA modes and the demo seeding (empty in tests unless a test puts them in).
    QAModes qa;

    // This desktop's implementations; made once, after the application object.
    static AppServices standard();
};
