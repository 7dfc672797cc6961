import QtQuick
import Fexlo

// The recorder of one global shortcut: shows it as key caps, records a new one after a
// click (the window's key router hands it the keys), and clears it with the small cross.
// A refused combination shows why underneath.
Column {
    id: field

    required property ShortcutRecorderModel model

    spacing: 4

    Rectangle {
        implicitWidth: 168
        implicitHeight: Theme.controlHeight
        radius: 6
        color: field.model.recording ? Theme.selectionFill : Theme.subtleFill
        border.width: field.model.recording ? 1 : 0.5
        border.color: field.model.recording ? Theme.accent : Theme.pillStroke
        Accessible.role: Accessible.Button
        Accessible.name: field.model.displayText

        Keycaps {
            anchors.centerIn: parent
            visible: field.model.keycaps.length > 0
            keys: field.model.keycaps
        }
        Text {
            anchors.centerIn: parent
            visible: field.model.keycaps.length === 0
            text: field.model.displayText
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSmall
            color: Theme.secondary
        }
        MouseArea {
            anchors.fill: parent
            onClicked: field.model.startRecording()
        }
        Glyph {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: field.model.hasShortcut && !field.model.recording
            name: "xmark"
            size: 14
            color: Theme.secondary
            MouseArea {
                anchors.fill: parent
                onClicked: field.model.clear()
            }
        }
    }

    Text {
        visible: text.length > 0
        width: 260
        text: field.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCaption
        color: Theme.destructive
    }
}
