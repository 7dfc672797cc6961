import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A push button of the setup windows; `prominent` marks the one Return presses.
// Buttons never take the keyboard: the window's key router decides what keys do.
Button {
    id: button

    property bool prominent: false
    property bool small: false

    focusPolicy: Qt.NoFocus
    implicitHeight: small ? 22 : Theme.controlHeight
    leftPadding: small ? 8 : 14
    rightPadding: small ? 8 : 14
    font.pixelSize: small ? Theme.fontSmall : Theme.fontBody

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.prominent ? Theme.onAccent : Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: button.prominent ? Theme.accent : (button.down ? Theme.pressedFill : Theme.subtleFill)
        border.width: button.prominent ? 0 : 0.5
        border.color: Theme.pillStroke
        opacity: button.enabled ? 1 : 0.5
    }
}
