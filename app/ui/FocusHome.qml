import QtQuick

// Gives the keys back to `home` (a view that routes them) when the control that had them
// went away, hidden or destroyed with a page, and left them to the window itself, where
// no view sees them.
Item {
    id: keeper

    property Item home

    Connections {
        target: keeper.home ? keeper.home.Window.window : null
        function onActiveFocusItemChanged() {
            const window = keeper.home.Window.window
            if (window && window.activeFocusItem === window.contentItem)
                keeper.home.forceActiveFocus()
        }
    }
}
