import QtQuick
import Fexlo

// One global shortcut as key caps, with "Record"/"Change" and the suggestion; while
// recording, the recorder and "Cancel". Recording started from the keyboard puts the
// keys on the recorder, and its end puts them back on "Record"/"Change".
Row {
    id: control

    required property ShortcutCapsRecorderModel model

    spacing: 8

    // Recording started from the keyboard: the recorder has the keys until it ends.
    property bool keysInRecorder: false
    Connections {
        target: control.model
        function onChanged() {
            if (control.model.recording || !control.keysInRecorder)
                return
            control.keysInRecorder = false
            // Once the button shows again.
            Qt.callLater(() => recordButton.forceActiveFocus(Qt.TabFocusReason))
        }
    }

    ShortcutField {
        id: field
        visible: control.model.recording
        anchors.verticalCenter: parent.verticalCenter
        model: control.model.recorder
    }
    WindowButton {
        id: cancelButton
        visible: control.model.recording
        anchors.verticalCenter: parent.verticalCenter
        small: true
        text: control.model.cancelText
        onClicked: control.model.cancel()
    }

    Keycaps {
        visible: !control.model.recording && control.model.hasShortcut
        anchors.verticalCenter: parent.verticalCenter
        keys: control.model.keycaps
        scale: 1.15
    }
    Text {
        visible: !control.model.recording && !control.model.hasShortcut
        anchors.verticalCenter: parent.verticalCenter
        text: control.model.notSetText
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontSmall
        color: Theme.secondary
    }
    WindowButton {
        id: recordButton
        objectName: "shortcutRecord"
        visible: !control.model.recording
        anchors.verticalCenter: parent.verticalCenter
        small: true
        text: control.model.recordButtonText
        onClicked: {
            const fromKeys = recordButton.activeFocus
            control.model.startRecording()
            if (fromKeys && control.model.recording) {
                control.keysInRecorder = true
                field.takeKeys()
            }
        }
    }
    WindowButton {
        visible: !control.model.recording && control.model.suggestionVisible
        anchors.verticalCenter: parent.verticalCenter
        small: true
        text: control.model.suggestionText
        onClicked: control.model.useSuggestion()
    }
    Text {
        visible: !control.model.recording && text.length > 0
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 240)
        text: control.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCaption
        color: Theme.destructive
    }
}
