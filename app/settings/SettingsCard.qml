import QtQuick
import Fexlo

// A titled card of settings rows, with an optional footer under it.
Column {
    id: card

    property string title
    property string footer
    default property alias content: rows.data

    width: parent ? parent.width : 400
    spacing: 8

    MonoLabel { text: card.title }

    Rectangle {
        width: card.width
        height: rows.implicitHeight
        radius: 14
        color: Theme.subtleFill
        border.width: 0.5
        border.color: Theme.cardStroke

        Column {
            id: rows
            width: parent.width
        }
    }

    Text {
        visible: card.footer.length > 0
        width: card.width
        text: card.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.secondary
    }
}
