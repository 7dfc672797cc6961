import QtQuick
import QtQuick.Window
import Fexlo

// The floating panel's window. Its first child is the content the controller measures.
// Keys are decided by the panel's key router, which sees every key press of the window
// before any control does.
Window {
    id: window

    required property PanelViewModel panel
    required property ResultViewModel result
    required property PanelInputModel input
    required property BottomBarModel bar
    required property StatusLineModel status
    required property RecentListModel recent

    width: Theme.panelWidth
    height: 160
    visible: false
    color: Theme.windowBackground
    title: "Fexlo"

    PanelView {
        width: window.width
        panel: window.panel
        result: window.result
        input: window.input
        bar: window.bar
        status: window.status
        recent: window.recent
    }
}
