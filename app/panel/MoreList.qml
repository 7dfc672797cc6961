import QtQuick
import QtQuick.Layouts
import Fexlo

// The result's further changes, collapsed under "More · N changes" at first.
ColumnLayout {
    id: list

    required property ResultViewModel model
    property bool open: false

    spacing: 4

    // The result view outlives what it shows: it is made while the next answer streams,
    // hidden while the fix is rewritten, and kept in the closed panel for the same answer
    // to come back. Once off screen, by its own visibility or its window's, the list
    // starts collapsed.
    readonly property bool onScreen: visible && Window.window !== null && Window.window.visible
    onOnScreenChanged: if (!onScreen) open = false

    Item {
        implicitWidth: header.implicitWidth
        implicitHeight: header.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: list.model.moreTitle
        Row {
            id: header
            spacing: 4
            Text {
                text: list.model.moreTitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSmall
                color: Theme.secondary
            }
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 9
                color: Theme.secondary
                rotation: list.open ? 180 : 0
                Behavior on rotation { SpringAnimation { spring: 5; damping: 0.85 } }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: list.open = !list.open
        }
    }

    Repeater {
        model: list.open ? list.model.otherFixes : []
        delegate: Text {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.primary
        }
    }
}
