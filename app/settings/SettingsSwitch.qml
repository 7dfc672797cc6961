import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A switch without a visible label that shows `on` and reports a flip through `flipped`;
// what it shows always comes back from the view model. Tab reaches it; Space and Return
// flip it then.
Switch {
    id: control

    property bool on: false
    property string label
    signal flipped(bool value)

    focusPolicy: Qt.TabFocus
    checked: on
    padding: 0
    Accessible.name: label
    Keys.onReturnPressed: control.flipped(!control.checked)
    Keys.onEnterPressed: control.flipped(!control.checked)
    indicator: Rectangle {
        implicitWidth: 34
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.separator
        opacity: control.enabled ? 1 : 0.5
        FocusRing {
            target: parent
            targetRadius: parent.radius
            shown: control.visualFocus
        }
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: 16
            height: 16
            radius: 8
            color: "white"
            border.width: 0.5
            border.color: Theme.pillStroke
        }
    }
    onToggled: {
        const value = checked
        // The model decides; show what it holds afterwards.
        checked = Qt.binding(() => control.on)
        control.flipped(value)
    }
}
