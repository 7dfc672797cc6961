import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The error of a failed run with a button to run it again.
RowLayout {
    id: view

    required property PanelInputModel model

    spacing: 10

    Glyph {
        Layout.alignment: Qt.AlignTop
        name: "exclamationmark.triangle"
        size: 15
        color: Theme.warning
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            Layout.fillWidth: true
            text: view.model.failure
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            color: Theme.primary
        }
        CompactButton {
            text: view.model.retryTitle
            onClicked: view.model.retry()
        }
    }
}
