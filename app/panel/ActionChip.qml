import QtQuick
import Fexlo

// A button chip of the panel: an optional symbol, the title and its keycaps.
Rectangle {
    id: chip

    property string title
    property var keys: []
    property bool prominent: false
    property bool accent: false
    property string symbol
    // Below 1 fades only the fill: a chip that still acts when pressed keeps its label
    // readable.
    property real fillOpacity: 1
    readonly property bool pressed: area.pressed

    signal clicked()

    implicitHeight: Theme.controlHeight
    implicitWidth: row.implicitWidth + 20
    radius: height / 2
    readonly property color fill: accent ? Theme.accent : prominent ? Theme.selectionFill : (area.containsMouse ? Theme.selectionFill : Theme.subtleFill)
    color: Qt.rgba(fill.r, fill.g, fill.b, fill.a * fillOpacity)
    border.color: Theme.cardStroke
    border.width: 0.5
    scale: ButtonLooks.pressableScale(pressed, ButtonLooks.reduceMotion)
    Accessible.role: Accessible.Button
    Accessible.name: title

    Behavior on scale {
        enabled: !ButtonLooks.reduceMotion
        SpringAnimation { spring: 5; damping: 0.6 }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        opacity: ButtonLooks.pressableOpacity(chip.pressed, ButtonLooks.reduceMotion)

        Glyph {
            visible: chip.symbol.length > 0
            name: chip.symbol
            size: Theme.fontBody
            color: chip.accent ? Theme.onAccent : Theme.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            font.weight: chip.prominent || chip.accent ? Font.DemiBold : Font.Medium
            color: chip.accent ? Theme.onAccent : Theme.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Keycaps {
            keys: chip.keys
            onAccent: chip.accent
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }
}
