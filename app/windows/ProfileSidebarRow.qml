import QtQuick
import Fexlo

// One row of the profile's sidebar: an optional glyph, the title and a count badge
// (none for 0).
Rectangle {
    id: row

    property string title
    property string glyph
    property int badge: 0
    property bool selected: false
    signal clicked()

    implicitHeight: 28
    radius: 6
    color: selected ? Theme.selectionFill : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    Glyph {
        id: icon
        visible: row.glyph.length > 0
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        name: row.glyph
        size: 16
    }

    Text {
        anchors {
            left: icon.visible ? icon.right : parent.left
            leftMargin: 8
            right: count.left
            rightMargin: 6
            verticalCenter: parent.verticalCenter
        }
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Theme.fontBody
        color: Theme.primary
    }

    Text {
        id: count
        visible: row.badge > 0
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: row.badge > 0 ? row.badge : ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontSmall
        color: Theme.secondary
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.clicked()
    }
}
