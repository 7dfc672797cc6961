import QtQuick
import QtQuick.Window
import Fexlo

// The AI-consent window for QML owners: the view, and the window as tall as the view.
Window {
    id: window

    required property ConsentViewModel model

    title: model.windowTitle
    width: 480
    height: view.implicitHeight
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: view.implicitHeight
    maximumHeight: view.implicitHeight
    color: Theme.windowBackground

    ConsentView {
        id: view
        model: window.model
        focus: true
    }
}
