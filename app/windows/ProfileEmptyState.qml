import QtQuick
import Fexlo

// A page without content: a large glyph, a title and an optional description.
Item {
    id: state

    property string glyph
    property string title
    property string text

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 8

        Glyph {
            anchors.horizontalCenter: parent.horizontalCenter
            name: state.glyph
            size: 40
            color: Theme.secondary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: state.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 17
            font.bold: true
            color: Theme.primary
        }
        Text {
            width: parent.width
            visible: state.text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: state.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            color: Theme.secondary
        }
    }
}
