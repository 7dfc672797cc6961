import QtQuick
import Fexlo

// The recorder of one global shortcut: shows it as key caps, records a new one after a
// click, or Space or Return once Tab has reached it (every key, Tab too, then goes to the recorder),
// and clears it with the small cross. A refused combination shows why underneath.
Column {
    id: field

    required property ShortcutRecorderModel model

    spacing: 4

    // Puts the keys on the box, as Tab does.
    function takeKeys() { box.forceActiveFocus(Qt.TabFocusReason) }

    Rectangle {
        id: box
        objectName: "shortcutField"
        implicitWidth: 168
        implicitHeight: Theme.controlHeight
        radius: 6
        color: field.model.recording ? Theme.selectionFill : Theme.subtleFill
        border.width: field.model.recording ? 1 : 0.5
        border.color: field.model.recording ? Theme.accent : Theme.pillStroke
        Accessible.role: Accessible.Button
        Accessible.name: field.model.displayText
        activeFocusOnTab: true
        // While recording, every key goes on to the window's key router, which hands it to
        // the recorder; Tab and Shift+Tab the recorder takes here, since the focus chain
        // would take them from a Tab stop before any router saw them.
        Keys.onPressed: event => {
            if (field.model.recording) {
                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
                    event.accepted = field.model.handleKey(event.key, event.modifiers)
                return
            }
            if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
                return
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                field.model.startRecording()
                event.accepted = true
            }
        }
        FocusRing { targetRadius: 6 }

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
            objectName: "shortcutField.clear"
            activeFocusOnTab: true
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: field.model.hasShortcut && !field.model.recording
            name: "xmark"
            size: 14
            color: Theme.secondary
            Accessible.ignored: false
            Accessible.role: Accessible.Button
            Keys.onSpacePressed: field.model.clear()
            Keys.onReturnPressed: field.model.clear()
            Keys.onEnterPressed: field.model.clear()
            FocusRing { targetRadius: 3 }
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
