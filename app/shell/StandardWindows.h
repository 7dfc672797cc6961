#pragma once

#include "app/settings/SettingsWindow.h"
#include "app/windows/FirstRunWindows.h"

class AppModel;
class QQmlEngine;

// What the program's own windows are built with, for the modes that build those windows
// themselves (screenshot mode).
namespace StandardWindows {

// The one QML engine of the panel and the windows, for the program's life.
QQmlEngine &engine();
// The settings window's services as the program gives them.
SettingsWindow::Services settingsServices(AppModel &model);
// The onboarding window's services as the program gives them.
FirstRunWindows::Services firstRunServices(AppModel &model);

} // namespace StandardWindows
