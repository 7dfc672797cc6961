import QtQuick
import Fexlo

// The pill at the trailing end of the bottom bar: the primary action when there is one,
// and the toggle of the actions list.
Rectangle {
    id: pill

    property string primaryTitle
    property var primaryKeys: []
    property bool open: false
    property string toggleName

    signal primaryClicked()
    signal toggled()

    implicitHeight: Theme.controlHeight
    implicitWidth: row.implicitWidth + 4
    radius: height / 2
    color: Theme.subtleFill
    border.color: Theme.cardStroke
    border.width: 0.5

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0

        ActionChip {
            visible: pill.primaryTitle.length > 0
            title: pill.primaryTitle
            keys: pill.primaryKeys
            accent: true
            height: Theme.controlHeight - 4
            onClicked: pill.primaryClicked()
        }

        Rectangle {
            id: toggle
            width: Theme.controlHeight - 4
            height: Theme.controlHeight - 4
            radius: height / 2
            color: pill.open || toggleArea.containsMouse ? Theme.selectionFill : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: pill.toggleName
            Glyph {
                anchors.centerIn: parent
                name: "ellipsis"
                size: Theme.fontLarge
                color: Theme.secondary
            }
            MouseArea {
                id: toggleArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: pill.toggled()
            }
        }
    }
}
