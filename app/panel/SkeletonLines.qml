import QtQuick
import Fexlo

// Two grey bars where the suggestion will appear.
Column {
    id: skeleton

    property var lines: []

    spacing: 8
    Accessible.role: Accessible.StaticText

    Repeater {
        model: skeleton.lines
        delegate: Rectangle {
            required property string modelData
            required property int index
            width: measure.implicitWidth
            height: measure.implicitHeight
            radius: 4
            color: Theme.quaternaryFill
            Text {
                id: measure
                visible: false
                text: parent.modelData
                textFormat: Text.PlainText
                font.pixelSize: parent.index === 0 ? Theme.fontLarge : Theme.fontBody
            }
        }
    }
}
