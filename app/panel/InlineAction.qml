import QtQuick
import Fexlo

// A small action of a recent row: its title and key caps.
Item {
    id: action

    property string title
    property var keys: []

    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: title

    Row {
        id: row
        spacing: 4
        Text {
            text: action.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: Theme.secondary
            anchors.verticalCenter: parent.verticalCenter
        }
        Keycaps { keys: action.keys; anchors.verticalCenter: parent.verticalCenter }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: action.clicked()
    }
}
