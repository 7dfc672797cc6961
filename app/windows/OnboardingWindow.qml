import QtQuick
import QtQuick.Window
import Fexlo

// The first-run window for QML owners: the view, and the window as tall as the view.
Window {
    id: window

    required property OnboardingViewModel model

    title: model.windowTitle
    width: 480
    height: view.implicitHeight
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: view.implicitHeight
    maximumHeight: view.implicitHeight
    color: Theme.windowBackground

    OnboardingView {
        id: view
        model: window.model
        focus: true
    }
}
