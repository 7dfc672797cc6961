import QtQuick
import QtQuick.Layouts
import Fexlo

// The input phase: the inline note, the offline banner and the typing hints.
ColumnLayout {
    id: view

    required property PanelInputModel model

    spacing: 8

    Row {
        visible: view.model.inlineNote.length > 0
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: view.model.inlineNote
        Glyph { name: "exclamationmark.circle"; size: Theme.fontSmall; color: Theme.warning }
        Text {
            objectName: "panel.inline-note"
            text: view.model.inlineNote
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSmall
            font.weight: Font.Medium
            color: Theme.warningText
        }
    }

    Row {
        visible: view.model.aiBanner.length > 0
        Layout.fillWidth: true
        spacing: 4
        Glyph { name: "wifi.slash"; size: Theme.fontSmall; color: Theme.secondary }
        Text {
            width: view.width - 20
            text: view.model.aiBanner
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.secondary
        }
    }

    Text {
        Layout.fillWidth: true
        text: view.model.hintPrimary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        color: Theme.primary
    }

    Text {
        Layout.fillWidth: true
        text: view.model.hintSecondary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSmall
        color: Theme.secondary
    }

    RowLayout {
        id: trustRow
        visible: view.model.trustMissing
        Layout.fillWidth: true
        Layout.topMargin: 2
        spacing: 8
        Glyph { name: "hand.raised"; size: Theme.fontSmall; color: Theme.secondary }
        Text {
            Layout.fillWidth: true
            text: view.model.trustNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.secondary
        }
        CompactButton {
            text: view.model.trustButton
            onClicked: view.model.checkTrust()
        }
        // The answer can change behind the panel's back: ask again while the row shows.
        Timer {
            interval: 2000
            repeat: true
            running: trustRow.visible
            onTriggered: view.model.checkTrust()
        }
    }
}
