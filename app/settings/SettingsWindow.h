#pragma once

#include <functional>
#include <memory>

class APIRouter;
class AccessibilityStatus;
class Clock;
class DrillReminder;
class GlobalShortcuts;
class HotkeyGrabber;
class LoginItem;
class ModelContext;
class Preferences;
class QQmlEngine;
class QSettings;
class QWidget;
class SettingsViewModel;
class SyncControl;

// The settings window, ready for the window manager's factory:
//
//   case WindowKind::settings:
//       return SettingsWindow::make(engine, services);
//
// with `services` filled from the application model. Pointers must outlive the window;
// `reminder` and `sync` may be null (no reminder can be armed; no "Sync Now").
namespace SettingsWindow {

struct Services
{
    Preferences *prefs = nullptr;
    APIRouter *router = nullptr;
    ModelContext *context = nullptr;
    // The standard settings domain: "settingsTab" and "drillReminderOn" live there.
    QSettings *standardDefaults = nullptr;
    GlobalShortcuts *shortcuts = nullptr;
    HotkeyGrabber *grabber = nullptr;
    AccessibilityStatus *access = nullptr;
    LoginItem *loginItem = nullptr;
    DrillReminder *reminder = nullptr;
    SyncControl *sync = nullptr;
    Clock *clock = nullptr;
    // Brings the profile window to the front.
    std::function<void()> openProfile;
};

std::unique_ptr<SettingsViewModel> makeViewModel(const Services &services);
std::unique_ptr<QWidget> make(QQmlEngine &engine, const Services &services);

} // namespace SettingsWindow
