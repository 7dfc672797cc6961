#pragma once

#include "app/windows/FirstRunRoutes.h"

#include <memory>

class AccessibilityStatus;
class GlobalShortcuts;
class HotkeyGrabber;
class LoginItem;
class Preferences;
class QQmlEngine;
class QWidget;

// The first-run windows, ready for the window manager's factory:
//
//   case WindowKind::onboarding:
//       return FirstRunWindows::onboarding(engine, services, routes);
//   case WindowKind::consent:
//       return FirstRunWindows::consent(engine, model.prefs(), routes);
//
// with `services` filled from the application (its Preferences, the GlobalShortcuts and
// HotkeyGrabber of its services, AccessibilityStatus::shared(), Platform::loginItem())
// and `routes` calling WindowManager::close/open, AppModel::checkText() and a started,
// not awaited, APIRouter::refresh().
namespace FirstRunWindows {

struct Services
{
    Preferences *prefs = nullptr;
    GlobalShortcuts *shortcuts = nullptr;
    HotkeyGrabber *grabber = nullptr;
    AccessibilityStatus *access = nullptr;
    LoginItem *loginItem = nullptr;
};

// The onboarding window, always at step 0 (another start step for screenshots).
std::unique_ptr<QWidget> onboarding(QQmlEngine &engine, const Services &services, FirstRunRoutes routes,
                                    int startStep = 0);
std::unique_ptr<QWidget> consent(QQmlEngine &engine, Preferences &prefs, FirstRunRoutes routes);

} // namespace FirstRunWindows
