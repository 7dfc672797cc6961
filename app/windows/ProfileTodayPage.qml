import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// Today's checks, newest first; each row's menu copies the fix or practises it again.
Item {
    id: root

    required property TodayPageModel page

    ProfileEmptyState {
        anchors.fill: parent
        visible: root.page.isEmpty
        glyph: root.page.emptyGlyph
        title: root.page.emptyTitle
        text: root.page.emptyText
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 12
        visible: !root.page.isEmpty
        clip: true
        model: root.page.rows
        spacing: 0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: column.implicitHeight + 8 + 1

            AppIcon {
                id: icon
                x: 8
                y: 4
                width: 20
                height: 20
                appID: row.modelData.appID
                Accessible.ignored: true
            }

            Column {
                id: column
                x: icon.x + icon.width + 12
                y: 4
                width: row.width - x - 8
                spacing: 3

                TextEdit {
                    width: parent.width
                    text: row.modelData.corrected
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    color: Theme.primary
                }
                Text {
                    width: parent.width
                    visible: row.modelData.original.length > 0
                    text: row.modelData.original
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    font.strikeout: true
                    color: Theme.secondary
                }
                Text {
                    text: row.modelData.meta
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.secondary
                }
            }

            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.separator
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: menu.popup()
            }

            Menu {
                id: menu
                ProfileMenuItem {
                    enabled: root.page.canCopy
                    height: enabled ? implicitHeight : 0
                    visible: enabled
                    title: root.page.copyTitle
                    glyph: "IconCopy"
                    onTriggered: root.page.copy(row.index)
                }
                ProfileMenuItem {
                    enabled: root.page.canTryAgain
                    height: enabled ? implicitHeight : 0
                    visible: enabled
                    title: root.page.tryAgainTitle
                    glyph: "IconTryAgain"
                    onTriggered: root.page.tryAgain(row.index)
                }
            }
        }
    }
}
