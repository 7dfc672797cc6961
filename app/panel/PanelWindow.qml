import QtQuick
import QtQuick.Window
import Fexlo

// The floating panel's window. Its first child is the content the controller measures.
Window {
    id: window

    required property PanelViewModel panel
    required property ResultViewModel result

    // Escape: the controller closes the actions list or the panel.
    signal cancelRequested()

    width: Theme.panelWidth
    height: 160
    visible: false
    color: Theme.windowBackground
    title: "Fexlo"

    PanelView {
        width: window.width
        panel: window.panel
        result: window.result
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        context: Qt.WindowShortcut
        onActivated: window.cancelRequested()
    }
}
