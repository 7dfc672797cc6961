import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A context-menu entry: a glyph and a title.
MenuItem {
    id: item

    property string title
    property string glyph

    text: title
    contentItem: Row {
        spacing: 8
        leftPadding: 4
        Glyph {
            anchors.verticalCenter: parent.verticalCenter
            name: item.glyph
            size: 16
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: Theme.primary
        }
    }
}
