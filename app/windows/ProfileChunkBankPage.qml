import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// Every saved phrase: English, the native form and the next review, newest first.
Item {
    id: root

    required property ChunkBankPageModel page
    readonly property int reviewWidth: 110
    readonly property int columnWidth: (width - 24 - reviewWidth - 16) / 2

    ProfileEmptyState {
        anchors.fill: parent
        visible: root.page.isEmpty
        glyph: root.page.emptyGlyph
        title: root.page.emptyTitle
        text: root.page.emptyText
    }

    Row {
        id: header
        visible: !root.page.isEmpty
        x: 12
        height: 26
        spacing: 8
        Repeater {
            model: root.page.columns
            Text {
                required property string modelData
                required property int index
                width: index === 2 ? root.reviewWidth : root.columnWidth
                height: header.height
                verticalAlignment: Text.AlignVCenter
                leftPadding: 4
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                font.bold: true
                color: Theme.secondary
            }
        }
    }

    ListView {
        id: list
        visible: !root.page.isEmpty
        anchors { top: header.bottom; bottom: parent.bottom; left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12 }
        clip: true
        model: root.page.rows
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Rectangle {
            required property var modelData
            required property int index
            width: list.width
            height: 26
            color: index % 2 === 1 ? Theme.subtleFill : "transparent"
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    width: root.columnWidth
                    leftPadding: 4
                    text: modelData.english
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.primary
                }
                Text {
                    width: root.columnWidth
                    leftPadding: 4
                    text: modelData.native
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Theme.secondary
                }
                Text {
                    width: root.reviewWidth
                    leftPadding: 4
                    text: modelData.nextReview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Theme.secondary
                }
            }
        }
    }
}
