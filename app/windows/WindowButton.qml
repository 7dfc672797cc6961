import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A push button of the setup windows; `prominent` marks the one Return presses and
// `destructive` one that deletes something (red label, or a red fill when prominent).
// Tab reaches it and shows its focus ring; Space and Return press it then. A click does
// not take the keys from the window's key router.
Button {
    id: button

    property bool prominent: false
    property bool destructive: false
    property bool small: false

    focusPolicy: Qt.TabFocus
    implicitHeight: small ? 22 : Theme.controlHeight
    leftPadding: small ? 8 : 14
    rightPadding: small ? 8 : 14
    font.pixelSize: small ? Theme.fontSmall : Theme.fontBody
    // A disabled button fades as a whole, label included, whatever its style.
    opacity: enabled ? 1 : 0.4
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FocusRing {}

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.prominent ? (button.destructive ? Theme.onDestructive : Theme.onAccent)
                                : (button.destructive ? Theme.destructive : Theme.primary)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        // A pressed destructive button takes a tint of its red: the grey pressed fill leaves
        // the red label under 3:1 in the light appearance.
        color: button.prominent ? (button.destructive ? Theme.destructive : Theme.accent)
                                : !button.down ? Theme.subtleFill
                                : button.destructive ? Qt.rgba(Theme.destructive.r, Theme.destructive.g,
                                                               Theme.destructive.b, 0.14)
                                : Theme.pressedFill
        border.width: button.prominent ? 0 : 0.5
        border.color: Theme.pillStroke
    }
}
