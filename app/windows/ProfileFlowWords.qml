import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// Word chips on one line when they fit the width, else the first four on one line and
// the rest on a second.
Item {
    id: flow

    property var words: []
    readonly property bool oneLine: oneLineRow.implicitWidth <= width

    implicitHeight: oneLine ? oneLineRow.implicitHeight : twoLines.implicitHeight

    component Chip: Rectangle {
        id: chip
        required property var modelData
        implicitWidth: label.implicitWidth + 16
        implicitHeight: label.implicitHeight + 6
        radius: height / 2
        color: Theme.quaternaryFill
        Text {
            id: label
            anchors.centerIn: parent
            text: chip.modelData.text
            textFormat: Text.PlainText
            font.pixelSize: chip.modelData.size
            font.weight: Font.Medium
            color: Theme.primary
        }
        ToolTip.visible: hover.hovered
        ToolTip.text: chip.modelData.help
        HoverHandler { id: hover }
    }

    Row {
        id: oneLineRow
        visible: flow.oneLine
        spacing: 8
        Repeater { model: flow.words; Chip { anchors.verticalCenter: parent ? parent.verticalCenter : undefined } }
    }

    Column {
        id: twoLines
        visible: !flow.oneLine
        spacing: 8
        Row {
            spacing: 8
            Repeater { model: flow.words.slice(0, 4); Chip { anchors.verticalCenter: parent ? parent.verticalCenter : undefined } }
        }
        Row {
            spacing: 8
            Repeater { model: flow.words.slice(4); Chip { anchors.verticalCenter: parent ? parent.verticalCenter : undefined } }
        }
    }
}
