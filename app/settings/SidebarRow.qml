import QtQuick
import Fexlo

// One pane in the settings sidebar: its icon and title, filled when selected. A Tab
// stop: Space and Return choose it.
Rectangle {
    id: row

    property string raw
    property string title
    property string icon
    property bool selected: false
    signal chosen()

    width: parent ? parent.width : 176
    implicitHeight: content.implicitHeight + 16
    radius: 10
    color: selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.13)
         : area.pressed ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
         : area.containsMouse ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.05)
         : "transparent"
    opacity: area.pressed ? 0.6 : 1
    objectName: "settings.sidebar." + raw
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: selected ? "selected" : ""
    Accessible.selected: selected
    activeFocusOnTab: true
    Keys.onSpacePressed: row.chosen()
    Keys.onReturnPressed: row.chosen()
    Keys.onEnterPressed: row.chosen()

    FocusRing { targetRadius: row.radius }

    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Item {
            width: 18
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Glyph {
                anchors.centerIn: parent
                name: row.icon
                size: 16
                color: row.selected ? Theme.primary : Theme.secondary
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: Theme.primary
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.chosen()
    }
}
