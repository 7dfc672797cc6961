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
    readonly property bool hovered: area.containsMouse
    readonly property color labelColor: accent ? Theme.onAccent : prominent ? Theme.primary : Theme.secondary
    // A plain chip is only its label until the pointer is over it.
    readonly property color fill: accent ? Theme.accent : prominent ? Theme.selectionFill
                                : hovered ? Theme.subtleFill : "transparent"
    color: Qt.rgba(fill.r, fill.g, fill.b, fill.a * fillOpacity)
    border.color: Theme.cardStroke
    border.width: prominent && !accent ? 0.5 : 0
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
        spacing: 8
        opacity: ButtonLooks.pressableOpacity(chip.pressed, ButtonLooks.reduceMotion)

        Glyph {
            visible: chip.symbol.length > 0
            name: chip.symbol
            size: Theme.fontCaption
            font.bold: true
            color: chip.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            font.weight: chip.prominent || chip.accent ? Font.DemiBold : Font.Medium
            color: chip.labelColor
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
