/*
 * Builds the settings window's view model and the widget that hosts it. The view model gets a
 * maker that turns a pane into that pane's own model, wired with just the services the pane uses.
 * The widget loads its page from the QML resource and takes its title from the view model's class.
 */
#include "app/settings/SettingsWindow.h"

#include "app/settings/AdvancedPaneModel.h"
#include "app/settings/SyncControl.h"
#include "app/settings/GeneralPaneModel.h"
#include "app/settings/LearningPaneModel.h"
#include "app/settings/ProfilePaneModel.h"
#include "app/settings/SettingsViewModel.h"
#include "app/windows/QuickWindowHost.h"

namespace SettingsWindow {

std::unique_ptr<SettingsViewModel> makeViewModel(const Services &services)
{
    // The services are captured by value, so the maker still works once the caller's struct is
    // gone. `reminder` and `sync` stay pointers, since either may be null, while the rest are
    // dereferenced.
    auto makePane = [services](SettingsPane pane) -> std::unique_ptr<QObject> {
        switch (pane) {
        case SettingsPane::general:
            return std::make_unique<GeneralPaneModel>(*services.prefs, *services.shortcuts, *services.grabber,
                                                      *services.access, *services.loginItem);
        case SettingsPane::learning:
            return std::make_unique<LearningPaneModel>(*services.prefs, *services.standardDefaults, services.reminder);
        case SettingsPane::profile:
            return std::make_unique<ProfilePaneModel>(*services.prefs, *services.context, *services.clock,
                                                      services.openProfile);
        case SettingsPane::advanced:
            return std::make_unique<AdvancedPaneModel>(*services.prefs, *services.router, *services.context,
                                                       services.sync);
        }
        return nullptr;
    };
    return std::make_unique<SettingsViewModel>(*services.standardDefaults, makePane);
}

std::unique_ptr<QWidget> make(QQmlEngine &engine, const Services &services)
{
    return std::make_unique<QuickWindowHost>(engine, QUrl(QStringLiteral("qrc:/Fexlo/settings/SettingsView.qml")),
                                             makeViewModel(services), SettingsViewModel::windowTitle());
}

} // namespace SettingsWindow
