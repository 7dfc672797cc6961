import QtQuick
import Fexlo

// The keyboard focus of a control: a ring just outside it in the accent's text colour,
// which stands out from the window in either appearance. Put one inside the control; it
// shows while the control has the focus from the keyboard (a control's `visualFocus`, an
// item's `activeFocus`, since plain items here take the focus only from the keyboard).
Rectangle {
    id: ring

    property Item target: parent
    // The control's own corner radius; the ring follows it at its distance.
    property real targetRadius: 6
    readonly property int gap: 2

    property bool shown: {
        if (!target)
            return false
        return target.visualFocus !== undefined ? target.visualFocus : target.activeFocus
    }

    objectName: "focusRing"
    x: -gap - border.width
    y: -gap - border.width
    width: (target ? target.width : 0) + 2 * (gap + border.width)
    height: (target ? target.height : 0) + 2 * (gap + border.width)
    radius: targetRadius > 0 ? targetRadius + gap + border.width : 0
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.accentText
    Accessible.ignored: true
}
