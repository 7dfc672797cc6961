import QtQuick

// Gives a pop-up list the keys while it is open, as desktop lists have them: the arrows
// move the highlight, Return picks it, Escape closes the list leaving the choice as it
// was. The window behind sees none of them; when the list closes the keys go back to
// the item that had them. Put one inside a ComboBox. A focused list that is closed opens
// on Return as on Space: the ComboBox forwards its keys to `pressed` and `released`.
Item {
    id: keys

    // The item that had the keys when the list opened.
    property Item before: null
    // Return was pressed on the closed list: it opens when the key comes up, or the
    // list would take that release as the choice and close again.
    property bool opening: false

    function isReturn(event) { return event.key === Qt.Key_Return || event.key === Qt.Key_Enter }
    function pressed(event) {
        if (!isReturn(event) || keys.parent.popup.visible || event.modifiers !== Qt.NoModifier
                && event.modifiers !== Qt.KeypadModifier)
            return
        keys.opening = true
        event.accepted = true
    }
    function released(event) {
        if (!isReturn(event) || !keys.opening)
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        keys.opening = false
        keys.parent.popup.open()
    }

    Connections {
        target: keys.parent ? keys.parent.popup : null
        function onOpened() {
            keys.before = keys.Window.activeFocusItem
            keys.parent.forceActiveFocus(Qt.PopupFocusReason)
        }
        function onClosed() {
            const item = keys.before
            keys.before = null
            if (item && keys.parent.activeFocus)
                item.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
}
