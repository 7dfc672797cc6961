import QtQuick
import Fexlo

// The detected input mode beside the editor.
Rectangle {
    id: badge

    property string text

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Theme.quaternaryFill

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        font.weight: Font.Medium
        color: Theme.secondary
    }
}
