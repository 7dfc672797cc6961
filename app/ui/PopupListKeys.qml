import QtQuick

// Gives a pop-up list the keys while it is open, as desktop lists have them: the arrows
// move the highlight, Return picks it, Escape closes the list leaving the choice as it
// was. The window behind sees none of them; when the list closes the keys go back to
// the item that had them. Put one inside a ComboBox that does not take the focus itself.
Item {
    id: keys

    // The item that had the keys when the list opened.
    property Item before: null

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
