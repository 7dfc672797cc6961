#pragma once

#include "app/services/APIRouter.h"
#include "app/shell/QAModes.h"
#include "app/windows/WindowKind.h"

#include <QSettings>

#include <functional>
#include <memory>

class AppModel;
class Clock;
class DesktopNotifications;
class GlobalShortcuts;
class HotkeyGrabber;
class PanelController;
class SpeechAudio;
class SystemEvents;
class TextBridge;
class TrustCheck;
class QWidget;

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
    // Desktop notifications (the daily drill reminder); none arms no reminder.
    DesktopNotifications *notifications = nullptr;
    // Makes the router's clients.
    APIRouter::Backends backends;
    // Plays the speech audio of Listen; none: every speech fails as undecodable.
    std::shared_ptr<SpeechAudio> speechAudio;
    // Builds the floating panel (made on first use); the pointer may keep the views that
    // the controller shows alive with it.
    std::function<std::shared_ptr<PanelController>(AppModel &)> makePanel;
    // Builds the window of a kind with its view over the model (the window manager's
    // windows); without it, or when it gives nothing, an empty frame.
    std::function<std::unique_ptr<QWidget>(WindowKind, AppModel &)> makeWindow;
    // Builds the content of the status item's popover, once; without it an empty frame.
    std::function<std::unique_ptr<QWidget>(AppModel &)> makePopover;
    // Ends the application.
    std::function<void()> quit;
    // The QA modes and the demo seeding (empty in tests unless a test puts them in).
    QAModes qa;

    // This desktop's implementations; made once, after the application object.
    static AppServices standard();
};
