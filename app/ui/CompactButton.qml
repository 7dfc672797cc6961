import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A small capsule button for quiet actions ("Try Again", "Allow…").
Button {
    id: control

    property bool destructive: false
    readonly property bool hoverShown: ButtonLooks.hoverShown(control.hovered, control.enabled)

    hoverEnabled: true
    implicitHeight: Theme.controlHeight
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.fontBody
    font.weight: Font.Medium
    opacity: ButtonLooks.compactOpacity(control.enabled, control.down)
    scale: ButtonLooks.compactScale(control.down)

    Behavior on scale { SpringAnimation { spring: 8; damping: 0.85 } }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.destructive ? Theme.destructive : Theme.primary
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        radius: height / 2
        color: ButtonLooks.compactFill(control.down, control.hoverShown)
        border.color: Theme.cardStroke
        border.width: 0.5
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
