import QtQuick
import Fexlo

// A segmented picker of the profile's period.
Rectangle {
    id: picker

    property string label
    property var choices: []
    property int value
    signal picked(int days)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 26
    radius: 7
    color: Theme.quaternaryFill
    Accessible.name: label

    Row {
        id: segments
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: picker.choices
            Rectangle {
                required property var modelData
                width: choiceText.implicitWidth + 20
                height: 22
                radius: 5
                color: picker.value === modelData.value ? Theme.accent : "transparent"
                Text {
                    id: choiceText
                    anchors.centerIn: parent
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontSmall
                    color: picker.value === modelData.value ? Theme.onAccent : Theme.primary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: picker.picked(modelData.value)
                }
            }
        }
    }
}
