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
    // The translate layout; none in builds of the panel without it.
    property TranslatePanelModel translate: null
    // Set by the window's owner while it renders the window before its first showing.
    property bool warmingUp: false

    width: Theme.panelWidth
    height: 160
    visible: false
    color: Theme.windowBackground
    title: "Fexlo"

    // The layout of the panel's mode: fix, or translate (made anew each time it shows).
    Item {
        id: content
        readonly property bool translating: window.translate !== null && window.translate.active
        width: window.width
        implicitHeight: translating ? translateLayout.implicitHeight : fixLayout.implicitHeight
        height: implicitHeight

        PanelView {
            id: fixLayout
            visible: !content.translating
            width: window.width
            panel: window.panel
            result: window.result
            input: window.input
            bar: window.bar
            status: window.status
            recent: window.recent
            modes: window.translate ? window.translate.modes : null
            warmingUp: window.warmingUp
        }

        Loader {
            id: translateLayout
            active: content.translating
            width: window.width
            sourceComponent: TranslatePanelView { model: window.translate }
        }
    }
}
